/*
 * Shows the controller's warnings and errors as two scrolling boxes of collapsible groups, a group
 * per code, and lets the user load a listed preset, repair findings or save them as CSV. A state
 * change on this tab deletes the groups and builds new ones from the controller's result maps, so
 * groups and rows work on copies and last only until the next rebuild. A fix click is therefore
 * posted to the message queue, repaired in memory on copies, put to the user as a question and
 * written after Ok. SafePointers to the page or the group drop such late calls once their target
 * is gone. Layout runs from the inside out: a group sets its own height, and the page stacks the
 * groups by it in resized().
 */
#include "jucevelkarolib/src/sounddesign/TabPresetValidator.h"

#include <ctime>
#include <filesystem>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "basictools/Log.h"
#include "jucevelkarolib/src/host/FileChooserLaunch.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/sounddesign/PresetRewrite.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignExports.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckMessages.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetFixes.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

using Controller = SoundDesignerModeController;
using SoundDesign::PresetCheckResult;

// Inclusive limit: FillContainerComponent tests with <=, so findings of code 9 can get a Fix
// button while those of code 10 are only listed.
constexpr int32_t kLastFixableCode = 9;

// A click's work on the message thread, its failure a status line: nothing
// leaves a GUI callback.
void Guarded(Controller& controller, const std::function<void()>& work)
{
    // The work runs at once, on the caller's stack, so lambdas handed in here may capture locals
    // by reference.
    try
    {
        work();
    }
    catch (const std::exception& error)
    {
        LogError("gui", std::string("[SoundDesign] ") + error.what());
        // The status is set before the observers are told, so that whatever redraws on the
        // notification already finds the new text.
        controller.SetStatus(error.what(), Controller::kStatusFailure);
        controller.NotifyStateChanged();
    }
    catch (...)
    {
        // A thrown object that is no std::exception carries no text to show, so a fixed phrase
        // takes its place and nothing goes to the log.
        controller.SetStatus("Unexpected error", Controller::kStatusFailure);
        controller.NotifyStateChanged();
    }
}

std::string WithoutCommas(std::string text)
{
    // Removes the commas and nothing else, so "low, dark" becomes "low dark" with its blank kept.
    // Quotes and line breaks pass through to CsvRecord.
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    return text;
}

std::string CodeText(int32_t code)
{
    // Used for the group titles and the CSV alike, so a code reads the same in both. If the table
    // had no text for code 12, it would read "Error 12".
    const std::string& text = SoundDesign::GetPresetCheckMessage(code);
    return text.empty() ? "Error " + std::to_string(code) : text;
}

// A preset file as the question names it: below the presets folder when
// it lies there.
std::string Shown(const Controller& controller, const std::string& path)
{
    // The comparison works on the text of the paths and does not touch the disk. With the root /p,
    // the file /p/Bass/a shows as Bass/a, while /q/a gives ../q/a, which starts with "..", and so
    // appears with its full path.
    const std::filesystem::path file(path);
    const std::filesystem::path root(controller.GetPresetManager().mPresetsRootFolder);
    const std::filesystem::path relative = file.lexically_relative(root);
    // The test for an empty relative path has to come before begin() is dereferenced:
    // lexically_relative returns an empty path when, for instance, one path is absolute and the
    // other is not, and an empty path has no first element.
    if (root.empty() || relative.empty() || *relative.begin() == "..")
        return path;
    // The generic form uses forward slashes on every platform, so the question looks the same
    // everywhere.
    return relative.generic_string();
}

// What the fix of a finding (already repaired in memory) does to its file.
std::string FixLine(const Controller& controller, const PresetCheckResult& fixed)
{
    // Expects a result that has been through FixPresetCheckResult: filePath is then where the
    // repaired preset will go, and originalFilePath where it came from.
    if (fixed.filePath == fixed.originalFilePath)
        return "rewrites " + Shown(controller, fixed.originalFilePath);
    return "moves " + Shown(controller, fixed.originalFilePath) + " to " + Shown(controller, fixed.filePath);
}

// Upper limit for the files named in the Fix All question, which keeps it short for large groups.
// With 11 passing findings it names 8 and ends with "... and 3 more".
constexpr std::size_t kLinesShown = 8;

