/*
 * Shows one tutorial step for editing and passes the user's edits on to the controller. Update
 * rebuilds the panel from the controller's current step, while the click, text and combo box
 * handlers change that step or the controller's mode. The controller is held through a
 * SafePointer, so it may disappear first, and the methods that use it test for null. Programmatic
 * changes to the title and the slot selectors are sent as notifications too, so they run through
 * the same handlers as user input. Body rows and warning labels have no owning member: they exist
 * only as children of their containers and must be deleted by hand.
 */
#include "jucevelkarolib/src/tutorials/TutoStepEditor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

#include "basictools/Log.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/spelling/SpellChecker.h"
#include "jucevelkarolib/src/tutorials/SubstepComponent.h"
#include "jucevelkarolib/src/tutorials/TutoEditorController.h"
#include "jucevelkarolib/src/tutorials/Tutorial.h"

namespace Velkaro::JuceVelkaroLib::TutoEditor
{

namespace fs = std::filesystem;

namespace
{

// Caption of a target button whose row has no component, used at construction and again by
// RefreshSignalRows when a row loses its target.
constexpr const char* kStepEditorTargetText = "Select Component";

// Decodes the bytes as UTF-8, so an accented letter stored in two bytes becomes one character on
// screen. The length is counted in bytes, not characters.
juce::String StepEditorUtf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size()));
}

// Gives the step that edits may write to, or null when there is no controller, no tutorial is
// loaded or there is no current step. The writing handlers rely on this one test, whereas Update
// reads GetCurrentStep directly.
TutoEditorStep* StepEditorEditedStep(TutoEditorController* controller)
{
    return controller != nullptr && controller->IsTutoLoaded() ? controller->GetCurrentStep() : nullptr;
}

} // namespace

// Builds the fixed controls and the six signal rows. Body rows are left to Update and warning
// labels to CheckSpell, because their number depends on the step and its texts.
TutoStepEditor::TutoStepEditor(TutoEditorController* controller) : mController(controller)
{
    mTitleLabel.setText("Step Title ", juce::dontSendNotification);
    addAndMakeVisible(mTitleLabel);
    mTitleEditor.setMultiLine(false);
    mTitleEditor.addListener(this);
    addAndMakeVisible(mTitleEditor);
    addAndMakeVisible(mPresetLabel);
    mSavePresetButton.setButtonText("Save current state as preloaded preset");
    mSavePresetButton.addListener(this);
    addAndMakeVisible(mSavePresetButton);

    addAndMakeVisible(mBodyRows);
    // The false keeps the viewport from deleting mBodyRows, which is a member of this panel. The
    // same holds for mWarningRows below.
    mBodyViewport.setViewedComponent(&mBodyRows, false);
    mBodyViewport.setScrollBarThickness(5);
    addAndMakeVisible(mBodyViewport);

    mAddTextButton.setButtonText("Add Text");
    mAddTextButton.setColour(juce::TextButton::buttonColourId, juce::Colour(kAddTextArgb));
    mAddTextButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(kAddTextArgb));
    mAddTextButton.setLookAndFeel(&mLookAndFeel);
    mAddTextButton.addListener(this);
    addAndMakeVisible(mAddTextButton);

    addAndMakeVisible(mWarningRows);
    mWarningViewport.setViewedComponent(&mWarningRows, false);
    mWarningViewport.setScrollBarsShown(true, false);
    mWarningViewport.setScrollBarThickness(4);
    addAndMakeVisible(mWarningViewport);
    mWarningsLabel.setText("Spell warnings:", juce::dontSendNotification);
    addAndMakeVisible(mWarningsLabel);

    mComponentSelectionButton.setButtonText("Component Selection");
    mZonesButton.setButtonText("Zones Editor");
    for (juce::TextButton* button : {&mComponentSelectionButton, &mZonesButton})
    {
        button->setClickingTogglesState(true);
        button->setColour(juce::TextButton::buttonColourId, juce::Colour(kModeButtonArgb));
        button->setLookAndFeel(&mLookAndFeel);
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    mCheckSpellButton.setButtonText("Check Spell");
    mCheckSpellButton.addListener(this);
    addAndMakeVisible(mCheckSpellButton);

    // Rows are numbered 0 to 5, and the same number is the key in both maps and in the
    // controller's signal rows.
    for (int row = 0; row < kSignalRowCount; ++row)
    {
        auto button = std::make_unique<juce::TextButton>(kStepEditorTargetText);
        button->setClickingTogglesState(true);
        button->setColour(juce::TextButton::buttonColourId, juce::Colour(kTargetButtonArgb));
        button->setLookAndFeel(&mLookAndFeel);
        button->addListener(this);
        addAndMakeVisible(*button);
        mTargetButtons[row] = std::move(button);

        auto selector = std::make_unique<juce::ComboBox>();
        selector->addItem("SwitchOn", TutoEditorStep::kSwitchOn);
        selector->addItem("SwitchOff", TutoEditorStep::kSwitchOff);
        // The notification is asynchronous, so it arrives after the listener below has been added.
        // ChangeSlot then returns early for a row that has no target component.
        selector->setSelectedId(TutoEditorStep::kSwitchOn, juce::sendNotificationAsync);
        selector->addListener(this);
        // Added hidden: a slot can be chosen only once RefreshSignalRows finds a target for the
        // row.
        addChildComponent(*selector);
        mSlotSelectors[row] = std::move(selector);
    }

    // Registered last, so the controls and both maps exist before a notification can reach Update.
    if (TutoEditorController* model = mController.getComponent())
        model->AddObserver(this);
}

