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
// Threads: start and stop on the host's UI thread; push on the audio thread
// (no allocation, no lock); delivery on the toolkit's message thread.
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

	// Delivers what the host played so far (the message thread's poll).
	void deliver ();

private:
	struct Message
	{
		std::uint8_t status = 0;
		std::uint8_t data = 0;
	};
	static constexpr std::uint32_t kCapacity = 64;

	void deliverOne (const Message& message);

	class Poll;
	std::unique_ptr<Poll> mPoll;
	Targets mTargets;
	std::array<Message, kCapacity> mRing {};
	std::atomic<std::uint32_t> mWrite {0};
	std::atomic<std::uint32_t> mRead {0};
	std::atomic<std::uint32_t> mDropped {0};
};

} // namespace Velkaro::Vst2