// The fixes of a row and of a group: the page is rebuilt by them, so they
// work on copies and never touch the view that asked. Each says first what
// it will write and where, and waits for Ok.
void FixOne(Controller& controller, PresetCheckResult result,
            const juce::Component::SafePointer<TabPresetValidator>& tab)
{
    // Tested before anything is repaired or asked, so a click during a running task ends in a
    // notice and nothing else.
    if (controller.IsTaskActive())
    {
        controller.SetStatus(Controller::kTaskRunningMessage, Controller::kStatusNotice);
        controller.NotifyStateChanged();
        return;
    }
    // The repair changes result in memory before the question is built, because FixLine needs the
    // repaired path. A repair that does not pass is still offered here, with the flag handed on to
    // ApplyFix; FixEach leaves such findings out.
    const bool passes = SoundDesign::FixPresetCheckResult(result);
    const std::string what = "The fix " + FixLine(controller, result) + ".";
    // The answer may come after this function has returned, so the callback holds its own copy of
    // the result and the controller's address, not references to the parameters.
    controller.AskFirst("Fix " + result.preset.mId.mName, what,
                        [tab, controller = &controller, result, passes]() mutable
                        {
                            // The page can be closed while the question is open. An Ok that comes
                            // after that writes nothing, and the controller is not touched before
                            // this test.
                            if (tab == nullptr)
                                return;
                            Guarded(*controller,
                                    [&] { SoundDesign::ApplyFix(*controller, result, true, passes); });
                        });
}

void FixEach(Controller& controller, std::vector<PresetCheckResult> results,
             const juce::Component::SafePointer<TabPresetValidator>& tab)
{
    if (controller.IsTaskActive())
    {
        controller.SetStatus(Controller::kTaskRunningMessage, Controller::kStatusNotice);
        controller.NotifyStateChanged();
        return;
    }
    // Only the findings the fix makes pass are written.
    std::vector<PresetCheckResult> passing;
    // Counts the passing findings whose repair changed the path, so the question can say "rewrites
    // 3 preset files (1 moved)".
    std::size_t moved = 0;
    std::string lines;
    // The repair works on this function's own vector, and a finding enters the list to write only
    // if its repair returns true. The lines are collected in the same pass, so they name files
    // that will be written.
    for (PresetCheckResult& result : results)
        if (SoundDesign::FixPresetCheckResult(result))
        {
            moved += result.filePath != result.originalFilePath ? 1 : 0;
            // Tested before the push below, so the size is the number of findings already taken:
            // sizes 0 to 7 add a line, which makes eight at most.
            if (passing.size() < kLinesShown)
                lines += "\n" + FixLine(controller, result);
            passing.push_back(result);
        }
    if (passing.size() > kLinesShown)
        lines += "\n... and " + std::to_string(passing.size() - kLinesShown) + " more";
    // Counts what was asked for, not what passes. With 5 findings of which 4 pass and are written,
    // the status reads "Fixed 4 Presets" with the failure kind, because one is left.
    const std::size_t total = results.size();
    // With no passing finding the question still comes, as "Fix All rewrites 0 preset files (0
    // moved):", and Ok then reports a count of zero.
    const std::string what = "Fix All rewrites " + std::to_string(passing.size()) + " preset file" +
                             (passing.size() == 1 ? "" : "s") + " (" + std::to_string(moved) +
                             " moved):" + lines;
    controller.AskFirst("Fix All", what,
                        [tab, controller = &controller, passing = std::move(passing), total]() mutable
                        {
                            if (tab == nullptr)
                                return;
                            Guarded(*controller,
                                    [&]
                                    {
                                        // The status and the notification follow once, after the
                                        // loop. If ApplyFix throws, the loop ends there: files
                                        // already written are not rolled back, and Guarded shows
                                        // the error text in place of the count.
                                        std::size_t fixed = 0;
                                        for (PresetCheckResult& result : passing)
                                            if (SoundDesign::ApplyFix(*controller, result, false, true))
                                                ++fixed;
                                        // The count says what was written; the rest stay listed.
                                        controller->SetStatus("Fixed " + std::to_string(fixed) + " Presets",
                                                              fixed == total ? Controller::kStatusSuccess
                                                                             : Controller::kStatusFailure);
                                        controller->NotifyStateChanged();
                                    });
                        });
}

} // namespace

