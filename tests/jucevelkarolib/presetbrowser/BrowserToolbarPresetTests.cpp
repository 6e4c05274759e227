// The preset toolbar built from a small GUI through the real builder, over
// the browser views' fixture: its mandatory children, one load per burst of
// steps, the rules that choose between saving in place and the save popup,
// the import's choice by extension, and menus that answer after the toolbar
// went away.

#include "tests/jucevelkarolib/declarativeui/OpenGLTestSupport.h"
#include "tests/jucevelkarolib/presetbrowser/PresetBrowserViewFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NullPresetBrowserView.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetLoader.h"
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"
#include "jucevelkarolib/src/presetbrowser/Database.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/FilterColumnKinds.h"
#include "jucevelkarolib/src/presetbrowser/IPresetBrowserView.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetSavePopup.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "tests/support/LogCapture.h"
#include "ziptool/src/DeflatedArchive.h"
#include "ziptool/src/ZipFile.h"

namespace BuilderTest
{
namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::BrowserToolbarPreset;
using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::ClassifyToolbarImport;
using Velkaro::JuceVelkaroLib::MakeExportTimeStamp;
using Velkaro::JuceVelkaroLib::PresetDataId;
using Velkaro::JuceVelkaroLib::PresetLoader;
using Velkaro::JuceVelkaroLib::PresetSavePopup;
using Velkaro::JuceVelkaroLib::SimpleBrowserToolbarPreset;
using Velkaro::JuceVelkaroLib::ToolbarImportKind;

// Each GUI these tests build with a toolbar carries this popup ahead of the toolbar element, and
// the toolbar hands it back through GetSavePopup. It starts hidden (hide="1"), so a popup found
// visible after a save was opened by that save, provided the test has hidden it again since the
// last one.
const char* const kToolbarSavePopup =
    R"(<preset-save-popup title="PresetSavePopup" x="50" y="50" w="300" h="140" hide="1">
  <label title="Toolbar_Save_Title" x="10" y="10" w="280" h="20"/>
  <textbox title="Save Preset Name Editor" x="10" y="40" w="280" h="24"/>
  <button title="Save Buttons Ok" x="10" y="100" w="80" h="24"/>
  <button title="Save Buttons Cancel" x="100" y="100" w="80" h="24"/>
</preset-save-popup>
)";

// Writes one element titled "ToolbarPreset", the title the tests look the toolbar up by, with a
// button child for each name in the order given. An empty list gives a toolbar without buttons.
// Names go into the markup as they are, so they must hold no quote and no markup character.
std::string ToolbarXml(const std::string& element, const std::vector<std::string>& buttons)
{
    // Other tests insert attributes by searching for pieces of this start tag: " title=", the x of
    // 0, or the x and y together. The search takes the first match, and the tag comes before its
    // buttons. With another x here, the search for an x of 0 would hit the first button instead,
    // and the attribute would land on the wrong element.
    std::string xml = "<" + element + R"( title="ToolbarPreset" x="0" y="300" w="600" h="40">)";
    int x = 0;
    for (const std::string& name : buttons)
    {
        // Each button is 100 wide and the next starts 110 further on: four buttons sit at 0, 110,
        // 220 and 330, so the last ends at 430, inside the toolbar's 600.
        xml += R"(<button title=")" + name + R"(" x=")" + std::to_string(x) + R"(" y="0" w="100" h="40"/>)";
        x += 110;
    }
    return xml + "</" + element + ">";
}

// A toolbar with these four builds, and taking away any single one makes the build fail. Adding a
// name here also adds a round to the test that leaves one out at a time, so a button that is
// merely optional does not belong in the list.
const std::vector<std::string> kAllToolbarButtons = {"Toolbar_Preset_Preset", "Toolbar_Settings_Button",
                                                     "Toolbar_Preset_Next", "Toolbar_Preset_Previous"};

// Adds to the views' fixture a toolbar built from markup and a quick way to describe the current
// preset. Some tests call TearDown and SetUp by hand to start over; the two must stay paired,
// since the framework still runs its own TearDown at the end. Pointers to the toolbar and its
// children do not outlive such a restart.
class BrowserToolbarPresetTest : public PresetBrowserViewFixture
{
protected:
    // Returns null both when the builder refuses the markup and when the component is not of the
    // expected class, so callers assert on the pointer and print the builder's last error. For the
    // reduced toolbar the caller passes that element's name and casts the result again; a null
    // passes through the cast as null, so one assertion covers both steps.
    BrowserToolbarPreset* BuildToolbar(const std::string& element = BrowserToolbarPreset::kElement)
    {
        if (!BuildBody(std::string(kToolbarSavePopup) + ToolbarXml(element, kAllToolbarButtons)))
            return nullptr;
        auto* toolbar = dynamic_cast<BrowserToolbarPreset*>(Component("ToolbarPreset"));
        // Signals heard here are written to mHeard as name and arguments, for example "Save(1)". A
        // signal outside these five goes unrecorded unless the test calls Listen for it, so an
        // empty mHeard says nothing about the others.
        if (toolbar != nullptr)
            for (const char* signal : {"SaveDone", "ZoomIn", "TutoClicked", "ImportSuccessful", "Save"})
                Listen(*toolbar, signal);
        return toolbar;
    }

    // Timer callbacks arrive through the message loop, so a started reload timer stays running,
    // and its load does not happen, until a test pumps here. That is what lets a test look at the
    // state between a click and the load it leads to.
    static bool PumpUntil(const std::function<bool()>& done) { return opengl_test::PumpMessagesUntil(done); }

    // Writes four fields of the current preset's identity and leaves the rest as they were: the
    // mode, the playlist mark, the part instruments and the slots survive from one call to the
    // next. A test that changes one of those in a loop has to set it again in each round.
    void SetCurrent(const std::string& name, const std::string& pack, bool factory, uint32_t instrument = 53)
    {
        PresetDataId& id = mManager.GetCurrentPresetRef().mId;
        id.mName = name;
        id.mPackName = pack;
        id.mIsFactory = factory;
        id.mInstrumentId = instrument;
    }
};

TEST_F(BrowserToolbarPresetTest, BuildsWithoutTheBannerAndFailsWithoutAnyMandatoryButton)
{
    // The full set has to build first; otherwise the refusals below could come from something
    // other than the button left out.
    ASSERT_NE(BuildToolbar(), nullptr) << mBuilder->GetLastError();
    for (const std::string& missing : kAllToolbarButtons)
    {
        // Each round starts from a fresh fixture, so that a refusal is due to the missing button
        // and not to what the previous round's GUI left behind.
        TearDown();
        SetUp();
        std::vector<std::string> buttons;
        for (const std::string& name : kAllToolbarButtons)
            if (name != missing)
                buttons.push_back(name);
        // The capture has to exist before the build, because the line looked for is written while
        // the builder makes the toolbar. Its settings let the "internal" channel through from
        // debug upwards, which includes the error level checked below.
        Velkaro::Testing::LogCapture log(mDataRoot.GetPath(), "LogInRelease 1\ninternal debug\n");
        EXPECT_FALSE(
            BuildBody(std::string(kToolbarSavePopup) + ToolbarXml("browser_toolbar_preset", buttons)))
            << missing;
        EXPECT_NE(mBuilder->GetLastError().find("Missing at least one mandatory button"), std::string::npos)
            << missing << ": " << mBuilder->GetLastError();
        // The location, the text, and the location again.
        const std::regex line(R"((BrowserToolbarPreset:[0-9]+ \[ IsMandatoryButtonsDefined \] )Missing )"
                              R"(mandatory button in toolbar\. \1$)");
        // The expression's back reference requires the location at the end to equal the one at the
        // start, source line number included. Two locations with different numbers would not
        // match. This logged text is worded differently from the builder's own error, so the two
        // are checked apart.
        bool logged = false;
        for (std::string text : log.GetLines())
        {
            // The line end is cut off because the expression is anchored at the end of the text.
            // On a line of nothing but line ends the search returns npos, and npos + 1 is 0, so
            // the whole text is erased and simply fails to match.
            text.erase(text.find_last_not_of("\r\n") + 1);
            logged = logged || (text.find(" | internal ") != std::string::npos &&
                                text.find(" | error ") != std::string::npos && std::regex_search(text, line));
        }
        EXPECT_TRUE(logged) << missing << ": " << ::testing::PrintToString(log.GetLines());
    }
}

TEST_F(BrowserToolbarPresetTest, ABurstOfNextClicksShowsEveryNameAndLoadsOnlyWhereItEnds)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    // Fills the result rows the step buttons walk through. No row is selected afterwards: the
    // current index is -1, so the first Next lands on row 0.
    mController->UpdateResults(true, true);
    // A reference into the controller, not a copy. It is read while the same results stand, and no
    // longer after the TearDown further down.
    const auto& rows = mController->GetResultRows();
    ASSERT_GE(rows.size(), 4u);
    // Only the file the burst ends on exists (and is no preset): a load of
    // any other row would answer "not found".
    std::ofstream(rows[3].mPath) << "not a preset";

    // Each click and each selection it made are logged in their own words.
    const auto logged = [](const Velkaro::Testing::LogCapture& log, const std::string& text)
    {
        // Counts exact messages. The level's separator in front and the line end behind pin the
        // text on both sides, so "val:1" is not also counted in a line that ends in "val:10".
        int count = 0;
        for (const std::string& line : log.GetLines())
            if (line.find(" | preset ") != std::string::npos &&
                line.find(" | notice | " + text + "\n") != std::string::npos)
                ++count;
        return count;
    };
    std::vector<std::string> shown;
    {
        Velkaro::Testing::LogCapture log(mDataRoot.GetPath(), "LogInRelease 1\npreset notice\n");
        // Four clicks from index -1 select rows 0, 1, 2 and 3. The name is read right after each
        // click, before any message is pumped, which shows that the button's text changes with the
        // selection and does not wait for the load.
        for (int click = 0; click < 4; ++click)
        {
            Click(*toolbar->GetNextButton());
            shown.push_back(toolbar->GetPresetNameButton()->GetText());
        }
        EXPECT_EQ(logged(log, "Load Next Preset - val:1"), 4) << ::testing::PrintToString(log.GetLines());
        // Counting 1 for row 3 shows that its selection was logged a single time, by the last
        // click, although the step notice itself came four times with the same words.
        EXPECT_EQ(logged(log, "PreviousNextReloadTimer Selected : " + rows[3].mId.mPackName + "," +
                                  rows[3].mId.mName),
                  1);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{rows[0].mId.mName, rows[1].mId.mName, rows[2].mId.mName,
                                               rows[3].mId.mName}));
    // Nothing has been pumped since the first click, so the timer cannot have fired: the result
    // still holds its starting value of 0 while the timer is running. Pumping before this check
    // would let the load through.
    EXPECT_EQ(toolbar->GetLastLoadResult(), 0) << "nothing is loaded while the burst runs";
    EXPECT_TRUE(toolbar->isTimerRunning(BrowserToolbarPreset::kReloadTimer));
    ASSERT_TRUE(PumpUntil([&] { return !toolbar->isTimerRunning(BrowserToolbarPreset::kReloadTimer); }));
    // The pending path outlives the timer, so it can still be compared once the load has run. It
    // names the row the burst ended on, not the row that started the timer.
    EXPECT_EQ(toolbar->GetPendingPresetPath(), rows[3].mPath);
    EXPECT_EQ(toolbar->GetLastLoadResult(), PresetLoader::kUnreadable) << "the last selection was loaded";

    // Previous from the first row does nothing.
    TearDown();
    SetUp();
    // The toolbar of the first half went with its GUI, so the pointer is fetched anew.
    toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr);
    mController->UpdateResults(true, true);
    // This first click finds no row selected. Pumping until the timer is idle clears away whatever
    // reload it may have started, so that the timer check after the second click speaks for the
    // second click alone.
    Click(*toolbar->GetPreviousButton());
    ASSERT_TRUE(PumpUntil([&] { return !toolbar->isTimerRunning(BrowserToolbarPreset::kReloadTimer); }));
    // Made after the first click, so the count of one below belongs to the second click. The click
    // is logged even though it moves nothing.
    Velkaro::Testing::LogCapture log(mDataRoot.GetPath(), "LogInRelease 1\npreset notice\n");
    Click(*toolbar->GetPreviousButton());
    EXPECT_FALSE(toolbar->isTimerRunning(BrowserToolbarPreset::kReloadTimer))
        << "no step above the first row";
    EXPECT_EQ(logged(log, "Load Previous Preset - val:1"), 1) << ::testing::PrintToString(log.GetLines());
}