// Stops notifications first, so that Update cannot run on a half-destroyed panel, then frees the
// rows and labels that no smart pointer owns.
TutoStepEditor::~TutoStepEditor()
{
    if (TutoEditorController* model = mController.getComponent())
        model->RemoveObserver(this);
    DeleteBodyRows();
    DeleteWarningLabels();
    for (auto& [row, selector] : mSlotSelectors)
        selector->removeListener(this);
    for (auto& [row, button] : mTargetButtons)
    {
        button->removeListener(this);
        button->setLookAndFeel(nullptr);
    }
    // Members are destroyed in reverse order of declaration, so mLookAndFeel goes before these
    // three buttons. They must let go of it here or they would outlive the object they draw with.
    for (juce::TextButton* button : {&mAddTextButton, &mComponentSelectionButton, &mZonesButton})
        button->setLookAndFeel(nullptr);
    mTitleEditor.removeListener(this);
}

// Collects the rows from the container's children, in child order. As Update adds them by
// ascending index, position j in the result is body item j, which the layout in resized depends
// on.
std::vector<SubstepComponent*> TutoStepEditor::GetBodyRows() const
{
    std::vector<SubstepComponent*> rows;
    for (juce::Component* child : mBodyRows.getChildren())
        if (auto* row = dynamic_cast<SubstepComponent*>(child))
            rows.push_back(row);
    return rows;
}

