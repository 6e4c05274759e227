// The project panel, list and name popup built from GUI XML by the real
// builder over a real browser controller, driven by clicks, slots and the
// message loop as the host would deliver them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/presetbrowser/IPresetBrowserView.h"
#include "jucevelkarolib/src/presetbrowser/IPresetDragSource.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/project/ProjectComponent.h"
#include "jucevelkarolib/src/project/ProjectController.h"
#include "jucevelkarolib/src/project/ProjectList.h"
#include "jucevelkarolib/src/project/ProjectSavePopup.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"
#include "tests/jucevelkarolib/presetbrowser/PresetBrowserViewFixture.h"
#include "tests/support/IgnoreXErrors.h"
#include "tests/support/NullPresetBrowserView.h"

namespace BuilderTest
{
namespace
{

namespace fs = std::filesystem;
using namespace Velkaro::JuceVelkaroLib;

// The companions are looked up by title, so a changed title here breaks the build of the panel or
// of the popup. The message popup they also need is not in this fragment; ViewsGui adds it. The
// list's height of 100 is a starting value: with projects stored it becomes 80 per row, 240 for
// three.
const char* const kProjectGui = R"(
<project-save-popup title="ProjectSavePopup" x="100" y="100" w="300" h="140" hide="1">
  <button title="Project Save Title" x="10" y="10" w="280" h="20" text="Name it"/>
  <textbox title="Project Save Name Editor" x="10" y="40" w="280" h="24"/>
  <button title="Project Save Button Cancel" x="10" y="100" w="80" h="24"/>
  <button title="Project Save Button Ok" x="100" y="100" w="80" h="24"/>
</project-save-popup>
<project-panel title="Project Main Panel" x="0" y="200" w="400" h="60">
  <label title="Current Concert Name Display" x="0" y="0" w="200" h="30"/>
  <label title="Current Concert Description" x="0" y="30" w="200" h="30"/>
  <button title="Current Concert Menu Button" x="300" y="0" w="30" h="30"/>
  <smartcomponent title="Project Panel Buttons" x="210" y="0" w="60" h="30"/>
  <smartcomponent title="Save Current Project Container" x="340" y="0" w="60" h="30"/>
</project-panel>
<project-list title="Project List" x="400" y="0" w="200" h="100"/>
)";

// A view presets are dragged from.
class DragSource : public juce::Component, public IPresetDragSource
{
public:
    std::vector<PresetData> GetSelectedPresets() override { return mSelected; }
    int GetSelectedCount() override { return static_cast<int>(mSelected.size()); }
    std::vector<PresetData> mSelected;
};

// Stands for the browser window: counts how often the browser controller
// asked it to show the current preset again (what a refreshed selection
// does) and to close its side panels (what it does not).
class CountingBrowserWindow : public Velkaro::Testing::NullPresetBrowserView
{
public:
    CountingBrowserWindow() : NullPresetBrowserView("Counting Browser") {}
    void FollowLoadedPreset() override { ++mRefreshed; }
    void CloseSidePanels() override { ++mClosed; }
    int mRefreshed = 0;
    int mClosed = 0;
};

// Pack, instrument and the one parameter value are the same for each preset made here, so the name
// alone tells two of them apart.
PresetData Source(const std::string& name)
{
    PresetData preset;
    preset.mId.mName = name;
    preset.mId.mPackName = "Mine";
    preset.mId.mInstrumentId = 53;
    preset.mParameterValues = {{"Volume", 0.25f}};
    return preset;
}

class ProjectViews : public PresetBrowserViewFixture
{
protected:
    // The playlist controller is created on the controller the base fixture prepares, so the base
    // runs first. It has to exist before a test calls Playlists(), which returns a reference to
    // it.
    void SetUp() override
    {
        PresetBrowserViewFixture::SetUp();
        mController->CreatePlaylistController();
        mController->GetPlaylistController().InitFromFile();
    }

    // The extra XML goes after the list, beside the standard elements. On false the reason is in
    // mBuilder->GetLastError(), which the tests stream into their assertion.
    bool BuildProjects(const std::string& extra = {}) { return BuildBody(kProjectGui + extra); }

    ProjectController& Projects() { return mController->GetProjectController(); }
    PlaylistController& Playlists() { return mController->GetPlaylistController(); }
    // This and the next three look the component up by title at each call, so they follow a
    // rebuilt GUI. The cast gives null when the component under that title has another type.
    ProjectSavePopup* Popup() { return dynamic_cast<ProjectSavePopup*>(Component(ProjectSavePopup::kName)); }
    ProjectComponent* Panel() { return dynamic_cast<ProjectComponent*>(Component(ProjectComponent::kName)); }
    ProjectList* List() { return dynamic_cast<ProjectList*>(Component(ProjectList::kName)); }
    MessagePopup* Message() { return dynamic_cast<MessagePopup*>(Component(MessagePopup::kName)); }
    // Dereferences the label without a check: the GUI must have been built.
    std::string NameShown() { return Component("Current Concert Name Display")->GetText(); }

    // Calls the owner's listener directly, past hit testing and the message loop, so what the
    // owner does in its handler is done on return. The cast is to a reference: an owner that is no
    // listener throws std::bad_cast instead of being skipped quietly.
    void ClickButton(UI::SmartComponent& owner, UI::SmartComponent& button)
    {
        dynamic_cast<UI::ISmartComponentListener&>(owner).ComponentClicked(&button,
                                                                           MouseAt(button, {1.0f, 1.0f}));
    }

    // Presses message popup button index (0: the first) as a user would.
    void Answer(size_t index)
    {
        // An ASSERT in a helper returns from the helper alone. The calling test is marked as
        // failed but carries on after the call.
        ASSERT_NE(Message(), nullptr);
        Button* button = Message()->GetButton(index);
        ASSERT_NE(button, nullptr);
        Message()->ComponentClicked(button, MouseAt(*button, {1.0f, 1.0f}));
    }

    // Leaves the new project stored, current and unmodified. With several calls in a row the last
    // one decides which project is current: after Alpha, Beta and Gamma it is Gamma. As in Answer,
    // a failed ASSERT ends this helper but not the test.
    void Saved(const std::string& name, const std::vector<std::string>& playlists)
    {
        ASSERT_TRUE(Projects().CreateNewProject(name, true, false));
        for (const std::string& playlist : playlists)
            ASSERT_TRUE(Playlists().CreatePlaylist(playlist, -1, false));
        ASSERT_TRUE(Projects().SaveProject());
    }

