/*
 * Two parts share one SoundDesignerModeController: a combo box that rebuilds its list of packs at
 * each press, and a strip that pairs it with a button. A choice travels from comboBoxChanged by
 * name into ChoosePack, which sets the pack on the controller, looks up its presets, reports in
 * the status line, notifies the observers and then starts the task that suits the current tab. The
 * button runs the validation task alone, without loading the pack again.
 */
#include "jucevelkarolib/src/sounddesign/ToolbarSoundDesigner.h"

#include <exception>

#include "basictools/Log.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignerModeController.h"

namespace Velkaro::JuceVelkaroLib
{

ComboBoxSoundDesigner::ComboBoxSoundDesigner(SoundDesignerModeController& controller)
    : juce::ComboBox(juce::String()), mController(controller)
{
}

bool ComboBoxSoundDesigner::RefillItems()
{
    // Silent, so that emptying the list does not reach ChoosePack with an empty name. It also
    // drops the selection, which lets the same pack be picked twice in a row and still report a
    // change.
    clear(juce::dontSendNotification);
    IPresetManager& manager = mController.GetPresetManager();
    if (!manager.HasPresetBrowserController())
    {
        mController.SetStatus(SoundDesignerModeController::kNoBrowserMessage,
                              SoundDesignerModeController::kStatusFailure);
        mController.NotifyStateChanged();
        return false;
    }
    const std::vector<std::string> packs = manager.GetPresetBrowserController().QueryPackNames(
        2, 2, SoundDesignerModeController::kOwnInstrumentKey);
    // Ids start at 1 because JUCE keeps 0 for "nothing selected". Three packs take 1 to 3 and the
    // result list takes 4, so an id is only good until the next refill.
    int id = 1;
    for (const std::string& pack : packs)
        addItem(pack, id++);
    addItem(SoundDesignerModeController::kResultListName, id);
    return true;
}

void ComboBoxSoundDesigner::mouseDown(const juce::MouseEvent&)
{
    if (RefillItems())
        showPopup();
}

ToolbarSoundDesigner::ToolbarSoundDesigner(SoundDesignerModeController& controller)
    : mController(controller), mPackComboBox(controller)
{
    mPackComboBox.setTextWhenNothingSelected("Select Bank");
    mPackComboBox.setJustificationType(juce::Justification::centred);
    mRefreshButton.setButtonText("Refresh Validation");
    mRefreshButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xFF0000FF));
    mRefreshButton.addListener(this);
    addAndMakeVisible(mRefreshButton);
    addAndMakeVisible(mPackComboBox);
    mPackComboBox.addListener(this);
    mRefreshButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF008000));
    mRefreshButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    mRefreshButton.setLookAndFeel(&mLookAndFeel);
    mPackComboBox.setLookAndFeel(&mComboLookAndFeel);
}

ToolbarSoundDesigner::~ToolbarSoundDesigner()
{
    // The look-and-feel members are declared after the widgets and so are destroyed before them;
    // the widgets must let go of them here.
    mRefreshButton.setLookAndFeel(nullptr);
    mPackComboBox.setLookAndFeel(nullptr);
}

void ToolbarSoundDesigner::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::transparentBlack);
}

void ToolbarSoundDesigner::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Integer halves: a width of 401 gives two parts of 200 and leaves the last column bare.
    mPackComboBox.setBounds(0, 0, w / 2, h);
    mRefreshButton.setBounds(w / 2, 0, w / 2, h);
}

void ToolbarSoundDesigner::buttonClicked(juce::Button* button)
{
    if (button != &mRefreshButton || mController.mCurrentTab != SoundDesignerModeController::kTabValidation)
        return;
    if (!mController.mValidationTask)
        return;
    // The task holds the controller's pointer and not the toolbar, so the controller is what must
    // outlive it. mValidationTask is read when the task runs, not copied at the click.
    SoundDesignerModeController* controller = &mController;
    mController.RunTask([controller] { controller->mValidationTask(); });
}

void ToolbarSoundDesigner::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &mPackComboBox)
        return;
    // The text is passed on, not the id, since ids are renumbered at each refill.
    ChoosePack(mPackComboBox.getText().toStdString());
}

void ToolbarSoundDesigner::ChoosePack(const std::string& name)
{
    using Controller = SoundDesignerModeController;
    mController.SetStatus("Loading Pack " + name, Controller::kStatusSuccess);
    mController.SetPack(name);
    std::vector<PresetDataId> presets;
    try
    {
        // The call takes no name, so SetPack has to come first. If it throws, the pack stays set,
        // but the method returns before NotifyPackChanged and before any tab's task.
        presets = mController.GetPresetsOfPack();
    }
    catch (const std::exception& error)
    {
        LogError("gui", std::string("[SoundDesign] pack choice: ") + error.what());
        mController.SetStatus(error.what(), Controller::kStatusFailure);
        mController.NotifyStateChanged();
        return;
    }
    catch (...)
    {
        mController.SetStatus("Unexpected error", Controller::kStatusFailure);
        mController.NotifyStateChanged();
        return;
    }
    // An empty pack is reported as a failure yet remains the chosen one: the notifications and the
    // tab's task below still follow.
    if (presets.empty())
        mController.SetStatus("No Preset in bank " + name, Controller::kStatusFailure);
    else
        mController.SetStatus("Selected Pack " + name, Controller::kStatusSuccess);
    mController.NotifyPackChanged();
    mController.NotifyStateChanged();
    Controller* controller = &mController;
    switch (mController.mCurrentTab)
    {
    case Controller::kTabValidation:
        // The presets of the pack are loaded before the validation, in the
        // same task, so that the Featured tab's source follows a pack picked
        // here as well.
        mController.RunTask(
            [controller]
            {
                controller->LoadPackPresets();
                // Tested after the load, so that a cancel during it keeps the validation from
                // starting.
                if (controller->mValidationTask && !controller->IsCancelRequested())
                    controller->mValidationTask();
            });
        break;
    case Controller::kTabFeatured:
        mController.RunTask([controller] { controller->LoadPackPresets(); });
        break;
    default:
        break;
    }
}

} // namespace Velkaro::JuceVelkaroLib