// While the save popup is open a step click does nothing: the selection,
// the name shown and the reload timer stay as they were.
TEST_F(BrowserToolbarPresetTest, AStepClickWhileTheSavePopupIsOpenDoesNothing)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    mController->UpdateResults(true, true);
    ASSERT_FALSE(mController->GetResultRows().empty());
    const std::string shown = toolbar->GetPresetNameButton()->GetText();
    // Shown directly instead of through a refused save, so the test depends on the popup's
    // visibility and not on the rules that open it.
    toolbar->GetSavePopup()->setVisible(true);
    for (Button* button : {toolbar->GetNextButton(), toolbar->GetPreviousButton()})
    {
        Click(*button);
        // An index of -1 means no row is selected, the state UpdateResults left. A Next that was
        // let through would have made it 0.
        EXPECT_EQ(mController->GetCurrentIndex(), -1);
        EXPECT_EQ(toolbar->GetPresetNameButton()->GetText(), shown);
        EXPECT_FALSE(toolbar->isTimerRunning(BrowserToolbarPreset::kReloadTimer));
    }
}

// A part's toolbar takes a request for the whole instrument into its own
// part, and ignores one without a file. The main toolbar hears the
// loader's answer: a single preset is no part's preset.
TEST_F(BrowserToolbarPresetTest, APartToolbarTakesAWholeInstrumentRequestIntoItsPart)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    const fs::path file = mDataRoot.GetPath() / "Single";
    Velkaro::JuceVelkaroLib::PresetData preset;
    preset.mId.mName = "Single";
    preset.mId.mPackName = "Mine";
    preset.mId.mInstrumentId = 53;
    // A real, readable preset file is needed: the loader must get past reading it for its answer
    // to be about the part and not about the file.
    ASSERT_TRUE(Velkaro::JuceVelkaroLib::IPresetManager::WritePresetFile(file.string(), preset));
    // Without a path the controller returns false before the loader is involved. The toolbar's
    // result therefore keeps its starting value, which equals kLoadable, and that value does not
    // mean a preset was loaded.
    EXPECT_FALSE(mController->LoadPresetFile(0, "", 0));
    EXPECT_EQ(toolbar->GetLastLoadResult(), PresetLoader::kLoadable)
        << "no file for the whole instrument: the loader is not asked";
    // Made directly, outside any GUI, with 2 as its part. The answer is read from the main
    // toolbar, which hears the loader whoever asked for the load.
    BrowserToolbarPreset part("PartToolbar", mManager, "", false, 0, 2);
    // The request names slot 0, the whole instrument, and the part's toolbar turns it into its own
    // part 2. Had the 0 been passed on, this single preset would have been loadable and kBadSlot
    // would not appear.
    part.LoadPresetFromSlot(file.string(), 0);
    EXPECT_EQ(toolbar->GetLastLoadResult(), PresetLoader::kBadSlot) << "loaded into part 2";
    part.LoadPresetFromSlot("", 0);
    EXPECT_EQ(toolbar->GetLastLoadResult(), PresetLoader::kBadSlot) << "no load without a file";
}

TEST_F(BrowserToolbarPresetTest, SaveChoosesBetweenInPlaceAndThePopup)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    PresetSavePopup* popup = toolbar->GetSavePopup();
    ASSERT_NE(popup, nullptr);
    // One save through the "Save" slot. mSaved is the record the test manager keeps, made of part,
    // bank, name and what became of the current preset: "0:Mine/Lead:current" is the whole preset
    // Lead of bank Mine, which is the current preset after the save. An empty text means that
    // nothing was written.
    struct Case
    {
        const char* mWhat;
        const char* mName;
        const char* mPack;
        bool mFactory;
        bool mSoundDesign;
        bool mPopup;
        const char* mSaved;
    };
    const Case cases[] = {
        {"a user preset is saved in place", "Lead", "Mine", false, false, false, "0:Mine/Lead:current"},
        {"a factory preset asks for a new name", "Alpha", "Factory", true, false, true, ""},
        {"sound design saves a factory preset in place", "Alpha", "Factory", true, true, false,
         "0:Factory/Alpha:current"},
        {"a preset without bank asks", "Lead", "", false, false, true, ""},
    };
    for (const Case& c : cases)
    {
        // The manager, the heard signals and the popup are shared by all cases. Without this
        // reset, a popup opened by the factory case would still be visible in the sound-design
        // case, which expects none.
        mManager.mSaves.clear();
        mHeard.clear();
        mManager.mSoundDesign = c.mSoundDesign;
        popup->Hide("test");
        SetCurrent(c.mName, c.mPack, c.mFactory);
        // Goes through the named slot, the way a GUI connection would, instead of calling the
        // method.
        CallSlot<UI::e_void_void>(*toolbar, "Save");
        EXPECT_EQ(popup->isVisible(), c.mPopup) << c.mWhat;
        EXPECT_EQ(mManager.mSaves.empty() ? std::string() : mManager.mSaves.back(), c.mSaved) << c.mWhat;
        // "SaveDone" belongs to a finished write, so it is heard exactly once for a save in place
        // and not at all when the popup opens, where nothing has been saved yet.
        EXPECT_EQ(mHeard, c.mPopup ? std::vector<std::string>{} : std::vector<std::string>{"SaveDone()"})
            << c.mWhat;
        // The event is recorded in both outcomes, before it is known whether the user will confirm
        // a name. Only the last event is compared, since the list is not cleared between cases.
        EXPECT_EQ(mManager.mEvents.back(), "Preset=Save As") << c.mWhat;
    }

    // A confirmed popup whose identity has no bank writes nothing.
    mManager.mSaves.clear();
    // The identity has a name but no bank, and it is passed in directly, as the popup's
    // confirmation would. This shows that the bank is checked again at the moment of writing and
    // not only when choosing between popup and save in place.
    PresetDataId unnamed;
    unnamed.mName = "Lead";
    toolbar->OnSaveValidated(unnamed);
    EXPECT_TRUE(mManager.mSaves.empty());

    // A part the multi preset does not have is refused outright.
    popup->Hide("test");
    SetCurrent("Duo", "Mine", false, 60);
    mManager.GetCurrentPresetRef().mId.mMode = 1;
    // One slot makes this a multi preset with a single part. Asking for part 3 is then out of
    // range, and neither a write nor the popup follows; asking for part 1 writes
    // "1:Mine/Duo:current".
    mManager.GetCurrentPresetRef().mSlots.assign(1, mManager.GetCurrentPreset().mId);
    toolbar->SavePreset(false, 3);
    EXPECT_TRUE(mManager.mSaves.empty());
    EXPECT_FALSE(popup->isVisible());
    toolbar->SavePreset(false, 1);
    EXPECT_EQ(mManager.mSaves, std::vector<std::string>{"1:Mine/Duo:current"});
}

// A single preset of the player saves its one part whatever part is asked
// for, as a single preset of the player; a playlist preset is saved without
// becoming the current preset.
TEST_F(BrowserToolbarPresetTest, PartSavesAndPlaylistSavesWriteWhatTheyShould)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    SetCurrent("Duo", "Mine", false, 60);
    // This slot is marked as mode 1 on purpose: the saved text checked below must say "Single", so
    // the mode has to be changed on the way out and cannot simply be copied from the slot.
    PresetDataId solo;
    solo.mName = "Solo";
    solo.mPackName = "Mine";
    solo.mInstrumentId = 53;
    solo.mMode = 1;
    PresetDataId other = solo;
    other.mName = "Other";
    mManager.GetCurrentPresetRef().mSlots = {solo, other};
    // Part 2 is asked for and slot 2 is "Other", yet the record is "1:Mine/Solo:current": for a
    // preset that is not multi, the first slot is written whatever the number.
    toolbar->SavePreset(false, 2);
    EXPECT_EQ(mManager.mSaves, std::vector<std::string>{"1:Mine/Solo:current"});
    EXPECT_NE(mManager.mLastSaved.find(" m : Single "), std::string::npos) << mManager.mLastSaved;
    EXPECT_EQ(mManager.mEvents.back(), "Preset=Save As Part");

    // A part's toolbar has no popup: the playlist preset no entry plays is
    // saved in place, and stays out of the current preset's place.
    mManager.mSaves.clear();
    mController->CreatePlaylistController();
    SetCurrent("Lead", "Mine", false);
    // SetCurrent leaves the slots alone, so the two from the first half would still be there and
    // this would not be a plain preset.
    mManager.GetCurrentPresetRef().mSlots.clear();
    mManager.GetCurrentPresetRef().mId.mPlaylistPreset = 1;
    // With no popup to fall back on, the toolbar writes even though no playlist entry is playing.
    // The main toolbar, which has a popup, opens it in the same situation and logs the refusal.
    BrowserToolbarPreset part("PartToolbar", mManager, "", false, 0, 2);
    part.SavePreset(false, 0);
    // The last word is "kept" where the other saves have "current": the write went through, and
    // the preset in the current place was not replaced by it.
    EXPECT_EQ(mManager.mSaves, std::vector<std::string>{"0:Mine/Lead:kept"});
}

