// ctest-labels: tsan
// The toolkit shut down while a fade runs: its last user, a plain toolkit
// scope or the plug-in layer's last object, ends the fade and takes its
// window off the desktop while the X display is still open.
#include "platform/toolkit/ToolkitScope.h"
#include "platform/vst3/src/MessageThreadScope.h"
#include "tests/support/IgnoreXErrors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Velkaro::Platform::ToolkitScope;
using Velkaro::Vst3::MessageThreadScope;

// A window that fades out for a minute and is deleted at once, as a tooltip
// bubble is: only the fade's proxy window is left, painted once so that it
// holds an image of the display.
void startFadeOfADeletedWindow ()
{
	Velkaro::Testing::IgnoreXErrors ();
	auto window = std::make_unique<juce::Component> ();
	window->setBounds (10, 10, 120, 40);
	window->addToDesktop (juce::ComponentPeer::windowIsTemporary);
	window->setVisible (true);
	juce::Desktop::getInstance ().getAnimator ().fadeOut (window.get (), 60000);
	window.reset ();
	for (int i = 0; i < juce::ComponentPeer::getNumPeers (); ++i)
		juce::ComponentPeer::getPeer (i)->performAnyPendingRepaintsNow ();
}

bool fadeRunsInItsOwnWindow ()
{
	return juce::Desktop::getInstance ().getAnimator ().isAnimating () &&
	       juce::ComponentPeer::getNumPeers () == 1;
}

struct ShutdownPath
{
	const char* name;
	// Brings the toolkit up, runs the fade's start on the message thread and
	// shuts the toolkit down again.
	std::function<void (const std::function<void ()>& whileUp)> run;
};

TEST (ToolkitShutdown, TheLastUserEndsARunningFadeBeforeTheDisplayCloses)
{
	const ShutdownPath paths[] = {
		{"the last toolkit scope",
		 [] (const std::function<void ()>& whileUp) {
			 auto toolkit = std::make_unique<ToolkitScope> ();
			 whileUp ();
			 toolkit.reset ();
		 }},
		{"the plug-in layer's last object",
		 [] (const std::function<void ()>& whileUp) {
			 auto object = std::make_unique<MessageThreadScope> ();
			 EXPECT_TRUE (MessageThreadScope::runWithMessageLock (whileUp));
			 object.reset ();
		 }},
	};
	for (const ShutdownPath& path : paths)
	{
		SCOPED_TRACE (path.name);
		bool fadeRan = false;
		path.run ([&fadeRan] {
			startFadeOfADeletedWindow ();
			fadeRan = fadeRunsInItsOwnWindow ();
		});
		EXPECT_TRUE (fadeRan);
		EXPECT_EQ (juce::ComponentPeer::getNumPeers (), 0);
	}
}

TEST (ToolkitShutdown, AUserThatIsNotTheLastLeavesTheFadeRunning)
{
	ToolkitScope last;
	{
		ToolkitScope other;
		startFadeOfADeletedWindow ();
	}
	EXPECT_TRUE (fadeRunsInItsOwnWindow ());
}

} // namespace