// --- CustomLabelListener --------------------------------------------------------

CustomLabelListener::CustomLabelListener(GroupPresetToValidate& group, int32_t row,
                                         const std::string& filePath)
    : mGroup(&group), mRow(row), mFilePath(filePath)
{
    // Single and double clicks select and load here, so neither may open the label's text editor.
    setEditable(false, false, false);
}

void CustomLabelListener::mouseDown(const juce::MouseEvent& event)
{
    // The label covers its whole row and receives the press instead of the list, so it has to pass
    // the selection on itself. The modifier keys go along with it.
    mGroup->mList.selectRowsBasedOnModifierKeys(mRow, event.mods, false);
    // A double click arrives as two presses: the first has a count of 1 and just selects, the
    // second has a count of 2 and also loads. A third quick press counts 3 and selects again
    // without loading.
    if (event.getNumberOfClicks() != 2)
        return;
    Controller& controller = *mGroup->mController;
    // Copied to the stack because this label lives only until the next rebuild or row reuse, and a
    // load should not depend on a member that may change or vanish during the call.
    const std::string path = mFilePath;
    Guarded(controller,
            [&controller, &path]
            {
                IPresetManager& manager = controller.GetPresetManager();
                // The exception goes no further than Guarded, which turns it into the status line.
                if (!manager.HasPresetBrowserController())
                    throw std::runtime_error(Controller::kNoBrowserMessage);
                manager.GetPresetBrowserController().LoadPresetFile(0, path, 0);
            });
}

// --- LinePresetToValidate -------------------------------------------------------

LinePresetToValidate::LinePresetToValidate(const PresetCheckResult& result, GroupPresetToValidate& group,
                                           int32_t row)
    : mResult(result), mGroup(&group), mFixable(group.mFixable), mLabel(group, row, result.filePath)
{
    // The message is UTF-8 text; the plain char constructor of juce::String expects ASCII and
    // would garble accented letters.
    mLabel.setText(juce::String::fromUTF8(result.message.c_str()), juce::dontSendNotification);
    mLabel.setColour(juce::Label::textColourId, juce::Colour(0xFFFFFFFF));
    addAndMakeVisible(mLabel);
    mFixButton.setButtonText("Fix");
    mFixButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF47464D));
    mFixButton.setColour(juce::TextButton::textColourOffId, juce::Colour(0xFFFFFFFF));
    mFixButton.setLookAndFeel(&mLookAndFeel);
    if (mFixable)
    {
        mFixButton.addListener(this);
        // Read once, when the row is built. Reusing the row for another finding does not update
        // it, so the button changes state when a rebuild creates new rows.
        mFixButton.setEnabled(!group.mController->IsTaskActive());
        addAndMakeVisible(mFixButton);
    }
}

LinePresetToValidate::~LinePresetToValidate()
{
    // Members are destroyed in reverse order of declaration, so mLookAndFeel goes before
    // mFixButton. The button must let go of it first or it would be left pointing at a destroyed
    // object.
    mFixButton.setLookAndFeel(nullptr);
}

void LinePresetToValidate::resized()
{
    // The button lies over the right end of the label, and as the later child it gets the clicks
    // there. In a row 25 high it starts at 25 / 16 = 1 and is 25 - 3 = 22 high.
    const int w = getWidth();
    const int h = getHeight();
    mLabel.setBounds(0, 0, w, h);
    if (mFixable)
        mFixButton.setBounds(w - static_cast<int>(kFixButtonWidth), h / 16, static_cast<int>(kFixButtonWidth),
                             h - h / 8);
}

