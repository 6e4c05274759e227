// Events that a round trip on the toolkit's X connection read off the socket
// wait in Xlib's queue, where no poll of the socket finds them: the pump
// hands them to the toolkit. An expose that stayed there would leave an area
// another window uncovered unpainted.
// Xlib's macros (None...) would name parts of the test framework.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "platform/display/QueuedDisplayEvents.h"
#include "tests/support/IgnoreXErrors.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{

using Velkaro::Platform::QueuedDisplayEvents;

class CountedPaints final : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colours::black);
        ++mPaints;
    }

    int mPaints = 0;
};

// Runs the message loop until done() holds, at most 5 s.
bool RunUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int QueuedEvents()
{
    ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued(display, QueuedAlready);
}

// The X connection's own callback, which takes every pending event in turn.
void HandQueuedEventsToTheToolkit()
{
    ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
    int connection = -1;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        connection = juce::X11Symbols::getInstance()->xConnectionNumber(display);
    }
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(connection);
}

class QueuedDisplayEventsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Velkaro::Testing::IgnoreXErrors();
        mToolkit = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        if (juce::XWindowSystem::getInstance()->getDisplay() == nullptr)
            GTEST_SKIP() << "no X display";
        mWindow = std::make_unique<CountedPaints>();
        mWindow->setBounds(40, 40, 200, 120);
        mWindow->addToDesktop(0);
        mWindow->setVisible(true);
        ASSERT_TRUE(RunUntil([this] { return mWindow->mPaints > 0; })) << "the window never painted";
        // Nothing else of the start may be left to come.
        const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        RunUntil([&] { return std::chrono::steady_clock::now() > settled; });
    }

    void TearDown() override
    {
        mWindow.reset();
        mToolkit.reset();
    }

    // An expose of the whole window, sent to it and then read off the socket
    // by a round trip, as a reply to the renderer's swap brings one in.
    void QueueExposeOfTheWindow()
    {
        ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
        const auto window = static_cast<::Window>(
            reinterpret_cast<juce::pointer_sized_uint>(mWindow->getPeer()->getNativeHandle()));
        XEvent event{};
        event.type = Expose;
        event.xexpose.window = window;
        event.xexpose.width = mWindow->getWidth();
        event.xexpose.height = mWindow->getHeight();
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xSendEvent(display, window, False, ExposureMask, &event);
        juce::X11Symbols::getInstance()->xSync(display, False);
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mToolkit;
    std::unique_ptr<CountedPaints> mWindow;
};

TEST_F(QueuedDisplayEventsTest, AnExposeReadWithAReplyPaintsTheWindowAgain)
{
    // With the pump of the editor's lifetime, the message loop alone paints.
    QueuedDisplayEvents pump;
    const int before = mWindow->mPaints;
    QueueExposeOfTheWindow();
    ASSERT_GT(QueuedEvents(), 0) << "the expose should wait in Xlib's queue";
    EXPECT_TRUE(RunUntil([&] { return mWindow->mPaints > before; }))
        << "the expose waited in the queue and the window was never painted again";
}

TEST_F(QueuedDisplayEventsTest, OnlyWhatWaitsIsDispatched)
{
    // Other programs on the display (windows mapped over this one, the
    // pointer) bring events at any time, and a round trip of the message
    // loop may leave them in Xlib's queue: the toolkit takes them first.
    // Nothing runs between that look and the call, and neither reads the
    // socket.
    if (QueuedEvents() > 0)
        HandQueuedEventsToTheToolkit();
    ASSERT_EQ(QueuedEvents(), 0);
    EXPECT_FALSE(QueuedDisplayEvents::DispatchWaiting()) << "nothing waited";
    QueueExposeOfTheWindow();
    EXPECT_TRUE(QueuedDisplayEvents::DispatchWaiting());
    EXPECT_EQ(QueuedEvents(), 0);
    EXPECT_FALSE(QueuedDisplayEvents::DispatchWaiting());
}

} // namespace