    // Names of the open project's playlists, in the controller's order. Called after a load, it
    // shows what was really stored.
    std::vector<std::string> PlaylistNames()
    {
        std::vector<std::string> names;
        for (const PlaylistInfo& p : Playlists().GetPlaylists())
            names.push_back(p.mName);
        return names;
    }
};

TEST_F(ProjectViews, TheThreeElementsBuildAndFindEachOther)
{
    ASSERT_TRUE(BuildProjects()) << mBuilder->GetLastError();
    ASSERT_NE(Popup(), nullptr);
    ASSERT_NE(Panel(), nullptr);
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(Projects().GetProjectComponent(), Panel());
    EXPECT_FALSE(List()->isVisible()) << "hidden until the store has read its projects";
    // Reading the store shows the list even when it holds no project. Tests that work with rows
    // therefore refresh first and save their projects afterwards.
    Projects().RefreshProjects();
    EXPECT_TRUE(List()->isVisible());
    EXPECT_EQ(NameShown(), "New Concert (unsaved)") << "no project stored as current";
}

TEST_F(ProjectViews, AGuiWithoutAMandatoryCompanionStopsTheBuild)
{
    // The popup has its title, editor and OK button but no Cancel button. The panel it also needs
    // is absent too, yet the error expected is the one about the button.
    WriteGui("broken.xml",
             std::string("<rootnode><components x='0' y='0' w='600' h='400'>") +
                 R"(<project-save-popup title="ProjectSavePopup" x="0" y="0" w="300" h="140" hide="1">
  <button title="Project Save Title" x="10" y="10" w="280" h="20"/>
  <textbox title="Project Save Name Editor" x="10" y="40" w="280" h="24"/>
  <button title="Project Save Button Ok" x="100" y="100" w="80" h="24"/>
</project-save-popup></components></rootnode>)");
    EXPECT_FALSE(Build("broken.xml"));
    EXPECT_NE(mBuilder->GetLastError().find("Missing mandatory button in ProjectSavePopup"),
              std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(ProjectViews, APanelWithoutTheListStopsTheBuild)
{
    // The message popup and the name popup are complete, so the list is the one companion missing.
    // The panel has none of its own labels or buttons either, but the error expected is still the
    // one about the list.
    WriteGui("nolist.xml", std::string("<rootnode><components x='0' y='0' w='600' h='400'>") +
                               R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="150" hide="1">
  <button title="MessagePopup Title" x="10" y="10" w="280" h="20"/>
  <label title="MessagePopup Message" x="10" y="40" w="280" h="50"/>
</message-popup>
<project-save-popup title="ProjectSavePopup" x="100" y="100" w="300" h="140" hide="1">
  <button title="Project Save Title" x="10" y="10" w="280" h="20"/>
  <textbox title="Project Save Name Editor" x="10" y="40" w="280" h="24"/>
  <button title="Project Save Button Cancel" x="10" y="100" w="80" h="24"/>
  <button title="Project Save Button Ok" x="100" y="100" w="80" h="24"/>
</project-save-popup>
<project-panel title="Project Main Panel" x="0" y="200" w="400" h="60"/></components></rootnode>)");
    EXPECT_FALSE(Build("nolist.xml"));
    EXPECT_NE(mBuilder->GetLastError().find("Mandatory component Project List not found"), std::string::npos)
        << mBuilder->GetLastError();
}

// The panel names the companion it cannot find under its own name, in the
// order it looks for them.
struct MissingCompanion
{
    // Becomes the end of the test's name, so it must be unique in the suite and made of letters,
    // digits or underscores, as GoogleTest requires.
    const char* mName;
    std::string mRenamed; // the beginning of the companion's title, given another one
    std::string mOtherName;
    // Searched for as a part of the builder's last error, so blanks count: two of these texts have
    // two blanks before "in".
    std::string mError;
};

// Joins the view fixture with a parameter, so each missing companion is tried on a new fixture
// with its own builder and controllers.
class ProjectPanelCompanions : public ProjectViews, public ::testing::WithParamInterface<MissingCompanion>
{
};

TEST_P(ProjectPanelCompanions, ThePanelNamesTheCompanionItMisses)
{
    // The companion and the children named after it.
    std::string gui = ViewsGui(kProjectGui);
    // Has no closing quote and so matches the beginning of a title: with MessagePopup, a child
    // titled "MessagePopup Title" becomes "Other MessagePopup Title" along with its parent.
    const std::string renamed = "title=\"" + GetParam().mRenamed;
    const std::string other = "title=\"" + GetParam().mOtherName;
    // A misspelt title in the table would rename nothing and leave the GUI whole; this stops the
    // test at the cause instead of at the build.
    ASSERT_NE(gui.find(renamed), std::string::npos);
    // The search goes on behind the inserted text. That text cannot match again, since "Other" now
    // stands between the quote and the old name.
    for (std::size_t at = gui.find(renamed); at != std::string::npos;
         at = gui.find(renamed, at + other.size()))
        gui.replace(at, renamed.size(), other);
    WriteGui("renamed.xml", gui);
    EXPECT_FALSE(Build("renamed.xml"));
    EXPECT_NE(mBuilder->GetLastError().find(GetParam().mError), std::string::npos)
        << mBuilder->GetLastError();
}

// Each case renames one companion and leaves the others in place. The lambda turns mName into the
// last part of the test's name, as in
// Missing/ProjectPanelCompanions.ThePanelNamesTheCompanionItMisses/List.
INSTANTIATE_TEST_SUITE_P(
    Missing, ProjectPanelCompanions,
    ::testing::Values(
        MissingCompanion{"NamePopup", "ProjectSavePopup", "Other Popup",
                         "Mandatory component ProjectSavePopup not found, projects are disabled."},
        MissingCompanion{"MessagePopup", "MessagePopup", "Other MessagePopup",
                         "Mandatory component MessagePopup not found  in BrowserToolbarPreset"},
        MissingCompanion{"List", "Project List", "Other List",
                         "Mandatory component Project List not found  in BrowserToolbarPreset"},
        // The name popup's own companion.
        MissingCompanion{"Panel", "Project Main Panel", "Other Panel",
                         "Mandatory component Project Main Panel not found"}),
    [](const ::testing::TestParamInfo<MissingCompanion>& info) { return std::string(info.param.mName); });

TEST_F(ProjectViews, APlaylistsFilterThatIsNoPlaylistViewStopsTheBuild)
{
    // The title exists but belongs to a label. A component of the wrong type is reported in the
    // same words as a missing one, so "not found" in this error can also mean "found, but no
    // playlist view".
    EXPECT_FALSE(BuildProjects(R"(<label title="Playlists Filter" x="0" y="300" w="100" h="20"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find(
                  "Mandatory component Playlists Filter not found  in BrowserToolbarPreset"),
              std::string::npos)
        << mBuilder->GetLastError();
}

TEST(ProjectSavePopupNames, ValidateNameChecksLengthThenEmptinessThenCharacters)
{
    const std::string badCharacters = "Please use alphanumeric characters or any of ' _-.&(){}[]'";
    // The limit is inclusive: 12 letters pass at 12 and 13 fail. Length comes first, so "A" at
    // limit 0 gets the length message, while an empty name at 0 gets past that check and is
    // reported as empty. "untouched" is what the error string held before the call: a valid name
    // must not write to it.
    const struct
    {
        // A std::string, so that a name can hold a null character. Built with its length of 3, the
        // case a, null, b keeps its three characters; from a plain literal it would end after "a",
        // which is a valid name.
        std::string mName;
        // Signed, and -1 is a case of its own: compared as unsigned it would turn into a huge
        // limit and let "A" through.
        int mLimit;
        bool mValid;
        std::string mError;
    } cases[] = {
        {"ABCDEFGHIJKLM", 12, false, "The name's length cannot exceed 12 characters"},
        {"ABCDEFGHIJKL", 12, true, "untouched"},
        {"", 12, false, "Please enter a name for this config"},
        {"a/b", 12, false, badCharacters},
        {"\xC3\xA9t\xC3\xA9", 12, false, badCharacters},
        {"A (2) & [x]", 12, true, "untouched"},
        {"it's {v1}.x_-", 20, true, "untouched"},
        {std::string("a\0b", 3), 12, false, badCharacters},
        {"A", 0, false, "The name's length cannot exceed 0 characters"},
        {"", 0, false, "Please enter a name for this config"},
        {"A", -1, false, "The name's length cannot exceed -1 characters"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName + " / " + std::to_string(c.mLimit));
        // Set again for each case, so that a message left by the previous name cannot pass for
        // this one's.
        std::string error = "untouched";
        EXPECT_EQ(ProjectSavePopup::ValidateName(c.mName, c.mLimit, error), c.mValid);
        EXPECT_EQ(error, c.mError);
    }
}

TEST_F(ProjectViews, TheNamePopupSelectsTheNameAndCallsOnlyTheLastCallback)
{
    ASSERT_TRUE(BuildProjects()) << mBuilder->GetLastError();
    ProjectSavePopup& popup = *Popup();
    // The two arguments treat an empty string differently. An empty title keeps the title already
    // shown, here the GUI's "Name it", while an empty name really clears the editor, as the second
    // call shows.
    popup.SetTexts("Evening Copy", "");
    EXPECT_EQ(popup.GetNameEditor()->GetValue(), "Evening Copy");
    EXPECT_EQ(popup.GetTitle()->GetText(), "Name it") << "the title the GUI gave";
    popup.SetTexts("", "New Playlist");
    EXPECT_EQ(popup.GetNameEditor()->GetValue(), "");
    EXPECT_EQ(popup.GetTitle()->GetText(), "New Playlist");

    // A "show" connection cannot open it.
    popup.Show({});
    EXPECT_FALSE(popup.isVisible());

    std::vector<std::string> heard;
    popup.SetTexts("Evening Copy", "Save As");
    // The popup is still open when the second Open comes. That call replaces the callback rather
    // than adding one, so OK must later reach "second" and not "first".
    popup.Open([&heard](const std::string& name) { heard.push_back("first " + name); }, {});
    popup.Open([&heard](const std::string& name) { heard.push_back("second " + name); }, {});
    EXPECT_TRUE(popup.isVisible());
    // Selected at once, so that keys typed at once replace it, and still
    // after the half second.
    EXPECT_TRUE(popup.GetNameEditor()->IsEditing());
    EXPECT_EQ(popup.GetNameEditor()->GetEditor().getHighlightedText(), "Evening Copy");
    // Waits on the popup's own flag instead of a fixed time, so the checks below run after the
    // delayed selection however slow the machine is.
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return !popup.IsSelectionPending(); }));
    EXPECT_TRUE(popup.GetNameEditor()->IsEditing());
    EXPECT_EQ(popup.GetNameEditor()->GetEditor().getHighlightedText(), "Evening Copy");

