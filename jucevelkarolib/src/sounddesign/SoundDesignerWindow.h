#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/sounddesign/SDLookAndFeel.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignerModeController.h"
#include "jucevelkarolib/src/sounddesign/ToolbarSoundDesigner.h"

namespace Velkaro::JuceVelkaroLib
{

class IPresetManager;
class MessagePopup;

// The status line at the bottom of the window: the status text in the
// colour of its kind, fading to black; while a task runs, its progress and
// a "CANCEL" button. Its timer is also the message thread's end of a
// finished task (SoundDesignerModeController::AcknowledgeTask).
class BottomInfoBar : public juce::Component,
                      public juce::Button::Listener,
                      public ObserverSoundDesigner,
                      public juce::Timer
{
public:
    explicit BottomInfoBar(SoundDesignerModeController& controller);
    ~BottomInfoBar() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void OnStateChanged(int32_t& currentTab) override;
    void OnPackChanged() override {}
    void buttonClicked(juce::Button* button) override;
    void timerCallback() override;

    // The width of the progress rectangle for a bar width and a progress.
    static int GetProgressWidth(int width, double progress);
    // The alpha of the black laid over the status colour for a fade: none
    // at or below 0, opaque at or above 1, else the fade times 255.996,
    // rounded down.
    static juce::uint8 GetFadeAlpha(float fade);

    float mFade = 0.0f;
    juce::Label mStatusLabel;
    juce::Colour mStatusColour = juce::Colours::black;
    juce::TextButton mCancelButton;

private:
    SoundDesignerModeController& mController;
    SDLookAndFeel mLookAndFeel;
    std::string mShownMessage;
    int32_t mShownKind = -1;
    // The progress width last drawn; -1 when no progress was drawn.
    int mShownProgressWidth = -1;
};

// The tabbed pages, buttons on the left; the current page decides the
// controller's tab index and whether the validate button shows.
class Tab : public juce::TabbedComponent
{
public:
    Tab(SoundDesignerModeController& controller, ToolbarSoundDesigner& toolbar);
    void currentTabChanged(int newCurrentTabIndex, const juce::String& newCurrentTabName) override;

    const float mTabBarDepth = 40.0f;
    const juce::Colour mTabColour = juce::Colour::fromString("FF27272d");

private:
    SoundDesignerModeController& mController;
    ToolbarSoundDesigner& mToolbar;
};

// The window's content: toolbar, pages and status bar over the controller.
class ContentWindow : public juce::Component
{
public:
    ContentWindow(IPresetManager& presetManager, float width, float height);
    ~ContentWindow() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    SoundDesignerModeController& GetController() { return mController; }
    ToolbarSoundDesigner& GetToolbar() { return mToolbar; }
    Tab& GetTabs() { return mTab; }
    BottomInfoBar& GetBottomBar() { return mBottomBar; }

private:
    const juce::Colour mBackgroundColour = juce::Colour::fromString("FF1b1b20");
    SoundDesignerModeController mController;
    ToolbarSoundDesigner mToolbar;
    Tab mTab;
    BottomInfoBar mBottomBar;
};

// The sound-design tool's top-level, non-modal window. alwaysOnTopOff false
// keeps it above the host's windows. Closing it calls mOnClose, which the
// creator sets to forget and delete the window.
class SoundDesignerWindow : public juce::DocumentWindow, private juce::ComponentListener
{
public:
    SoundDesignerWindow(IPresetManager& presetManager, bool ordinaryWindow, float width, float height);
    ~SoundDesignerWindow() override;
    void closeButtonPressed() override;

    ContentWindow& GetContent() { return mContent; }
    std::function<void()> mOnClose;
    // The tool asks its questions in popup (the editor's message popup):
    // while one is up the window steps aside, so that nothing of it covers
    // the popup, and it comes back, in front, once the popup closes. Without
    // a popup the steps that ask are not taken.
    void AskThrough(MessagePopup* popup);

private:
    void componentVisibilityChanged(juce::Component& component) override;
    void componentParentHierarchyChanged(juce::Component& component) override;
    void componentBeingDeleted(juce::Component& component) override;
    void ComeBack();

    ContentWindow mContent;
    juce::Component::SafePointer<MessagePopup> mQuestionPopup;
    bool mAsideForQuestion = false;
};

// The maker the preset browser's toolbar opens the tool with; installed by
// the GUI library's composition root.
void RegisterSoundDesignWindowMaker();

} // namespace Velkaro::JuceVelkaroLib