std::vector<juce::Label*> TutoStepEditor::GetWarningLabels() const
{
    std::vector<juce::Label*> labels;
    for (juce::Component* child : mWarningRows.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            labels.push_back(label);
    return labels;
}

void TutoStepEditor::DeleteBodyRows()
{
    // The rows are ours, added to the container only to be shown.
    for (SubstepComponent* row : GetBodyRows())
    {
        mBodyRows.removeChildComponent(row);
        delete row;
    }
}

void TutoStepEditor::DeleteWarningLabels()
{
    for (juce::Label* label : GetWarningLabels())
    {
        mWarningRows.removeChildComponent(label);
        delete label;
    }
}

// Throws away the body rows and builds them again from the current step, then refreshes title,
// preset text and signal rows. Without a step the body stays empty and the title is cleared.
// Warning labels are not touched, so the result of the last spell check stays until CheckSpell
// runs again.
void TutoStepEditor::Update()
{
    TutoEditorController* model = mController.getComponent();
    DeleteBodyRows();
    const TutoEditorStep* step = model != nullptr ? model->GetCurrentStep() : nullptr;
    if (step != nullptr)
    {
        // A copy, so the loop does not depend on step->body staying unchanged while the rows are
        // created and filled.
        const std::vector<TutoBodyItem> items = step->body;
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            auto row = std::make_unique<SubstepComponent>(model, static_cast<int>(i));
            row->SetContents(items[i].text, items[i].style);
            row->setSize(getWidth(), static_cast<int>(mBodyRowHeight));
            row->setName("Substep " + juce::String(static_cast<int>(i)));
            // The container does not take ownership; from here on DeleteBodyRows is what frees the
            // row.
            mBodyRows.addAndMakeVisible(row.release());
        }
    }
    resized();

    // Line breaks are dropped, not replaced by spaces, because the editor is single-line:
    // "Open\nmixer" becomes "Openmixer". If the editor already shows the cleaned text, no
    // notification would follow, so the last branch below stores the cleaned title in the step
    // directly.
    std::string title = step != nullptr ? step->title : std::string();
    title.erase(std::remove_if(title.begin(), title.end(), [](char c) { return c == '\r' || c == '\n'; }),
                title.end());
    const juce::String shown = StepEditorUtf8(title);
    // Told only on a real change: the notification stores the text as the
    // step's title, which must be the step now shown.
    if (mTitleEditor.getText() != shown)
        mTitleEditor.setText(shown, true);
    else if (step != nullptr && step->title != title)
        if (TutoEditorStep* edited = StepEditorEditedStep(model);
            edited != nullptr && model->GetDocument() != nullptr)
            edited->SetTitle(title, *model->GetDocument());

    const int number = model != nullptr ? model->GetCurrentStepNumber() : 1;
    mTitleLabel.setText("Step " + juce::String(number) + " title ", juce::dontSendNotification);
    // Rewrites the label from the step each time, which also wipes an error message that
    // SavePreset put there.
    mPresetLabel.setText(step != nullptr && !step->preset.empty()
                             ? "Preload preset: " + StepEditorUtf8(step->preset)
                             : juce::String(),
                         juce::dontSendNotification);
    RefreshSignalRows();
    // A second layout pass is needed because the width of the title label follows its text, which
    // has just changed with the step number.
    resized();
}

// Brings captions and slot selectors in line with the controller. A row with a target shows the
// component's name and its selector; a row without one falls back to the placeholder and hides the
// selector.
void TutoStepEditor::RefreshSignalRows()
{
    TutoEditorController* model = mController.getComponent();
    for (auto& [row, button] : mTargetButtons)
    {
        DeclarativeUI::SmartComponent* target = model != nullptr ? model->GetSignalComponent(row) : nullptr;
        int slot = TutoEditorStep::kSwitchOn;
        if (model != nullptr)
            if (const auto found = model->GetSignalRows().find(row); found != model->GetSignalRows().end())
                slot = found->second.slot;
        juce::ComboBox& selector = *mSlotSelectors.at(row);
        if (target != nullptr)
        {
            button->setButtonText(target->getName());
            selector.setVisible(true);
            // If the id changes, comboBoxChanged runs later and ChangeSlot writes the slot again
            // for this row.
            selector.setSelectedId(slot, juce::sendNotificationAsync);
        }
        else
        {
            button->setButtonText(kStepEditorTargetText);
            selector.setVisible(false);
        }
    }
}

// Ends zone editing from this panel's side. The overlay's zones replace the step's whole list
// instead of being merged into it. Without a step or an overlay nothing is stored, but the button
// is still reset. Both other picking modes call this too, so switching to them goes through the
// same storing step as pressing the zones button again.
void TutoStepEditor::CommitZones()
{
    TutoEditorController* model = mController.getComponent();
    TutoEditorStep* step = StepEditorEditedStep(model);
    if (step != nullptr)
        if (const TutoZoneSelection* overlay = model->GetZoneSelection())
        {
            const auto& zones = overlay->GetZones();
            step->zones.assign(zones.begin(), zones.end());
        }
    mZonesButton.setButtonText("Zones Selection");
    // Sent without notification, otherwise resetting the button would count as a click and run
    // ClickZones again.
    mZonesButton.setToggleState(false, juce::dontSendNotification);
}

void TutoStepEditor::paint(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
    g.setColour(juce::Colours::white);
}

// Width of the text alone, rounded up so that a fraction of a pixel is not lost: 61.2 gives 62.
// The label's own border is not included.
int TutoStepEditor::TextWidth(const juce::Label& label)
{
    return static_cast<int>(std::ceil(label.getFont().getStringWidthFloat(label.getText())));
}

