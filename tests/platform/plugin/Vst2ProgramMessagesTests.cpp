// ctest-labels: tsan
// The VST2 entry's carrier of program changes from the host's audio thread
// to the message thread: the message thread looks only once something was
// pushed, and every push reaches the plug-in object in order.
#include "platform/toolkit/MessageTimer.h"
#include "platform/vst2/src/Vst2ProgramMessages.h"
#include "platform/vst3/src/MessageThreadScope.h"
#include "tests/support/WaitUntil.h"

#include "public.sdk/source/vst/vsteditcontroller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Velkaro::Testing::WaitUntil;
using Velkaro::Vst2::Vst2ProgramMessages;

constexpr Steinberg::Vst::ParamID kProgramId = 7;
constexpr int kPrograms = 11;

// Records what the carrier sets on it, on whichever thread.
class RecordingController final : public Steinberg::Vst::EditController
{
public:
	Steinberg::tresult PLUGIN_API setParamNormalized (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override
	{
		const std::lock_guard<std::mutex> lock (mMutex);
		mSet.emplace_back (id, value);
		return Steinberg::kResultOk;
	}

	std::vector<std::pair<Steinberg::Vst::ParamID, double>> set () const
	{
		const std::lock_guard<std::mutex> lock (mMutex);
		return mSet;
	}

private:
	mutable std::mutex mMutex;
	std::vector<std::pair<Steinberg::Vst::ParamID, double>> mSet;
};

// Ticks every few milliseconds: n ticks are at least n periods.
class PacingTimer final : public Velkaro::Platform::MessageTimer
{
public:
	~PacingTimer () override { DetachTimer (); }
	void timerCallback () override { ticks.fetch_add (1); }
	std::atomic<int> ticks {0};
};

double programValue (int program)
{
	return static_cast<double> (program) / (kPrograms - 1);
}

struct Carrier
{
	Carrier ()
	{
		messages.start ({controller, nullptr, {kProgramId}, kPrograms});
	}
	~Carrier () { messages.stop (); }

	Velkaro::Vst3::MessageThreadScope messageThread;
	Steinberg::IPtr<RecordingController> controller = Steinberg::owned (new RecordingController ());
	Vst2ProgramMessages messages;
};

TEST (Vst2ProgramMessages, TheMessageThreadLooksOnlyOnceSomethingWasPushed)
{
	Carrier carrier;
	// Twenty ticks of 3 ms, many times the interval at which a poll would
	// have looked.
	PacingTimer pace;
	pace.startTimer (3);
	ASSERT_TRUE (WaitUntil ([&pace] { return pace.ticks.load () >= 20; })) << "the pacing timer ticked " << pace.ticks.load () << " times";
	pace.stopTimer ();
	EXPECT_EQ (carrier.messages.lookCount (), 0u) << "the message thread looked while nothing was pushed";

	ASSERT_TRUE (carrier.messages.push (0xC0, 3, 0));
	ASSERT_TRUE (WaitUntil ([&carrier] { return ! carrier.controller->set ().empty (); })) << "the program change never arrived";
	EXPECT_EQ (carrier.controller->set (), (std::vector<std::pair<Steinberg::Vst::ParamID, double>> {{kProgramId, programValue (3)}}));
	EXPECT_GE (carrier.messages.lookCount (), 1u);
}

// An audio thread that pushes in bursts, each while the message thread may
// be taking the last: none waits for a later push to be seen.
TEST (Vst2ProgramMessages, EveryBurstFromTheAudioThreadArrivesInOrderWithoutALaterPush)
{
	Carrier carrier;
	std::vector<std::pair<Steinberg::Vst::ParamID, double>> expected;
	for (int burst = 0; burst < 50; ++burst)
	{
		const int size = 1 + burst % 4;
		std::thread audio ([&carrier, burst, size] {
			for (int i = 0; i < size; ++i)
				carrier.messages.push (0xC0, static_cast<std::uint8_t> ((burst + i) % kPrograms), 0);
		});
		audio.join ();
		for (int i = 0; i < size; ++i)
			expected.emplace_back (kProgramId, programValue ((burst + i) % kPrograms));
		ASSERT_TRUE (WaitUntil ([&] { return carrier.controller->set ().size () >= expected.size (); }))
		    << "burst " << burst << " was not delivered whole: " << carrier.controller->set ().size () << " of "
		    << expected.size () << " changes arrived";
	}
	EXPECT_EQ (carrier.controller->set (), expected);
}

} // namespace
