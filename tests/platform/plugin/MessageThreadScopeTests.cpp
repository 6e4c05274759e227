// ctest-labels: tsan
// The private message thread of the plug-in layer around a module exit:
// stopped even while objects are open, brought back when one is used again.
#include "platform/vst3/src/MessageThreadScope.h"
#include "tests/support/WaitUntil.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

namespace {

using Velkaro::Vst3::MessageThreadScope;

// Posts work to the message thread and waits for it to run.
bool messageThreadRuns ()
{
	auto ran = std::make_shared<std::atomic<bool>> (false);
	juce::MessageManager::callAsync ([ran] { ran->store (true); });
	const auto deadline = std::chrono::steady_clock::now () + Velkaro::Testing::kWaitBound;
	while (! ran->load () && std::chrono::steady_clock::now () < deadline)
		std::this_thread::sleep_for (std::chrono::milliseconds (2));
	return ran->load ();
}

TEST (MessageThreadScope, ModuleExitStopsThePrivateThreadWhileObjectsAreOpen)
{
	{
		MessageThreadScope open;
		ASSERT_TRUE (MessageThreadScope::isPrivateThreadRunning ());
		EXPECT_TRUE (messageThreadRuns ());

		MessageThreadScope::shutdownForModuleExit ();
		EXPECT_FALSE (MessageThreadScope::isPrivateThreadRunning ());
		EXPECT_EQ (MessageThreadScope::getUserCount (), 1) << "the open object keeps the toolkit";

		// An object made after the exit gets its message thread back.
		{
			MessageThreadScope later;
			EXPECT_TRUE (MessageThreadScope::isPrivateThreadRunning ());
			EXPECT_TRUE (messageThreadRuns ());
		}
		EXPECT_TRUE (MessageThreadScope::isPrivateThreadRunning ());
	}
	EXPECT_EQ (MessageThreadScope::getUserCount (), 0);
	EXPECT_FALSE (MessageThreadScope::isPrivateThreadRunning ());
}

TEST (MessageThreadScope, ModuleExitWithoutObjectsAndTwiceIsHarmless)
{
	MessageThreadScope::shutdownForModuleExit ();
	MessageThreadScope::shutdownForModuleExit ();
	EXPECT_EQ (MessageThreadScope::getUserCount (), 0);
	MessageThreadScope fresh;
	EXPECT_TRUE (MessageThreadScope::isPrivateThreadRunning ());
	EXPECT_TRUE (messageThreadRuns ());
}

// Many short holds of the message thread from another thread, while the
// message thread has its own work queued: each hold runs its function while
// no message runs, and every hold returns. A hold whose lock object died
// before the message thread had finished signalling it used to hang the
// message thread in a condition variable, and with it the next hold.
TEST (MessageThreadScope, HoldsFromAnotherThreadRunWhileNoMessageRunsAndAllReturn)
{
	MessageThreadScope open;
	constexpr int kHolds = 3000;
	std::atomic<int> messagesRun {0};
	std::atomic<int> messagesQueued {0};
	std::atomic<bool> messageRanDuringHold {false};

	auto holds = std::async (std::launch::async, [&] {
		int done = 0;
		for (int i = 0; i < kHolds; ++i)
		{
			if (i % 4 == 0)
			{
				messagesQueued.fetch_add (1);
				juce::MessageManager::callAsync ([&] { messagesRun.fetch_add (1); });
			}
			const bool held = MessageThreadScope::runWithMessageLock ([&] {
				const int before = messagesRun.load ();
				std::this_thread::yield ();
				if (messagesRun.load () != before)
					messageRanDuringHold.store (true);
			});
			done += held ? 1 : 0;
		}
		return done;
	});
	if (holds.wait_for (std::chrono::seconds (120)) != std::future_status::ready)
	{
		ADD_FAILURE () << "a hold of the message thread never returned";
		std::_Exit (1); // the stuck threads would keep the process alive
	}
	EXPECT_EQ (holds.get (), kHolds);
	EXPECT_FALSE (messageRanDuringHold.load ());
	// The queued messages all run once the holds are over.
	const auto deadline = std::chrono::steady_clock::now () + Velkaro::Testing::kWaitBound;
	while (messagesRun.load () < messagesQueued.load () && std::chrono::steady_clock::now () < deadline)
		std::this_thread::sleep_for (std::chrono::milliseconds (2));
	EXPECT_EQ (messagesRun.load (), messagesQueued.load ());
}

// A host run loop that records the interval of the timer the plug-in
// registers; it never turns.
class IntervalLoop final : public Steinberg::Linux::IRunLoop
{
public:
	Steinberg::Linux::TimerInterval interval {0};
	bool timerRegistered {false};

	Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler*,
	                                                    Steinberg::Linux::FileDescriptor) override
	{
		return Steinberg::kResultOk;
	}
	Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler*) override
	{
		return Steinberg::kResultOk;
	}
	Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler*,
	                                             Steinberg::Linux::TimerInterval milliseconds) override
	{
		interval = milliseconds;
		timerRegistered = true;
		return Steinberg::kResultOk;
	}
	Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler*) override
	{
		timerRegistered = false;
		return Steinberg::kResultOk;
	}
	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
	{
		QUERY_INTERFACE (iid, obj, Steinberg::FUnknown::iid, Steinberg::Linux::IRunLoop)
		QUERY_INTERFACE (iid, obj, Steinberg::Linux::IRunLoop::iid, Steinberg::Linux::IRunLoop)
		*obj = nullptr;
		return Steinberg::kNoInterface;
	}
	Steinberg::uint32 PLUGIN_API addRef () override { return 1; }
	Steinberg::uint32 PLUGIN_API release () override { return 1; }
};

// Objects without an editor ask the host's loop for a slow timer, which
// only backs up the fds it watches: idle instances must not wake it fifty
// times a second. An editor, on this loop or another, makes it fast while
// it is attached. The slow one still turns well within the second after
// which a loop counts as stopped.
TEST (MessageThreadScope, HostLoopTimerIsFastOnlyWhileAnEditorIsAttached)
{
	IntervalLoop hostLoop;
	IntervalLoop frameLoop;
	{
		MessageThreadScope object;
		object.attachRunLoop (Steinberg::IPtr<Steinberg::Linux::IRunLoop> (&hostLoop));
		ASSERT_TRUE (hostLoop.timerRegistered);
		EXPECT_GE (hostLoop.interval, 200u);
		EXPECT_LE (hostLoop.interval, 300u);
		const Steinberg::Linux::TimerInterval idle = hostLoop.interval;

		struct SEditorRow
		{
			const char* label;
			IntervalLoop* loop;
		};
		for (const SEditorRow& row : {SEditorRow {"the host's loop", &hostLoop},
		                              SEditorRow {"a frame's loop of its own", &frameLoop}})
		{
			SCOPED_TRACE (row.label);
			{
				MessageThreadScope editor;
				editor.attachRunLoop (Steinberg::IPtr<Steinberg::Linux::IRunLoop> (row.loop),
				                      MessageThreadScope::LoopUse::kEditor);
				EXPECT_TRUE (hostLoop.timerRegistered) << "the first loop attached stays the one that turns";
				EXPECT_EQ (hostLoop.interval, 20u);
				EXPECT_FALSE (frameLoop.timerRegistered);
			}
			EXPECT_TRUE (hostLoop.timerRegistered);
			EXPECT_EQ (hostLoop.interval, idle) << "the editor gone, the loop turns at the idle pace again";
		}
	}
	EXPECT_FALSE (hostLoop.timerRegistered);
}

} // namespace
