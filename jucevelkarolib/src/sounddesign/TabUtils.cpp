/*
 * Offers edits that run over a whole set of presets: affixes, name formatting, instrument, macros,
 * and getting or setting a parameter. A click reads the widgets into plain values, words a
 * question that names the presets concerned, and passes the edit to AskThenRun, which runs it
 * after Ok; most edits then start a controller task. Getting a parameter, checking and resetting
 * the list skip the question. Failures end as a status line, caught in buttonClicked for work done
 * during the click and in AskThenRun for work done after the answer. The operator box switches the
 * parameter row between GET and SET, and its item texts are what the code compares.
 */
#include "jucevelkarolib/src/sounddesign/TabUtils.h"

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "basictools/Log.h"
#include "basictools/NumberText.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignExports.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

using Controller = SoundDesignerModeController;
// The input allowed while a comparison is selected: digits and a point, ten characters at most, so
// neither a sign nor an exponent can be typed. Setting a value lifts both limits.
constexpr const char* kValueCharacters = "0123456789.";
constexpr int kValueLength = 10;

// The rows the instrument box offers: 0 to 65, those with a name.
constexpr int kOfferedInstrumentRows = 66;

// The listed presets as a question names them.
std::string Listed(const Controller& controller)
{
    // A result list takes precedence over the pack. The controller is asked at the moment of the
    // click, so the question describes the presets as they are listed then.
    return controller.IsResultList() ? std::string("every preset of the result list")
                                     : "every preset of the pack " + controller.GetCurrentPack();
}

} // namespace

void TabUtils::AskThenRun(const std::string& title, const std::string& what, std::function<void()> edit)
{
    Controller* controller = mController;
    // With neither a result list nor a pack there is nothing a question could name, so the edit
    // runs at once. Its exceptions then reach the try block in buttonClicked.
    if (!controller->IsResultList() && controller->GetCurrentPack().empty())
    {
        edit();
        return;
    }
    // The answer may arrive after the page is gone, so the callback takes a SafePointer and the
    // controller's address instead of this.
    const juce::Component::SafePointer<TabUtils> self(this);
    controller->AskFirst(title, what,
                         [self, controller, edit = std::move(edit)]
                         {
                             // A page closed before the answer cancels the edit, even if the
                             // answer is Ok.
                             if (self == nullptr)
                                 return;
                             // By now buttonClicked may have returned and its try block no longer
                             // applies, so failures have to be caught here.
                             try
                             {
                                 edit();
                             }
                             catch (const std::exception& error)
                             {
                                 LogError("gui", std::string("[SoundDesign] ") + error.what());
                                 controller->SetStatus(error.what(), Controller::kStatusFailure);
                                 controller->NotifyStateChanged();
                             }
                         });
}