void LinePresetToValidate::buttonClicked(juce::Button* button)
{
    if (button != &mFixButton)
        return;
    // The fix rebuilds the page, this line with it: it runs after the
    // click has returned, on copies.
    Controller* controller = mGroup->mController;
    // A rebuild may delete this line and its group before the posted call runs, so neither is
    // captured. The page pointer is what gets tested, and the controller is reached by its own
    // address.
    juce::Component::SafePointer<TabPresetValidator> tab(mGroup->mOwnerTab);
    PresetCheckResult result = mResult;
    juce::MessageManager::callAsync(
        [tab, controller, result]
        {
            if (tab != nullptr)
                Guarded(*controller, [controller, &result, &tab] { FixOne(*controller, result, tab); });
        });
}

// --- GroupPresetToValidate ------------------------------------------------------

GroupPresetToValidate::GroupPresetToValidate(int32_t code, const std::vector<PresetCheckResult>& results,
                                             bool fixable, SoundDesignerModeController& controller,
                                             TabPresetValidator& ownerTab, int width, int height)
    : mOwnerTab(&ownerTab), mController(&controller), mCode(code), mResults(results), mList({}, this)
{
    // Being fixable takes both a fixable code and sound design mode. The flag is settled before
    // the list is asked for rows, because each row copies it when it is created.
    mFixable = fixable && controller.GetPresetManager().IsSoundDesignMode();
    const int n = static_cast<int>(mResults.size());
    // A single finding has its own Fix button, so the group button starts at two. resized()
    // repeats this condition and has to stay in step with it.
    if (mFixable && n >= 2)
    {
        mFixAllButton.setButtonText("Fix All");
        mFixAllButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF008000));
        mFixAllButton.setColour(juce::TextButton::textColourOffId, juce::Colour(0xFFFFFFFF));
        mFixAllButton.setLookAndFeel(&mLookAndFeel);
        mFixAllButton.addListener(this);
        mFixAllButton.setEnabled(!controller.IsTaskActive());
        addAndMakeVisible(mFixAllButton);
    }
    mExpandButton.setLookAndFeel(&mLookAndFeel);
    mExpandButton.addListener(this);
    addAndMakeVisible(mExpandButton);
    mTitleLabel.setFont(juce::Font(20.0f));
    mTitleLabel.setColour(juce::Label::textColourId, juce::Colour(0xFFFFFFFF));
    mTitleLabel.setText(GetTitle(code, mResults.size()), juce::dontSendNotification);
    addAndMakeVisible(mTitleLabel);
    addAndMakeVisible(mList);
    mList.setColour(juce::ListBox::outlineColourId, juce::Colour(0xFF808080));
    mList.setColour(juce::ListBox::backgroundColourId, mListBackground);
    mList.setOutlineThickness(1);
    mList.setRowHeight(static_cast<int>(kRowHeight));
    mList.updateContent();
    mList.getViewport()->setScrollBarThickness(10);
    mList.setLookAndFeel(&mLookAndFeel);
    // A group grows with its rows until they reach the given height, then drops to half of it and
    // scrolls. With a height of 300, 11 rows need 275 and give 300, header and margin included; 12
    // rows need 300 and give 155.
    const int rows = n * static_cast<int>(kRowHeight);
    const int groupHeight = rows >= height ? static_cast<int>(height * 0.5f + kBottomMargin) : rows + 25;
    setSize(width - 20, groupHeight);
}

GroupPresetToValidate::~GroupPresetToValidate()
{
    // The rows go with the list, before the look and feel they use.
    mList.setModel(nullptr);
    // The look and feel is declared after these widgets and is therefore destroyed before them, so
    // each one is detached here. Doing so for a Fix All button that was not set up changes
    // nothing.
    mList.setLookAndFeel(nullptr);
    mExpandButton.setLookAndFeel(nullptr);
    mFixAllButton.setLookAndFeel(nullptr);
}

std::string GroupPresetToValidate::GetTitle(int32_t code, std::size_t count)
{
    return CodeText(code) + " (" + std::to_string(count) + ") ";
}