// Lays out the panel from top to bottom: title row, signal rows, body, warnings, button bar. It
// must also be called after rows, labels or the title text change, not only when the size does,
// since it places them too. The worked numbers below assume a panel of 1200 by 600 with the
// default sizes.
void TutoStepEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const float m = mMargin;
    // Integer division first, so the width is a whole number of pixels: 1200 / 6 gives 200, and
    // 1205 / 6 gives 200 as well.
    mBottomButtonWidth = static_cast<float>(w / 6);
    const auto trunc = [](double value) { return static_cast<int>(value); };

    const int titleLabelWidth = TextWidth(mTitleLabel) + trunc(m);
    mTitleLabel.setBounds(trunc(m), 0, titleLabelWidth, trunc(mRowHeight));
    mTitleEditor.setBounds(trunc(2 * m) + titleLabelWidth, 0, trunc(mWideWidth), trunc(mRowHeight));
    mPresetLabel.setBounds(trunc((w - mWideWidth) * 0.5), 0, trunc(mWideWidth), trunc(mRowHeight));
    mSavePresetButton.setBounds(trunc(w - mWideWidth), 0, trunc(mWideWidth), trunc(mRowHeight));

    int i = 0;
    for (auto& [row, button] : mTargetButtons)
    {
        // With w = 1200 a button is 150 wide and the columns start at 20, 180, 340 and so on up to
        // 820. The buttons sit at y = 50 and their selectors directly below at y = 80.
        const int x = trunc(2 * m + i * (m + w / 8));
        const int y = trunc(2 * m + mRowHeight);
        button->setBounds(x, y, w / 8, 30);
        mSlotSelectors.at(row)->setBounds(x, y + 30, w / 8, 30);
        ++i;
    }

    // The 60 is the button and selector height together (30 each). The body starts at 20 + 30 + 60
    // + 5 = 115 and, for h = 600, is 500 - 20 - 115 - 30 = 335 high, so it ends at 450.
    const double y1 = 2.0 * m + mRowHeight + 60.0 + mBodyRowGap;
    const int bodyViewportHeight = trunc(h * 5.0 / 6.0 - 2.0 * m - y1 - mBottomBarHeight);
    mBodyViewport.setBounds(trunc(2 * m), trunc(y1), trunc(w - 3 * m), bodyViewportHeight);
    const std::vector<SubstepComponent*> rows = GetBodyRows();
    // The container grows with the number of rows, 65 pixels each, which is what makes the
    // viewport scroll: three rows need 195. It is 10 pixels narrower than the viewport, leaving
    // room for the 5 pixel scroll bar.
    mBodyRows.setBounds(trunc(2 * m), trunc(y1), trunc(w - 4 * m),
                        trunc((mBodyRowHeight + mBodyRowGap) * static_cast<float>(rows.size())));
    for (std::size_t j = 0; j < rows.size(); ++j)
        rows[j]->setBounds(0, trunc(static_cast<double>(j) * (mBodyRowHeight + mBodyRowGap)),
                           trunc(w - 4 * m), trunc(mBodyRowHeight));

    // For h = 600 this is 450: the warning caption sits at 460, the list starts at 480 and is 600
    // - 450 - 20 - 30 - 20 = 80 high, ending at 560, just above the button bar at 570.
    const int y2 = trunc(y1) + bodyViewportHeight;
    const int warningsWidth = TextWidth(mWarningsLabel);
    mWarningsLabel.setBounds(0, y2 + trunc(m), warningsWidth, 20);
    mCheckSpellButton.setBounds(warningsWidth + trunc(m), y2 + trunc(m), warningsWidth, 20);
    const int warningsTop = y2 + trunc(m) + mWarningsLabel.getHeight();
    mWarningViewport.setBounds(0, warningsTop, trunc(w - 2 * m),
                               trunc(h - y2 - 2 * m - mBottomBarHeight - 20));
    const std::vector<juce::Label*> labels = GetWarningLabels();
    mWarningRows.setBounds(0, warningsTop, w, trunc(mWarningLineHeight * static_cast<float>(labels.size())));
    for (std::size_t j = 0; j < labels.size(); ++j)
        labels[j]->setBounds(0, trunc(static_cast<double>(j) * mWarningLineHeight), trunc(w - 4 * m),
                             trunc(mWarningLineHeight));

    const int barY = trunc(h - mBottomBarHeight);
    const int buttonWidth = trunc(mBottomButtonWidth);
    mAddTextButton.setBounds(0, barY, buttonWidth, trunc(mBottomBarHeight));
    mComponentSelectionButton.setBounds(trunc(w - 2 * mBottomButtonWidth), barY, buttonWidth,
                                        trunc(mBottomBarHeight));
    mZonesButton.setBounds(trunc(w - mBottomButtonWidth), barY, buttonWidth, trunc(mBottomBarHeight));
}

