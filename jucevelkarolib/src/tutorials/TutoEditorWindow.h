#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/tutorials/TELookAndFeel.h"
#include "jucevelkarolib/src/tutorials/TutoCompObserver.h"
#include "jucevelkarolib/src/tutorials/TutoEditorController.h"
#include "jucevelkarolib/src/tutorials/TutoEditorToolbar.h"
#include "jucevelkarolib/src/tutorials/TutoStepEditor.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class UIBuilder;
}

namespace Velkaro::JuceVelkaroLib::TutoEditor
{

class TutoStepItem;

// The tutorial editor's content: on the left the toolbar, the list of steps
// (one row per step, rebuilt after every change of the controller) and the
// New Step, Move Up and Move Down buttons; on the right the step editor.
// Until a tutorial is loaded only the toolbar and the empty list show.
// GUI message thread only.
class ContentWindow : public juce::Component, public juce::Button::Listener, public TutoCompObserver
{
public:
    static constexpr juce::uint32 kBackgroundArgb = 0xFF1B1B20u;
    static constexpr juce::uint32 kNewStepArgb = 0xFF008000u;
    static constexpr juce::uint32 kMoveArgb = 0xFF00008Bu;
    static constexpr int kStepRowHeight = 35;

    explicit ContentWindow(TutoEditorController* controller);
    ~ContentWindow() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void Update() override;

    // The toolbar's rows other than the normal one cover the step panels.
    void ShowStepPanels(bool shown);

    TutoEditorToolbar& GetToolbar() noexcept { return mToolbar; }
    TutoStepEditor& GetStepEditor() noexcept { return mStepEditor; }
    juce::Component& GetStepList() noexcept { return mStepList; }
    juce::Viewport& GetStepListViewport() noexcept { return mStepListViewport; }
    juce::TextButton& GetNewStepButton() noexcept { return mNewStepButton; }
    juce::TextButton& GetMoveUpButton() noexcept { return mMoveUpButton; }
    juce::TextButton& GetMoveDownButton() noexcept { return mMoveDownButton; }
    std::vector<TutoStepItem*> GetStepItems() const;

private:
    void DeleteStepItems();

    TutoEditorController* mController;
    juce::Colour mBackgroundColour{kBackgroundArgb};
    TELookAndFeel mLookAndFeel;
    TutoEditorToolbar mToolbar;
    TutoStepEditor mStepEditor;
    juce::Component mStepList;
    juce::Viewport mStepListViewport;
    juce::TextButton mNewStepButton;
    juce::TextButton mMoveUpButton;
    juce::TextButton mMoveDownButton;
    int mStepCount = 0;
};

// The tutorial editor's own desktop window, beside the plug-in GUI: it owns
// the editor's controller and content. The close button calls the opener's
// callback, which forgets and destroys the window once the click is over.
// Destroying the window detaches the controller from the GUI's components.
class TutoEditorWindow : public juce::DocumentWindow
{
public:
    static constexpr juce::uint32 kBackgroundArgb = 0xFFF0F0F0u;

    TutoEditorWindow(IPresetManager* presetManager, TutorialAction* tutoAction,
                     TutoZoneSelection* zoneSelection,
                     const std::map<std::string, DeclarativeUI::SmartComponent*>* componentRegistry,
                     bool alwaysOnTopOff);
    ~TutoEditorWindow() override;

    void closeButtonPressed() override;

    // Makes the controller the builder's editor listener until the window
    // goes.
    void AttachToBuilder(DeclarativeUI::UIBuilder* builder);

    TutoEditorController& GetController() noexcept { return mController; }
    ContentWindow& GetContent() noexcept { return *mContent; }

    std::function<void()> mOnClose;

private:
    TutoEditorController mController;
    std::unique_ptr<ContentWindow> mContent;
    DeclarativeUI::UIBuilder* mBuilder = nullptr;
};

// The maker the preset browser's toolbar opens the editor with: the engine
// and the zone overlay are the builder's first "tuto_action" and
// "tuto_zones_selection". Installed by the GUI library's composition root.
void RegisterTutoEditorWindowMaker();

} // namespace Velkaro::JuceVelkaroLib::TutoEditor