// Every rule that refuses a save in place writes its own notice, the
// playlist rule's too when an earlier rule chose the popup already.
TEST_F(BrowserToolbarPresetTest, EachRefusedSaveInPlaceLogsItsRuleWordForWord)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    const std::string factory = "can t save factory preset, use save as instead";
    const std::string unnamed = "can t save preset with no name or bank or type, use save as instead p b t ";
    const std::string deleted =
        "Can t save preset if the file have already been deleted, use save as instead p b t ";
    // The notices each refusal must write, in order. Two rows show how the rules combine: without
    // bank nor entry both the bank rule and the playlist rule speak, in that order, while a
    // factory playlist preset yields the playlist notice alone and no factory notice.
    const struct
    {
        const char* what;
        const char* pack;
        bool factory;
        int playlist;
        std::vector<std::string> lines;
    } cases[] = {
        {"a factory preset", "Factory", true, 0, {factory}},
        {"no bank", "", false, 0, {unnamed}},
        {"a playlist preset without its entry", "Mine", false, 1, {deleted}},
        {"a playlist preset without bank nor entry", "", false, 1, {unnamed, deleted}},
        {"a factory playlist preset without entry", "Factory", true, 1, {deleted}},
    };
    Velkaro::Testing::LogCapture log(mDataRoot.GetPath(), "LogInRelease 1\npreset notice\n");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        toolbar->GetSavePopup()->Hide("test");
        SetCurrent("Lead", c.pack, c.factory);
        // Set in every round, because SetCurrent does not touch the playlist mark and a 1 from an
        // earlier case would carry over.
        mManager.GetCurrentPresetRef().mId.mPlaylistPreset = c.playlist;
        // The notices that name the preset end with this text, so it is taken after the identity
        // is complete and before the save, which might change the current preset.
        const std::string id = PresetDataId::ToString(mManager.GetCurrentPreset().mId);
        // One capture serves all the cases; clearing it here leaves only what this save writes.
        log.Clear();
        toolbar->SavePreset(false, 0);
        std::vector<std::string> notices;
        // Keeps the preset channel's notices and cuts each down to what follows the last
        // separator, line end included. This relies on the messages holding no separator of their
        // own.
        for (const std::string& line : log.GetLines())
            if (line.find(" | preset ") != std::string::npos && line.find(" | notice ") != std::string::npos)
                notices.push_back(line.substr(line.rfind(" | ") + 3));
        std::vector<std::string> expected;
        for (const std::string& text : c.lines)
            expected.push_back(text + (text == factory ? "" : id) + "\n");
        // Whole lists are compared, so an additional notice, a missing one or a changed order
        // fails the case.
        EXPECT_EQ(notices, expected);
        EXPECT_TRUE(toolbar->GetSavePopup()->isVisible());
    }

    // A playlist entry only selected (highlighted) while none plays gives no
    // file to save into: the popup opens and nothing is written.
    Velkaro::JuceVelkaroLib::PlaylistController& playlists = mController->GetPlaylistController();
    ASSERT_TRUE(playlists.CreatePlaylist("Live", 0, false));
    Velkaro::JuceVelkaroLib::PresetData entry;
    entry.mId.mName = "Lead";
    entry.mId.mPackName = "Mine";
    entry.mId.mInstrumentId = 53;
    playlists.AddPresetsToPlaylist({entry}, 0, -1);
    ASSERT_TRUE(playlists.SelectPreset(1, true, false));
    toolbar->GetSavePopup()->Hide("test");
    SetCurrent("Lead", "Mine", false);
    mManager.GetCurrentPresetRef().mId.mPlaylistPreset = 1;
    mManager.mSaves.clear();
    // Creating and filling the playlist may log too, so the capture is emptied right before the
    // save under test.
    log.Clear();
    toolbar->SavePreset(false, 0);
    bool refused = false;
    // Looks for the refusal among all captured lines instead of comparing the full list as above,
    // so other lines written by the same save do not matter here.
    for (const std::string& line : log.GetLines())
        refused = refused || line.substr(line.rfind(" | ") + 3) ==
                                 deleted + PresetDataId::ToString(mManager.GetCurrentPreset().mId) + "\n";
    EXPECT_TRUE(refused) << ::testing::PrintToString(log.GetLines());
    EXPECT_TRUE(toolbar->GetSavePopup()->isVisible());
    EXPECT_TRUE(mManager.mSaves.empty());

    // A write that fails is logged under the toolbar's source location, and
    // no "SaveDone" follows.
    toolbar->GetSavePopup()->Hide("test");
    // From here on the manager turns every write down. The preset is an ordinary user preset, and
    // its playlist mark is set back to 0 below, so no rule sends it to the popup and the save
    // reaches the failing write.
    mManager.mRefuseSaves = true;
    mHeard.clear();
    SetCurrent("Lead", "Mine", false);
    mManager.GetCurrentPresetRef().mId.mPlaylistPreset = 0;
    log.Clear();
    toolbar->SavePreset(false, 0);
    EXPECT_TRUE(mHeard.empty());
    // The message must be this prefix, a source line number, then the fixed text. Prefix and tail
    // are compared as plain text, so nothing in the saved preset's description has to be escaped
    // for an expression, and the number may change as the source moves.
    const std::string prefix = "BrowserToolbarPreset:";
    const std::string text = " [ PopupSaveOk ] could not save preset ... " + mManager.mLastSaved + "\n";
    bool found = false;
    for (const std::string& line : log.GetLines())
    {
        if (line.find(" | preset ") == std::string::npos || line.find(" | error ") == std::string::npos)
            continue;
        const std::string message = line.substr(line.rfind(" | ") + 3);
        const std::size_t digits = prefix.size();
        // Where the tail would have to start. The prefix has 21 characters, so with a three-digit
        // line number the digits fill positions 21 to 23 and this is 24. A message shorter than
        // the tail gives 0, which the test for end > digits rejects before anything is compared at
        // that position.
        const std::size_t end = message.size() >= text.size() ? message.size() - text.size() : 0;
        found = found || (message.compare(0, prefix.size(), prefix) == 0 && end > digits &&
                          message.compare(end, std::string::npos, text) == 0 &&
                          message.find_first_not_of("0123456789", digits) == end);
    }
    EXPECT_TRUE(found) << ::testing::PrintToString(log.GetLines());
}

// The kind is read from the text of the path, so none of these files has to exist. The last
// extension of the file name has to match in full: ".syx2" and ".sy" are no sysex, and in
// "/a.syx/inside" the dot belongs to the folder. Whatever is not recognised, a missing extension
// included, counts as a preset.
TEST(BrowserToolbarPresetImport, TellsTheKindByTheExtensionAloneIgnoringCase)
{
    const struct
    {
        const char* mPath;
        ToolbarImportKind mKind;
    } cases[] = {
        {"/a/BANK.SYX", ToolbarImportKind::kSysex},
        {"/a/bank.syx", ToolbarImportKind::kSysex},
        {"/a/bank.syx2", ToolbarImportKind::kPreset},
        {"/a/x.sy", ToolbarImportKind::kPreset},
        {"/a/My.Preset", ToolbarImportKind::kPreset},
        {"/a/noextension", ToolbarImportKind::kPreset},
        {"/a.syx/inside", ToolbarImportKind::kPreset},
        {"/a/Live.VPLST", ToolbarImportKind::kProject},
        {"/a/Show.bsconcert", ToolbarImportKind::kProject},
        {"/a/Set.BsPlaylist", ToolbarImportKind::kPlaylistBundle},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyToolbarImport(c.mPath), c.mKind) << c.mPath;
}

// The preset pattern given by the caller comes first, followed by the playlist bundle and the two
// project extensions. The sysex pattern is added last, and only where the flag is set. The text is
// compared whole, so the order and the separators count.
TEST(BrowserToolbarPresetImport, OffersPresetsBundlesProjectsAndSysexBanksWhereConverted)
{
    const struct
    {
        bool mSysex;
        const char* mPatterns;
    } cases[] = {
        {false, "*.tvp;*.bsplaylist;*.vplst;*.bsconcert"},
        {true, "*.tvp;*.bsplaylist;*.vplst;*.bsconcert;*.syx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Velkaro::JuceVelkaroLib::ToolbarImportPatterns("*.tvp", c.mSysex), c.mPatterns) << c.mSysex;
}

TEST(BrowserToolbarPresetName, ANameThatDoesNotFitIsCutBeforeTheDotsAndTheMark)
{
    const juce::Font font(14.0f);
    // Rounded up, because a width cut down to a whole number could be a fraction less than the
    // text needs, and the text would then be shortened in the very case that is meant to fit.
    const auto width = [&font](const std::string& text)
    { return static_cast<int>(std::ceil(font.getStringWidthFloat(juce::String(text)))); };
    // The widths are measured with the font under test, so the cases hold whatever face the
    // machine has. The mark is not counted when the full name is tried: "Warm Pad" fits in its own
    // width and shows as "Warm Pad*". Once the name is cut, the mark counts too, so "Warm...*"
    // needs room for all eight characters. A width of 1 still shows "...*", a one-letter name is
    // shown as it is, and an empty name shows nothing, not even the mark.
    const struct
    {
        const char* mName;
        const char* mMark;
        int mWidth;
        const char* mShown;
    } cases[] = {
        {"", "*", 500, ""},
        {"Warm Pad", "*", width("Warm Pad"), "Warm Pad*"},
        {"Warm Pad", "", width("Warm..."), "Warm..."},
        {"Warm Pad", "*", width("Warm...*"), "Warm...*"},
        {"Warm Pad", "*", 1, "...*"},
        {"W", "*", 1, "W"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrowserToolbarPreset::FitPresetName(c.mName, c.mMark, font, c.mWidth), c.mShown)
            << c.mName << " in " << c.mWidth;
}

TEST(BrowserToolbarPresetExport, TheTimeStampRunsDateHoursAndMinutes)
{
    // juce::Time counts months from 0, so the 2 is March and the stamp reads 0305. Day, hour and
    // minute are padded to two digits. The time is built as local time, which keeps the expected
    // hour the same in any time zone.
    EXPECT_EQ(MakeExportTimeStamp(juce::Time(2024, 2, 5, 9, 7, 0, 0, true)), "20240305_09h07");
}

// The file name a preset export proposes names the instrument the preset
// was made with by its table name (no suffix, no generation): a multi host's
// part instrument, or this instrument when both parts of a multi preset are
// filled; then the preset's name and the time.
TEST_F(BrowserToolbarPresetTest, APresetExportProposesItsInstrumentNameAndTime)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    // Month 2 is March again, so every expected name ends in "20240307_14h05".
    const juce::Time time(2024, 2, 7, 14, 5, 0, 0, true);
    // Each row describes a current preset and the name its instrument must yield. For 60 in mode
    // 0, part 1's instrument decides: 26 gives "Velkaro Voices", the name 26 has on its own. In
    // mode 1 with both parts filled it is "Tavorin" instead, and with part 1 at 0 the name comes
    // from part 2. For 1 without part instruments, slots {7, 13} give the name of 7, while {7}
    // alone gives none.
    const struct
    {
        uint32_t mInstrument;
        int32_t mMode;
        uint32_t mPart1;
        uint32_t mPart2;
        std::vector<uint32_t> mSlots;
        const char* mInstrumentName;
    } cases[] = {
        {53, 0, 0, 0, {}, "Tavorin"},
        {26, 0, 0, 0, {}, "Velkaro Voices"},
        {7, 1, 26, 4, {}, "Velkaro Dual"},
        {60, 1, 26, 4, {}, "Tavorin"},
        {1, 1, 26, 4, {}, "Tavorin"},
        {50, 1, 26, 4, {}, "Velkaro Voices"},
        {60, 0, 26, 4, {}, "Velkaro Voices"},
        {60, 1, 0, 4, {}, "Velkaro Patches"},
        {1, 0, 0, 0, {7}, ""},
        {1, 0, 0, 0, {7, 13}, "Velkaro Dual"},
        {50, 0, 0, 0, {0, 13}, "Velkaro Voices"},
        {67, 0, 0, 0, {}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "instrument " << c.mInstrument << ", mode " << c.mMode << ", parts " << c.mPart1
                     << " and " << c.mPart2 << ", " << c.mSlots.size() << " slots");
        // The identity and the slots belong to one shared current preset, so mode, both part
        // instruments and slots are all written in each round; a value left over from the previous
        // row would change which rule applies.
        SetCurrent("Lead 1", "Mine", false, c.mInstrument);
        Velkaro::JuceVelkaroLib::PresetData& current = mManager.GetCurrentPresetRef();
        current.mId.mMode = c.mMode;
        current.mId.mInstrumentPart1 = c.mPart1;
        current.mId.mInstrumentPart2 = c.mPart2;
        current.mSlots.clear();
        for (const uint32_t slot : c.mSlots)
        {
            // A default slot that has only its instrument set: nothing else of the slot is needed
            // to find the name.
            current.mSlots.emplace_back();
            current.mSlots.back().mInstrumentId = slot;
        }
        // An instrument without a name leaves the first piece empty, so the file name then begins
        // with the underscore: "_Preset_Lead 1_20240307_14h05".
        EXPECT_EQ(toolbar->GetExportPresetFileName(time),
                  std::string(c.mInstrumentName) + "_Preset_Lead 1_20240307_14h05");
    }
}

// Whether the log holds the import error line of channel for path: the
// location, the operation, the text and the path, then what follows
// (a regular expression; empty for nothing).
bool HasImportErrorLine(const Velkaro::Testing::LogCapture& log, const std::string& channel,
                        const std::string& path, const std::string& tail)
{
    // The path is searched for as plain text. Put into an expression, the dots and separators of a
    // real path would have a meaning of their own.
    const std::string text = "An error occured while importing " + path;
    const std::regex location(R"(BrowserToolbarPreset:[0-9]+ \[ Import \] $)");
    for (std::string line : log.GetLines())
    {
        // Line ends go first, so that an empty tail can require the line to stop right after the
        // path.
        line.erase(line.find_last_not_of("\r\n") + 1);
        const std::size_t at = line.find(text);
        if (line.find(" | " + channel + " ") == std::string::npos ||
            line.find(" | error ") == std::string::npos || at == std::string::npos)
            continue;
        const std::string before = line.substr(0, at);
        // The last location in front of the text is the one that belongs to it. Starting there
        // skips the time, channel and level at the head of the line, and the expression's end
        // anchor then requires the operation to stand directly before the text.
        const std::size_t start = before.rfind("BrowserToolbarPreset:");
        // The tail has to match all of what remains. An empty one accepts nothing after the path,
        // while " : .+" demands a separator and at least one character of reason.
        if (start != std::string::npos && std::regex_search(before.substr(start), location) &&
            std::regex_match(line.substr(at + text.size()), std::regex(tail)))
            return true;
    }
    return false;
}

TEST_F(BrowserToolbarPresetTest, ImportReportsWhatCouldNotBeImported)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    auto* popup = toolbar->GetMessagePopup();
    ASSERT_NE(popup, nullptr);
    const fs::path sysex = mDataRoot.GetPath() / "BANK.SYX";
    // The file exists, so the failure is down to the conversion and not to a missing file; the
    // upper-case extension is still taken for sysex.
    std::ofstream(sysex) << "F0 F7";
    EXPECT_FALSE(toolbar->ImportFile(sysex.string()));
    EXPECT_EQ(popup->GetMessageWidget()->GetText(), "The Sysex file could not be converted.")
        << "a plug-in without converter converts nothing";
    // The folder is remembered even though the import failed.
    EXPECT_EQ(toolbar->GetLastFolder().getFullPathName().toStdString(), mDataRoot.GetPath().string());

    // A broken bundle: an error, and no scratch folder left behind.
    mController->CreatePlaylistController();
    const std::string folder = mController->GetPlaylistController().GetPlaylistFolder();
    const fs::path bundle = mDataRoot.GetPath() / "Set.bsplaylist";
    // The extension alone sends this file to the playlist import, where opening it as an archive
    // fails.
    std::ofstream(bundle) << "no zip";
    {
        // The settings name the playlist channel, since a bundle's error is logged there. A preset
        // bundle's error goes to the preset channel, which is why HasImportErrorLine takes the
        // channel as an argument.
        Velkaro::Testing::LogCapture log(mDataRoot.GetPath(), "LogInRelease 1\nplaylist debug\n");
        EXPECT_FALSE(toolbar->ImportFile(bundle.string()));
        EXPECT_TRUE(HasImportErrorLine(log, "playlist", bundle.string(), ""))
            << ::testing::PrintToString(log.GetLines());
    }
    EXPECT_EQ(popup->GetMessageWidget()->GetText(), "An error occured while importing " + bundle.string());
    // The import unpacks into a folder inside the playlist folder whose name begins with "tmp".
    // Searching backwards from position 0 can match only at the start, so this checks that no name
    // begins that way, even after an import that broke off.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().rfind("tmp", 0), std::string::npos) << entry.path();
    EXPECT_EQ(std::count(mHeard.begin(), mHeard.end(), "ImportSuccessful()"), 0);
}

TEST_F(BrowserToolbarPresetTest, ABundleAddsItsPlaylistsLeavingOutForeignEntriesAndItsScratchFolder)
{
    mController->CreatePlaylistController();
    Velkaro::JuceVelkaroLib::PlaylistController& playlists = mController->GetPlaylistController();
    const std::size_t before = playlists.GetPlaylists().size();
    // A folder that bears the bundle's name, set inside "pack" so that it does not collide with
    // the bundle file of the same name written beside "pack".
    const fs::path source = mDataRoot.GetPath() / "pack" / "Set.bsplaylist";
    fs::create_directories(source / "Gig" / "a");
    // An assertion that ends the function needs one returning void, hence a lambda without a
    // result. On failure it leaves only the lambda, and the test itself carries on.
    const auto writePreset = [&](const fs::path& path, const std::string& name, uint32_t instrument)
    {
        Velkaro::JuceVelkaroLib::PresetData preset;
        preset.mId.mName = name;
        preset.mId.mPackName = "Gig";
        preset.mId.mInstrumentId = instrument;
        ASSERT_TRUE(Velkaro::JuceVelkaroLib::IPresetManager::WritePresetFile(path.string(), preset));
    };
    writePreset(source / "Gig" / "a" / "One", "One", 53);
    writePreset(source / "Gig" / "a" / "Other", "Other", 66);
    // The list of playlists names presets relative to the playlist's own folder: "a/One" is the
    // file Gig/a/One written above. The third path climbs out of the bundle and has to be refused
    // instead of followed.
    std::ofstream(source / "plugin.concert.xml")
        << R"(<?xml version="1.0" encoding="utf-8"?><rootnode><playlist name="Gig">)"
           R"(<preset path="a/One"/><preset path="a/Other"/><preset path="../../../outside"/>)"
           R"(</playlist></rootnode>)";
    const fs::path bundle = mDataRoot.GetPath() / "Set.bsplaylist";
    ASSERT_TRUE(
        Velkaro::DeflatedArchive::WriteFolder((mDataRoot.GetPath() / "pack").string(), bundle.string()));

    // The result is false as soon as one entry fails, yet what could be imported stays. Of three
    // entries, One (instrument 53) is kept, Other (instrument 66) and the path leading outside are
    // dropped, and the playlist is added with a single entry.
    EXPECT_FALSE(BrowserToolbarPreset::ImportPlaylistBundle(playlists, bundle.string()))
        << "a foreign entry and one leading out of the bundle are failures";
    ASSERT_EQ(playlists.GetPlaylists().size(), before + 1);
    // Compares the beginning only, which leaves room for something added to the name, as an import
    // might do to tell playlists apart.
    EXPECT_EQ(playlists.GetPlaylists().back().mName.rfind("Gig", 0), 0u);
    EXPECT_EQ(playlists.GetPlaylists().back().mEntries.size(), 1u) << "only the instrument's own preset";
    for (const auto& entry : fs::directory_iterator(playlists.GetPlaylistFolder()))
        EXPECT_EQ(entry.path().filename().string().rfind("tmp", 0), std::string::npos) << entry.path();
    EXPECT_FALSE(
        BrowserToolbarPreset::ImportPlaylistBundle(playlists, (mDataRoot.GetPath() / "none").string()));
}

TEST_F(BrowserToolbarPresetTest, SettingsMenuAnswersGoToTheirCommands)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    // The help items open the product's own pages; the menu's answers are
    // dispatched here without an address, so that no browser opens.
    EXPECT_EQ(toolbar->GetHelpPageAddress(false), Velkaro::JuceVelkaroLib::GetProductResourcesPageAddress(
                                                      BrowserToolbarPreset::kToolbarOwnInstrument));
    EXPECT_EQ(toolbar->GetHelpPageAddress(true),
              Velkaro::JuceVelkaroLib::GetProductFaqPageAddress(BrowserToolbarPreset::kToolbarOwnInstrument));
    toolbar->SetWebPageAddress("");
    // The answers are numbered from the banks the menu was built with, so the handler needs the
    // same list: the bank items start at 17 and the help pages move up by one for each bank.
    const std::vector<std::string> banks{"Mine", "Zed's"};
    const struct
    {
        int mResult;
        const char* mHeard;
    } cases[] = {
        {BrowserToolbarPreset::kItemZoomIn, "ZoomIn()"},
        {BrowserToolbarPreset::kItemTutorials, "TutoClicked()"},
        {BrowserToolbarPreset::kItemSave, "Save(1)"},
        {0, ""},
        // With two banks and no resolutions: 19 is the manual, 20 the FAQ;
        // without an address neither opens anything.
        {19, ""},
        {20, ""},
    };
    for (const auto& c : cases)
    {
        mHeard.clear();
        toolbar->HandleSettingsMenuResult(c.mResult, banks);
        // An empty expectation means that no signal may be heard at all. That covers both a
        // dismissed menu, which answers 0, and the help pages while there is no address to open.
        EXPECT_EQ(mHeard, *c.mHeard ? std::vector<std::string>{c.mHeard} : std::vector<std::string>{})
            << c.mResult;
    }
    // An address set on the toolbar replaces the product's own as the base of both help pages, and
    // each page appends its own ending.
    toolbar->SetWebPageAddress("https://example.invalid");
    EXPECT_EQ(toolbar->GetHelpPageAddress(true), "https://example.invalid/faq");
    EXPECT_EQ(toolbar->GetHelpPageAddress(false), "https://example.invalid/resources");
}

