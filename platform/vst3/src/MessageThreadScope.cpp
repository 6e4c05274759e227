#include "platform/vst3/src/MessageThreadScope.h"

#include "platform/toolkit/ToolkitScope.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <mutex>
#include <vector>

namespace juce {
// Defined in the toolkit's Linux message loop: polls every registered fd once
// and runs the callbacks of the ready ones. Never called from two threads at
// once: only the current message thread calls it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace Velkaro::Vst3 {
namespace {

using Steinberg::Linux::IRunLoop;

// The host timer only backs up fd notifications a host might coalesce or
// miss; the toolkit's own timers arrive through its message-queue fd. An
// editor's drawing must not wait on a missed one; without an editor the
// timer only has to turn often enough to show that the loop runs, so idle
// instances do not wake the host's loop fifty times a second.
constexpr Steinberg::Linux::TimerInterval kEditorFallbackTimerMs = 20;
constexpr Steinberg::Linux::TimerInterval kIdleFallbackTimerMs = 250;
// Bounds one timer tick so a flood of messages cannot starve the host loop.
constexpr int kMaxDispatchesPerTick = 64;
// How long the static teardown at process exit waits for a message thread
// nobody shut down; past it the thread is abandoned, never waited for.
constexpr int kStaticTeardownWaitMs = 1000;

// A host loop that has not turned for this long runs no message loop.
constexpr std::chrono::milliseconds kHostLoopIdle {1000};
static_assert (std::chrono::milliseconds (kIdleFallbackTimerMs) * 3 < kHostLoopIdle,
               "a loop that turns only at the idle timer still counts as running");

// When the attached host loop last turned (steady-clock ticks; 0: never
// since it was attached).
std::atomic<std::int64_t> gLastHostTurn {0};

// Held by a host loop's turn and by a thread standing in for the loop.
std::recursive_mutex& standInMutex ()
{
	static std::recursive_mutex mutex;
	return mutex;
}

thread_local int tStandIn = 0;

void noteHostTurn ()
{
	gLastHostTurn.store (std::chrono::steady_clock::now ().time_since_epoch ().count (), std::memory_order_release);
}

void logException (const char* where, const char* what)
{
	std::fprintf (stderr, "Tavorin: exception caught in %s: %s\n", where, what);
}

// Dispatches toolkit messages while no host run loop is attached.
class PrivateMessageThread final : public juce::Thread
{
public:
	PrivateMessageThread () : juce::Thread ("Tavorin message") {}

	void startAndWait ()
	{
		mStarted.reset ();
		startThread (juce::Thread::Priority::high);
		mStarted.wait (10000);
	}

	void stopAndJoin ()
	{
		requestStop ();
		stopThread (-1);
	}

	// Asks the thread to end and waits at most timeoutMs; true when it ended.
	bool stopWithin (int timeoutMs)
	{
		requestStop ();
		return waitForThreadToExit (timeoutMs);
	}

	void run () override
	{
		juce::MessageManager::getInstance ()->setCurrentThreadAsMessageThread ();
		mStarted.signal ();
		while (! threadShouldExit ())
		{
			try
			{
				juce::dispatchNextMessageOnSystemQueue (false);
			}
			catch (const std::exception& e)
			{
				logException ("the message thread", e.what ());
			}
			catch (...)
			{
				logException ("the message thread", "unknown exception");
			}
		}
	}

private:
	void requestStop ()
	{
		signalThreadShouldExit ();
		// Wakes the blocking poll in run(); the empty message is harmless if
		// a later dispatcher finds it still queued.
		juce::MessageManager::callAsync ([] {});
	}

	juce::WaitableEvent mStarted;
};

// Receives the host loop's fd and timer callbacks and forwards them to the
// toolkit. Reference counted as the host may hold it; the hub holds one
// reference for as long as the toolkit is initialised.
class HostLoopHandler final : public Steinberg::Linux::IEventHandler, public Steinberg::Linux::ITimerHandler
{
public:
	void PLUGIN_API onFDIsSet (Steinberg::Linux::FileDescriptor fd) override
	{
		noteHostTurn ();
		const std::lock_guard<std::recursive_mutex> turn (standInMutex ());
		adoptCallingThread ();
		guarded ("an fd callback", [fd] { juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd); });
	}