    // The background panel does not close it; OK hands the text as typed.
    ClickButton(popup, popup.GetTransparentPanel());
    EXPECT_TRUE(popup.isVisible());
    // An empty name would be refused by ValidateName, yet OK delivers it: the callback gets "",
    // which leaves just the prefix "second ". The popup does not check the name itself, so whoever
    // opens it has to.
    popup.GetNameEditor()->SetText("");
    ClickButton(popup, *popup.GetOkButton());
    EXPECT_EQ(heard, std::vector<std::string>{"second "});
    EXPECT_FALSE(popup.isVisible());

    // Cancel, and a close before the half second, call nothing and select nothing.
    heard.clear();
    popup.Open([&heard](const std::string& name) { heard.push_back(name); }, {});
    ClickButton(popup, *popup.GetCancelButton());
    EXPECT_FALSE(popup.IsSelectionPending());
    // 600 outlasts the half second. A delayed selection that survived the close would have put the
    // editor back into editing by now.
    dialog_test::PumpMessages(600);
    EXPECT_FALSE(popup.GetNameEditor()->IsEditing());
    EXPECT_TRUE(heard.empty());
}

TEST_F(ProjectViews, TheNameBoxTakesAtMostFortyAllowedCharacters)
{
    ASSERT_TRUE(BuildProjects()) << mBuilder->GetLastError();
    ProjectSavePopup& popup = *Popup();
    popup.Open([](const std::string&) {}, {});
    popup.FocusNameEditor();
    juce::TextEditor& editor = popup.GetNameEditor()->GetEditor();
    editor.setText("");
    // insertTextAtCaret goes through the editor's input filter, as typing does. Thirty times "ab/"
    // is 90 characters; without the slashes 60 remain, and the limit cuts these to 40, "ab" twenty
    // times. Were the limit applied before the slashes are dropped, the 40 characters kept would
    // shrink to 27.
    editor.insertTextAtCaret(juce::String::repeatedString("ab/", 30));
    const std::string typed = editor.getText().toStdString();
    EXPECT_EQ(typed,
              std::string(40, 'a').replace(0, 40, juce::String::repeatedString("ab", 20).toStdString()));
    editor.setText("");
    // The filter drops whole characters: both two-byte letters vanish without leaving a stray
    // byte, and the "t" between them and " ok" stay.
    editor.insertTextAtCaret(juce::CharPointer_UTF8("\xC3\xA9t\xC3\xA9 ok"));
    EXPECT_EQ(editor.getText().toStdString(), "t ok");
}