TabUtils::TabUtils(SoundDesignerModeController& controller)
    : mController(&controller), mParameterField(controller)
{
    mAffixLabel.setText("Add/Remove affix", juce::dontSendNotification);
    mPositionBox.addItem("Prefix", 1);
    mPositionBox.addItem("Suffix", 2);
    mActionBox.addItem("Add", 1);
    mActionBox.addItem("Remove", 2);
    for (juce::ComboBox* box : {&mPositionBox, &mActionBox})
    {
        // Item ids start at 1 because juce::ComboBox reserves 0 for no selection. Prefix and Add
        // are therefore the starting choices.
        box->setSelectedId(1, juce::sendNotificationAsync);
        box->setJustificationType(juce::Justification::centred);
    }
    mAffixButton.setButtonText("OK");
    mFormatLabel.setText("Format Name", juce::dontSendNotification);
    mFormatButton.setButtonText("AAA -> Aaa");
    mCheckButton.setButtonText("Check");
    mParameterLabel.setText("Get/Set Parameter", juce::dontSendNotification);
    mOperatorBox.addSectionHeading("Get");
    // IsSetOperator and RunParameterAction compare these item texts, not the ids, so changing a
    // text here means changing it there as well.
    mOperatorBox.addItem("==", 1);
    mOperatorBox.addItem(">=", 2);
    mOperatorBox.addItem("<=", 3);
    mOperatorBox.addItem(">", 4);
    mOperatorBox.addItem("<", 5);
    mOperatorBox.addItem("!=", 6);
    mOperatorBox.addSectionHeading("Set");
    mOperatorBox.addItem("=", 7);
    mOperatorBox.addItem("New", 8);
    mOperatorBox.setJustificationType(juce::Justification::centred);
    // No notification is sent, so comboBoxChanged does not run for this first choice. The input
    // limits and the "GET" caption just below are set by hand to match it.
    mOperatorBox.setSelectedId(1, juce::dontSendNotification);
    mOperatorBox.addListener(this);
    mValueField.setInputRestrictions(kValueLength, kValueCharacters);
    mParameterButton.setButtonText("GET");
    mResetButton.setButtonText("Reset RL");
    mInstrumentLabel.setText("Set Instrument ID", juce::dontSendNotification);
    mInstrumentBox.setTextWhenNothingSelected("Instrument");
    mInstrumentBox.setJustificationType(juce::Justification::centred);
    const auto& table = InstrumentTable();
    // The id is the table row plus one even when nameless rows are skipped, so row 5 has id 6
    // whether or not row 4 has a name. The second bound keeps a shorter table from being read past
    // its end.
    for (int i = 0; i < kOfferedInstrumentRows && i < static_cast<int>(table.size()); ++i)
        if (!table[static_cast<std::size_t>(i)].mName.empty())
            mInstrumentBox.addItem(table[static_cast<std::size_t>(i)].mName, i + 1);
    mInstrumentBox.setSelectedId(1, juce::dontSendNotification);
    mInstrumentButton.setButtonText("SET");
    mMacrosLabel.setText("Reset Macros", juce::dontSendNotification);
    mMacroAllButton.setButtonText("All");
    mMacro1Button.setButtonText("1");
    mMacro2Button.setButtonText("2");
    mMacro3Button.setButtonText("3");
    mMacro4Button.setButtonText("4");

    mParameterField.mTextEditor.setTextToShowWhenEmpty("Parameters", juce::Colours::white);
    // The candidates are the parameters of the preset itself.
    mParameterField.mParamSlot = 0;

    // Orange marks the reset of the result list, grey the check, and green is the colour of the
    // others.
    for (juce::TextButton* button :
         {&mAffixButton, &mFormatButton, &mCheckButton, &mParameterButton, &mResetButton, &mInstrumentButton,
          &mConvertButton, &mMacroAllButton, &mMacro1Button, &mMacro2Button, &mMacro3Button, &mMacro4Button,
          &mDuplicateButton})
    {
        const juce::Colour colour = button == &mResetButton   ? juce::Colour(0xFFFFA500)
                                    : button == &mCheckButton ? juce::Colour(0xFF47464D)
                                                              : juce::Colour(0xFF008000);
        button->setColour(juce::TextButton::buttonColourId, colour);
        button->setColour(juce::TextButton::textColourOffId, juce::Colour(0xFFFFFFFF));
        button->setLookAndFeel(&mLookAndFeel);
        if (button != &mConvertButton && button != &mDuplicateButton)
            button->addListener(this);
    }
    controller.AddObserver(this);

    for (juce::Component* shown : std::initializer_list<juce::Component*>{
             &mAffixLabel,    &mAffixField,       &mPositionBox,     &mActionBox,      &mAffixButton,
             &mFormatLabel,   &mFormatButton,     &mCheckButton,     &mParameterLabel, &mParameterField,
             &mOperatorBox,   &mValueField,       &mParameterButton, &mResetButton,    &mInstrumentLabel,
             &mInstrumentBox, &mInstrumentButton, &mMacrosLabel,     &mMacroAllButton, &mMacro1Button,
             &mMacro2Button,  &mMacro3Button,     &mMacro4Button})
        addAndMakeVisible(shown);
    for (juce::Component* hidden : std::initializer_list<juce::Component*>{
             &mConvertButton, &mBasePresetLabel, &mBasePresetBox, &mDuplicateButton})
        addChildComponent(hidden);
}

TabUtils::~TabUtils()
{
    // Detached before the members are destroyed, so no button is left with a look and feel that
    // has gone. The list has to match the one in the constructor: a button added there belongs
    // here too.
    for (juce::TextButton* button :
         {&mAffixButton, &mFormatButton, &mCheckButton, &mParameterButton, &mResetButton, &mInstrumentButton,
          &mConvertButton, &mMacroAllButton, &mMacro1Button, &mMacro2Button, &mMacro3Button, &mMacro4Button,
          &mDuplicateButton})
        button->setLookAndFeel(nullptr);
}