// Every item of a menu and its submenus: id -> text.
std::map<int, std::string> ToolbarMenuItems(const juce::PopupMenu& menu)
{
    // Walks into submenus as well. Items with id 0 cannot be chosen, so separators and submenu
    // headings are left out. An id used twice would overwrite the earlier text and show up as a
    // missing entry when the map is compared.
    std::map<int, std::string> items;
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().itemID != 0)
            items[it.getItem().itemID] = it.getItem().text.toStdString();
    return items;
}

TEST_F(BrowserToolbarPresetTest, SettingsMenuNumbersBanksResolutionsAndHelpInTurn)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    // The resolutions live in the builder's shared data. They are cleared first, so the three
    // added here are exactly what the menu lists, and the toolbar gets at them through the builder
    // it is given below.
    auto& resolutions = mBuilder->GetShared().mResolutions;
    resolutions.clear();
    for (const char* name : {"75%", "100%", "150%"})
    {
        UI::SResolution r;
        r.name = name;
        resolutions.push_back(r);
    }
    toolbar->SetUIBuilder(mBuilder.get());
    juce::PopupMenu menu;
    std::vector<std::string> banks;
    // Fills the menu and, alongside it, the list of banks. The caller has to keep that list,
    // because an answer is only a number and the handler turns it back into a bank with its help.
    toolbar->BuildSettingsMenu(menu, banks);
    EXPECT_EQ(banks, (std::vector<std::string>{"Mine", "Zed's"})) << "user banks only outside sound design";
    const auto items = ToolbarMenuItems(menu);
    // The entries up to 16 are fixed, with gaps in the numbering. From 17 on the ids run without a
    // gap: two banks take 17 and 18, three resolutions 19 to 21, and the manual and the FAQ follow
    // as 22 and 23. One more bank would push everything behind it up by one.
    const std::map<int, std::string> expected{{1, "Save Preset"}, {2, "Save Preset As..."},
                                              {4, "Import..."},   {5, "Export Preset..."},
                                              {7, "About"},       {9, "Tutorials"},
                                              {15, "Zoom In"},    {16, "Zoom Out"},
                                              {17, "Mine"},       {18, "Zed's"},
                                              {19, "75%"},        {20, "100%"},
                                              {21, "150%"},       {22, "User Manual"},
                                              {23, "FAQ"}};
    EXPECT_EQ(items, expected);
}

// Adds one item of its own to the settings menu and keeps what it is handed.
class CustomItemsToolbar : public BrowserToolbarPreset
{
public:
    using BrowserToolbarPreset::BrowserToolbarPreset;
    // Keeps the first id the toolbar leaves to the hook, which has to lie behind all numbered
    // items, and puts one item on it.
    void AddCustomMenuItems(int firstFreeId, juce::PopupMenu& menu) override
    {
        mBuiltFrom = firstFreeId;
        menu.addItem(firstFreeId, "Custom");
    }
    // Stores both numbers, so the test can check that the first free id worked out when answering
    // equals the one the menu was built from.
    void HandleCustomMenuItem(int firstFreeId, int chosenId) override
    {
        mHandled.emplace_back(firstFreeId, chosenId);
    }
    // The value -1 cannot be an item id, so it shows that the hook was not called.
    int mBuiltFrom = -1;
    std::vector<std::pair<int, int>> mHandled;
};

// Custom items follow the help pages; every answer no item of the toolbar
// takes, a dismissed menu's 0 included, goes to the hook. A factory preset
// cannot be saved in place.
TEST_F(BrowserToolbarPresetTest, CustomItemsFollowTheHelpPagesAndAFactoryPresetIsNotSavedInPlace)
{
    auto& resolutions = mBuilder->GetShared().mResolutions;
    resolutions.clear();
    for (const char* name : {"75%", "100%", "150%"})
    {
        UI::SResolution r;
        r.name = name;
        resolutions.push_back(r);
    }
    // Made directly and not through the GUI, because the builder would create a plain toolbar
    // without the overrides. The builder is therefore handed over by hand, for the resolutions.
    CustomItemsToolbar toolbar("CustomToolbar", mManager);
    toolbar.SetUIBuilder(mBuilder.get());
    toolbar.SetWebPageAddress("");
    for (const bool factory : {false, true})
    {
        SCOPED_TRACE(factory);
        SetCurrent("Init", factory ? "Factory" : "Mine", factory);
        juce::PopupMenu menu;
        std::vector<std::string> banks;
        toolbar.BuildSettingsMenu(menu, banks);
        ASSERT_EQ(banks.size(), 2u);
        // The banks start at 17; two banks, three resolutions and two help pages make seven ids,
        // so the first free one is 17 + 7 = 24.
        EXPECT_EQ(toolbar.mBuiltFrom, 24);
        EXPECT_EQ(ToolbarMenuItems(menu)[24], "Custom");
        bool saveEnabled = false;
        // Whether an item is enabled is not part of the id-to-text map, so the save item is
        // searched for once more in the menu itself.
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (it.getItem().itemID == BrowserToolbarPreset::kItemSave)
                saveEnabled = it.getItem().isEnabled;
        EXPECT_EQ(saveEnabled, !factory);
        toolbar.mHandled.clear();
        // Of the three answers, 24 is the custom item and 0 a dismissal; both reach the hook
        // together with the first free id 24. The answer 23 is the FAQ, which the toolbar handles
        // itself, so just two calls are recorded.
        for (const int result : {24, 0, 23})
            toolbar.HandleSettingsMenuResult(result, banks);
        EXPECT_EQ(toolbar.mHandled, (std::vector<std::pair<int, int>>{{24, 24}, {24, 0}}))
            << "the FAQ is the toolbar's own";
    }
}