TEST_F(ProjectViews, TheNameDisplayCutsLongNamesOnCharacterBoundaries)
{
    // Names of up to 22 bytes are shown whole. From 23 on, the first 19 bytes and three dots are
    // shown, again 22 in all: "Summer Festival Setlist 2021" has 28 and is cut after "Set". The
    // star of a modified project is added afterwards and does not count towards the 22.
    const struct
    {
        // The two-byte case is written as two adjoining literals because a hex escape takes in
        // each hex digit that follows: in one literal, the d, e and f of "defghij" would become
        // part of the escape.
        std::string mName;
        bool mModified;
        std::string mShown;
    } cases[] = {
        {"Summer Festival Setlist 2021", false, "Summer Festival Set..."},
        {"Summer Festival Setlist 2021", true, "Summer Festival Set...*"},
        {"Exactly twenty-two by!", false, "Exactly twenty-two by!"},
        {"Exactly twenty-three b!", false, "Exactly twenty-thre..."},
        // Byte 19 falls inside a two-byte character: the cut goes before it.
        {"Eighteen bytes abc\xC3\xA9"
         "defghij",
         false, "Eighteen bytes abc..."},
        {"", false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const std::string shown = ProjectComponent::DisplayedName(c.mName, c.mModified);
        EXPECT_EQ(shown, c.mShown);
        // A cut through a character would leave its first byte alone before the dots, which is not
        // valid UTF-8.
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(shown.c_str(), static_cast<int>(shown.size())));
    }
    // Text that is no number, a negative number, one too large to hold and an empty string each
    // give an empty line rather than a wrong date.
    EXPECT_EQ(ProjectComponent::DateLine("abc"), "");
    EXPECT_EQ(ProjectComponent::DateLine("-5"), "");
    EXPECT_EQ(ProjectComponent::DateLine("99999999999999999999999"), "");
    EXPECT_EQ(ProjectComponent::DateLine(""), "");
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // The date is given in local time, so the zone is set to UTC first; west of it, 0 would still
    // fall on 31/12/1969. 1615075200 is midnight on 7 March 2021, and the expected text shows that
    // the day comes before the month. The setting stays in force for the rest of the process.
    EXPECT_EQ(ProjectComponent::DateLine("0"), "Last updated on 01/01/1970");
    EXPECT_EQ(ProjectComponent::DateLine("1615075200"), "Last updated on 07/03/2021");
}

TEST_F(ProjectViews, ThePanelShowsTheCurrentProjectAndOffersItsMenu)
{
    ASSERT_TRUE(BuildProjects()) << mBuilder->GetLastError();
    Projects().RefreshProjects();
    Saved("Summer Festival Setlist 2021", {"Live"});
    EXPECT_EQ(NameShown(), "Summer Festival Set...");
    // Saving leaves the project unmodified, which hides the save container. The flag set below
    // brings back the container and the star together.
    EXPECT_FALSE(Component("Save Current Project Container")->isVisible());
    // Compares the fixed words alone, since the date is that of the test run.
    EXPECT_NE(Component("Current Concert Description")->GetText().find("Last updated on "),
              std::string::npos);
    Projects().SetProjectModified(true);
    EXPECT_EQ(NameShown(), "Summer Festival Set...*");
    EXPECT_TRUE(Component("Save Current Project Container")->isVisible());
    // The GUI puts the buttons at 210, ten past the end of the name display. The panel closes that
    // gap, so their position follows the display and not the XML.
    EXPECT_EQ(Component("Project Panel Buttons")->getX(),
              Component("Current Concert Name Display")->getRight());

    std::vector<std::string> texts;
    // Each entry is flattened to its id, a "+" if ticked, and its text, so one comparison covers
    // ids, ticks, wording and order. The ids are what HandleMenuResult receives, and they are not
    // consecutive: 7 and 8 do not occur in this menu.
    for (const auto& entry : Panel()->BuildMenuEntries())
        texts.push_back(std::to_string(entry.mId) + (entry.mTicked ? "+ " : " ") + entry.mText);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "1 Save Playlist As", "2 Rename Playlist", "3 Revert changes on Playlist",
                         "4 Import Preset", "5 Export Playlist", "6 Delete Playlist",
                         "9+ Revert changes when switching Preset", "10 Update Preset"}));

    // Entry 9 toggles the preference; "Update Preset" follows its tick.
    const struct
    {
        // The menu starts with entry 9 ticked. Choosing it writes 0 and removes "Update Preset",
        // choosing it again writes 1 and brings that entry back. Each case starts from the state
        // the one before it left, so their order matters.
        float mWritten;
        std::vector<std::string> mLast;
    } toggles[] = {
        {0.0f, {"9 Revert changes when switching Preset"}},
        {1.0f, {"9+ Revert changes when switching Preset", "10 Update Preset"}},
    };
    for (const auto& toggle : toggles)
    {
        Panel()->HandleMenuResult(9);
        EXPECT_EQ(mManager.mPreferences[PlaylistController::kAutosaveBypassPreference], toggle.mWritten);
        std::vector<std::string> last;
        for (const auto& entry : Panel()->BuildMenuEntries())
            if (entry.mId >= 9)
                last.push_back(std::to_string(entry.mId) + (entry.mTicked ? "+ " : " ") + entry.mText);
        EXPECT_EQ(last, toggle.mLast) << toggle.mWritten;
    }
}