void TabUtils::paint(juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    g.fillAll(mBackgroundColour);
    g.setColour(juce::Colours::white);
    // An eighth of the height is four layout rows of H / 32, so the line falls right above the
    // instrument row. At a height of 640 the rows are 20 high and the line is at 80.
    g.drawLine(0.0f, static_cast<float>(H / 8), static_cast<float>(W), static_cast<float>(H / 8),
               static_cast<float>(mSeparatorThickness));
}

void TabUtils::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    // The page is laid out in rows of this height, and mostly an empty row follows each filled
    // one. Each removeFromTop shortens the area, so the order of the blocks below is their order
    // on screen.
    const int r = H / 32;
    const int w5 = W / 5;
    const int w10 = W / 10;
    juce::Rectangle<int> area = getLocalBounds();
    // Cells at x within their row, clipped to what the row has.
    const auto place = [](juce::Component& c, const juce::Rectangle<int>& row, int x, int width)
    {
        c.setBounds(
            juce::Rectangle<int>(row.getX() + x, row.getY(), width, row.getHeight()).getIntersection(row));
    };

    juce::Rectangle<int> row = area.removeFromTop(r);
    place(mAffixLabel, row, 0, w5);
    place(mAffixField, row, w5, w5 + w10);
    place(mPositionBox, row, 2 * w5 + w10, w5);
    place(mActionBox, row, 3 * w5 + w10, w5);
    place(mAffixButton, row, 4 * w5 + w10, w10);
    area.removeFromTop(r);

    row = area.removeFromTop(r);
    place(mFormatLabel, row, 0, w5);
    place(mFormatButton, row, 2 * w5 + w10, w10);
    area.removeFromTop(r);

    row = area.removeFromTop(r);
    place(mInstrumentLabel, row, 0, w5);
    place(mInstrumentBox, row, 2 * w5 + w10, 2 * w5);
    place(mInstrumentButton, row, 4 * w5 + w10, w10);
    area.removeFromTop(r);

    row = area.removeFromTop(r);
    place(mConvertButton, row, 10, W / 4);
    place(mMacrosLabel, row, W / 2, w5);
    // Five half-width buttons sit side by side. Each offset is computed from the index and then
    // truncated, so rounding does not add up: with w10 at 51 they start at 0, 25, 51, 76 and 102.
    const double half = w10 / 2.0;
    juce::TextButton* macros[] = {&mMacroAllButton, &mMacro1Button, &mMacro2Button, &mMacro3Button,
                                  &mMacro4Button};
    for (int i = 0; i < 5; ++i)
        place(*macros[i], row, W / 2 + w5 + static_cast<int>(i * 0.5 * w10), static_cast<int>(half));
    area.removeFromTop(r);

    // Taller than the other rows by twice the separator thickness, and with no empty row after it,
    // so the heading stays close to the controls it names.
    row = area.removeFromTop(r + 2 * mSeparatorThickness);
    place(mParameterLabel, row, 0, W);

    row = area.removeFromTop(r);
    place(mCheckButton, row, 0, w10);
    place(mParameterField, row, w10, w5);
    place(mOperatorBox, row, w10 + w5, w5);
    place(mValueField, row, w10 + 2 * w5, w5);
    place(mParameterButton, row, w10 + 3 * w5, w10);
    place(mResetButton, row, 2 * w10 + 3 * w5, w10);
    area.removeFromTop(r);

    row = area.removeFromTop(r);
    place(mBasePresetLabel, row, 0, w5);
    place(mBasePresetBox, row, w5, w5 + w10);
    place(mDuplicateButton, row, 2 * w5 + w10, w10);
}

bool TabUtils::IsSetOperator() const
{
    // Decides by the shown text, as RunParameterAction does, so the caption of the button and what
    // it does follow the same rule.
    const juce::String text = mOperatorBox.getText();
    return text == "=" || text == "New";
}

void TabUtils::comboBoxChanged(juce::ComboBox* box)
{
    // Other boxes may report here as well; the operator box alone changes the parameter row.
    if (box != &mOperatorBox)
        return;
    if (IsSetOperator())
    {
        mParameterButton.setButtonText("SET");
        // A length of 0 and an empty character set mean no limit, because a parameter can be set
        // to any text. The new limits affect later typing; text already in the field stays.
        mValueField.setInputRestrictions(0, {});
    }
    else
    {
        mParameterButton.setButtonText("GET");
        mValueField.setInputRestrictions(kValueLength, kValueCharacters);
    }
}

