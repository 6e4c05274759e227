// ctest-labels: tsan
// The message-thread timers that stand in for the toolkit's where no editor
// is open: their ticks run on the message thread until stopped, a timer
// restarted or stopped from its own callback follows, and a tick queued
// before a stop never reaches the callback.
#include "platform/toolkit/MessageTimer.h"
#include "platform/vst3/src/MessageThreadScope.h"
#include "tests/support/WaitUntil.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace {

using Velkaro::Platform::MessageMultiTimer;
using Velkaro::Platform::MessageTimer;
using Velkaro::Testing::WaitUntil;

class CountingTimer final : public MessageTimer
{
public:
	~CountingTimer () override { DetachTimer (); }

	void timerCallback () override
	{
		if (! juce::MessageManager::existsAndIsCurrentThread ())
			offThread.fetch_add (1);
		if (stopped.load ())
			afterStop.fetch_add (1);
		const int n = ticks.fetch_add (1) + 1;
		if (onTick)
			onTick (*this, n);
	}

	std::atomic<int> ticks {0};
	std::atomic<int> offThread {0};
	// Set by the test once stopTimer has returned; ticks that start later
	// are counted.
	std::atomic<bool> stopped {false};
	std::atomic<int> afterStop {0};
	std::function<void (CountingTimer&, int)> onTick;
};

class CountingMultiTimer final : public MessageMultiTimer
{
public:
	~CountingMultiTimer () override { DetachTimers (); }

	void timerCallback (int timerId) override
	{
		if (timerId == 0 && stopped.load ())
			afterStop.fetch_add (1);
		ticks[timerId].fetch_add (1);
		if (timerId == 1)
			stopTimer (1);
	}

	std::atomic<int> ticks[2] {};
	std::atomic<bool> stopped {false};
	std::atomic<int> afterStop {0};
};

// Waits until everything the message thread was given before this call has
// run.
void drainMessageThread ()
{
	std::atomic<bool> ran {false};
	juce::MessageManager::callAsync ([&ran] { ran.store (true); });
	ASSERT_TRUE (WaitUntil ([&ran] { return ran.load (); })) << "the message thread ran no message";
}

TEST (MessageTimer, TicksRunOnTheMessageThreadUntilStoppedAndNoneQueuedBeforeTheStopArrives)
{
	Velkaro::Vst3::MessageThreadScope messageThread;
	CountingTimer timer;
	EXPECT_FALSE (timer.isTimerRunning ());
	EXPECT_EQ (timer.getTimerInterval (), 0);
	timer.startTimer (1);
	EXPECT_TRUE (timer.isTimerRunning ());
	EXPECT_EQ (timer.getTimerInterval (), 1);
	ASSERT_TRUE (WaitUntil ([&timer] { return timer.ticks.load () >= 5; })) << "the timer ticked " << timer.ticks.load () << " times";
	timer.stopTimer ();
	timer.stopped.store (true);
	EXPECT_FALSE (timer.isTimerRunning ());
	drainMessageThread ();
	EXPECT_EQ (timer.afterStop.load (), 0) << "a tick came after the timer was stopped";
	EXPECT_EQ (timer.offThread.load (), 0) << "a tick ran off the message thread";

	// Started again, it ticks again.
	const int ticksAtStop = timer.ticks.load ();
	timer.stopped.store (false);
	timer.startTimer (1);
	ASSERT_TRUE (WaitUntil ([&timer, ticksAtStop] { return timer.ticks.load () > ticksAtStop; }))
	    << "the restarted timer never ticked";
}

TEST (MessageTimer, ACallbackRestartsOrStopsItsOwnTimer)
{
	Velkaro::Vst3::MessageThreadScope messageThread;
	CountingTimer timer;
	std::atomic<int> intervalSeen {0};
	// The first tick slows the timer down, the second stops it.
	timer.onTick = [&intervalSeen] (CountingTimer& self, int tick) {
		if (tick == 1)
			self.startTimer (2);
		else
		{
			intervalSeen.store (self.getTimerInterval ());
			self.stopTimer ();
		}
	};
	timer.startTimer (1);
	ASSERT_TRUE (WaitUntil ([&timer] { return ! timer.isTimerRunning (); })) << "the second tick never stopped the timer";
	drainMessageThread ();
	EXPECT_EQ (timer.ticks.load (), 2);
	EXPECT_EQ (intervalSeen.load (), 2);
	EXPECT_EQ (timer.getTimerInterval (), 0);
}

TEST (MessageMultiTimer, EachIdTicksOnItsOwnAndStopsOnItsOwn)
{
	Velkaro::Vst3::MessageThreadScope messageThread;
	CountingMultiTimer timers;
	EXPECT_FALSE (timers.isTimerRunning (0));
	EXPECT_EQ (timers.getTimerInterval (1), 0);
	timers.startTimer (0, 1);
	timers.startTimer (1, 3);
	EXPECT_EQ (timers.getTimerInterval (1), 3);
	// Timer 1 stops itself at its first tick; timer 0 goes on.
	ASSERT_TRUE (WaitUntil ([&timers] { return timers.ticks[0].load () >= 5 && ! timers.isTimerRunning (1); }))
	    << "timer 0 ticked " << timers.ticks[0].load () << " times";
	EXPECT_TRUE (timers.isTimerRunning (0));
	timers.stopTimer (0);
	timers.stopped.store (true);
	drainMessageThread ();
	EXPECT_EQ (timers.ticks[1].load (), 1);
	EXPECT_EQ (timers.afterStop.load (), 0) << "a tick of timer 0 came after it was stopped";
}

// Timers destroyed while ticks of theirs are queued: a queued tick of a
// destroyed timer finds nobody (the sanitized build sees any use of one).
TEST (MessageTimer, TimersDestroyedWithTicksQueuedAreNotCalled)
{
	Velkaro::Vst3::MessageThreadScope messageThread;
	for (int round = 0; round < 20; ++round)
	{
		auto timer = std::make_unique<CountingTimer> ();
		timer->startTimer (1);
		ASSERT_TRUE (WaitUntil ([&timer] { return timer->ticks.load () >= 1; }));
		timer.reset ();
	}
	drainMessageThread ();
}

} // namespace
