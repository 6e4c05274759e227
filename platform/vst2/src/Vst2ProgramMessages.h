#pragma once

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Velkaro::Vst2 {

// The MIDI program changes and bank selects a VST2 host plays, carried from
// its audio thread to the plug-in object's message thread. There the object
// takes them as a VST3 host hands them over: a bank select as the channel's
// controller 0 through the object's MIDI mapping, a program change p as the
// channel's program-change parameter at p / (programs - 1), in the order the
// host played them. Choosing a preset loads files and takes the message
// thread, which the audio thread must never wait for.
//
// The message thread looks only when something was pushed: the first push
// since it last looked writes to an event descriptor its message loop
// watches, so an effect the host plays nothing to never wakes it. Where the
// loop watches no descriptor it looks every few milliseconds instead.
//
// Threads: start and stop on the host's UI thread; push on the audio thread
// (no allocation, no lock, at most one non-blocking write); delivery on the
// toolkit's message thread.
class Vst2ProgramMessages
{
public:
	struct Targets
	{
		Steinberg::IPtr<Steinberg::Vst::IEditController> controller;
		Steinberg::IPtr<Steinberg::Vst::IMidiMapping> mapping;
		// The program-change parameter of each MIDI channel, channel 0 first;
		// a channel past the list takes the first.
		std::vector<Steinberg::Vst::ParamID> programIds;
		int programCount = 0;
	};

	Vst2ProgramMessages ();
	~Vst2ProgramMessages ();
	Vst2ProgramMessages (const Vst2ProgramMessages&) = delete;
	Vst2ProgramMessages& operator= (const Vst2ProgramMessages&) = delete;

	void start (Targets targets);
	// Waits for a delivery under way; nothing is delivered afterwards.
	void stop ();

	// Takes a program change (0xCn) or a bank select (0xBn, controller 0);
	// false for any other message. One that finds the carrier full is
	// dropped and reported on delivery.
	bool push (std::uint8_t status, std::uint8_t data1, std::uint8_t data2) noexcept;

	// Delivers what the host played so far.
	void deliver ();

	// How often the message thread has looked for messages (for
	// diagnostics: an effect the host plays nothing to never looks).
	std::uint32_t lookCount () const noexcept { return mLooks.load (std::memory_order_relaxed); }

private:
	struct Message
	{
		std::uint8_t status = 0;
		std::uint8_t data = 0;
	};
	static constexpr std::uint32_t kCapacity = 64;

	void deliverOne (const Message& message);
	// Message thread: registers the wake's descriptor with the message loop;
	// false where the loop watches none.
	bool watchWake ();
	// Audio thread: the message thread is asked to look.
	void signal () noexcept;
	// Message thread, woken or polling: takes what was pushed.
	void take ();

	// The descriptor the message loop watches, shared with the loop's
	// callback, which may run once more after a stop: it then finds no owner.
	struct Wake
	{
		~Wake ();
		int mFd = -1;
		std::atomic<Vst2ProgramMessages*> mOwner {nullptr};
	};

	class Poll;
	std::unique_ptr<Poll> mPoll;
	std::shared_ptr<Wake> mWake;
	std::atomic<int> mWakeFd {-1};
	std::atomic<bool> mWakePending {false};
	std::atomic<std::uint32_t> mLooks {0};
	Targets mTargets;
	std::array<Message, kCapacity> mRing {};
	std::atomic<std::uint32_t> mWrite {0};
	std::atomic<std::uint32_t> mRead {0};
	std::atomic<std::uint32_t> mDropped {0};
};

} // namespace Velkaro::Vst2
