// The private message thread of the plug-in layer around a module exit:
// stopped even while objects are open, brought back when one is used again.
#include "platform/vst3/src/MessageThreadScope.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Velkaro::Vst3::MessageThreadScope;

// Posts work to the message thread and waits up to 5 s for it to run.
bool messageThreadRuns ()
{
	auto ran = std::make_shared<std::atomic<bool>> (false);
	juce::MessageManager::callAsync ([ran] { ran->store (true); });
	const auto deadline = std::chrono::steady_clock::now () + std::chrono::seconds (5);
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

} // namespace