void GroupPresetToValidate::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int n = static_cast<int>(mResults.size());
    mExpandButton.setBounds(0, 4, 12, 12);
    if (mFixable && n >= 2)
        mFixAllButton.setBounds(w - 40, 0, 40, 20);
    // The title ends at w - 68, which leaves a gap before the Fix All button at w - 40.
    mTitleLabel.setBounds(12, 0, w - 80, 20);
    // A collapsed list is left alone here and keeps the zero size that buttonClicked gave it.
    if (mList.isVisible())
    {
        const int rows = n * static_cast<int>(kRowHeight);
        // When the rows fit, the list is their height plus 2, for the outline of 1 above and
        // below: 4 rows in a group 125 high take 102 of the 105 below the header. Otherwise it
        // takes all the space left and scrolls.
        mList.setBounds(12, 20, w - 12, rows >= h - 20 ? h - 20 : rows + 2);
    }
}

void GroupPresetToValidate::paintListBoxItem(int, juce::Graphics& g, int, int, bool selected)
{
    // The white fill goes with the black text that refreshComponentForRow gives a selected row;
    // changing one without the other could make the text unreadable.
    if (selected)
        g.fillAll(juce::Colour(0xFFFFFFFF));
}

juce::Component* GroupPresetToValidate::refreshComponentForRow(int row, bool selected,
                                                               juce::Component* existing)
{
    if (row < 0 || row >= getNumRows())
    {
        // The list hands over ownership of the existing component, so it must be either returned
        // or deleted. This covers positions past the last finding, which the list may ask about
        // too.
        delete existing;
        return nullptr;
    }
    const PresetCheckResult& result = mResults[static_cast<std::size_t>(row)];
    auto* line = dynamic_cast<LinePresetToValidate*>(existing);
    if (line == nullptr)
    {
        // Reached with a null pointer for a new row, where delete does nothing, or with a
        // component of another type, which cannot be reused.
        delete existing;
        line = new LinePresetToValidate(result, *this, row);
    }
    else
    {
        // The list reuses a component for another row while scrolling, so everything tied to the
        // finding is replaced: a stale mResult would fix the wrong preset, a stale path would load
        // it. What depends on the group, such as mFixable, stays.
        line->mResult = result;
        line->mLabel.setText(juce::String::fromUTF8(result.message.c_str()), juce::dontSendNotification);
        line->mLabel.mRow = row;
        line->mLabel.mFilePath = result.filePath;
    }
    if (selected)
    {
        line->mLabel.setColour(juce::Label::textColourId, juce::Colour(0xFF000000));
        // The refresh of a selected row is where a selection in this group is noticed, and it
        // clears the others so that one group at a time has one. Their rows come back unselected
        // and take the other branch, so the groups do not call each other in circles.
        mOwnerTab->DeselectOtherGroups(this);
    }
    else
        line->mLabel.setColour(juce::Label::textColourId, juce::Colour(0xFFFFFFFF));
    return line;
}

void GroupPresetToValidate::buttonClicked(juce::Button* button)
{
    if (button == &mExpandButton)
    {
        // The height has to be saved while the group is still open, because collapsing overwrites
        // it; reopening restores this value.
        if (mList.isVisible())
            mExpandedHeight = static_cast<float>(getHeight());
        // Visibility changes before setSize, because resized() looks at it to decide whether the
        // list gets bounds.
        mList.setVisible(!mList.isVisible());
        if (!mList.isVisible())
        {
            mList.setBounds(12, 20, 0, 0);
            setSize(getWidth(), static_cast<int>(kHeaderHeight));
        }
        else
            setSize(getWidth(), static_cast<int>(mExpandedHeight));
        // The height of this group has changed, so the page has to restack the groups below it and
        // adjust the scrolled height.
        if (mOnResize)
            mOnResize();
        repaint();
    }
    else if (button == &mFixAllButton)
    {
        // A fix ends in a rebuild that deletes this group, the clicked button included, so it must
        // not run inside the button's own callback. If the group is already gone when the call
        // arrives, nothing happens.
        juce::Component::SafePointer<GroupPresetToValidate> self(this);
        juce::MessageManager::callAsync(
            [self]
            {
                if (self != nullptr)
                    self->FixAll();
            });
    }
}

void GroupPresetToValidate::FixAll()
{
    // Everything needed from the group moves into locals first, since its members may not outlive
    // the call. Capturing these locals by reference works because Guarded does not defer its work.
    Controller& controller = *mController;
    std::vector<PresetCheckResult> results = mResults;
    const juce::Component::SafePointer<TabPresetValidator> tab(mOwnerTab);
    Guarded(controller, [&controller, &results, &tab] { FixEach(controller, std::move(results), tab); });
}