TEST_F(ProjectViews, ThePanelsPopupsCarryTheirTitlesNamesAndAnswers)
{
    ASSERT_TRUE(BuildProjects()) << mBuilder->GetLastError();
    Projects().RefreshProjects();
    const struct
    {
        const char* mWhat;
        // A pointer to member, so that one loop can run three different actions of the panel.
        // These actions take no argument and return nothing; their effect is read from the popup.
        void (ProjectComponent::*mAction)();
        const char* mTitle;
        // Saving suggests the current project's name with " Copy" added: "Evening" gives "Evening
        // Copy", and with no project the suggestion is just " Copy", leading blank included. A new
        // project gets an empty suggestion.
        const char* mName;
        // Cases without a stored project have to come first: the one saved for the third case
        // stays current for the fourth.
        bool mAfterASave;
    } cases[] = {
        // Nothing stored as current: saving asks for a name first.
        {"save before any project", &ProjectComponent::SaveProject, "Save As", " Copy", false},
        {"new before any project", &ProjectComponent::NewProject, "New Playlist", "", false},
        {"save as", &ProjectComponent::SaveProjectAs, "Save As", "Evening Copy", true},
        {"new", &ProjectComponent::NewProject, "New Playlist", "", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        if (c.mAfterASave && Projects().GetCurrentProjectName().empty())
            Saved("Evening", {"Live"});
        // Hidden before the action, so that a visible popup below can only have been opened by
        // this case.
        Popup()->Hide({});
        (Panel()->*c.mAction)();
        ASSERT_TRUE(Popup()->isVisible());
        EXPECT_EQ(Popup()->GetTitle()->GetText(), c.mTitle);
        EXPECT_EQ(Popup()->GetNameEditor()->GetValue(), c.mName);
    }
    // One event for each of the two NewProject cases. Neither the save actions nor the project
    // created through Saved adds another.
    EXPECT_EQ(std::count(mManager.mEvents.begin(), mManager.mEvents.end(), "Concert=New"), 2);

    Popup()->Hide({});
    Panel()->PromptSaveBeforeAction("Save first ?", {});
    ASSERT_TRUE(Message()->isVisible());
    EXPECT_EQ(Message()->GetTitleWidget()->GetText(), "Warning");
    EXPECT_EQ(Message()->GetMessageWidget()->GetText(), "Save first ?");
    // Yes is button 0 and No is button 1 in this popup; the tests that call Answer for a save
    // question rely on that order.
    EXPECT_EQ(Message()->GetButton(0)->GetText(), "Yes");
    EXPECT_EQ(Message()->GetButton(1)->GetText(), "No");
}
TEST_F(ProjectViews, AnImportedProjectIsSelectedInTheList)
{
    ASSERT_TRUE(BuildProjects()) << mBuilder->GetLastError();
    Projects().RefreshProjects();
    Saved("Evening", {"Live"});
    // An imported project takes its name from the archive's file name. Evening, exported to
    // Morning.vplst, therefore comes back as Morning, beside the Evening still stored.
    const std::string archive = (mDataRoot.GetPath() / "Morning.vplst").string();
    ASSERT_TRUE(Projects().ExportProject("Evening", archive, true));
    ASSERT_TRUE(Projects().ImportProject(archive));
    EXPECT_EQ(List()->GetItems(), (std::vector<std::string>{"Evening", "Morning"}));
    // Index 1 is Morning while Evening remains the current project: what the list has selected and
    // what is loaded are two separate things.
    EXPECT_EQ(List()->GetSelectedIndices(), std::vector<std::int32_t>{1});
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Evening") << "an import loads nothing";
}

TEST_F(ProjectViews, LeavingAModifiedProjectAlwaysAsksFirst)
{
    ASSERT_TRUE(BuildProjects()) << mBuilder->GetLastError();
    Projects().RefreshProjects();
    Saved("Evening", {"Live"});
    // With only one other project stored, and for the demo too.
    const struct
    {
        const char* mWhat;
        size_t mAnswer; // 0: Yes, 1: No
        // Whether the playlist added just before the question must be found in Evening when it is
        // loaded again.
        bool mSavedFirst;
    } cases[] = {{"answered no", 1, false}, {"answered yes", 0, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        ASSERT_TRUE(Projects().LoadProject("Evening", true, true, false));
        // Exists in memory until a save writes it, which makes it the trace that tells Yes from No
        // afterwards.
        ASSERT_TRUE(Playlists().CreatePlaylist("Unsaved", -1, false));
        Projects().SetProjectModified(true);
        // Returns true although no project has been created yet: the request is accepted and waits
        // for the answer. A true result here does not mean that the current project has changed.
        EXPECT_TRUE(Projects().CreateNewProject(std::string("Next ") + c.mWhat, false, true));
        EXPECT_EQ(Projects().GetCurrentProjectName(), "Evening") << "nothing happens before the answer";
        ASSERT_TRUE(Message()->isVisible());
        EXPECT_EQ(Message()->GetMessageWidget()->GetText(),
                  "Do you want to save changes on Playlist Evening before creating a new one ?");
        Answer(c.mAnswer);
        EXPECT_EQ(Projects().GetCurrentProjectName(), std::string("Next ") + c.mWhat);
        // Loads Evening from its file again. "Unsaved" is there if the answer was Yes, because the
        // project was saved before the new one replaced it, and gone if it was No.
        ASSERT_TRUE(Projects().LoadProject("Evening", false, true, false));
        const std::vector<std::string> names = PlaylistNames();
        EXPECT_EQ(std::find(names.begin(), names.end(), "Unsaved") != names.end(), c.mSavedFirst);
        if (c.mSavedFirst)
        {
            // Put Evening back as it was for the next case.
            Playlists().DeleteAllPlaylists();
            ASSERT_TRUE(Playlists().CreatePlaylist("Live", -1, false));
            ASSERT_TRUE(Projects().SaveProject());
        }
    }
    // Unmodified: no question.
    Message()->Hide({});
    // Evening is current and was saved at the end of the last case, so this load of the project
    // made by the first case has nothing to ask about and takes effect at once.
    EXPECT_TRUE(Projects().LoadProject("Next answered no", false, false, false));
    EXPECT_FALSE(Message()->isVisible());
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Next answered no");

    // Opening the demo asks too.
    const fs::path reserved = fs::path(Projects().GetProjectsFolder()) / "reserved";
    // The demo is loaded from a "reserved" folder inside the projects folder, which a new data
    // folder need not have. It is created and given the demo from the source tree before
    // LoadDemoProject is called.
    fs::create_directories(reserved);
    fs::copy_file(fs::path(TAVORIN_SOURCE_DIR) / "resources" / "projects" / "reserved" /
                      "Demo Playlist.vplst",
                  reserved / "Demo Playlist.vplst");
    Projects().SetProjectModified(true);
    EXPECT_TRUE(Projects().LoadDemoProject());
    // As with a new project, the call has returned true but the old project stays open until the
    // question is answered.
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Next answered no");
    ASSERT_TRUE(Message()->isVisible());
    Answer(1);
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Demo Playlist");
    EXPECT_EQ(Playlists().GetSelectedEntry(), 1) << "the demo opens on its second row";
}

TEST_F(ProjectViews, RenamingSavesUnderTheNewNameThenDeletesTheOldOne)
{
    ASSERT_TRUE(BuildProjects()) << mBuilder->GetLastError();
    Projects().RefreshProjects();
    Saved("Evening", {"Live"});
    Saved("Morning", {"Warmup"});
    // The cases run on the same store, one after the other. The first four must leave both
    // projects as they were for the next, so the one that really renames comes last.
    const struct
    {
        const char* mWhat;
        std::string mOld;
        std::string mNew;
        // A refusal shows the "Action canceled" popup and changes nothing. Names are compared
        // without regard to case, so "EVENING" collides with Evening and "morning" with the
        // project's own name. Exactly the same name is no refusal: it passes silently and leaves
        // the store alone.
        bool mRefused;
        // The expected names in the store's own order, which is not alphabetical: Dawn comes after
        // Evening.
        std::vector<std::string> mProjects;
    } cases[] = {
        {"the same name", "Morning", "Morning", false, {"Evening", "Morning"}},
        {"another project's name in other letters", "Morning", "EVENING", true, {"Evening", "Morning"}},
        {"its own name in other letters", "Morning", "morning", true, {"Evening", "Morning"}},
        {"a refused name", "Morning", " Dawn", true, {"Evening", "Morning"}},
        {"a free name", "Morning", "Dawn", false, {"Evening", "Dawn"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        Message()->Hide({});
        Panel()->RenameProject(c.mOld, c.mNew);
        EXPECT_EQ(Message()->isVisible(), c.mRefused);
        if (c.mRefused)
            EXPECT_EQ(Message()->GetTitleWidget()->GetText(), "Action canceled");
        EXPECT_EQ(Projects().GetProjectList(), c.mProjects);
    }
    // Morning was the current project, so the rename takes the current name along, and the
    // playlists arrive under the new name.
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Dawn");
    EXPECT_EQ(PlaylistNames(), std::vector<std::string>{"Warmup"});

    // Exporting the current, modified project asks to save first; another project never.
    Message()->Hide({});
    Projects().SetProjectModified(true);
    const std::string out = (mDataRoot.GetPath() / "Out.vplst").string();
    // The modified project is Dawn. Evening is not open, so there is nothing unsaved to ask about
    // and the archive is written at once.
    EXPECT_TRUE(Projects().ExportProject("Evening", out, false));
    EXPECT_FALSE(Message()->isVisible());
    EXPECT_TRUE(fs::exists(out));
    // Returns true while the question is still open. The archive already exists from Evening's
    // export, so its presence would prove nothing here; the cleared modified flag shows that Yes
    // saved the project.
    EXPECT_TRUE(Projects().ExportProject("Dawn", out, false));
    ASSERT_TRUE(Message()->isVisible());
    EXPECT_EQ(Message()->GetMessageWidget()->GetText(),
              "Do you want to save the current Playlist before exporting ?");
    Answer(0);
    EXPECT_FALSE(Projects().IsProjectModified()) << "saved before the export";
}

TEST_F(ProjectViews, TheListShowsOneRowPerProjectAndOpensDeletesAndMarks)
{
    ASSERT_TRUE(BuildProjects()) << mBuilder->GetLastError();
    Projects().RefreshProjects();
    Saved("Alpha", {"A"});
    Saved("Beta", {"B"});
    Saved("Gamma", {"G"});
    // Connected before the first click. What the list emits is then collected in mHeard as text,
    // such as "ShouldOpenPlaylistView()", and cleared before each step that checks it.
    Listen(*List(), "ShouldOpenPlaylistView");
    Listen(*List(), "ShouldClosePlaylistView");
    ProjectList& list = *List();
    ASSERT_EQ(list.GetItemCount(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(list.GetRow(i)->getName().toStdString(),
                  "Project_" + list.GetItems()[static_cast<size_t>(i)]);
        EXPECT_EQ(list.GetRow(i)->getHeight(), 80);
    }
    // Three rows of 80. The height of 100 given in the GUI no longer counts once there are rows.
    EXPECT_EQ(list.getHeight(), 240);

    // Marked only once "display-activeness" says so.
    EXPECT_FALSE(list.GetRow(2)->IsCurrent());
    // Row 2 is Gamma, saved last and so the current project. The slot just turns the marking on
    // with 1 and off with 0; it does not change which project is current.
    CallSlot<UI::e_void_int>(list, "display-activeness", 1);
    EXPECT_TRUE(list.GetRow(2)->IsCurrent());
    EXPECT_FALSE(list.GetRow(0)->IsCurrent());
    CallSlot<UI::e_void_int>(list, "display-activeness", 0);
    EXPECT_FALSE(list.GetRow(2)->IsCurrent());

    // The current row opens its view; another row loads after the event.
    mHeard.clear();
    Click(*list.GetRow(2));
    EXPECT_EQ(mHeard, std::vector<std::string>{"ShouldOpenPlaylistView()"});
    Click(*list.GetRow(0));
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Gamma") << "posted, not run inside the click";
    // The load is a posted message and runs when the loop does, so the test waits for the current
    // name to change before it reads the playlists.
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return Projects().GetCurrentProjectName() == "Alpha"; }));
    EXPECT_EQ(PlaylistNames(), std::vector<std::string>{"A"});
    EXPECT_NE(std::find(mManager.mEvents.begin(), mManager.mEvents.end(), "Concert=Load"),
              mManager.mEvents.end());

    // Deleting asks, names the project, and tells the views it is gone.
    mHeard.clear();
    // Alpha has been current since the second click, so deleting it must also reset the panel and
    // close the playlist view. Button 0 is Delete and 1 is Cancel; nothing is deleted before an
    // answer is given.
    list.DeleteProject("Alpha", true);
    EXPECT_EQ(Message()->GetTitleWidget()->GetText(), "Warning");
    EXPECT_EQ(Message()->GetButton(0)->GetText(), "Delete");
    EXPECT_EQ(Message()->GetButton(1)->GetText(), "Cancel");
    EXPECT_EQ(
        Message()->GetMessageWidget()->GetText(),
        "Are you sure you want to delete Playlist \"Alpha\" ? This will delete any presets it contains. "
        "This process cannot be undone.");
    Answer(1);
    EXPECT_EQ(Projects().GetProjectList().size(), 3u) << "cancel deletes nothing";
    list.DeleteProject("Alpha", true);
    Answer(0);
    EXPECT_EQ(Projects().GetProjectList(), (std::vector<std::string>{"Beta", "Gamma"}));
    EXPECT_EQ(list.GetItemCount(), 2u);
    EXPECT_EQ(NameShown(), ProjectComponent::kUnsavedName)
        << "the panel no longer shows the deleted project but the unsaved one";
    EXPECT_NE(std::find(mHeard.begin(), mHeard.end(), "ShouldClosePlaylistView()"), mHeard.end());
}

TEST_F(ProjectViews, DroppedPresetsReachOnlyTheProjectTheyWereDroppedOn)
{
    ASSERT_TRUE(BuildProjects()) << mBuilder->GetLastError();
    Projects().RefreshProjects();
    Saved("Alpha", {"A"});
    Saved("Beta", {"B"});
    ProjectList& list = *List();
    DragSource source;
    source.mSelected = {Source("Bell")};
    // Calls the target in the order a drag does: enter, move, drop. The point is the centre of the
    // row in the list's own coordinates, which is how the list can tell the row from it.
    const auto drop = [&](int row)
    {
        const juce::Point<int> at = list.GetRow(row)->getBounds().getCentre();
        const juce::DragAndDropTarget::SourceDetails details({}, &source, at);
        list.itemDragEnter(details);
        list.itemDragMove(details);
        list.itemDropped(details);
    };
    // Adds up the entries of all playlists in the open project, so a preset added to the wrong
    // playlist is noticed as well.
    const auto entries = [&]
    {
        size_t count = 0;
        for (const PlaylistInfo& p : Playlists().GetPlaylists())
            count += p.mEntries.size();
        return count;
    };

    // On the current project: straight into its last playlist.
    ASSERT_EQ(list.GetItems()[1], "Beta");
    drop(1);
    EXPECT_EQ(entries(), 1u);
    // Beta is loaded from its file twice more below. Saving the dropped preset now is what makes
    // the count of 1 there mean "Beta's own entry".
    ASSERT_TRUE(Projects().SaveProject());

    // On Alpha, while another load wins the race: Gamma never gets them.
    Saved("Gamma", {"G"});
    // Gamma is current, so a drop on Alpha needs a load first. That load is posted, and the preset
    // waits in the list until it has run.
    drop(0);
    EXPECT_EQ(list.GetPendingPresets().size(), 1u);
    // Runs at once, ahead of the load still in the queue. Opening a project other than the drop's
    // target discards the waiting presets, since they were meant for Alpha alone.
    ASSERT_TRUE(Projects().LoadProject("Beta", false, true, false));
    EXPECT_TRUE(list.GetPendingPresets().empty());
    EXPECT_EQ(entries(), 1u) << "Beta's own entry only";
    // The drop's own load of Alpha then runs, and adds nothing either.
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return Projects().GetCurrentProjectName() == "Alpha"; }));
    EXPECT_EQ(entries(), 0u);
    // Alpha is current after the queued load, and a drop on it would go straight in. Going back to
    // Beta makes the next drop wait for a load again.
    ASSERT_TRUE(Projects().LoadProject("Beta", false, true, false));

    // A refused load drops them too.
    drop(0);
    std::error_code ignored;
    // The file goes after the drop but before the message loop runs, so it is the posted load
    // itself that fails.
    fs::remove(Projects().GetProjectFilePath("Alpha"), ignored);
    // A failed load leaves the current name as it was, so the wait is for the pending presets to
    // go. If they stayed, the next project to open could receive them.
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return list.GetPendingPresets().empty(); }));
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Beta");
    EXPECT_EQ(entries(), 1u) << "nor are they added to the project left open";

    // A drop whose load succeeds adds them to that project.
    Saved("Delta", {"D"});
    // Saved made Delta current. Beta has to be open again for the drop on Delta to take the route
    // through a posted load.
    ASSERT_TRUE(Projects().LoadProject("Beta", false, true, false));
    const std::vector<std::string> rows = list.GetItems();
    // Looked up by name, so the test does not depend on how the rows stand after Alpha's file was
    // removed.
    const int delta = static_cast<int>(std::find(rows.begin(), rows.end(), "Delta") - rows.begin());
    drop(delta);
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return Projects().GetCurrentProjectName() == "Delta"; }));
    EXPECT_EQ(entries(), 1u);
}