// Single entry point for the panel's buttons, run inside the guard for GUI callbacks. The return
// in the loop leaves only the lambda, once a target button has been handled.
void TutoStepEditor::buttonClicked(juce::Button* button)
{
    DeclarativeUI::GuardGuiCallback("click", nullptr,
                                    [&]
                                    {
                                        for (auto& [row, target] : mTargetButtons)
                                            if (button == target.get())
                                            {
                                                ClickTargetButton(row);
                                                return;
                                            }
                                        if (button == &mComponentSelectionButton)
                                            ClickComponentSelection();
                                        else if (button == &mZonesButton)
                                            ClickZones();
                                        else if (button == &mAddTextButton)
                                            AddText();
                                        else if (button == &mSavePresetButton)
                                            SavePreset();
                                        else if (button == &mCheckSpellButton)
                                            CheckSpell();
                                    });
}

// Three cases: from another mode it enters signal mode; a second click on the pending row leaves
// it; a click on a different row stays in signal mode and only moves the pending row. Clicking row
// 2 and then row 4 therefore keeps picking, now for row 4.
void TutoStepEditor::ClickTargetButton(int row)
{
    TutoEditorController* model = mController.getComponent();
    if (model == nullptr)
        return;
    if (model->GetMode() != TutoEditorController::kModeSignal)
        model->SetMode(TutoEditorController::kModeSignal);
    else if (model->GetPendingSignalRow() == row)
        model->SetMode(TutoEditorController::kModeNone);
    // Set after the comparison above, which needs the previous pending row, and before
    // ApplySelectionMode, so that the controller applies the new mode together with the new row.
    model->SetPendingSignalRow(row);
    model->ApplySelectionMode();
    mComponentSelectionButton.setToggleState(false, juce::dontSendNotification);
    CommitZones();
    RefreshSignalRows();
    // The clicked button is left out because the click itself has already flipped its toggle
    // state.
    for (auto& [other, button] : mTargetButtons)
        if (other != row)
            button->setToggleState(false, juce::dontSendNotification);
}

// Switches component picking on, or off if it was already on. In both cases the pending row goes
// back to 0, the target buttons are released and CommitZones closes zone editing.
void TutoStepEditor::ClickComponentSelection()
{
    TutoEditorController* model = mController.getComponent();
    if (model == nullptr)
        return;
    model->SetMode(model->GetMode() == TutoEditorController::kModeComponents
                       ? TutoEditorController::kModeNone
                       : TutoEditorController::kModeComponents);
    model->SetPendingSignalRow(0);
    model->ApplySelectionMode();
    for (auto& [row, button] : mTargetButtons)
        button->setToggleState(false, juce::dontSendNotification);
    RefreshSignalRows();
    CommitZones();
}

void TutoStepEditor::ClickZones()
{
    TutoEditorController* model = mController.getComponent();
    if (model == nullptr)
        return;
    model->SetMode(model->GetMode() == TutoEditorController::kModeZones ? TutoEditorController::kModeNone
                                                                        : TutoEditorController::kModeZones);
    model->SetPendingSignalRow(0);
    model->ApplySelectionMode();
    // The button toggles itself before the handler runs, so this reads the state after the click:
    // on means editing has just begun, off means the zones are to be stored.
    if (mZonesButton.getToggleState())
    {
        mZonesButton.setButtonText("Save Zones");
        mComponentSelectionButton.setToggleState(false, juce::dontSendNotification);
        for (auto& [row, button] : mTargetButtons)
            button->setToggleState(false, juce::dontSendNotification);
        RefreshSignalRows();
    }
    else
        CommitZones();
}

// Appends an empty text in header style at the end of the step's body. With two items present, the
// new one gets index 2, and Update builds its row as "Substep 2".
void TutoStepEditor::AddText()
{
    TutoEditorController* model = mController.getComponent();
    if (TutoEditorStep* step = StepEditorEditedStep(model))
    {
        step->body.push_back({"", static_cast<int>(TutorialTextStyle::kHeader)});
        model->Notify();
        model->RebuildSelectionFromStep();
    }
    Update();
}