// --- TabPresetValidator ----------------------------------------------------------

TabPresetValidator::TabPresetValidator(SoundDesignerModeController& controller, int width, int height)
    : mController(controller)
{
    for (juce::GroupComponent* box : {&mWarningsBox, &mErrorsBox})
    {
        box->setColour(juce::GroupComponent::outlineColourId, juce::Colour(0xFF808080));
        box->setColour(juce::GroupComponent::textColourId, juce::Colour(0xFFFFFFFF));
        box->setTextLabelPosition(juce::Justification::centred);
    }
    mWarningsBox.setText("Warnings ");
    mErrorsBox.setText("Errors ");
    for (juce::Viewport* viewport : {&mWarningsViewport, &mErrorsViewport})
    {
        viewport->setScrollBarThickness(10);
        viewport->setLookAndFeel(&mLookAndFeel);
    }
    // With false the viewport does not own its content. The containers are members of the page,
    // and a viewport deleting them would free them a second time.
    mWarningsViewport.setViewedComponent(&mWarningsContainer, false);
    mErrorsViewport.setViewedComponent(&mErrorsContainer, false);
    mExportButton.setButtonText("Export");
    mExportButton.setLookAndFeel(&mLookAndFeel);
    mExportButton.addListener(this);
    addAndMakeVisible(mWarningsBox);
    addAndMakeVisible(mErrorsBox);
    addAndMakeVisible(mExportButton);
    addAndMakeVisible(mErrorsViewport);
    addAndMakeVisible(mWarningsViewport);
    controller.AddObserver(this);
    // The containers are still empty here, so the resized() this triggers hides both boxes; they
    // appear once a rebuild has filled them.
    setSize(width, height);
}

TabPresetValidator::~TabPresetValidator()
{
    // A juce::Component does not delete its children, so the groups, created with new, have to be
    // freed by hand.
    DeleteGroups(mWarningsContainer);
    DeleteGroups(mErrorsContainer);
    mWarningsViewport.setViewedComponent(nullptr, false);
    mErrorsViewport.setViewedComponent(nullptr, false);
    mWarningsViewport.setLookAndFeel(nullptr);
    mErrorsViewport.setLookAndFeel(nullptr);
    mExportButton.setLookAndFeel(nullptr);
}

std::vector<GroupPresetToValidate*> TabPresetValidator::GetGroups(juce::Component& container) const
{
    // The result is a snapshot in child order, which is ascending by code since the groups are
    // added from a map. The pointers hold until the next rebuild and are not owned by the caller.
    std::vector<GroupPresetToValidate*> groups;
    for (juce::Component* child : container.getChildren())
        if (auto* group = dynamic_cast<GroupPresetToValidate*>(child))
            groups.push_back(group);
    return groups;
}

void TabPresetValidator::DeleteGroups(juce::Component& container)
{
    // Counting down keeps the remaining indices valid while children are removed. Every child is
    // deleted whatever its type, so nothing but heap objects may be added to these containers.
    for (int i = container.getNumChildComponents(); --i >= 0;)
    {
        juce::Component* child = container.getChildComponent(i);
        container.removeChildComponent(i);
        delete child;
    }
}

void TabPresetValidator::paint(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
}

void TabPresetValidator::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    // Half of the primary display's width decides the arrangement: with 1920 the limit is 960, so
    // a page of 1000 puts the boxes side by side and one of 900 stacks them. Without a display the
    // limit is 0 and the page counts as wide.
    const int half =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
            ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getWidth() / 2
            : 0;
    const bool wide = W >= half;
    const bool anyErrors = mErrorsContainer.getNumChildComponents() > 0;
    const bool anyWarnings = mWarningsContainer.getNumChildComponents() > 0;
    for (juce::Component* part : {static_cast<juce::Component*>(&mErrorsBox),
                                  static_cast<juce::Component*>(&mErrorsViewport), &mErrorsContainer})
        part->setVisible(anyErrors);
    // A box whose counterpart is empty gets the whole area above the export button.
    if (anyErrors)
        LayoutResultBox(mErrorsBox, !anyWarnings, wide);
    for (juce::Component* part : {static_cast<juce::Component*>(&mWarningsBox),
                                  static_cast<juce::Component*>(&mWarningsViewport), &mWarningsContainer})
        part->setVisible(anyWarnings);
    if (anyWarnings)
        LayoutResultBox(mWarningsBox, !anyErrors, wide);
    mExportButton.setBounds(0, H - 40, W, 40);
}