// A keyboard browsing while the list shows a project open walks that
// project's playlists, not the filter tree.
TEST_F(ProjectViews, WithAProjectOpenTheKeyboardBrowsesItsPlaylist)
{
    // The filter tree's context, taken before there is a list or a project, to be compared once
    // the project has gone.
    const HardwareDisplayName tree = mController->ActivateFilterCategory();
    EXPECT_FALSE(mController->IsPlaylistModeActive()) << "no list, no project";
    ASSERT_TRUE(BuildProjects()) << mBuilder->GetLastError();
    Projects().RefreshProjects();
    Saved("Alpha", {"Set 1"});
    Playlists().AddPresetsToPlaylist({Source("Bell"), Source("Pad")}, 0, -1);
    // Index 2 is Pad, the second preset, so in this playlist the presets count from 1. The
    // browsing context then pairs the playlist's name with that number and name, "2 Pad".
    ASSERT_TRUE(Playlists().SelectPreset(2, true, false));

    EXPECT_TRUE(mController->IsPlaylistModeActive());
    EXPECT_EQ(mController->GetBrowsingContext(), (HardwareDisplayName{"Set 1", "2 Pad"}));

    ASSERT_TRUE(Projects().DeleteProject("Alpha"));
    EXPECT_FALSE(mController->IsPlaylistModeActive()) << "the open project went";
    // Deleting the open project gives the keyboard back exactly the context noted at the start,
    // not an empty one.
    EXPECT_EQ(mController->GetBrowsingContext(), tree);
}

