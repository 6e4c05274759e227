#pragma once

// A click of the server's pointer on an item of an open menu, repeated until
// the menu takes it. The toolkit's menu drops a release that comes within a
// short guard after it opened (the release of the press that opened it) and
// tells nobody when that guard ends: a click whose release the menu heard
// while it stayed open was dropped, and is made again. A menu that took a
// click leaves its modal state at once but stays on the screen until its
// answer has been delivered, so a menu still shown is open only while it is
// modal: a click made again on a menu that already took one would land on
// whatever the chosen item opened once the menu is gone.

#include "tests/support/OpenMenuItems.h"
#include "tests/zam/controller/ZamControllerFixture.h"
#include "tests/zaminput/HostedEditor.h"
#include "tests/zaminput/RealPointer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace Velkaro::ZamInputTests
{

// Whether an open menu shows an item of this text. Message thread.
inline bool IsMenuItemOpen(const std::string& text)
{
    juce::Component* menu = nullptr;
    return Testing::FindOpenMenuItem(text, menu) != nullptr;
}

// An item of an open menu in its menu's own window, as the server's pointer
// reaches it.
struct SShownMenuItem
{
    juce::Component* mMenu = nullptr;
    juce::Component* mItem = nullptr;
    unsigned long mWindow = 0; // the menu's X window
    juce::Point<int> mAt;      // the item's centre, in that window's pixels
};

// The item of an open menu whose text is given, once its menu has a window
// of its own; one without an item while there is none. Message thread.
inline SShownMenuItem FindShownMenuItem(const std::string& text)
{
    juce::Component* menu = nullptr;
    juce::Component* item = Testing::FindOpenMenuItem(text, menu);
    if (item == nullptr || menu->getPeer() == nullptr)
        return {};
    const float scale =
        static_cast<float>(menu->getPeer()->getPlatformScaleFactor()) * menu->getDesktopScaleFactor();
    const juce::Point<int> centre = menu->getLocalPoint(item, item->getLocalBounds().getCentre());
    return {menu,
            item,
            WindowOf(*menu),
            {juce::roundToInt(static_cast<float>(centre.x) * scale),
             juce::roundToInt(static_cast<float>(centre.y) * scale)}};
}

// Waits until a condition, checked on the message thread, holds; false when
// it never did. Each caller gives its own, which wakes its windows.
using MenuWait = std::function<bool(const std::function<bool()>&)>;

// Presses and releases the pointer where it rests, on the item text of an
// open menu, until the menu closes on a release; at most kMenuClickTries
// clicks. Between each press the menu saw and its release, whileHeld runs
// when given (what happens while the button is held); a non-empty answer of
// it ends the clicks with that error. Empty when the menu took a click, else
// what went wrong.
inline constexpr int kMenuClickTries = 1000;

using WhileHeld = std::function<std::string()>;

inline std::string ClickOpenMenuItemUntilTaken(CRealPointer& pointer, const std::string& text,
                                               const MenuWait& wait, const WhileHeld& whileHeld = {})
{
    class CButtonCount : public juce::MouseListener
    {
    public:
        void mouseDown(const juce::MouseEvent&) override { ++mDowns; }
        void mouseUp(const juce::MouseEvent&) override { ++mUps; }
        int mDowns = 0;
        int mUps = 0;
    };
    CButtonCount count;
    juce::Component::SafePointer<juce::Component> menu;
    bool found = false;
    const auto isOpen = [&] { return menu != nullptr && menu->isVisible() && menu->isCurrentlyModal(false); };
    ZamTests::OnMessageThread(
        [&]
        {
            juce::Component* window = nullptr;
            found = Testing::FindOpenMenuItem(text, window) != nullptr;
            if (found)
            {
                menu = window;
                window->addMouseListener(&count, true);
            }
        });
    std::string error;
    if (!found)
        error = "no open menu holds \"" + text + "\"";
    for (int tries = 0; error.empty(); ++tries)
    {
        if (tries == kMenuClickTries)
        {
            error = "the menu dropped " + std::to_string(tries) + " clicks on \"" + text + "\"";
            break;
        }
        int downs = 0;
        int ups = 0;
        ZamTests::OnMessageThread(
            [&]
            {
                downs = count.mDowns;
                ups = count.mUps;
            });
        pointer.Button(1, true);
        if (!wait([&] { return count.mDowns > downs || !isOpen(); }))
        {
            pointer.Button(1, false);
            error = "the menu never saw the press on \"" + text + "\"";
            break;
        }
        if (whileHeld)
            error = whileHeld();
        pointer.Button(1, false);
        if (!error.empty())
            break;
        // The menu decides on the release before its listeners hear it: a
        // menu still open once they did dropped the click.
        bool taken = false;
        if (!wait(
                [&]
                {
                    taken = !isOpen();
                    return taken || count.mUps > ups;
                }))
            error = "the menu neither closed nor saw the release on \"" + text + "\"";
        if (taken)
            break;
    }
    ZamTests::OnMessageThread(
        [&]
        {
            if (menu != nullptr)
                menu->removeMouseListener(&count);
        });
    return error;
}

} // namespace Velkaro::ZamInputTests
