#include "jucevelkarolib/src/tutorials/TutoEditorWindow.h"

#include <exception>

#include "basictools/Log.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"
#include "jucevelkarolib/src/tutorials/TutoStepItem.h"
#include "jucevelkarolib/src/tutorials/TutorialAction.h"

namespace Velkaro::JuceVelkaroLib::TutoEditor
{

// --- ContentWindow -------------------------------------------------------------

ContentWindow::ContentWindow(TutoEditorController* controller)
    : mController(controller), mToolbar(*controller, *this), mStepEditor(controller)
{
    addAndMakeVisible(mStepList);
    addAndMakeVisible(mToolbar);
    addChildComponent(mStepEditor);
    addAndMakeVisible(mStepListViewport);
    mStepListViewport.setViewedComponent(&mStepList, false);
    mStepListViewport.setScrollBarsShown(true, false);

    mNewStepButton.setButtonText("New Step");
    mNewStepButton.setColour(juce::TextButton::buttonColourId, juce::Colour(kNewStepArgb));
    mNewStepButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(kNewStepArgb));
    mMoveUpButton.setButtonText("Move Up");
    mMoveUpButton.setColour(juce::TextButton::buttonColourId, juce::Colour(kMoveArgb));
    mMoveDownButton.setButtonText("Move Down");
    mMoveDownButton.setColour(juce::TextButton::buttonColourId, juce::Colour(kMoveArgb));
    for (juce::TextButton* button : {&mNewStepButton, &mMoveUpButton, &mMoveDownButton})
    {
        button->setLookAndFeel(&mLookAndFeel);
        addChildComponent(*button);
        button->addListener(this);
    }
    if (mController != nullptr)
        mController->AddObserver(this);
}

ContentWindow::~ContentWindow()
{
    if (mController != nullptr)
        mController->RemoveObserver(this);
    DeleteStepItems();
    for (juce::TextButton* button : {&mNewStepButton, &mMoveUpButton, &mMoveDownButton})
    {
        button->removeListener(this);
        button->setLookAndFeel(nullptr);
    }
}

std::vector<TutoStepItem*> ContentWindow::GetStepItems() const
{
    std::vector<TutoStepItem*> items;
    for (juce::Component* child : mStepList.getChildren())
        if (auto* item = dynamic_cast<TutoStepItem*>(child))
            items.push_back(item);
    return items;
}

void ContentWindow::DeleteStepItems()
{
    // The rows are ours; the list only shows them.
    while (mStepList.getNumChildComponents() > 0)
    {
        juce::Component* child = mStepList.getChildComponent(0);
        mStepList.removeChildComponent(child);
        delete child;
    }
}

void ContentWindow::paint(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
}

void ContentWindow::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int b = w / 9 - 20;
    mStepCount = mController != nullptr ? static_cast<int>(mController->GetSteps().size()) : 0;
    mToolbar.setBounds(0, 0, w / 3, 30);
    mStepListViewport.setBounds(0, 30, w / 3 - 20, h - 60);
    mStepList.setBounds(0, 30, w / 3 - 40, static_cast<int>(mStepCount * 35.0));
    const std::vector<TutoStepItem*> items = GetStepItems();
    for (int i = 0; i < mStepCount && i < static_cast<int>(items.size()); ++i)
        items[static_cast<std::size_t>(i)]->setBounds(20, kStepRowHeight * i, w / 3 - 60, kStepRowHeight);
    mNewStepButton.setBounds(20, h - 30, b, 30);
    mMoveUpButton.setBounds(20 + b, h - 30, b, 30);
    mMoveDownButton.setBounds(20 + 2 * b, h - 30, b, 30);
    mStepEditor.setBounds(w / 3, 0, static_cast<int>(w * 0.6666667f), h);
}

void ContentWindow::buttonClicked(juce::Button* button)
{
    if (mController == nullptr)
        return;
    DeclarativeUI::GuardGuiCallback("step button", nullptr,
                                    [&]
                                    {
                                        if (button == &mNewStepButton)
                                        {
                                            mController->AddStep();
                                            Update();
                                        }
                                        else if (button == &mMoveUpButton)
                                            mController->MoveStepUp();
                                        else if (button == &mMoveDownButton)
                                            mController->MoveStepDown();
                                    });
}