	void PLUGIN_API onTimer () override
	{
		noteHostTurn ();
		const std::lock_guard<std::recursive_mutex> turn (standInMutex ());
		adoptCallingThread ();
		guarded ("the run-loop timer", [] {
			for (int i = 0; i < kMaxDispatchesPerTick && juce::dispatchNextMessageOnSystemQueue (true); ++i)
			{
			}
		});
	}

	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
	{
		QUERY_INTERFACE (iid, obj, Steinberg::FUnknown::iid, Steinberg::Linux::IEventHandler)
		QUERY_INTERFACE (iid, obj, Steinberg::Linux::IEventHandler::iid, Steinberg::Linux::IEventHandler)
		QUERY_INTERFACE (iid, obj, Steinberg::Linux::ITimerHandler::iid, Steinberg::Linux::ITimerHandler)
		*obj = nullptr;
		return Steinberg::kNoInterface;
	}

	Steinberg::uint32 PLUGIN_API addRef () override { return ++mRefCount; }

	Steinberg::uint32 PLUGIN_API release () override
	{
		const auto remaining = --mRefCount;
		if (remaining == 0)
			delete this;
		return remaining;
	}

private:
	// Hosts are expected to call back on the thread that attached, which is
	// already the message thread; a host calling from another thread makes
	// that thread the message thread (the private thread is stopped while a
	// host loop is attached, so no two threads dispatch at once).
	static void adoptCallingThread ()
	{
		auto* mm = juce::MessageManager::getInstanceWithoutCreating ();
		if (mm != nullptr && ! mm->isThisTheMessageThread ())
			mm->setCurrentThreadAsMessageThread ();
	}

	template <typename Fn>
	static void guarded (const char* where, Fn&& fn)
	{
		try
		{
			fn ();
		}
		catch (const std::exception& e)
		{
			logException (where, e.what ());
		}
		catch (...)
		{
			logException (where, "unknown exception");
		}
	}

	std::atomic<Steinberg::uint32> mRefCount {1};
};

// The one per-module owner of the toolkit's lifetime and of the choice of
// dispatching thread.
class MessageThreadHub final : private juce::LinuxEventLoopInternal::Listener
{
public:
	static MessageThreadHub& get ()
	{
		static MessageThreadHub hub;
		return hub;
	}

	void acquire ()
	{
		const std::lock_guard<std::mutex> lifeLock (mLifeMutex);
		const bool wasShutDown = mModuleShutDown;
		mModuleShutDown = false;
		if (mUsers++ > 0)
		{
			// Objects that outlived a module exit are used again: they need
			// their message thread back.
			if (wasShutDown && mPrivateThread == nullptr && currentLoop () == nullptr)
				startPrivateThread ();
			return;
		}
		// Counted with every other user of the toolkit in the module (the
		// plug-in's own parts hold toolkit scopes too): the toolkit is shut
		// down by whoever leaves last, never under a running thread, and
		// its last scope ends running fades and takes the windows off the
		// desktop before the display closes.
		mToolkit = std::make_unique<Platform::ToolkitScope> ();
		mHandler = new HostLoopHandler ();
		juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
		startPrivateThread ();
	}

	// The module is being left while objects may still be open (a host that
	// exits without releasing them): the private thread is stopped and
	// joined now, while the toolkit is whole, so that nothing has to wait
	// for it during the static teardown. The toolkit itself stays up for
	// the objects still alive.
	void shutdownForModuleExit ()
	{
		const std::lock_guard<std::mutex> lifeLock (mLifeMutex);
		stopPrivateThread ();
		if (mUsers > 0)
			mModuleShutDown = true;
	}

	void release ()
	{
		const std::lock_guard<std::mutex> lifeLock (mLifeMutex);
		if (mUsers == 0 || --mUsers > 0)
			return;
		mModuleShutDown = false;
		stopPrivateThread ();
		mLoops.clear ();
		registerWith (nullptr);
		juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
		// Shutting down from this thread: make it the message thread so the
		// toolkit's teardown runs where it expects.
		juce::MessageManager::getInstance ()->setCurrentThreadAsMessageThread ();
		mToolkit.reset ();
		mHandler->release ();
		mHandler = nullptr;
	}

	void attach (IRunLoop* loop, MessageThreadScope::LoopUse use)
	{
		const std::lock_guard<std::mutex> lifeLock (mLifeMutex);
		mLoops.push_back (loop);
		if (use == MessageThreadScope::LoopUse::kEditor)
			++mEditors;
		if (IRunLoop* current = currentLoop ())
		{
			// The first editor asks the loop to turn faster.
			if (use == MessageThreadScope::LoopUse::kEditor && mEditors == 1)
				registerWith (current);
			return;
		}
		stopPrivateThread ();
		juce::MessageManager::getInstance ()->setCurrentThreadAsMessageThread ();
		registerWith (loop);
	}