// Saves the current state to a temporary file, moves that into the tutorial's preset folder and
// records the reference in the step and its XML element. Failures found on the way end in fail,
// and the step's preset is changed only after the file is in place.
void TutoStepEditor::SavePreset()
{
    TutoEditorController* model = mController.getComponent();
    if (model == nullptr || !model->IsTutoLoaded())
        return;
    mPresetError.clear();
    // Update has to come before the label text, since it rewrites that label from the step and
    // would erase the message.
    const auto fail = [this](const std::string& why)
    {
        mPresetError = why;
        LogError("tutorials", "[TutoStepEditor] " + why);
        Update();
        mPresetLabel.setText(StepEditorUtf8(why), juce::dontSendNotification);
    };
    IPresetManager* manager = model->GetPresetManager();
    std::string temporary;
    if (manager == nullptr || !manager->SaveCurrentPresetToTmp(temporary) || temporary.empty())
        return fail("The current state could not be saved as a preset.");
    std::error_code error;
    const fs::path folder = model->GetTutoPresetsFolder();
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error))
    {
        // The temporary file already exists at this point, so it is removed before giving up.
        fs::remove(temporary, error);
        return fail("The tutorial preset folder " + folder.string() + " cannot be created.");
    }

    // The name follows the step's position, which changes as steps move: a
    // name another step already refers to is never written over.
    TutoEditorStep* step = StepEditorEditedStep(model);
    // For a tutorial file intro.xml and step 3 the base name is "intro_Step3".
    const std::string base = fs::path(model->GetTutoFilePath()).stem().string() + "_Step" +
                             std::to_string(model->GetCurrentStepNumber());
    const auto reference = [model](const std::string& name)
    { return model->GetTutoPresetsPath() + "/" + name; };
    // Compares complete references, folder path included, and leaves out the step being saved, so
    // saving the same step again reuses its own name and replaces its earlier file.
    const auto takenByOther = [&](const std::string& name)
    {
        for (const TutoEditorStep& other : model->GetSteps())
            if (&other != step && other.preset == reference(name))
                return true;
        return false;
    };
    std::string name = base;
    // Counts up from 2 until the name is free: if another step refers to "intro_Step3", the result
    // is "intro_Step3_2", then "intro_Step3_3".
    for (int suffix = 2; takenByOther(name); ++suffix)
        name = base + "_" + std::to_string(suffix);

    // Renamed into place whole: the previous file of that name stays until
    // the new one replaces it.
    const fs::path destination = folder / name;
    fs::rename(temporary, destination, error);
    if (error)
    {
        // A rename fails when the temporary file lies on another file system. The data is then
        // copied to a side file within the target folder, from where a rename works, so a copy
        // that breaks off never leaves a partial file under the final name.
        const fs::path part = folder / ("." + name + ".part");
        error.clear();
        fs::copy_file(temporary, part, fs::copy_options::overwrite_existing, error);
        if (!error)
            fs::rename(part, destination, error);
        // Clean-up uses its own error code, so that it cannot overwrite the result tested below.
        std::error_code ignored;
        fs::remove(part, ignored);
        fs::remove(temporary, ignored);
        if (error)
            return fail("The preset could not be moved to " + destination.string() + ".");
    }

    const std::string presetReference = reference(name);
    if (step != nullptr && step->element != nullptr && model->GetDocument() != nullptr)
    {
        step->preset = presetReference;
        xml_tools::Document& document = *model->GetDocument();
        // The text is allocated from the document because presetReference ends with this method.
        // One extra byte takes the terminating zero, while the attribute gets the length without
        // it: 13 characters need 14 bytes.
        char* value = document.allocate_string(presetReference.c_str(), presetReference.size() + 1);
        if (auto* attribute = step->element->first_attribute("preset"))
            attribute->value(value, presetReference.size());
        else
            step->element->append_attribute(document.allocate_attribute(document.allocate_string("preset"),
                                                                        value, 0, presetReference.size()));
    }
    Update();
}

