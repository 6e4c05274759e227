// A jack's connection menu opened by clicks the X server delivers, modifiers
// and all, to the window the manager lies in: the toolkit reads the buttons
// and ctrl from the X event, as it does for a hand on the mouse.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// A press and a release of a button at a point of a window, sent to the
// toolkit's own window through the server, with ctrl held or not.
void SendClick(juce::ComponentPeer& peer, juce::Point<int> at, bool right, bool ctrl)
{
    ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto window = reinterpret_cast<::Window>(peer.getNativeHandle());
    const unsigned button = right ? Button3 : Button1;
    const unsigned held = right ? Button3Mask : Button1Mask;
    const unsigned keys = ctrl ? ControlMask : 0u;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    for (const bool down : {true, false})
    {
        XEvent event{};
        event.xbutton.type = down ? ButtonPress : ButtonRelease;
        event.xbutton.display = display;
        event.xbutton.window = window;
        event.xbutton.same_screen = True;
        event.xbutton.x = at.x;
        event.xbutton.y = at.y;
        event.xbutton.button = button;
        // A release reports the buttons held before it.
        event.xbutton.state = keys | (down ? 0u : held);
        juce::X11Symbols::getInstance()->xSendEvent(display, window, False,
                                                    down ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    juce::X11Symbols::getInstance()->xFlush(display);
}

bool HasDisplay()
{
    return juce::XWindowSystem::getInstance()->getDisplay() != nullptr;
}
} // namespace

// Xlib's macros would rename words of the headers below.
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Success
#undef Always

#include <string>

#include "tests/jucevelkarolib/widgets/cables/CableManagerFixture.h"
#include "tests/support/WaitUntil.h"

namespace
{
using CableTest::CableManagerTest;
using CableTest::kMenus;
using WidgetTest::SmartComponent;

struct Releases : juce::MouseListener
{
    void mouseUp(const juce::MouseEvent& event) override
    {
        ++count;
        ctrl = event.mods.isCtrlDown();
    }
    int count = 0;
    bool ctrl = false;
};

TEST_F(CableManagerTest, AClickTheServerDeliversOpensAJacksMenuWithTheRightButtonOrCtrl)
{
    const struct
    {
        const char* label;
        bool right;
        bool ctrl;
        bool menu;
    } cases[] = {
        {"right button", true, false, true},
        {"ctrl and left button", false, true, true},
        {"left button", false, false, false},
    };
    if (!HasDisplay())
        GTEST_SKIP() << "no X display";
    ASSERT_NE(BuildManager(false, kMenus), nullptr);
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    juce::ComponentPeer* peer = mRoot->getPeer();
    ASSERT_NE(peer, nullptr);
    for (const auto& c : cases)
        for (const char* jack : {"cm In 1", "cm Out 2"})
        {
            SCOPED_TRACE(std::string(c.label) + " on " + jack);
            SmartComponent& component = *Component(jack);
            const juce::Point<int> at = mRoot->getLocalPoint(&component, juce::Point<int>(5, 5));
            // A listener hears the release after the jack has acted on it.
            Releases releases;
            component.addMouseListener(&releases, false);
            // A menu closed a moment ago keeps its modal state until the
            // toolkit has taken it down, and a press meanwhile goes to it.
            ASSERT_TRUE(Velkaro::Testing::WaitUntil(
                [&]
                {
                    Pump(1);
                    return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
                }));
            SendClick(*peer, at, c.right, c.ctrl);
            EXPECT_TRUE(Velkaro::Testing::WaitUntil(
                [&]
                {
                    Pump(1);
                    return releases.count > 0;
                }));
            component.removeMouseListener(&releases);
            EXPECT_TRUE(releases.ctrl == c.ctrl) << "the toolkit read ctrl from the event";
            EXPECT_EQ(juce::PopupMenu::dismissAllActiveMenus(), c.menu);
            Pump(20);
        }
    mRoot->removeFromDesktop();
}

} // namespace