TEST_F(ProjectViews, OpeningARowRefreshesTheBrowserSelection)
{
    ASSERT_TRUE(BuildProjects()) << mBuilder->GetLastError();
    Projects().RefreshProjects();
    Saved("Alpha", {"A"});
    Saved("Beta", {"B"});
    CountingBrowserWindow window;
    mController->SetViewsAttached(true);
    mController->SetPresetBrowser(&window);
    ProjectList& list = *List();
    ASSERT_EQ(list.GetItems(), (std::vector<std::string>{"Alpha", "Beta"}));

    // Row 1 is Beta, the current project, so this click needs no load. The refresh belongs to
    // opening the row, not to loading.
    Click(*list.GetRow(1));
    EXPECT_EQ(window.mRefreshed, 1) << "the current project's row refreshes too";
    EXPECT_EQ(list.GetSelectedIndices(), std::vector<std::int32_t>{1});
    Click(*list.GetRow(0));
    EXPECT_EQ(window.mRefreshed, 2) << "at once, before the posted load runs";
    // The posted load may refresh the window again or not. The count is kept so that the check
    // after the load sets a lower bound and not an exact number.
    const int refreshedBeforeLoad = window.mRefreshed;
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return Projects().GetCurrentProjectName() == "Alpha"; }));
    EXPECT_EQ(window.mClosed, 0) << "opening a project leaves the browser's side panels alone";
    EXPECT_GE(window.mRefreshed, refreshedBeforeLoad);
    // The window is a local and ends with this scope, while mController belongs to the fixture.
    // The views are detached while the window still exists.
    mController->SetViewsAttached(false);
}