// Records its hook calls in a list that the caller owns. The test passes the list that also
// collects the signals, so both end up in one sequence and their order can be compared. The list
// must outlive the toolbar.
class HookedToolbar : public BrowserToolbarPreset
{
public:
    HookedToolbar(const std::string& name, Velkaro::JuceVelkaroLib::IPresetManager& manager,
                  std::vector<std::string>& heard)
        : BrowserToolbarPreset(name, manager), mHeardHooks(heard)
    {
    }
    void AfterPresetLoaded() override { mHeardHooks.push_back("AfterPresetLoaded"); }
    void SetInstrumentsImagePath(const std::string& path) override
    {
        mHeardHooks.push_back("SetInstrumentsImagePath(" + path + ")");
    }
    std::vector<std::string>& mHeardHooks;
};

// A toolbar made for a derived product hears the element's instrument image
// folder, resolved against the text constants, and the end of every load,
// after the preset's name went out.
TEST_F(BrowserToolbarPresetTest, ADerivedToolbarHearsItsImageFolderAndTheEndOfEachLoad)
{
    auto& shared = mBuilder->GetShared();
    shared.mTextConstants["$IMAGES"] = "images/instruments";
    for (const bool withFolder : {true, false})
    {
        SCOPED_TRACE(withFolder);
        std::string xml = withFolder ? R"(<browser_toolbar_preset instruments-img-path="$IMAGES/big"/>)"
                                     : R"(<browser_toolbar_preset/>)";
        rapidxml::xml_document<char> document;
        // rapidxml parses in place: it changes the text and keeps pointers into it. That is why
        // the string is not const and has to stay alive and unmodified as long as the document is
        // used.
        document.parse<0>(xml.data());
        mHeard.clear();
        // The element is created by the library's own routine, while the last argument supplies
        // the object, so a derived class can stand in for the toolbar. The cast below fails if
        // that object is not the one returned.
        std::unique_ptr<UI::SmartComponent> made = BrowserToolbarPreset::CreateOfElement(
            BrowserToolbarPreset::kElement, document.first_node(), "HookedToolbar", shared,
            [&](const std::string&)
            { return std::make_unique<HookedToolbar>("HookedToolbar", mManager, mHeard); });
        auto* toolbar = dynamic_cast<HookedToolbar*>(made.get());
        ASSERT_NE(toolbar, nullptr);
        // "$IMAGES/big" arrives as "images/instruments/big", with the constant already replaced.
        // Without the attribute the hook is not called at all, not even with an empty path.
        EXPECT_EQ(mHeard, withFolder
                              ? std::vector<std::string>{"SetInstrumentsImagePath(images/instruments/big)"}
                              : std::vector<std::string>{});
        // This toolbar does not come from BuildToolbar, so the two signals checked here have to be
        // listened to explicitly.
        Listen(*toolbar, "ChangeCurrentPresetName");
        Listen(*toolbar, "LoadAnyPreset");
        SetCurrent("Init", "Mine", false);
        mHeard.clear();
        toolbar->OnPresetLoaded();
        // The order is part of the contract: the hook of the derived class runs last, when the
        // load and the new name have already been announced.
        EXPECT_EQ(mHeard, (std::vector<std::string>{"LoadAnyPreset()", "ChangeCurrentPresetName(Init)",
                                                    "AfterPresetLoaded"}));
    }
}

TEST_F(BrowserToolbarPresetTest, AMenuAnsweredAfterTheToolbarDiedDoesNothing)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    Velkaro::JuceVelkaroLib::Button* settings = toolbar->GetSettingsButton();
    // Set as it would be while the menu is open, so the check below shows that the answer releases
    // it.
    settings->SetToggleState(true);
    auto live = toolbar->MakeSettingsMenuAnswer({});
    live(BrowserToolbarPreset::kItemZoomIn);
    EXPECT_EQ(mHeard, std::vector<std::string>{"ZoomIn()"});
    EXPECT_FALSE(settings->GetToggleState()) << "the answer releases the button";

    // Made while the toolbar is still alive and called after it is gone, like a menu that stays
    // open while its window closes. The answer must be able to tell that the toolbar no longer
    // exists before it touches it.
    auto late = toolbar->MakeSettingsMenuAnswer({"Mine"});
    mHeard.clear();
    // The controller is told to let go of its views before the GUI is destroyed. After the two
    // resets, the toolbar and settings pointers refer to destroyed objects, so nothing below uses
    // them.
    mController->SetViewsAttached(false);
    mBuilder.reset();
    mRoot.reset();
    late(BrowserToolbarPreset::kItemZoomIn);
    // A bank item as well as a plain command: the bank list was handed to the answer when it was
    // made, so the item is valid and the dead toolbar is the only reason for nothing to happen.
    late(BrowserToolbarPreset::kFirstBankItem);
    EXPECT_TRUE(mHeard.empty());
}

TEST_F(BrowserToolbarPresetTest, TheReducedToolbarFiltersByOneBankOrOneType)
{
    auto* toolbar =
        dynamic_cast<SimpleBrowserToolbarPreset*>(BuildToolbar(SimpleBrowserToolbarPreset::kElement));
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    AttachBrowser();
    // The menu opens on the name button, at least as wide, in five columns
    // at most.
    const juce::PopupMenu::Options options = toolbar->GetFilterMenuOptions();
    ASSERT_NE(toolbar->GetPresetNameButton(), nullptr);
    EXPECT_EQ(options.getTargetComponent(), toolbar->GetPresetNameButton());
    EXPECT_EQ(options.getMinimumWidth(), toolbar->GetPresetNameButton()->getWidth());
    EXPECT_EQ(options.getMaximumNumColumns(), 5);
    juce::PopupMenu menu;
    std::vector<std::string> banks, types;
    toolbar->BuildFilterMenu(menu, banks, types);
    ASSERT_FALSE(banks.empty());
    ASSERT_FALSE(types.empty());
    const auto mine = std::find(banks.begin(), banks.end(), "Mine");
    ASSERT_NE(mine, banks.end());
    // Id 1 is "ALL" and the banks follow from 2, so the bank's place in the list plus 2 is its id;
    // for the third bank that is 4.
    toolbar->HandleFilterMenuResult(2 + static_cast<int>(mine - banks.begin()), banks, types);
    // Mode 1 is filtering by a bank, mode 2 by a type and mode 0 no filter at all.
    EXPECT_EQ(toolbar->GetFilterMode(), 1);
    std::vector<std::string> shown;
    for (const auto& row : mController->GetResultRows())
        shown.push_back(row.mId.mName);
    EXPECT_EQ(shown, (std::vector<std::string>{"Delta", "Echo"}));

    // Id 1 removes the filter, and the results go from the bank's two presets back to all six.
    toolbar->HandleFilterMenuResult(1, banks, types);
    EXPECT_EQ(toolbar->GetFilterMode(), 0);
    EXPECT_EQ(mController->GetResultRows().size(), 6u);
}

// The reduced toolbar's menu numbers "ALL" 1, then the banks from 2, then
// the types, and ticks the filter in use; a dismissal or an id past the
// last type changes no filter.
TEST_F(BrowserToolbarPresetTest, TheReducedToolbarsMenuNumbersAndTicksItsFilters)
{
    auto* toolbar =
        dynamic_cast<SimpleBrowserToolbarPreset*>(BuildToolbar(SimpleBrowserToolbarPreset::kElement));
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    AttachBrowser();
    // Builds the menu anew on each call, since both the ticks and the types on offer depend on the
    // filter in use. Every call also checks the whole numbering against the lists the build
    // returned, so the ids are verified for each filter and not just for the first menu.
    const auto ticked = [&]
    {
        juce::PopupMenu menu;
        std::vector<std::string> banks, types;
        toolbar->BuildFilterMenu(menu, banks, types);
        std::map<int, std::string> expected{{1, "ALL"}};
        int id = 2;
        for (const std::vector<std::string>* list : {&banks, &types})
            for (const std::string& name : *list)
                expected[id++] = name;
        EXPECT_EQ(ToolbarMenuItems(menu), expected);
        std::vector<std::string> names;
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (it.getItem().isTicked)
                names.push_back(it.getItem().text.toStdString());
        return names;
    };
    // These lists come from the unfiltered menu and are the ones passed with the choices below.
    // The lambda fills lists of its own, so a menu narrowed to one bank does not shift the numbers
    // used here.
    juce::PopupMenu menu;
    std::vector<std::string> banks, types;
    toolbar->BuildFilterMenu(menu, banks, types);
    ASSERT_FALSE(banks.empty());
    ASSERT_FALSE(types.empty());
    const int bankCount = static_cast<int>(banks.size());
    EXPECT_EQ(ticked(), std::vector<std::string>{"ALL"});

    // The first type comes straight after the last bank: with three banks, which take 2 to 4, it
    // is id 5.
    toolbar->HandleFilterMenuResult(2 + bankCount, banks, types);
    EXPECT_EQ(toolbar->GetFilterMode(), 2);
    EXPECT_EQ(mController->GetSelectedTypes(), std::set<std::string>{types[0]});
    EXPECT_EQ(ticked(), std::vector<std::string>{types[0]});

    // Choosing a bank replaces the type filter instead of adding to it, so the type selected just
    // before has to be gone.
    toolbar->HandleFilterMenuResult(2, banks, types);
    EXPECT_EQ(toolbar->GetFilterMode(), 1);
    EXPECT_TRUE(mController->GetSelectedTypes().empty());
    EXPECT_EQ(ticked(), std::vector<std::string>{banks[0]});

    // The last type has the id 1 + banks + types, so the second value is the first one past the
    // end. Neither it nor the dismissal's 0 may change the filter or be taken for an index into
    // the lists.
    for (const int ignored : {0, 2 + bankCount + static_cast<int>(types.size())})
    {
        toolbar->HandleFilterMenuResult(ignored, banks, types);
        EXPECT_EQ(toolbar->GetFilterMode(), 1) << ignored;
        EXPECT_EQ(mController->GetSelectedPacks(), std::vector<std::string>{banks[0]}) << ignored;
    }
    // A type chosen in the browser's own column is not the menu's filter,
    // nor a bank chosen there while the menu filters by type.
    const std::vector<std::string> ofBank = mController->QueryTypesOfPack(2, banks[0], 2, 53);
    ASSERT_FALSE(ofBank.empty());
    // Selected directly in the type column, as a user of the browser would, without the toolbar's
    // menu. The tick has to stay with the bank the menu chose.
    mController->GetFilterTypesController().SetSelectedItems({ofBank[0]}, false);
    EXPECT_EQ(ticked(), std::vector<std::string>{banks[0]});
    toolbar->HandleFilterMenuResult(2 + bankCount, banks, types);
    // Picks a bank that really holds presets of this type, so the selection in the packs column
    // goes together with the type filter and does not leave the results empty.
    const auto holder = std::find_if(banks.begin(), banks.end(),
                                     [&](const std::string& bank)
                                     {
                                         const auto held = mController->QueryTypesOfPack(2, bank, 2, 53);
                                         return std::find(held.begin(), held.end(), types[0]) != held.end();
                                     });
    ASSERT_NE(holder, banks.end());
    mController->GetPacksController().SetSelectedItems({*holder}, false);
    EXPECT_EQ(ticked(), std::vector<std::string>{types[0]});
    // With neither banks nor types to list, "ALL" is what the menu shows.
    ASSERT_EQ(mController->GetModel().GetDatabase().execute(
                  "DELETE FROM Preset_Id; DELETE FROM Packs; DELETE FROM Types_V2;"),
              0);
    // The toolbar was filtering by a type until now and nobody has chosen "ALL". With both lists
    // empty the menu has just id 1, and that is the item ticked.
    EXPECT_EQ(ticked(), std::vector<std::string>{"ALL"});
}