void TabUtils::OnPackChanged()
{
    // Cleared before the presets are read, so a failed read leaves an empty box and not the names
    // of the previous pack.
    mBasePresetBox.clear(juce::dontSendNotification);
    std::vector<PresetDataId> presets;
    try
    {
        presets = mController->GetPresetsOfPack();
    }
    catch (const std::exception& error)
    {
        mController->SetStatus(error.what(), Controller::kStatusFailure);
    }
    catch (...)
    {
        mController->SetStatus("Unexpected error", Controller::kStatusFailure);
    }
    // Ids run from 1 in the order of the presets, so preset n of the list has id n + 1 when
    // counted from 0.
    int id = 1;
    for (const PresetDataId& preset : presets)
        mBasePresetBox.addItem(preset.mName, id++);
}

void TabUtils::RefreshResultList()
{
    IPresetManager& manager = mController->GetPresetManager();
    // Throws instead of reporting by itself: both callers run inside the try block of
    // buttonClicked, which makes it the status line.
    if (!manager.HasPresetBrowserController())
        throw std::runtime_error(Controller::kNoBrowserMessage);
    manager.GetPresetBrowserController().RefreshResultList(false);
}

void TabUtils::RunParameterAction()
{
    // Comes before Listed() is asked, so the question is worded from the state after the refresh.
    // If it throws, nothing is asked and no task starts.
    RefreshResultList();
    Controller* controller = mController;
    // The fields are read here into plain strings, so the later callbacks and tasks have no need
    // of the widgets, and edits made while the question is open do not change what runs.
    const std::string parameter = mParameterField.mTextEditor.getText().toStdString();
    const std::string value = mValueField.getText().toStdString();
    const std::string op = mOperatorBox.getText().toStdString();
    // SET takes the value as typed, even an empty one, since the number check further down is for
    // comparisons. With "=" the question adds "that has it"; with "New" it speaks of all listed
    // presets.
    if (op == "=" || op == "New")
    {
        AskThenRun("Set " + parameter,
                   "SET writes " + parameter + " = " + value + " into " + Listed(*controller) +
                       (op == "New" ? "" : " that has it") + ": each file is rewritten in place.",
                   [controller, parameter, value, op]
                   {
                       controller->RunTask([controller, parameter, value, op]
                                           { controller->SetParameterOfPresets(parameter, value, op); });
                   });
        return;
    }
    // The input limits alone do not ensure a number: 1.2.3 consists of allowed characters, and
    // text typed for SET stays in the field after switching to a comparison.
    if (value.empty() || !SoundDesignText::IsNumber(value))
    {
        controller->SetStatus("Wrong value", Controller::kStatusFailure);
        controller->NotifyStateChanged();
        return;
    }
    // Has no starting value, so each branch must either assign it or leave. An operator text
    // outside the six ends here without starting a task.
    FilterOperator filter;
    if (op == "==")
        filter = FilterOperator::Equal;
    else if (op == ">=")
        filter = FilterOperator::GreaterOrEqual;
    else if (op == "<=")
        filter = FilterOperator::LessOrEqual;
    else if (op == ">")
        filter = FilterOperator::Greater;
    else if (op == "<")
        filter = FilterOperator::Less;
    else if (op == "!=")
        filter = FilterOperator::NotEqual;
    else
        return;
    // Converted once, before the task starts, so every preset is compared with the same number.
    // Unlike SET, the filter starts without a question.
    const float number = Velkaro::NumberText::LeadingFloat(value);
    controller->RunTask([controller, parameter, filter, number]
                        { controller->FilterPresetsByParameter(parameter, filter, number); });
}