void TabPresetValidator::LayoutResultBox(juce::GroupComponent& box, bool otherBoxEmpty, bool wide)
{
    const int W = getWidth();
    const int H = getHeight();
    const bool errors = &box == &mErrorsBox;
    // The 40 at the bottom belong to the export button. When stacked at a height of 640, each box
    // gets 640 / 2 - 20 = 300, together the 600 above it.
    juce::Rectangle<int> bounds;
    if (otherBoxEmpty)
        bounds = {0, 0, W, H - 40};
    else if (wide)
        bounds = errors ? juce::Rectangle<int>(0, 0, W / 2, H - 40)
                        : juce::Rectangle<int>(W / 2, 0, W / 2, H - 40);
    else
        bounds = errors ? juce::Rectangle<int>(0, 0, W, H / 2 - 20)
                        : juce::Rectangle<int>(0, H / 2 - 20, W, H / 2 - 20);
    box.setBounds(bounds);
    juce::Viewport& viewport = errors ? mErrorsViewport : mWarningsViewport;
    juce::Component& container = errors ? mErrorsContainer : mWarningsContainer;
    // The viewport is 15 narrower than its box but the groups are 30 narrower, which leaves room
    // at the right for the scroll bar of 10.
    viewport.setBounds(bounds.getX() + 15, bounds.getY() + 15, bounds.getWidth() - 15,
                       bounds.getHeight() - 30);
    // The groups keep the height they chose and take just the width and position from here. Their
    // sum becomes the container's height, so the viewport scrolls once it exceeds the visible
    // part.
    int total = 0;
    for (GroupPresetToValidate* group : GetGroups(container))
    {
        group->setBounds(0, total, bounds.getWidth() - 30, group->getHeight());
        total += group->getHeight();
    }
    container.setBounds(15, 15, bounds.getWidth() - 30, total);
}

void TabPresetValidator::buttonClicked(juce::Button* button)
{
    if (button == &mExportButton)
        Guarded(mController, [this] { ExportResultsToCsv(); });
}

void TabPresetValidator::OnStateChanged(int32_t& currentTab)
{
    if (currentTab != Controller::kTabValidation)
        return;
    // While a task runs the findings are its own (they arrive when it is
    // acknowledged); the page shows the last ones, their fixes disabled.
    Rebuild();
}

void TabPresetValidator::Rebuild()
{
    // Any group or row a click came from is deleted at this point, which is why their handlers
    // post the fixes instead of running them directly.
    DeleteGroups(mWarningsContainer);
    DeleteGroups(mErrorsContainer);
    if (!mController.warningResults.Empty())
        FillContainerComponent(mWarningsContainer, mController.warningResults);
    if (!mController.errorResults.Empty())
        FillContainerComponent(mErrorsContainer, mController.errorResults);
    if (!mController.warningResults.Empty() || !mController.errorResults.Empty())
        resized();
}

void TabPresetValidator::FillContainerComponent(juce::Component& container,
                                                const SoundDesign::PresetCheckResultContainer& results)
{
    const auto copy = results.results;
    const int W = getWidth();
    const int H = getHeight();
    int y = 0;
    for (const auto& [code, list] : copy)
    {
        // H / 2 is the limit at which a group switches to a shortened, scrolling list. The width
        // is provisional, as LayoutResultBox sets the final one.
        auto* group = new GroupPresetToValidate(code, list, code <= kLastFixableCode, mController, *this,
                                                W - 30, H / 2);
        group->setBounds(0, y, W - 30, group->getHeight());
        // The callback holds the page through a SafePointer rather than a bare this, so a call
        // after the page's end does nothing.
        juce::Component::SafePointer<TabPresetValidator> self(this);
        group->mOnResize = [self]
        {
            if (self != nullptr)
                self->resized();
        };
        container.addAndMakeVisible(group);
        y += group->getHeight();
    }
    container.setSize(W, y);
}