// A bank whose name holds a single quote filters like any other: once
// chosen, the menu lists that bank's types only and the results are its
// presets.
TEST_F(BrowserToolbarPresetTest, ABankNameWithAQuoteNarrowsTheReducedToolbarsTypes)
{
    auto* toolbar =
        dynamic_cast<SimpleBrowserToolbarPreset*>(BuildToolbar(SimpleBrowserToolbarPreset::kElement));
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    AttachBrowser();
    juce::PopupMenu menu;
    std::vector<std::string> banks, types;
    toolbar->BuildFilterMenu(menu, banks, types);
    const auto zed = std::find(banks.begin(), banks.end(), "Zed's");
    ASSERT_NE(zed, banks.end());
    // Choosing the bank puts its name into the queries for the results and for the types. If the
    // quote ended a text there, both would fail or come back empty.
    toolbar->HandleFilterMenuResult(2 + static_cast<int>(zed - banks.begin()), banks, types);
    juce::PopupMenu narrowed;
    // The same two lists are passed in already filled. The check for exactly one type also shows
    // that the build replaces what they held instead of adding to it.
    toolbar->BuildFilterMenu(narrowed, banks, types);
    EXPECT_EQ(types, std::vector<std::string>{"Keys"});
    std::vector<std::string> shown;
    for (const auto& row : mController->GetResultRows())
        shown.push_back(row.mId.mName);
    EXPECT_EQ(shown, std::vector<std::string>{"Fox"});
}

// Only with "inline-delete" does the reduced toolbar's menu offer "Delete
// current", and that asks first: "Cancel" keeps the preset, "Ok" deletes it,
// and a factory preset outside sound-design mode is refused.
TEST_F(BrowserToolbarPresetTest, TheReducedToolbarsDeleteCurrentIsOfferedOnRequestAndAsksFirst)
{
    using Velkaro::JuceVelkaroLib::SimpleBrowserToolbarPreset;
    // Builds the reduced toolbar with additional attributes, attaches the browser and returns the
    // toolbar, or null if the build gave something else. It returns a value, so a failed build can
    // only be noted here; the callers stop at their own assertion on the pointer.
    const auto build = [&](const std::string& attributes)
    {
        std::string xml = ToolbarXml(SimpleBrowserToolbarPreset::kElement, kAllToolbarButtons);
        // The first x of 0 is the one in the toolbar's own tag, so the attributes land there and
        // not on the first button. An empty text leaves the markup as it was.
        xml.insert(xml.find(" x=\"0\""), attributes);
        EXPECT_TRUE(BuildBody(std::string(kToolbarSavePopup) + xml)) << mBuilder->GetLastError();
        AttachBrowser();
        return dynamic_cast<SimpleBrowserToolbarPreset*>(Component("ToolbarPreset"));
    };
    for (const bool offered : {false, true})
    {
        TearDown();
        SetUp();
        auto* toolbar = build(offered ? R"( inline-delete="1")" : "");
        ASSERT_NE(toolbar, nullptr);
        juce::PopupMenu menu;
        std::vector<std::string> banks, types;
        toolbar->BuildFilterMenu(menu, banks, types);
        const auto items = ToolbarMenuItems(menu);
        const auto item = items.find(SimpleBrowserToolbarPreset::kDeleteCurrentItem);
        EXPECT_EQ(item != items.end(), offered);
        if (item != items.end())
            EXPECT_EQ(item->second, "Delete current");
    }

    // The button numbers follow the popup's order: 0 is "Ok" and 1 is "Cancel". In the factory row
    // the popup only reports the refusal, so pressing button 0 closes it and the preset stays.
    const struct
    {
        const char* name;
        bool factory;
        const char* message;
        int button;
        bool deleted;
    } cases[] = {
        {"Delta", false, "Are you sure you want to delete preset Delta?", 1, false},
        {"Delta", false, "Are you sure you want to delete preset Delta?", 0, true},
        {"Alpha", true, "You are not allowed to delete the selected preset", 0, false},
    };
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        auto* toolbar = build(R"( inline-delete="1")");
        ASSERT_NE(toolbar, nullptr);
        SetCurrent(c.name, c.factory ? "Factory" : "Mine", c.factory);
        Velkaro::JuceVelkaroLib::Database& db = mController->GetModel().GetDatabase();
        // Reads the database afresh on each call, so the same lambda shows the preset's row before
        // the question, while it is open and after the answer.
        const auto rows = [&]
        {
            std::vector<std::string> paths;
            db.execute("SELECT file_path FROM Preset_Id WHERE name = ?", {std::string(c.name)},
                       Velkaro::JuceVelkaroLib::CollectTexts, &paths);
            return paths;
        };
        ASSERT_EQ(rows().size(), 1u) << c.name;
        // Puts a file at the path the database names, so that a confirmed deletion finds one
        // there.
        std::ofstream(rows()[0]) << "preset";
        // The item has an id of its own that does not depend on how many banks and types are
        // listed, so empty lists are enough.
        toolbar->HandleFilterMenuResult(SimpleBrowserToolbarPreset::kDeleteCurrentItem, {}, {});
        auto* popup = toolbar->GetMessagePopup();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->isVisible()) << c.message;
        EXPECT_EQ(popup->GetTitleWidget()->GetText(), "Delete Presets");
        EXPECT_EQ(popup->GetMessageWidget()->GetText(), c.message);
        EXPECT_EQ(rows().size(), 1u) << "nothing is deleted before the answer";
        Click(*popup->GetButton(c.button));
        EXPECT_EQ(rows().empty(), c.deleted) << c.message << " button " << c.button;
    }
}

// The preset list's three sections: a preset of the "Filter" submenu is
// among the results and leaves the filters alone; one of "All Types" clears
// them all; one of a type's submenu shows with only that type selected.
// Each becomes the browser's current preset and is loaded after the timer.
// The results are queried again only when asked, and never from inside a
// running update: a listener the update tells that calls it again finds it
// doing nothing.
TEST_F(BrowserToolbarPresetTest, UpdatingTheResultsQueriesOnlyWhenAskedAndNeverReenters)
{
    mController->UpdateResults(true, true);
    const auto names = [&]
    {
        std::vector<std::string> shown;
        for (const auto& row : mController->GetResultRows())
            shown.push_back(row.mId.mName);
        return shown;
    };
    // A copy of the full list, taken to compare the later states with. The second name serves as
    // the search text, so a filtered result cannot be confused with the unfiltered first row.
    const std::vector<std::string> all = names();
    ASSERT_GE(all.size(), 2u);
    mController->SetSearchText(all[1]);
    // Sets by hand the mark a running update carries, which imitates a listener calling back in
    // the middle of one. The search text is already changed, so an update that was let through
    // would show in the names.
    mController->SetRefreshingResults(true);
    mController->UpdateResults(true, true);
    EXPECT_EQ(names(), all) << "an update inside a running one does nothing";
    mController->SetRefreshingResults(false);
    // With the first argument false the results are not queried again, so the changed search text
    // has no effect yet. The next call passes true, and the list shrinks to the one matching name.
    mController->UpdateResults(false, true);
    EXPECT_EQ(names(), all) << "without the query the results stay";
    mController->UpdateResults(true, true);
    EXPECT_EQ(names(), std::vector<std::string>{all[1]});
    // If the mark stayed set, each later update would take itself for a nested one and do nothing.
    EXPECT_FALSE(mController->IsRefreshingResults()) << "the mark is cleared after the update";
}

TEST_F(BrowserToolbarPresetTest, ThePresetListClearsOrNarrowsTheFiltersByTheSectionChosenFrom)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    AttachBrowser();
    SetCurrent("Delta", "Mine", false);
    enum Section
    {
        kFilterSection,
        kAllTypes,
        kTypeSubmenu,
    };
    // The section an item is chosen from, the packs left selected afterwards, and whether the
    // preset's type becomes the one selected.
    const struct
    {
        const char* what;
        Section section;
        std::set<std::string> packs;
        bool typeSelected;
    } cases[] = {
        {"the filter's results", kFilterSection, {"Mine"}, false},
        {"all types", kAllTypes, {}, false},
        {"one type", kTypeSubmenu, {}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each round starts with bank "Mine" and no type, because the choice made in the round
        // before may have changed or cleared both filters.
        mController->GetPacksController().SetSelectedItems({"Mine"}, false);
        mController->GetFilterTypesController().SetSelectedItems({}, false);
        mController->UpdateResults(true, true);
        ASSERT_EQ(mController->GetResultRows().size(), 2u);
        juce::PopupMenu shown;
        ASSERT_TRUE(toolbar->BuildPresetList(shown));
        const auto& menu = toolbar->GetPresetPopupMenu();
        // The range tells where the "All Types" section lies. Here the filter's two results are
        // ids 1 and 2, the six presets of the instrument are 3 to 8, and the types' submenus begin
        // at 9.
        const auto range = menu.GetItemRange();
        ASSERT_EQ(range.mFirst, 3) << "after the two results of the filter";
        ASSERT_EQ(range.mCount, 6) << "every preset of the instrument";
        // The submenu case uses id 3 + 6 = 9, which is index 8 in the entries, so there must be at
        // least nine of them.
        ASSERT_GT(menu.GetEntries().size(), static_cast<std::size_t>(range.mFirst + range.mCount - 1));
        // Works out to 2, 4 and 9 for the three sections: the second result of the filter, the
        // second preset of "All Types", and the first preset in a type's submenu.
        const int id = c.section == kFilterSection ? 2
                       : c.section == kAllTypes    ? range.mFirst + 1
                                                   : range.mFirst + range.mCount;
        // Ids start at 1 and entries at 0. The identity is copied, since handling the choice may
        // rebuild the list it comes from.
        const PresetDataId chosen = menu.GetEntries()[static_cast<std::size_t>(id - 1)].mId;
        toolbar->HandlePresetListChoice(id);
        EXPECT_EQ(mController->GetPacksController().GetSelection(), c.packs);
        EXPECT_EQ(mController->GetSelectedTypes(),
                  c.typeSelected ? std::set<std::string>{chosen.mType} : std::set<std::string>{});
        const std::string path = mController->GetPresetFilePath(chosen, true);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(mController->GetCurrentPresetPath(), path);
        // The load waits for the reload timer and nothing is pumped here, so what can be seen is
        // the pending path, together with the name that is already shown.
        EXPECT_EQ(toolbar->GetPendingPresetPath(), path);
        EXPECT_EQ(toolbar->GetPresetNameButton()->GetText(), chosen.mName);
    }
}

// Without its database library the browser finds nothing: the toolbar says
// so once the GUI is built, and only then.
TEST_F(BrowserToolbarPresetTest, AMissingDatabaseLibraryAsksForAReinstall)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    ASSERT_NE(toolbar->GetMessagePopup(), nullptr);
    // With a working library the message must be absent; otherwise finding it in the second half
    // would prove nothing.
    EXPECT_NE(toolbar->GetMessagePopup()->GetMessageWidget()->GetText(),
              BrowserToolbarPreset::kCorruptedFilesMessage);
    TearDown();
    SetUp();
    // The list belongs to the class and not to one database, so it applies to the controller
    // created next and would go on applying. It is emptied again right after that controller
    // exists.
    Velkaro::JuceVelkaroLib::Database::SetLibrarySearchList({"/nonexistent/Velkaro/libsqlite3.so.0"});
    auto broken = std::make_unique<Velkaro::JuceVelkaroLib::PresetBrowserController>(
        (mDataRoot.GetPath() / "broken.db3").string(), &mManager, std::vector<std::string>{"Tavorin"});
    Velkaro::JuceVelkaroLib::Database::SetLibrarySearchList({});
    // The plain pointer is taken before ownership moves to the manager, because the unique_ptr is
    // empty afterwards. Both then refer to the same controller.
    mController = broken.get();
    mManager.SetPresetBrowserController(std::move(broken));
    // Built only after the controller has been exchanged: the check for the database runs when the
    // GUI is finished, so a toolbar built earlier would have seen the working one.
    toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    ASSERT_NE(toolbar->GetMessagePopup(), nullptr);
    EXPECT_EQ(toolbar->GetMessagePopup()->GetTitleWidget()->GetText(), "Error");
    EXPECT_EQ(toolbar->GetMessagePopup()->GetMessageWidget()->GetText(),
              BrowserToolbarPreset::kCorruptedFilesMessage);
}