void TabUtils::buttonClicked(juce::Button* button)
{
    Controller* controller = mController;
    try
    {
        // Without a browser nothing of this page can work; the tasks would
        // fail the same way, later.
        if (!controller->GetPresetManager().HasPresetBrowserController())
            throw std::runtime_error(Controller::kNoBrowserMessage);
        if (button == &mAffixButton)
        {
            const std::string affix = mAffixField.getText().toStdString();
            // Testing for "not 2" makes Prefix and Add the outcome even if a box has no selection.
            const bool prefix = mPositionBox.getSelectedId() != 2;
            const bool add = mActionBox.getSelectedId() != 2;
            // The title and the text follow from the two flags, for example "Add prefix X" with
            // "to the name of", or "Remove suffix X" with "from". The task gets the values read
            // above, not the fields.
            AskThenRun(std::string(add ? "Add " : "Remove ") + (prefix ? "prefix " : "suffix ") + affix,
                       std::string(add ? "Adds " : "Removes ") + "\"" + affix + "\" " +
                           (add ? "to" : "from") + " the name of " + Listed(*controller) +
                           ": each file whose name changes is renamed in its own folder.",
                       [controller, affix, prefix, add]
                       {
                           controller->RunTask([controller, affix, prefix, add]
                                               { controller->AffixPresetNames(affix, prefix, add); });
                       });
        }
        else if (button == &mFormatButton)
            AskThenRun("AAA -> Aaa",
                       "Formats the name of " + Listed(*controller) +
                           ": each file whose name changes is renamed in its own folder.",
                       [controller]
                       { controller->RunTask([controller] { controller->FormatPresetNames(); }); });
        else if (button == &mCheckButton)
        {
            // Runs directly, with no question and no task, so the notification has to be sent from
            // here.
            controller->CheckSameInstrument();
            controller->NotifyStateChanged();
        }
        else if (button == &mParameterButton)
            RunParameterAction();
        else if (button == &mResetButton)
            RefreshResultList();
        else if (button == &mInstrumentButton)
        {
            // The instrument is passed on by its name; the id of the box item is a position plus
            // one and plays no part here.
            const std::string name = mInstrumentBox.getText().toStdString();
            AskThenRun(
                "Set instrument " + name,
                "Makes " + Listed(*controller) + " a preset of " + name +
                    ": each file is rewritten, and moved into that instrument's folder when it lies in "
                    "the presets folder.",
                [controller, name]
                { controller->RunTask([controller, name] { controller->SetInstrumentIdOfPresets(name); }); });
        }
        else if (button == &mMacroAllButton || button == &mMacro1Button || button == &mMacro2Button ||
                 button == &mMacro3Button || button == &mMacro4Button)
        {
            // The macros are rebuilt through the instance, which a task
            // must not touch; the pack's files change under a running
            // task's feet otherwise.
            if (controller->IsTaskActive())
            {
                controller->SetStatus(Controller::kTaskRunningMessage, Controller::kStatusNotice);
                controller->NotifyStateChanged();
                return;
            }
            const bool all = button == &mMacroAllButton;
            // All and macro 1 share index 0, and the second argument of ResetMacros tells them
            // apart: All calls it with 0 and false, macro 1 with 0 and true, macro 3 with 2 and
            // true.
            const uint64_t index = all                        ? 0
                                   : button == &mMacro1Button ? 0
                                   : button == &mMacro2Button ? 1
                                   : button == &mMacro3Button ? 2
                                                              : 3;
            AskThenRun(
                all ? std::string("Reset all macros") : "Reset macro " + std::to_string(index + 1),
                "Rebuilds " + (all ? std::string("the macros") : "macro " + std::to_string(index + 1)) +
                    " of " + Listed(*controller) + ": each file is rewritten in place.",
                [controller, index, all]
                {
                    // Tested a second time because the question may have been open for a while,
                    // and a task can have started since the click.
                    if (controller->IsTaskActive())
                    {
                        controller->SetStatus(Controller::kTaskRunningMessage, Controller::kStatusNotice);
                        controller->NotifyStateChanged();
                        return;
                    }
                    // Called directly and not through RunTask, so the notification that a state
                    // has changed follows by hand.
                    controller->ResetMacros(index, !all);
                    controller->NotifyStateChanged();
                });
        }
    }
    catch (const std::exception& error)
    {
        // Catches what fails during the click itself, including an edit that AskThenRun ran
        // without a question.
        LogError("gui", std::string("[SoundDesign] ") + error.what());
        controller->SetStatus(error.what(), Controller::kStatusFailure);
        controller->NotifyStateChanged();
    }
    catch (...)
    {
        controller->SetStatus("Unexpected error", Controller::kStatusFailure);
        controller->NotifyStateChanged();
    }
}

} // namespace Velkaro::JuceVelkaroLib