	void detach (IRunLoop* loop, MessageThreadScope::LoopUse use)
	{
		const std::lock_guard<std::mutex> lifeLock (mLifeMutex);
		const auto it = std::find (mLoops.begin (), mLoops.end (), loop);
		if (it == mLoops.end ())
			return;
		mLoops.erase (it);
		const bool lastEditor = use == MessageThreadScope::LoopUse::kEditor && mEditors > 0 && --mEditors == 0;
		if (loop != currentLoop ())
		{
			// The last editor gone, the loop turns at the idle pace again.
			if (lastEditor && currentLoop () != nullptr)
				registerWith (currentLoop ());
			return;
		}
		if (! mLoops.empty ())
		{
			registerWith (mLoops.front ());
			return;
		}
		registerWith (nullptr);
		if (mUsers > 0 && ! mModuleShutDown)
			startPrivateThread ();
	}

	bool isPrivateThreadRunning ()
	{
		const std::lock_guard<std::mutex> lifeLock (mLifeMutex);
		return mPrivateThread != nullptr && mPrivateThread->isThreadRunning ();
	}

	bool isHostDriven () { return currentLoop () != nullptr; }

	int getUserCount ()
	{
		const std::lock_guard<std::mutex> lifeLock (mLifeMutex);
		return mUsers;
	}

private:
	MessageThreadHub () = default;

	// Runs in the static teardown, where a wait may never end (the toolkit
	// may already be half gone): a thread still running is given a bounded
	// time and otherwise abandoned to the process's end.
	~MessageThreadHub () override
	{
		if (mPrivateThread == nullptr)
			return;
		if (mPrivateThread->stopWithin (kStaticTeardownWaitMs))
			mPrivateThread.reset ();
		else
			static_cast<void> (mPrivateThread.release ());
	}

	void startPrivateThread ()
	{
		mPrivateThread = std::make_unique<PrivateMessageThread> ();
		mPrivateThread->startAndWait ();
	}

	IRunLoop* currentLoop ()
	{
		const std::lock_guard<std::recursive_mutex> loopLock (mLoopMutex);
		return mRegisteredLoop;
	}

	void stopPrivateThread ()
	{
		if (mPrivateThread == nullptr)
			return;
		mPrivateThread->stopAndJoin ();
		mPrivateThread.reset ();
	}

	// The host interface has no way to drop a single fd, so every change
	// unregisters the handler and registers the whole current set again.
	void registerWith (IRunLoop* loop)
	{
		const std::lock_guard<std::recursive_mutex> loopLock (mLoopMutex);
		if (mRegisteredLoop != nullptr)
		{
			mRegisteredLoop->unregisterEventHandler (mHandler);
			mRegisteredLoop->unregisterTimer (mHandler);
		}
		// Another loop runs no message loop until it turns.
		if (loop != mRegisteredLoop)
			gLastHostTurn.store (0, std::memory_order_release);
		mRegisteredLoop = loop;
		if (loop == nullptr)
			return;
		for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds ())
			loop->registerEventHandler (mHandler, fd);
		loop->registerTimer (mHandler, mEditors > 0 ? kEditorFallbackTimerMs : kIdleFallbackTimerMs);
	}

	// Called by the toolkit on whichever thread added or removed an fd.
	void fdCallbacksChanged () override
	{
		const std::lock_guard<std::recursive_mutex> loopLock (mLoopMutex);
		if (mRegisteredLoop != nullptr)
			registerWith (mRegisteredLoop);
	}

	// Serialises toolkit start-up/shutdown and hand-overs between threads.
	// Never taken by the private thread, which is joined while it is held.
	std::mutex mLifeMutex;
	// Guards the host registration; recursive because a host may call back
	// into the handler from inside registerEventHandler.
	std::recursive_mutex mLoopMutex;
	int mUsers {0};
	// The editors attached to a host loop (under mLifeMutex).
	int mEditors {0};
	// Set by a module exit that left objects open; no private thread is
	// started again until one of them is used.
	bool mModuleShutDown {false};
	HostLoopHandler* mHandler {nullptr};
	std::unique_ptr<Platform::ToolkitScope> mToolkit;
	std::unique_ptr<PrivateMessageThread> mPrivateThread;
	std::vector<IRunLoop*> mLoops;
	IRunLoop* mRegisteredLoop {nullptr};
};

} // namespace