// The icons for the menus hold the icon font's twelve glyphs.
TEST_F(BrowserToolbarPresetTest, TheMenuIconsHoldTheirGlyphs)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    const auto& icons = toolbar->GetMenuIcons();
    // Compares place by place, so the icons must also stand in the order of the glyph table.
    for (std::size_t i = 0; i < icons.size(); ++i)
        EXPECT_EQ(icons[i].getText(), juce::String::charToString(BrowserToolbarPreset::kMenuIconGlyphs[i]))
            << i;
    EXPECT_TRUE(toolbar->GetPresetNameButton()->GetEllipsize());
}

// Stands for the browser window: keeps the banks it is asked to announce.
class BankAnnouncingView : public Velkaro::Testing::NullPresetBrowserView
{
public:
    // Overrides just the two calls the toolbar tests watch and inherits the rest. Banks are kept
    // in the order they are announced, repeats included, so a bank announced twice would be seen.
    BankAnnouncingView() : NullPresetBrowserView("Bank View") {}
    void EmitBankNameAndImage(const std::string& pack) override { mBanks.push_back(pack); }
    void FollowLoadedPreset() override { ++mFollowed; }
    std::vector<std::string> mBanks;
    int mFollowed = 0;
};

// A preset bundle imported from the toolbar selects the banks of its
// presets and has the browser window announce the first one.
TEST_F(BrowserToolbarPresetTest, AnImportedBundleSelectsItsBankAndTheWindowAnnouncesIt)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    mManager.mPresetsRootFolder = (mDataRoot.GetPath() / "presets").string() + "/";
    BankAnnouncingView window;
    mController->SetViewsAttached(true);
    // The controller gets the address of a local object. The views are detached at the end of the
    // test, before that object goes out of scope.
    mController->SetPresetBrowser(&window);
    std::vector<Velkaro::JuceVelkaroLib::PresetData> presets(2);
    // Two presets of the same bank, so the expected single "Fresh" shows that the bank is
    // announced once and not once for each preset.
    for (std::size_t i = 0; i < presets.size(); ++i)
    {
        PresetDataId& id = presets[i].mId;
        id.mName = "Imported " + std::to_string(i);
        id.mPackName = "Fresh";
        id.mInstrumentId = 53;
        id.mType = "Keys";
        presets[i].mParameterValues = {{"Volume", 0.5f}};
    }
    const fs::path bundle = mDataRoot.GetPath() / "Fresh.bundle";
    ASSERT_TRUE(mManager.Export(bundle.string(), presets));
    // ".bundle" is none of the extensions with a meaning of their own, so the file is imported as
    // presets.
    ASSERT_TRUE(toolbar->ImportFile(bundle.string()));
    EXPECT_EQ(window.mBanks, (std::vector<std::string>{"Fresh"}));
    EXPECT_EQ(toolbar->GetMessagePopup()->GetMessageWidget()->GetText(), "Presets imported successfully.");

    // Every load shown by the main toolbar brings the window's selection
    // to the loaded preset; a part's toolbar leaves the window alone.
    window.mFollowed = 0;
    toolbar->OnPresetLoaded();
    EXPECT_EQ(window.mFollowed, 1);
    BrowserToolbarPreset part("Part Toolbar", mManager, {}, false, 0, 2);
    part.OnPresetLoaded();
    EXPECT_EQ(window.mFollowed, 1);
    mController->SetViewsAttached(false);
}

// A toolbar told not to select what it imported leaves the packs column and
// the window's bank alone.
TEST_F(BrowserToolbarPresetTest, AnImportLeavesTheBanksAloneWhenNotToSelectThem)
{
    std::string xml = ToolbarXml(BrowserToolbarPreset::kElement, kAllToolbarButtons);
    // Placed in front of the title, the first attribute of the toolbar's tag, so it belongs to the
    // toolbar and not to a button.
    xml.insert(xml.find(" title="), " select-after-import=\"0\"");
    ASSERT_TRUE(BuildBody(std::string(kToolbarSavePopup) + xml)) << mBuilder->GetLastError();
    auto* toolbar = dynamic_cast<BrowserToolbarPreset*>(Component("ToolbarPreset"));
    ASSERT_NE(toolbar, nullptr);
    ASSERT_FALSE(toolbar->IsSelectAfterImport());
    mManager.mPresetsRootFolder = (mDataRoot.GetPath() / "presets").string() + "/";
    BankAnnouncingView window;
    mController->SetViewsAttached(true);
    mController->SetPresetBrowser(&window);
    // A selection different from the imported bank "Fresh". With nothing selected, a cleared
    // column could not be told from an untouched one.
    mController->GetPacksController().SetSelectedItems({"Mine"}, false);
    std::vector<Velkaro::JuceVelkaroLib::PresetData> presets(1);
    presets[0].mId.mName = "Imported";
    presets[0].mId.mPackName = "Fresh";
    presets[0].mId.mInstrumentId = 53;
    presets[0].mId.mType = "Keys";
    presets[0].mParameterValues = {{"Volume", 0.5f}};
    const fs::path bundle = mDataRoot.GetPath() / "Fresh.bundle";
    ASSERT_TRUE(mManager.Export(bundle.string(), presets));
    ASSERT_TRUE(toolbar->ImportFile(bundle.string()));
    EXPECT_EQ(mController->GetPacksController().GetSelection(), std::set<std::string>{"Mine"});
    EXPECT_TRUE(window.mBanks.empty());
    mController->SetViewsAttached(false);
}

// A sysex bank's import is counted only when the file is there to convert;
// either way nothing converted is said so.
TEST_F(BrowserToolbarPresetTest, ASysexImportIsCountedOnlyForAFileThatExists)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    const fs::path there = mDataRoot.GetPath() / "BANK.SYX";
    std::ofstream(there) << "F0 F7";
    // Both files end in the same message and the same false result. The usage event is the only
    // thing that tells them apart: counted once for the file that exists, not at all for the
    // missing one.
    const struct
    {
        fs::path mPath;
        bool mCounted;
    } cases[] = {{there, true}, {mDataRoot.GetPath() / "missing.syx", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mPath.string());
        mManager.mEvents.clear();
        EXPECT_FALSE(toolbar->ImportFile(c.mPath.string()));
        EXPECT_EQ(std::count(mManager.mEvents.begin(), mManager.mEvents.end(), "Preset=Import Sysex"),
                  c.mCounted ? 1 : 0);
        EXPECT_EQ(toolbar->GetMessagePopup()->GetMessageWidget()->GetText(),
                  "The Sysex file could not be converted.");
    }
}

// A bank export takes the bank's factory presets only in sound-design mode:
// outside it, only user banks match and the factory bank's presets are not
// even read.
TEST_F(BrowserToolbarPresetTest, ABankExportReadsFactoryPresetsOnlyInSoundDesignMode)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    for (const bool soundDesign : {false, true})
    {
        SCOPED_TRACE(soundDesign ? "in sound-design mode" : "outside sound-design mode");
        mManager.mSoundDesign = soundDesign;
        // A new capture for each mode, so that an error logged in one round is not found in the
        // other.
        Velkaro::Testing::LogCapture log(mDataRoot.GetPath(), "LogInRelease 1\npreset debug\n");
        // The error about an unreadable preset serves as the trace of an attempt to read it. It
        // must appear for both presets in sound-design mode and for neither outside it. The
        // export's own result is therefore not looked at.
        toolbar->ExportPackTo("Basics", juce::File((mDataRoot.GetPath() / "Basics.bundle").string()));
        for (const char* name : {"Beta", "Gamma"})
            EXPECT_EQ(
                log.Contains("preset", "error",
                             std::string("the preset ") + name + " of the bank Basics could not be read"),
                soundDesign)
                << name;
    }
}

// A bundle entry that is no readable preset is left out and named to the
// user; the bundle's good presets are imported, and the import says so. A
// bundle of nothing but such entries is an import error.
TEST_F(BrowserToolbarPresetTest, AnImportNamesTheBundleEntriesItLeftOut)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    mManager.mPresetsRootFolder = (mDataRoot.GetPath() / "presets").string() + "/";
    std::vector<Velkaro::JuceVelkaroLib::PresetData> presets(1);
    presets[0].mId.mName = "Kept";
    presets[0].mId.mPackName = "Mixed";
    presets[0].mId.mInstrumentId = 53;
    presets[0].mId.mType = "Keys";
    presets[0].mParameterValues = {{"Volume", 0.5f}};
    const fs::path good = mDataRoot.GetPath() / "Good.bundle";
    ASSERT_TRUE(mManager.Export(good.string(), presets));
    // Writes an archive with one entry that is no preset, on request on top of the good bundle's
    // content. The result goes to a file of its own, so the good bundle stays as exported.
    const auto withGarbage = [&](const fs::path& target, bool keepGood)
    {
        Velkaro::ZipFile zip;
        if (keepGood)
        {
            std::ifstream in(good, std::ios::binary);
            zip.Read(in);
        }
        std::istringstream garbage("not a preset at all");
        ASSERT_TRUE(zip.AddFile("Mixed/Garbage", garbage));
        ASSERT_TRUE(zip.WriteFile(target.string()));
    };
    const fs::path mixed = mDataRoot.GetPath() / "Mixed.bundle";
    const fs::path broken = mDataRoot.GetPath() / "Broken.bundle";
    withGarbage(mixed, true);
    withGarbage(broken, false);

    ASSERT_TRUE(toolbar->ImportFile(mixed.string()));
    // The import counts as successful because one preset got in. The entry left out is named by
    // its path inside the archive, "Mixed/Garbage", on a line of its own.
    EXPECT_EQ(toolbar->GetMessagePopup()->GetMessageWidget()->GetText(),
              "Presets imported successfully.\nLeft out, not readable as presets: Mixed/Garbage");
    EXPECT_FALSE(mController->GetPresetFilePath(presets[0].mId, false).empty()) << "the good preset is in";

    // Starts after the successful import, so the error line searched for can only come from the
    // broken bundle.
    Velkaro::Testing::LogCapture log(mDataRoot.GetPath(), "LogInRelease 1\npreset debug\n");
    EXPECT_FALSE(toolbar->ImportFile(broken.string()));
    EXPECT_EQ(toolbar->GetMessagePopup()->GetMessageWidget()->GetText(),
              "An error occured while importing " + broken.string());
    // Here a reason must follow the path, unlike the playlist bundle's line, which ends with the
    // path.
    EXPECT_TRUE(HasImportErrorLine(log, "preset", broken.string(), " : .+"))
        << ::testing::PrintToString(log.GetLines());
}

// A bank preset whose file cannot be read is left out of the bundle and
// named to the user, never written as an empty preset.
TEST_F(BrowserToolbarPresetTest, ABankExportLeavesOutAndNamesAPresetThatCannotBeRead)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    mManager.mPresetsRootFolder = (mDataRoot.GetPath() / "presets").string() + "/";
    std::vector<Velkaro::JuceVelkaroLib::PresetData> presets(2);
    for (std::size_t i = 0; i < presets.size(); ++i)
    {
        PresetDataId& id = presets[i].mId;
        id.mName = "Banked " + std::to_string(i);
        id.mPackName = "Shelf";
        id.mInstrumentId = 53;
        id.mType = "Keys";
        presets[i].mParameterValues = {{"Volume", 0.5f}};
    }
    const fs::path bundle = mDataRoot.GetPath() / "Shelf.bundle";
    // Exporting and importing again is how the bank gets both its files under the presets folder
    // and its rows in the database; the bank export needs both.
    ASSERT_TRUE(mManager.Export(bundle.string(), presets));
    ASSERT_TRUE(toolbar->ImportFile(bundle.string()));
    // The path is looked up while the file still exists. Removing the file afterwards leaves the
    // database row behind, so the export still expects the preset and finds nothing to read.
    const std::string gone = mController->GetPresetFilePath(presets[0].mId, true);
    ASSERT_FALSE(gone.empty());
    ASSERT_TRUE(fs::remove(gone));

    const fs::path exported = mDataRoot.GetPath() / "Shelf export.bundle";
    // The result is false because the bundle is incomplete, although it has been written. Reading
    // it back gives "Banked 1" alone, with no empty "Banked 0" in its place.
    EXPECT_FALSE(toolbar->ExportPackTo("Shelf", juce::File(exported.string())));
    EXPECT_EQ(toolbar->GetMessagePopup()->GetMessageWidget()->GetText(),
              "The bank was exported without the presets that could not be read: Banked 0");
    std::vector<Velkaro::JuceVelkaroLib::PresetData> read;
    ASSERT_TRUE(mManager.Import(exported.string(), read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].mId.mName, "Banked 1");
}

