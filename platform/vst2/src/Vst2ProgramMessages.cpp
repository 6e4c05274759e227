#include "platform/vst2/src/Vst2ProgramMessages.h"

#include "platform/toolkit/MessageTimer.h"
#include "platform/vst3/src/MessageThreadScope.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace Velkaro::Vst2 {

using namespace Steinberg;

namespace {

// Where the message loop watches no descriptor: how often the message
// thread looks for what the host played.
constexpr int kProgramPollMs = 10;

constexpr std::uint8_t kProgramChangeKind = 0xC0;
constexpr std::uint8_t kControllerKind = 0xB0;
constexpr std::uint8_t kBankSelectController = 0;

} // namespace

// The plug-in's own message timer, not the toolkit's: the toolkit starts
// its timer thread through a posted message, and a host that leaves right
// after opening an effect would exit while that thread is still starting.
class Vst2ProgramMessages::Poll final : public Platform::MessageTimer
{
public:
	explicit Poll (Vst2ProgramMessages& owner) : mOwner (owner) {}
	~Poll () override { DetachTimer (); }
	void timerCallback () override { mOwner.take (); }

private:
	Vst2ProgramMessages& mOwner;
};

Vst2ProgramMessages::Wake::~Wake ()
{
	if (mFd >= 0)
		::close (mFd);
}

Vst2ProgramMessages::Vst2ProgramMessages () = default;

Vst2ProgramMessages::~Vst2ProgramMessages ()
{
	stop ();
}

void Vst2ProgramMessages::start (Targets targets)
{
	stop ();
	mTargets = std::move (targets);
	// Under the message lock the message thread is not waiting on its
	// descriptors, so the new one joins them at once.
	Vst3::MessageThreadScope::runWithMessageLock ([this] {
		if (watchWake ())
			return;
		mPoll = std::make_unique<Poll> (*this);
		mPoll->startTimer (kProgramPollMs);
	});
}

bool Vst2ProgramMessages::watchWake ()
{
	auto wake = std::make_shared<Wake> ();
	wake->mFd = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
	if (wake->mFd < 0)
		return false;
	wake->mOwner.store (this, std::memory_order_release);
	juce::LinuxEventLoop::registerFdCallback (wake->mFd, [wake] (int fd) {
		std::uint64_t count = 0;
		while (::read (fd, &count, sizeof (count)) > 0)
		{
		}
		if (Vst2ProgramMessages* owner = wake->mOwner.load (std::memory_order_acquire))
			owner->take ();
	});
	// With no message loop to watch it, registering did nothing.
	const std::vector<int> watched = juce::LinuxEventLoopInternal::getRegisteredFds ();
	if (std::find (watched.begin (), watched.end (), wake->mFd) == watched.end ())
		return false;
	mWakeFd.store (wake->mFd, std::memory_order_release);
	mWake = std::move (wake);
	return true;
}

void Vst2ProgramMessages::stop ()
{
	if (mPoll == nullptr && mWake == nullptr)
		return;
	// Under the message lock neither a timer callback nor the descriptor's
	// runs; the descriptor's may run once more afterwards and find no owner.
	Vst3::MessageThreadScope::runWithMessageLock ([this] {
		if (mPoll != nullptr)
		{
			mPoll->stopTimer ();
			mPoll.reset ();
		}
		if (mWake != nullptr)
		{
			mWakeFd.store (-1, std::memory_order_release);
			mWake->mOwner.store (nullptr, std::memory_order_release);
			juce::LinuxEventLoop::unregisterFdCallback (mWake->mFd);
			mWake.reset ();
		}
	});
	mWakePending.store (false, std::memory_order_seq_cst);
	mTargets = {};
}

bool Vst2ProgramMessages::push (std::uint8_t status, std::uint8_t data1, std::uint8_t data2) noexcept
{
	const std::uint8_t kind = status & 0xF0;
	Message message;
	message.status = status;
	if (kind == kProgramChangeKind)
		message.data = data1 & 0x7F;
	else if (kind == kControllerKind && (data1 & 0x7F) == kBankSelectController)
		message.data = data2 & 0x7F;
	else
		return false;
	const std::uint32_t write = mWrite.load (std::memory_order_relaxed);
	if (write - mRead.load (std::memory_order_acquire) >= kCapacity)
	{
		mDropped.fetch_add (1, std::memory_order_relaxed);
		signal ();
		return true;
	}
	mRing[write % kCapacity] = message;
	mWrite.store (write + 1, std::memory_order_seq_cst);
	signal ();
	return true;
}

void Vst2ProgramMessages::signal () noexcept
{
	// Only the first push since the message thread last looked writes.
	if (mWakePending.exchange (true, std::memory_order_seq_cst))
		return;
	const int fd = mWakeFd.load (std::memory_order_acquire);
	if (fd < 0)
		return;
	const std::uint64_t one = 1;
	[[maybe_unused]] const ssize_t written = ::write (fd, &one, sizeof (one));
}

void Vst2ProgramMessages::take ()
{
	mLooks.fetch_add (1, std::memory_order_relaxed);
	// Cleared before the ring is read: a push after this writes again.
	mWakePending.store (false, std::memory_order_seq_cst);
	deliver ();
}

void Vst2ProgramMessages::deliver ()
{
	if (const std::uint32_t dropped = mDropped.exchange (0, std::memory_order_relaxed); dropped > 0)
		std::fprintf (stderr, "Tavorin: %u MIDI program changes or bank selects came faster than they could be taken; they were dropped\n",
		              static_cast<unsigned> (dropped));
	std::uint32_t read = mRead.load (std::memory_order_relaxed);
	const std::uint32_t write = mWrite.load (std::memory_order_seq_cst);
	for (; read != write; ++read)
	{
		const Message message = mRing[read % kCapacity];
		mRead.store (read + 1, std::memory_order_release);
		deliverOne (message);
	}
}

void Vst2ProgramMessages::deliverOne (const Message& message)
{
	if (mTargets.controller == nullptr)
		return;
	const auto channel = static_cast<int16> (message.status & 0x0F);
	if ((message.status & 0xF0) == kControllerKind)
	{
		Vst::ParamID id = 0;
		if (mTargets.mapping == nullptr ||
		    mTargets.mapping->getMidiControllerAssignment (0, channel, kBankSelectController, id) != kResultTrue)
			return;
		mTargets.controller->setParamNormalized (id, message.data / 127.0);
		return;
	}
	if (mTargets.programIds.empty () || mTargets.programCount < 2)
		return;
	const int program = message.data;
	if (program >= mTargets.programCount)
	{
		std::fprintf (stderr, "Tavorin: the host played program change %d of %d programs; nothing changed\n",
		              program, mTargets.programCount);
		return;
	}
	const auto place = static_cast<size_t> (channel) < mTargets.programIds.size () ? static_cast<size_t> (channel) : 0u;
	mTargets.controller->setParamNormalized (mTargets.programIds[place],
	                                         static_cast<double> (program) / (mTargets.programCount - 1));
}

} // namespace Velkaro::Vst2