void ContentWindow::Update()
{
    DeleteStepItems();
    if (mController == nullptr)
        return;
    const TutoEditorStep* current = mController->GetCurrentStep();
    int number = 1;
    for (const TutoEditorStep& step : mController->GetSteps())
    {
        auto item = std::make_unique<TutoStepItem>(mController, step.id, number++, step.title,
                                                   current != nullptr && step.id == current->id);
        mStepList.addAndMakeVisible(item.release());
    }
    const bool loaded = mController->IsTutoLoaded();
    mStepEditor.setVisible(loaded && mToolbar.GetMode() == TutoEditorToolbar::kModeNormal);
    for (juce::TextButton* button : {&mNewStepButton, &mMoveUpButton, &mMoveDownButton})
        button->setVisible(loaded);
    resized();
}

void ContentWindow::ShowStepPanels(bool shown)
{
    // The step editor has nothing to show before a tutorial is loaded.
    mStepEditor.setVisible(shown && mController != nullptr && mController->IsTutoLoaded());
    mStepListViewport.setVisible(shown);
    mStepList.setVisible(shown);
}

// --- TutoEditorWindow ----------------------------------------------------------

TutoEditorWindow::TutoEditorWindow(
    IPresetManager* presetManager, TutorialAction* tutoAction, TutoZoneSelection* zoneSelection,
    const std::map<std::string, DeclarativeUI::SmartComponent*>* componentRegistry, bool alwaysOnTopOff)
    : juce::DocumentWindow("Tutorial Editor", juce::Colour(kBackgroundArgb), juce::DocumentWindow::allButtons,
                           true),
      mController(presetManager, tutoAction, zoneSelection, componentRegistry),
      mContent(std::make_unique<ContentWindow>(&mController))
{
    setContentNonOwned(mContent.get(), false);
    setAlwaysOnTop(!alwaysOnTopOff);
    setResizable(true, true);
}

TutoEditorWindow::~TutoEditorWindow()
{
    // No component of the GUI may call a controller that is gone.
    if (mBuilder != nullptr && mBuilder->GetEditorListener() == &mController)
        mBuilder->SetEditorListener(nullptr);
    clearContentComponent();
    mContent.reset();
}

void TutoEditorWindow::AttachToBuilder(DeclarativeUI::UIBuilder* builder)
{
    mBuilder = builder;
    if (builder != nullptr)
        builder->SetEditorListener(&mController);
}

void TutoEditorWindow::closeButtonPressed()
{
    if (mOnClose)
        mOnClose();
}

void RegisterTutoEditorWindowMaker()
{
    BrowserToolbarPreset::SetToolWindowMaker(
        BrowserToolbarPreset::ToolWindow::kTutoEditor,
        [](IPresetManager& manager, bool, int, int, std::function<void()> onClose,
           DeclarativeUI::UIBuilder* builder) -> std::unique_ptr<juce::Component>
        {
            TutorialAction* engine = nullptr;
            TutoZoneSelection* overlay = nullptr;
            const std::map<std::string, DeclarativeUI::SmartComponent*>* registry = nullptr;
            if (builder != nullptr)
            {
                DeclarativeUI::SShared& shared = builder->GetShared();
                registry = &shared.mComponents;
                for (const auto& [name, action] : shared.mActions)
                    if (engine == nullptr)
                        engine = dynamic_cast<TutorialAction*>(action);
                overlay = dynamic_cast<TutoZoneSelection*>(shared.mTutoZoneSelection.getComponent());
            }
            auto window = std::make_unique<TutoEditorWindow>(&manager, engine, overlay, registry, true);
            window->mOnClose = std::move(onClose);
            window->AttachToBuilder(builder);
            return window;
        });
}

} // namespace Velkaro::JuceVelkaroLib::TutoEditor