// The chooser proposes a folder that need not exist (a standard folder this
// user never made): the preset and the bank are exported into it all the
// same.
TEST_F(BrowserToolbarPresetTest, ExportsMakeTheFolderTheyAreGiven)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    mManager.mPresetsRootFolder = (mDataRoot.GetPath() / "presets").string() + "/";
    std::vector<Velkaro::JuceVelkaroLib::PresetData> presets(1);
    PresetDataId& id = presets[0].mId;
    id.mName = "Kept";
    id.mPackName = "Crate";
    id.mInstrumentId = 53;
    id.mType = "Keys";
    presets[0].mParameterValues = {{"Volume", 0.5f}};
    const fs::path bundle = mDataRoot.GetPath() / "Crate.bundle";
    ASSERT_TRUE(mManager.Export(bundle.string(), presets));
    ASSERT_TRUE(toolbar->ImportFile(bundle.string()));
    // The export of a single preset takes the current one, so the whole preset is assigned here
    // and not just its identity.
    mManager.GetCurrentPresetRef() = presets[0];

    const fs::path preset = mDataRoot.GetPath() / "Documents" / "One preset";
    EXPECT_TRUE(toolbar->ExportPresetTo(juce::File(preset.string())));
    EXPECT_TRUE(fs::is_regular_file(preset));
    // Success says where the file went.
    EXPECT_EQ(toolbar->GetMessagePopup()->GetMessageWidget()->GetText(), "Exported to " + preset.string());
    // Two levels are missing this time, so the folder has to be created together with its parents.
    const fs::path bank = mDataRoot.GetPath() / "Exports" / "Deeper" / "The bank";
    EXPECT_TRUE(toolbar->ExportPackTo("Crate", juce::File(bank.string())));
    EXPECT_EQ(toolbar->GetMessagePopup()->GetMessageWidget()->GetText(), "Exported to " + bank.string());
    std::vector<Velkaro::JuceVelkaroLib::PresetData> read;
    ASSERT_TRUE(mManager.Import(bank.string(), read));
    ASSERT_EQ(read.size(), 1u);
}

// A toolbar given the preset extension writes its exports with it, whatever
// name the user chose, and says so.
TEST_F(BrowserToolbarPresetTest, ExportsCarryThePresetExtension)
{
    std::string xml = ToolbarXml(BrowserToolbarPreset::kElement, kAllToolbarButtons);
    // The y of 300 occurs in the toolbar's tag alone, since the buttons have a y of 0. The longer
    // search text therefore cannot match a button.
    xml.insert(xml.find(" x=\"0\" y=\"300\""), " extension=\"bundle\"");
    ASSERT_TRUE(BuildBody(std::string(kToolbarSavePopup) + xml)) << mBuilder->GetLastError();
    auto* toolbar = dynamic_cast<BrowserToolbarPreset*>(Component("ToolbarPreset"));
    ASSERT_NE(toolbar, nullptr);
    mManager.mPresetsRootFolder = (mDataRoot.GetPath() / "presets").string() + "/";
    std::vector<Velkaro::JuceVelkaroLib::PresetData> presets(1);
    PresetDataId& id = presets[0].mId;
    id.mName = "Kept";
    id.mPackName = "Crate";
    id.mInstrumentId = 53;
    id.mType = "Keys";
    presets[0].mParameterValues = {{"Volume", 0.5f}};
    const fs::path bundle = mDataRoot.GetPath() / "Crate.bundle";
    ASSERT_TRUE(mManager.Export(bundle.string(), presets));
    ASSERT_TRUE(toolbar->ImportFile(bundle.string()));
    mManager.GetCurrentPresetRef() = presets[0];

    const fs::path folder = mDataRoot.GetPath() / "Documents";
    // The extension is added and never put in the place of another: "Lead v1.2" keeps its ".2" and
    // becomes "Lead v1.2.bundle". A name that already ends in the extension does not get it twice.
    const struct
    {
        const char* mChosen;
        const char* mWritten;
        bool mBank;
    } cases[] = {
        {"One preset", "One preset.bundle", false},
        {"Two.bundle", "Two.bundle", false},
        {"Lead v1.2", "Lead v1.2.bundle", false},
        {"The bank", "The bank.bundle", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mChosen);
        const juce::File chosen((folder / c.mChosen).string());
        EXPECT_TRUE(c.mBank ? toolbar->ExportPackTo("Crate", chosen) : toolbar->ExportPresetTo(chosen));
        // The file is looked for under the completed name, and the message must give that name
        // too, since it can differ from the one the user typed.
        const fs::path written = folder / c.mWritten;
        EXPECT_TRUE(fs::is_regular_file(written));
        EXPECT_EQ(toolbar->GetMessagePopup()->GetMessageWidget()->GetText(),
                  "Exported to " + written.string());
        std::vector<Velkaro::JuceVelkaroLib::PresetData> read;
        ASSERT_TRUE(mManager.Import(written.string(), read));
        EXPECT_EQ(read.size(), 1u);
    }
    EXPECT_EQ(toolbar->ExportTarget(juce::File((folder / "Any").string())).getFileName(), "Any.bundle")
        << "the file the dialog proposes";
}

// A load that fails says why in its popup, never with a bare title.
TEST(BrowserToolbarPresetLoadFailure, EveryCodeSaysWhy)
{
    const std::pair<int, const char*> cases[] = {
        {PresetLoader::kFileNotFound, "The preset can't be found."},
        {PresetLoader::kUnreadable, "The preset can't be read: its file is damaged."},
        {PresetLoader::kWrongInstrument, "The preset belongs to another instrument."},
        {PresetLoader::kBadSlot, "The preset can't be loaded into this part."},
        {PresetLoader::kNewerVersion,
         "This preset can't be opened in this version of Tavorin.\nPlease update to the latest version."},
    };
    for (const auto& [code, message] : cases)
    {
        // With the code alone the text is the bare reason, without a trailing line break. With a
        // file, a line break and the file follow.
        EXPECT_EQ(BrowserToolbarPreset::LoadFailureText(code), message) << code;
        // The file the load was given follows on a line of its own.
        EXPECT_EQ(BrowserToolbarPreset::LoadFailureText(code, "/presets/User/Mine/Cut Short"),
                  std::string(message) + "\n/presets/User/Mine/Cut Short")
            << code;
    }
}

// The file of a failed load is named as the browser shows it when it is a
// bank's preset of the presets root; any other file keeps its path.
TEST(BrowserToolbarPresetLoadFailure, APresetOfABankIsNamedByItsNameAndBank)
{
    const char* damaged = "The preset can't be read: its file is damaged.\n";
    // A path is named by preset and bank when it has the form root, instrument, "User" or
    // "Factory", bank, preset. The "." in the third row makes no difference. Another folder name
    // in place of "User", a path one level too short, or one outside the root is printed as it
    // stands.
    const struct
    {
        const char* mPath;
        const char* mNamed;
    } cases[] = {
        {"/presets/Tavorin/User/Mine/Cut Short", "\"Cut Short\" in the user bank \"Mine\""},
        {"/presets/Tavorin/Factory/Basics/Init", "\"Init\" in the factory bank \"Basics\""},
        {"/presets/./Tavorin/User/Mine/Cut Short", "\"Cut Short\" in the user bank \"Mine\""},
        {"/presets/Tavorin/Other/Mine/Cut Short", "/presets/Tavorin/Other/Mine/Cut Short"},
        {"/presets/Tavorin/User/Mine", "/presets/Tavorin/User/Mine"},
        {"/playlists/Set/Cut Short", "/playlists/Set/Cut Short"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(BrowserToolbarPreset::LoadFailureText(PresetLoader::kUnreadable, row.mPath, "/presets"),
                  std::string(damaged) + row.mNamed)
            << row.mPath;
}

// A preset file cut short does not load, and what says so names the file.
TEST_F(BrowserToolbarPresetTest, ALoadOfADamagedFileNamesTheFile)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    mManager.mPresetsRootFolder = (mDataRoot.GetPath() / "Presets").string();
    const fs::path file = mDataRoot.GetPath() / "Presets" / "Tavorin" / "User" / "Mine" / "Cut Short";
    fs::create_directories(file.parent_path());
    Velkaro::JuceVelkaroLib::PresetData preset;
    preset.mId.mName = "Cut Short";
    preset.mId.mPackName = "Mine";
    preset.mId.mInstrumentId = 53;
    ASSERT_TRUE(Velkaro::JuceVelkaroLib::IPresetManager::WritePresetFile(file.string(), preset));
    // The block closes the reading stream before the same file is opened again and truncated.
    std::string whole;
    {
        std::ifstream in(file, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Half of a valid file: it begins like a real preset, so the failure comes from the missing
    // rest and not from foreign content.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
    Velkaro::Testing::LogCapture log(mDataRoot.GetPath(), "LogInRelease 1\npreset debug\n");
    EXPECT_FALSE(mController->LoadPresetFile(0, file.string(), 0));
    // Which code the cut leads to is left open. The log line is then checked with the very code
    // the toolbar reports, so the two must agree.
    EXPECT_NE(toolbar->GetLastLoadResult(), PresetLoader::kLoadable);
    EXPECT_TRUE(log.Contains("preset", "warning",
                             "the preset load failed with code " +
                                 std::to_string(toolbar->GetLastLoadResult()) + ": " + file.string()));
}

TEST_F(BrowserToolbarPresetTest, EveryLoadsStopSignalMatchesItsStart)
{
    BrowserToolbarPreset* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    for (const char* signal :
         {"StartLoadPreset", "StopLoadPreset", "StartLoadPresetMulti", "StopLoadPresetMulti"})
        Listen(*toolbar, signal);
    // The expected pair follows the mode of the preset being loaded, not that of the preset it
    // replaces. The first two rows, where the modes differ, would show a stop signal chosen by the
    // wrong one.
    struct Case
    {
        const char* label;
        int32_t currentMode;
        int32_t loadedMode;
        std::vector<std::string> signals;
    };
    const Case cases[] = {
        {"a multi preset over a single one", 0, 1, {"StartLoadPresetMulti()", "StopLoadPresetMulti()"}},
        {"a single preset over a multi one", 1, 0, {"StartLoadPreset()", "StopLoadPreset()"}},
        {"a multi preset over a multi one", 1, 1, {"StartLoadPresetMulti()", "StopLoadPresetMulti()"}},
    };
    PresetLoader& loader = mManager.GetPresetLoader();
    for (const Case& c : cases)
    {
        Velkaro::JuceVelkaroLib::PresetData preset;
        preset.mId.mName = "Loaded";
        preset.mId.mPackName = "Mine";
        preset.mId.mInstrumentId = 53;
        preset.mId.mMode = c.loadedMode;
        const fs::path path = mDataRoot.GetPath() / "Loaded";
        ASSERT_TRUE(Velkaro::JuceVelkaroLib::IPresetManager::WritePresetFile(path.string(), preset));
        mManager.GetCurrentPresetRef().mId.mMode = c.currentMode;
        mHeard.clear();
        // Makes the file the loader's pending preset, which is where its mode can be read while
        // the load is still going on.
        ASSERT_EQ(loader.InitPresetToLoad(0, path.string(), 0, 0), PresetLoader::kLoadable) << c.label;
        toolbar->OnPresetLoadResult(PresetLoader::kLoadable);
        // As the preset manager loads: the loader lets the preset go, the
        // preset becomes current, then the listeners hear of it.
        const PresetDataId loaded = loader.GetPendingPreset()->mId;
        // The pending preset is gone after this, so its identity was copied first. The stop signal
        // that follows therefore cannot take the mode from the loader any more and still has to
        // fit the start.
        loader.Reset();
        mManager.GetCurrentPresetRef().mId = loaded;
        toolbar->OnPresetLoaded();
        // Keeps the start and stop signals, which all begin with "St" and contain "LoadPreset",
        // and drops whatever else the toolbar sent in between.
        std::vector<std::string> heard;
        for (const std::string& signal : mHeard)
            if (signal.find("LoadPreset") != std::string::npos && signal.rfind("St", 0) == 0)
                heard.push_back(signal);
        EXPECT_EQ(heard, c.signals) << c.label;
    }
}

} // namespace
} // namespace BuilderTest