TEST_F(ProjectViews, AControlClickOpensTheRowMenuNotTheProject)
{
    ASSERT_TRUE(BuildProjects()) << mBuilder->GetLastError();
    Projects().RefreshProjects();
    Saved("Alpha", {"A"});
    Saved("Beta", {"B"});
    ProjectList& list = *List();
    ASSERT_EQ(list.GetItems(), (std::vector<std::string>{"Alpha", "Beta"}));

    // A window on screen for the menu to open beside; the menu is checked
    // as soon as the click returns (a pump could let its focus check close
    // it first on a slow machine).
    Velkaro::Testing::IgnoreXErrors();
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    // The left button together with Ctrl. Row 0 is Alpha, which is not the current project, so a
    // plain left click here would post a load.
    Click(*list.GetRow(0),
          juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    // dismissAllActiveMenus returns true if there was a menu to dismiss, so this line both checks
    // that the menu opened and closes it.
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus()) << "the row's menu opens";
    // Gives a load posted by mistake the time to run; without it the check below would pass even
    // if one were waiting in the queue.
    dialog_test::PumpMessages(100);
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Beta") << "no load was posted";
}

TEST_F(ProjectViews, ARescaledListRestacksItsRowsAndTakesTheirHeight)
{
    ASSERT_TRUE(BuildProjects()) << mBuilder->GetLastError();
    Projects().RefreshProjects();
    Saved("Alpha", {"A"});
    Saved("Beta", {"B"});
    Saved("Gamma", {"G"});
    ProjectList& list = *List();
    ASSERT_EQ(list.getHeight(), 240);

    UI::RenderContext context;
    // At 1.5 a row of 80 becomes 120: the third row starts at 240 and the list is 360 high.
    context.scale = 1.5f;
    // The context above is a local, and the list is handed its address. The shared one is kept
    // here and put back before the local ends.
    UI::RenderContext* shared = list.GetRenderContext();
    list.SetRenderContext(&context);
    list.UpdateChildBounds();
    EXPECT_EQ(list.GetRow(2)->getY(), 240);
    EXPECT_EQ(list.getHeight(), 360) << "no new list was asked for, the rows' new height still counts";
    list.SetRenderContext(shared);
    list.UpdateChildBounds();
    // Back to exactly 240: heights are worked out from the design size each time, so changes of
    // scale do not add up.
    EXPECT_EQ(list.getHeight(), 240);
}

TEST_F(ProjectViews, RowsTakeTheListsFontInsetAndJustificationAndCutLongNames)
{
    std::string gui = kProjectGui;
    // Must repeat the list's element in kProjectGui character for character; the assertion below
    // stops the test if the two differ.
    const std::string plain = R"(<project-list title="Project List" x="400" y="0" w="200" h="100"/>)";
    const size_t at = gui.find(plain);
    ASSERT_NE(at, std::string::npos);
    gui.replace(at, plain.size(),
                R"(<project-list title="Project List" x="400" y="0" w="200" h="100" fontsize="22" )"
                R"(text-x="12" text-justify="l"/>)");
    ASSERT_TRUE(BuildBody(gui)) << mBuilder->GetLastError();
    Projects().RefreshProjects();
    // Far too long for a row 200 wide, so the text has to be cut while the font keeps its size.
    Saved("A project whose name is far longer than any row of the list can show", {"A"});
    ProjectList& list = *List();
    ASSERT_EQ(list.GetItemCount(), 1u);
    // Taken at scale 1, before other projects or another scale come in; check measures the rows'
    // fonts against it.
    const float designed = list.GetFont().getHeight();
    // The font height is expected to grow with the scale, the inset to stay at 12: check(1.5f)
    // asks for one and a half times the designed font but the same 12 on both sides. The tolerance
    // of 1 allows for bounds rounded to whole pixels.
    const auto check = [&](float scale)
    {
        for (int i = 0; i < static_cast<int>(list.GetItemCount()); ++i)
        {
            SCOPED_TRACE(i);
            ProjectItemComponent& row = *list.GetRow(i);
            EXPECT_TRUE(row.GetEllipsize()) << "a long name ends with an ellipsis";
            EXPECT_EQ(row.GetJustification().getFlags(), list.GetJustification().getFlags());
            EXPECT_FALSE(row.GetResizeFont());
            EXPECT_NEAR(row.GetFont().getHeight(), designed * scale, 0.01f)
                << "neither the default size nor one that follows the list's height";
            const juce::Rectangle<int> text = row.GetTextBounds();
            EXPECT_NEAR(text.getX(), 12.0, 1.0) << "inset on the left";
            EXPECT_NEAR(row.getWidth() - text.getRight(), 12.0, 1.0) << "and on the right";
        }
    };
    check(1.0f);
    // More rows make the list taller; the rows' font stays as designed.
    Saved("Beta", {"B"});
    Saved("Gamma", {"G"});
    ASSERT_EQ(list.GetItemCount(), 3u);
    // The list has grown from 80 to 240. A font derived from its height would now be three times
    // as large, which the check that follows would catch.
    EXPECT_EQ(list.getHeight(), 240);
    check(1.0f);

    UI::RenderContext context;
    context.scale = 1.5f;
    UI::RenderContext* shared = list.GetRenderContext();
    list.SetRenderContext(&context);
    // Brings the rows' font to the new scale along with their height: 120 for a row and 360 for
    // three.
    list.UpdateList();
    EXPECT_EQ(list.GetRow(0)->getHeight(), 120);
    EXPECT_EQ(list.getHeight(), 360);
    check(1.5f);
    // Put back before the local context ends, and followed by an update so that the rows are laid
    // out with the shared one again.
    list.SetRenderContext(shared);
    list.UpdateList();
}

} // namespace
} // namespace BuilderTest