MessageThreadScope::MessageThreadScope ()
{
	MessageThreadHub::get ().acquire ();
}

MessageThreadScope::~MessageThreadScope ()
{
	detachRunLoop ();
	MessageThreadHub::get ().release ();
}

void MessageThreadScope::attachRunLoop (Steinberg::IPtr<IRunLoop> loop, LoopUse use)
{
	if (loop == nullptr || (loop == mRunLoop && use == mUse))
		return;
	detachRunLoop ();
	mRunLoop = loop;
	mUse = use;
	MessageThreadHub::get ().attach (mRunLoop.get (), mUse);
}

void MessageThreadScope::detachRunLoop ()
{
	if (mRunLoop == nullptr)
		return;
	MessageThreadHub::get ().detach (mRunLoop.get (), mUse);
	mRunLoop = nullptr;
}

bool MessageThreadScope::runWithMessageLock (const std::function<void ()>& fn)
{
	try
	{
		auto* mm = juce::MessageManager::getInstanceWithoutCreating ();
		if (mm == nullptr || mm->isThisTheMessageThread () ||
		    mm->currentThreadHasLockedMessageManager () || tStandIn > 0)
		{
			// No message thread to hold, or it is already ours.
			fn ();
			return true;
		}
		// The toolkit's lock object must outlive its blocking message: the
		// message thread may still be signalling the lock's event after this
		// thread has seen the lock granted, run fn and released it. A lock on
		// this stack would then be gone under the message thread's feet (seen
		// as a hang in a condition variable broadcast). So the lock lives on
		// the heap and is deleted by a message queued behind its own, which the
		// message thread runs only once it is done with it.
		auto* lock = new juce::MessageManager::Lock ();
		struct Release
		{
			juce::MessageManager::Lock* lock;
			~Release ()
			{
				lock->exit ();
				// If the queue no longer takes messages, the lock is left
				// allocated rather than freed while it may still be in use.
				juce::MessageManager::callAsync ([l = lock] { delete l; });
			}
		};
		lock->enter ();
		const Release release {lock};
		fn ();
		return true;
	}
	catch (const std::exception& e)
	{
		logException ("a message-thread call", e.what ());
	}
	catch (...)
	{
		logException ("a message-thread call", "unknown exception");
	}
	return false;
}

bool MessageThreadScope::isLoopRunning ()
{
	auto& hub = MessageThreadHub::get ();
	if (! hub.isHostDriven ())
		return hub.isPrivateThreadRunning ();
	const std::int64_t last = gLastHostTurn.load (std::memory_order_acquire);
	if (last == 0)
		return false;
	const auto since = std::chrono::steady_clock::now ().time_since_epoch () -
	                   std::chrono::steady_clock::duration (last);
	return since < kHostLoopIdle;
}

MessageThreadScope::LoopStandIn::LoopStandIn () : mHolds (standInMutex ().try_lock ())
{
	if (mHolds)
		++tStandIn;
}

MessageThreadScope::LoopStandIn::~LoopStandIn ()
{
	if (! mHolds)
		return;
	--tStandIn;
	standInMutex ().unlock ();
}

bool MessageThreadScope::isStandingIn ()
{
	return tStandIn > 0;
}

MessageThreadScope::BetweenTurns::BetweenTurns ()
{
	auto* mm = juce::MessageManager::getInstanceWithoutCreating ();
	if (mm == nullptr || ! mm->isThisTheMessageThread () || tStandIn > 0)
		return;
	standInMutex ().lock ();
	mHolds = true;
}

MessageThreadScope::BetweenTurns::~BetweenTurns ()
{
	if (mHolds)
		standInMutex ().unlock ();
}

bool MessageThreadScope::isPrivateThreadRunning ()
{
	return MessageThreadHub::get ().isPrivateThreadRunning ();
}

bool MessageThreadScope::isHostDriven ()
{
	return MessageThreadHub::get ().isHostDriven ();
}

void MessageThreadScope::shutdownForModuleExit ()
{
	MessageThreadHub::get ().shutdownForModuleExit ();
}

int MessageThreadScope::getUserCount ()
{
	return MessageThreadHub::get ().getUserCount ();
}

Steinberg::IPtr<IRunLoop> MessageThreadScope::findRunLoop (Steinberg::FUnknown* object)
{
	if (object == nullptr)
		return {};
	return Steinberg::FUnknownPtr<IRunLoop> (object);
}

} // namespace Velkaro::Vst3
