#include "jucevelkarolib/src/host/PopupMenuLaunch.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/host/FileChooserLaunch.h"

#include <memory>
#include <utility>

namespace Velkaro::JuceVelkaroLib
{
namespace
{
// While a menu is open, a press on one of its windows gives the X input focus
// straight back to the window that had it when the menu opened. The toolkit
// hands the focus to any window pressed, the menu's too, which takes no keys
// (the menu hears them through the window it was opened from). Left with the
// menu, the focus came back only with the name popup an item opens: the
// window's focus-in, seen after the popup's field had taken the keyboard,
// gave the keyboard back to what held it before the menu, and the keys typed
// into the field went there.
class CMenuKeyboardKeeper final : public juce::MouseListener
{
public:
    explicit CMenuKeyboardKeeper(juce::Component* window) : mWindow(window)
    {
        juce::Desktop::getInstance().addGlobalMouseListener(this);
    }
    ~CMenuKeyboardKeeper() override { juce::Desktop::getInstance().removeGlobalMouseListener(this); }
    CMenuKeyboardKeeper(const CMenuKeyboardKeeper&) = delete;
    CMenuKeyboardKeeper& operator=(const CMenuKeyboardKeeper&) = delete;

    void mouseDown(const juce::MouseEvent& event) override
    {
        juce::ComponentPeer* pressed =
            event.eventComponent != nullptr ? event.eventComponent->getPeer() : nullptr;
        if (pressed == nullptr ||
            (pressed->getStyleFlags() & juce::ComponentPeer::windowIgnoresKeyPresses) == 0 ||
            mWindow == nullptr || !mWindow->isShowing())
            return;
        juce::ComponentPeer* peer = mWindow->getPeer();
        if (peer != nullptr && peer != pressed)
            peer->grabFocus();
    }

private:
    juce::Component::SafePointer<juce::Component> mWindow;
};

// How often a held-back answer looks whether the window has the keyboard
// again, and how long it waits for that at most.
constexpr int kRefocusPollMs = 5;
constexpr juce::uint32 kRefocusWaitMs = 300;

// A chosen item's answer when the toolkit saw the window lose the keyboard to
// the menu all the same (the focus came back to it before the press was
// handled, and left again): the window's focus-in still to come would hand
// the keyboard back to what held it before the menu, away from a field the
// answer focuses. The answer waits until the window has the keyboard again.
class CRefocusedAnswer final : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    static void Answer(const juce::Component::SafePointer<juce::Component>& window, int result,
                       std::function<void(int)> answer)
    {
        juce::ComponentPeer* peer = window != nullptr && window->isShowing() ? window->getPeer() : nullptr;
        if (result == 0 || peer == nullptr || juce::Component::getCurrentlyFocusedComponent() != nullptr)
        {
            answer(result);
            return;
        }
        peer->grabFocus();
        new CRefocusedAnswer(window, result, std::move(answer));
    }

private:
    CRefocusedAnswer(juce::Component::SafePointer<juce::Component> window, int result,
                     std::function<void(int)> answer)
        : mWindow(std::move(window)), mResult(result), mAnswer(std::move(answer)),
          mGiveUpAt(juce::Time::getMillisecondCounter() + kRefocusWaitMs)
    {
        startTimer(kRefocusPollMs);
    }

    void timerCallback() override
    {
        // A window closed meanwhile takes its answer along: the answer would
        // reach controls that are gone.
        if (mWindow == nullptr)
        {
            delete this;
            return;
        }
        if (juce::Component::getCurrentlyFocusedComponent() == nullptr &&
            juce::Time::getMillisecondCounter() < mGiveUpAt)
            return;
        std::function<void(int)> answer = std::move(mAnswer);
        const int result = mResult;
        delete this;
        answer(result);
    }

    juce::Component::SafePointer<juce::Component> mWindow;
    int mResult = 0;
    std::function<void(int)> mAnswer;
    juce::uint32 mGiveUpAt = 0;
};

// The window whose keyboard a menu opened now leaves where it is: the one
// holding the keyboard, when the X server gives it the keys.
juce::Component* WindowWithTheKeyboard()
{
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    juce::Component* window = focused != nullptr ? focused->getTopLevelComponent() : nullptr;
    juce::ComponentPeer* peer = window != nullptr ? window->getPeer() : nullptr;
    return peer != nullptr && peer->isFocused() ? window : nullptr;
}
} // namespace

void LaunchPopupMenu(juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                     std::function<void(int)> callback)
{
    if (!HasScreenForDialogs())
    {
        GetLogger().Log("gui", CLog::Error,
                        "There is no screen to show the menu on (no display): the menu was dismissed.");
        // As a shown menu does: its answer comes after the call that showed it.
        if (callback)
            juce::MessageManager::callAsync([answer = std::move(callback)] { answer(0); });
        return;
    }
    std::shared_ptr<CMenuKeyboardKeeper> keeper;
    const juce::Component::SafePointer<juce::Component> window(WindowWithTheKeyboard());
    if (window != nullptr)
        keeper = std::make_shared<CMenuKeyboardKeeper>(window.getComponent());
    menu.showMenuAsync(options,
                       [keeper = std::move(keeper), window, answer = std::move(callback)](int result) mutable
                       {
                           keeper.reset();
                           if (answer)
                               CRefocusedAnswer::Answer(window, result, std::move(answer));
                       });
}

} // namespace Velkaro::JuceVelkaroLib