// Splits the text at white space and checks word by word. If "teh" is unknown and the checker
// suggests "the" and "ten", the line is "teh -> the ten " with the space at the end kept. A
// repeated misspelling gives a repeated line.
std::vector<std::string> TutoStepEditor::SpellWarningsOf(const SpellChecker& checker, const std::string& text)
{
    std::vector<std::string> warnings;
    std::size_t position = 0;
    while (position < text.size())
    {
        // The cast matters for UTF-8 text: bytes above 127 can be negative as char, and isspace is
        // undefined for such values.
        while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position])))
            ++position;
        const std::size_t start = position;
        while (position < text.size() && !std::isspace(static_cast<unsigned char>(text[position])))
            ++position;
        std::string word = text.substr(start, position - start);
        // At most one character is dropped, so "done!!" is checked as "done!". A lone "?" becomes
        // empty and is skipped below.
        if (!word.empty() && std::strchr(kTrailingPunctuation, word.back()) != nullptr)
            word.pop_back();
        if (word.empty() || checker.Spell(word))
            continue;
        const std::vector<std::string> suggestions = checker.Suggest(word);
        if (suggestions.empty())
            continue;
        std::string line = word + " -> ";
        for (const std::string& suggestion : suggestions)
            line += suggestion + " ";
        warnings.push_back(std::move(line));
    }
    return warnings;
}

// Checks the texts as they stand in the row editors, not those in the step record. Without a spell
// checker the list ends up empty and the old labels disappear.
void TutoStepEditor::CheckSpell()
{
    TutoEditorController* model = mController.getComponent();
    if (model == nullptr)
        return;
    // A reference to the controller's own list, so the results are stored there and outlast this
    // panel's labels.
    std::vector<std::string>& warnings = model->GetSpellWarnings();
    warnings.clear();
    if (const SpellChecker* checker = model->GetSpellChecker())
        for (SubstepComponent* row : GetBodyRows())
            for (std::string& line : SpellWarningsOf(*checker, row->GetTextEditor().getText().toStdString()))
                warnings.push_back(std::move(line));
    DeleteWarningLabels();
    for (const std::string& text : warnings)
    {
        auto label = std::make_unique<juce::Label>();
        label->setText(StepEditorUtf8(text), juce::dontSendNotification);
        label->setFont(juce::Font(mWarningLineHeight));
        mWarningRows.addAndMakeVisible(label.release());
    }
    // New labels have no bounds yet, and the height of their container depends on how many there
    // are.
    resized();
    repaint();
}

// Stores the slot chosen for a row. It is also reached from the notifications RefreshSignalRows
// triggers, hence the early returns for rows without a component and for an empty selection.
void TutoStepEditor::ChangeSlot(int row)
{
    TutoEditorController* model = mController.getComponent();
    if (model == nullptr || model->GetSignalComponent(row) == nullptr)
        return;
    const juce::ComboBox& selector = *mSlotSelectors.at(row);
    const juce::String text = selector.getText();
    if (selector.getSelectedId() == 0 || text.isEmpty())
        return;
    // Copied, so the name stays usable even if the calls below change the signal rows.
    const std::string name = model->GetSignalRows().at(row).name;
    if (TutoEditorStep* step = StepEditorEditedStep(model))
        step->RemoveSignal(name);
    model->SetSignalSlot(name, text == "SwitchOff" ? TutoEditorStep::kSwitchOff : TutoEditorStep::kSwitchOn);
}

// Stores each title change at once. It also runs after Update has set the editor's text, which is
// why Update must show the step that is then current.
void TutoStepEditor::textEditorTextChanged(juce::TextEditor& editor)
{
    DeclarativeUI::GuardGuiCallback("title", nullptr,
                                    [&]
                                    {
                                        TutoEditorController* model = mController.getComponent();
                                        TutoEditorStep* step = StepEditorEditedStep(model);
                                        if (&editor != &mTitleEditor || step == nullptr ||
                                            model->GetDocument() == nullptr)
                                            return;
                                        step->SetTitle(editor.getText().toStdString(), *model->GetDocument());
                                    });
}

// Finds the row by comparing pointers, as the selector itself does not know its row number. Each
// selector is in the map once, so at most one row is changed.
void TutoStepEditor::comboBoxChanged(juce::ComboBox* comboBox)
{
    DeclarativeUI::GuardGuiCallback("slot", nullptr,
                                    [&]
                                    {
                                        for (auto& [row, selector] : mSlotSelectors)
                                            if (selector.get() == comboBox)
                                                ChangeSlot(row);
                                    });
}

} // namespace Velkaro::JuceVelkaroLib::TutoEditor