void TabPresetValidator::DeselectOtherGroups(GroupPresetToValidate* keep)
{
    // Both boxes are searched, so a selected error also clears a selected warning. Groups without
    // a selection are skipped and their lists not disturbed.
    for (juce::Component* container : {&mErrorsContainer, &mWarningsContainer})
        for (GroupPresetToValidate* group : GetGroups(*container))
            if (group != keep && group->mList.getNumSelectedRows() > 0)
                group->mList.deselectAllRows();
}

void TabPresetValidator::ExportResultsToCsv()
{
    // Held as a member because the dialog outlives this function; a local chooser would be
    // destroyed while still open. A second export replaces the earlier chooser.
    mFileChooser =
        std::make_unique<juce::FileChooser>("Export validation results", juce::File(), "*.csv", true);
    juce::Component::SafePointer<TabPresetValidator> self(this);
    LaunchFileChooser(
        *mFileChooser,
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
            juce::FileBrowserComponent::warnAboutOverwriting,
        [self](const juce::FileChooser& chooser)
        {
            if (self == nullptr)
                return;
            const juce::File file = chooser.getResult();
            // A cancelled dialog yields an empty File, and nothing is written then.
            if (file == juce::File())
                return;
            // One replacement: the file holds the old or the whole new text.
            if (!SoundDesignText::WriteTextFile(file.getFullPathName().toStdString(), self->GetResultsCsv()))
            {
                self->mController.SetStatus("Error when trying to open file", Controller::kStatusFailure);
                self->mController.NotifyStateChanged();
            }
        });
}

// Called once the file has been chosen, so the text holds the findings of that moment and not
// those from when Export was clicked. Errors come first, then warnings, with a blank line after
// each block.
std::string TabPresetValidator::GetResultsCsv() const
{
    std::ostringstream out;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a struct of the caller, where localtime would return a buffer shared by
    // the whole process.
    localtime_r(&now, &local);
    std::ostringstream time;
    // The classic locale fixes the form that %c gives, so the heading does not vary with the
    // user's language settings.
    time.imbue(std::locale::classic());
    time << std::put_time(&local, "%c");
    out << "Validation of bank " << mController.GetCurrentPack() << " on " << time.str() << "\n";
    out << "\n";
    // Styles has to stay the last column: a row may have several of them, and the extra cells run
    // on past the header.
    out << "Preset,Designer,Bank,Instrument,Type,Comment,Error Type,Error Message,Styles\n";
    WriteResultRows(out, mController.errorResults.results);
    out << "\n";
    WriteResultRows(out, mController.warningResults.results);
    out << "\n";
    return out.str();
}

void TabPresetValidator::WriteResultRows(std::ostream& out,
                                         const std::map<int32_t, std::vector<PresetCheckResult>>& results)
{
    for (const auto& [code, list] : results)
        for (const PresetCheckResult& result : list)
        {
            const PresetDataId& id = result.preset.mId;
            // The instrument id is checked against the table size first, so an id out of range
            // leaves an empty cell instead of reading past the table. Comment, code text and
            // message lose their commas; the other fields go to CsvRecord as they are.
            std::vector<std::string> fields = {
                id.mName,
                id.mSoundDesigner,
                id.mPackName,
                id.mInstrumentId < InstrumentIds::kCount ? InstrumentTable()[id.mInstrumentId].mName : "",
                id.mType,
                WithoutCommas(id.mComment),
                WithoutCommas(CodeText(code)),
                WithoutCommas(result.message)};
            // Each characteristic its own cell after a comma and a blank,
            // the categories in order.
            for (const auto& [category, names] : id.mCharacteristics)
                for (const std::string& name : names)
                    fields.push_back(" " + name);
            out << SoundDesignText::CsvRecord(fields);
        }
}

} // namespace Velkaro::JuceVelkaroLib
