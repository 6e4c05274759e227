/*
 * Runs the tutorial action against real XML files: a test puts tutorial files under mResources,
 * builds a small GUI with a tuto_action over them, then checks the parsed steps, the widgets, the
 * parameter table and the log. The fixture resets the builder before a build, while its preset
 * manager lives as long as the test and keeps preferences, loads and undo state across builds.
 * Slot calls and signals are seen through a probe that journals them in order; TakeJournal returns
 * and empties that journal, so tests drain it before the part they measure. Time comes from
 * gNowMs, so timer tests move that variable and call timerCallback themselves. Plain tests without
 * the fixture pin the name tables, the display names and the factories.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "jucevelkarolib/src/actions/layout/AnimationClock.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SignalConnector.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/tutorials/TutoFocusComponent.h"
#include "jucevelkarolib/src/tutorials/TutoListComponent.h"
#include "jucevelkarolib/src/tutorials/TutoTextDisplay.h"
#include "jucevelkarolib/src/tutorials/TutorialAction.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "tests/jucevelkarolib/tutorials/TutorialTestSupport.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/LogCapture.h"

namespace
{

using namespace TutorialTest;
using Velkaro::JuceVelkaroLib::AnimationClock;
using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::MessagePopup;
using Velkaro::JuceVelkaroLib::PresetBrowserController;
using Velkaro::JuceVelkaroLib::PresetData;
using Velkaro::JuceVelkaroLib::TutoFocusComponent;
using Velkaro::JuceVelkaroLib::TutoListComponent;
using Velkaro::JuceVelkaroLib::Tutorial;
using Velkaro::JuceVelkaroLib::TutorialCondition;
using Velkaro::JuceVelkaroLib::TutorialParamSetting;
using Velkaro::JuceVelkaroLib::TutorialSlotCall;
using Velkaro::JuceVelkaroLib::TutorialStep;
using Velkaro::JuceVelkaroLib::TutorialTextStyle;
using Velkaro::JuceVelkaroLib::TutorialZone;
using Velkaro::JuceVelkaroLib::TutoTextDisplay;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SignalConnector;

// The clock the step timer reads, moved by the tests.
std::int64_t gNowMs = 1000;
// Handed to AnimationClock as a plain function pointer, which is why the time lives in a global
// and not in the fixture. Time stands still until a test adds to gNowMs, so a deadline can be
// compared exactly with gNowMs plus a delay.
std::int64_t TestNow()
{
    return gNowMs;
}

// These ids are the keys of the parameter table and also appear as bare numbers in the XML texts:
// param="5" is Cutoff, param="6" is Shape and param="7" is the host. Changing a constant here
// without the texts would make the two disagree.
constexpr std::uint32_t kCutoff = 5;  // continuous, 20 .. 20000 Hz
constexpr std::uint32_t kShape = 6;   // five values
constexpr std::uint32_t kHost = 7;    // the host program
constexpr std::uint32_t kSingle = 8;  // one value
constexpr std::uint32_t kUnbound = 9; // named by no tutorial

// Shared ground for the tutorial tests: five parameters, a GUI text with the tutorial widgets and
// two popups, a copy of the tutorial files, and a preset manager. A test calls BuildTutorials or
// BuildFolder first, then reaches the action through Tuto() and the widgets by their titles.
class TutorialFixture : public ActionTest::ActionFixture
{
protected:
    // The base class is set up first, since the table and the resources folder filled below come
    // from it. Cutoff gets a range and no items, the others a list of items or a name alone; that
    // difference decides how a mapped value is normalised later.
    void SetUp() override
    {
        ActionFixture::SetUp();
        AnimationClock::SetSource(&TestNow);
        // Put back for each test, because the global keeps what an earlier test added to it in the
        // same process.
        gNowMs = 1000;
        auto& parameters = mTable.parameters;
        parameters[kCutoff].name = "Cutoff";
        parameters[kCutoff].mapping.mMin = 20.0f;
        parameters[kCutoff].mapping.mMax = 20000.0f;
        parameters[kShape].name = "Shape";
        parameters[kShape].items = {"A", "B", "C", "D", "E"};
        parameters[kHost].name = "Host";
        parameters[kHost].items = {"Ableton Live 11 Suite", "Cakewalk by Steinberg Cubase", "Bitwig Studio"};
        parameters[kSingle].name = "Single";
        parameters[kSingle].items = {"Only"};
        parameters[kUnbound].name = "Other";
        // The popup text is added twice with different name prefixes: the empty one gives
        // "MessagePopup", used for the warning before a start, and "First Start " gives "First
        // Start MessagePopup", used for the invitation. The trailing space of the prefix is part
        // of the title.
        mGui = ReadText(FixturesFolder() / "tuto-gui.xml") + MessagePopupXml("", 100) +
               MessagePopupXml("First Start ", 200);
        CopyTutorials(FixturesFolder() / "tutorials", mResources / "gui_xml" / "tutorials");
        Reset();
    }

    // The clock source is set through a static call, so it would outlast this fixture and leave
    // later tests reading gNowMs. It is withdrawn before the base class takes its own parts down.
    void TearDown() override
    {
        AnimationClock::SetSource(nullptr);
        ActionFixture::TearDown();
    }

    // Hides the base class version and extends it. The preset manager and the text constants go
    // onto the builder after the base reset and before a build, because the tutorial files are
    // read during the build and need both by then.
    void Reset()
    {
        ActionFixture::Reset();
        mBuilder->mPresetManager = &mManager;
        for (const auto& [name, text] : mTextConstants)
            mBuilder->GetShared().mTextConstants[name] = text;
    }

    // Copies sub-folders too, as one of the tutorials lies in "sub", and overwrites files that are
    // already there, so a leftover copy does not make the set-up throw.
    static void CopyTutorials(const fs::path& from, const fs::path& to)
    {
        fs::create_directories(to);
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    // Builds the fixture GUI with a "tuto_action" named "Tutorial" whose
    // attributes are given.
    bool BuildTutorials(const std::string& attributes = "param=\"7\"")
    {
        // Each build starts from a reset, which also copies mTextConstants to the builder. A test
        // that wants constants therefore fills that map before it builds. The default attribute
        // names parameter 7, the host, and a test that passes its own attributes has to repeat it
        // to keep the host known.
        Reset();
        return Build(mGui, "<probe title=\"probe\"/><tuto_action title=\"Tutorial\" " + attributes + "/>");
    }

    // One tutorial file per (name, rootnode content) in a folder of its own,
    // and the GUI built over it.
    bool BuildFolder(const std::vector<std::pair<std::string, std::string>>& files)
    {
        // The counter is static, so it runs on over all calls in the process: the first call
        // writes to "tutos1", the next to "tutos2". Tests that build in a loop thus never see
        // files of an earlier round. The names given decide the reading order, hence prefixes such
        // as 01_ and 02_.
        static int counter = 0;
        const std::string folder = "tutos" + std::to_string(++counter);
        fs::create_directories(mResources / folder);
        for (const auto& [name, content] : files)
            ToolkitTest::WriteFile(mResources / folder / (name + ".xml"),
                                   "<?xml version=\"1.0\"?>\n<rootnode>" + content + "</rootnode>\n");
        return BuildTutorials("param=\"7\" tuto-folder=\"" + folder + "\"");
    }

    // Looks the action up by its title on each call, so it gives the one from the latest build.
    // Use it after a build that made the action, because the pointer is dereferenced whatever the
    // expectation says.
    TutorialAction& Tuto()
    {
        auto* action = ActionAs<TutorialAction>("Tutorial");
        EXPECT_NE(action, nullptr) << mBuilder->GetLastError();
        return *action;
    }

    // Reads the stored value, which is normalised to 0..1: Shape standing on its third of five
    // items reads 0.5, not 2.
    float Value(std::uint32_t id) { return mTable.parameters[id].value; }

    // Gives the manager a real preset browser, with three preset files written before the
    // controller is created over the same folder. Without it, starting a tutorial that names a
    // preset throws, which AStartThatFailsLeavesNoTutorialRunning relies on. The assertion leaves
    // this helper alone, not the calling test.
    void UsePresetBrowser()
    {
        const fs::path presets = mResources / "presets";
        fs::create_directories(presets);
        for (const char* name : {"Intro", "Mixer", "Routing"})
        {
            PresetData preset;
            preset.mId.mName = name;
            preset.mId.mPackName = "Mine";
            preset.mId.mInstrumentId = 53;
            preset.mParameterValues = {{"Cutoff", 0.5f}};
            ASSERT_TRUE(
                Velkaro::JuceVelkaroLib::IPresetManager::WritePresetFile((presets / name).string(), preset));
        }
        mManager.SetPresetBrowserController(std::make_unique<PresetBrowserController>(
            (presets / "db.db3").string(), &mManager, std::vector<std::string>{"Tavorin"}));
    }

    // Journals the action's start and stop signals through the probe.
    void WatchSignals()
    {
        auto* probe = ActionAs<ActionTest::Probe>("probe");
        ASSERT_NE(probe, nullptr);
        // The connector is a local, yet the connections made through it stay: the journals read
        // long after this helper has returned still show the signals. From here on a launch adds
        // "probe.Int 1" and "probe.Void" to the journal, and a stop adds "probe.Int 0".
        SignalConnector connector(&Tuto(), probe);
        ASSERT_TRUE(connector.Connect("TutoLaunched", "Int"));
        ASSERT_TRUE(connector.Connect("TutoLaunchedVoid", "Void"));
        // A signal without arguments cannot be joined to a slot that takes a string. The refusal
        // is a false result, not an exception, and it leaves no connection, so no such entry turns
        // up in the journals.
        ASSERT_TRUE(connector.Connect("TutoClosedVoid", "String") == false) << "types must agree";
    }

    std::string mGui;
    // Owned by the fixture and only pointed to by the builder. What a build writes here, such as
    // the launch preference, is still there for the next build in the same test.
    TutorialPresetManager mManager;
    // UI constants every build starts with.
    std::map<std::string, std::string> mTextConstants;
};

// ---- Tutorial files ----------------------------------------------------------

TEST_F(TutorialFixture, ReadsTheFolderRecursivelyInNameOrder)
{
    ASSERT_TRUE(BuildTutorials()) << mBuilder->GetLastError();
    TutorialAction& tuto = Tuto();
    EXPECT_EQ(tuto.GetTutorialNames(), (std::vector<std::string>{"01_Intro", "02_Mixer", "Ableton Live"}))
        << "sub-folders are read, readme.txt and Upper.XML are not";
    using Groups = std::vector<TutorialAction::TutorialGroup>;
    // Groups follow the reading order. 01_Intro brings the category "Basics", 02_Mixer has none
    // and stays in it, and the third file opens "Routing Help".
    EXPECT_EQ(tuto.GetTutorialGroups(),
              (Groups{{"Basics", {"01_Intro", "02_Mixer"}}, {"Routing Help", {"Ableton Live"}}}))
        << "a file without category is listed under the category of the file before it";
    EXPECT_TRUE(tuto.HasCategory());
    EXPECT_FALSE(tuto.AllStepsAreNext()) << "01_Intro has a paramChangedOnly step";
    EXPECT_EQ(tuto.GetListTitle(), "Explore The Instrument");
    const std::string intro = (mResources / "gui_xml" / "tutorials" / "sub" / "01_Intro.xml").string();
    EXPECT_EQ(tuto.FindTutorialByPath(intro), 0);
    EXPECT_EQ(tuto.FindTutorialByName("02_Mixer"), 1);
    // A name is matched whole, number prefix included: "Mixer" is not found although 02_Mixer
    // exists. Not found is -1, which keeps 0 free as the index of the first tutorial.
    EXPECT_EQ(tuto.FindTutorialByName("Mixer"), -1);
    ASSERT_NE(tuto.GetTutorial(42), nullptr);
    EXPECT_EQ(tuto.GetTutorial(42)->mName, "01_Intro") << "out of range gives the first";

    // The rows mix headings and tutorials in display order: one row for the group, then one for
    // each tutorial in it. The help group is missing although it was read, since no host has been
    // set yet.
    const auto* list = Widget<TutoListComponent>("Tuto_List");
    ASSERT_NE(list, nullptr);
    std::vector<std::string> rows;
    for (const auto* row : list->GetRows())
        rows.push_back(row->getName().toStdString());
    EXPECT_EQ(rows, (std::vector<std::string>{"Basics", "01_Intro", "02_Mixer"}))
        << "the routing help shows only once the host is known";
    EXPECT_EQ(list->GetNextCaption(), "Next");
}

// Where a tutorial is listed and which step an element fills, read over the
// whole set in file order.
TEST_F(TutorialFixture, CategoriesCarryOverAndEveryElementButTheCloseActionsOpensAStep)
{
    using Groups = std::vector<TutorialAction::TutorialGroup>;
    // The groups are compared as a whole, so order counts as well as content. "Main Panel" is the
    // group for tutorials that come before any category: in the first case 01_A goes there, 02_B
    // opens "Fx" and 03_C stays in "Fx". One category anywhere is enough for HasCategory, and an
    // empty folder still builds.
    const struct
    {
        const char* mWhat;
        std::vector<std::pair<std::string, std::string>> mFiles;
        Groups mGroups;
        bool mHasCategory;
    } cases[] = {
        {"a first file without category, then one with",
         {{"01_A", R"(<screen cond="next"/>)"},
          {"02_B", R"(<category title="Fx"/><screen cond="next"/>)"},
          {"03_C", R"(<screen cond="next"/>)"}},
         {{"Main Panel", {"01_A"}}, {"Fx", {"02_B", "03_C"}}},
         true},
        {"no category anywhere", {{"01_A", R"(<screen cond="next"/>)"}}, {{"Main Panel", {"01_A"}}}, false},
        {"no tutorial file", {}, {}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        ASSERT_TRUE(BuildFolder(c.mFiles)) << mBuilder->GetLastError();
        EXPECT_EQ(Tuto().GetTutorialGroups(), c.mGroups);
        EXPECT_EQ(Tuto().HasCategory(), c.mHasCategory);
    }

    // A "set" fills the step of the screen after it; an element after the
    // last screen leaves a default step; "set_on_close" opens none.
    ASSERT_TRUE(BuildFolder({{"01_A", R"(<set_on_close/><set><multiple_params param="5" title="x:0.5"/></set>
        <screen cond="next" title="S"/><note/>)"}}))
        << mBuilder->GetLastError();
    const Tutorial* tutorial = Tuto().GetTutorial(0);
    ASSERT_NE(tutorial, nullptr);
    ASSERT_EQ(tutorial->mSteps.size(), 2u);
    EXPECT_EQ(tutorial->mSteps[0].mTitle, "S");
    ASSERT_EQ(tutorial->mSteps[0].mParamSettings.size(), 1u);
    EXPECT_FLOAT_EQ(tutorial->mSteps[0].mParamSettings[0].mValue, 0.5f);
    // The step opened by the trailing note holds the defaults of a step no screen has filled: no
    // condition, no parameter and no settings. It counts as a step all the same, so the size above
    // is 2.
    EXPECT_EQ(tutorial->mSteps[1].mCondition, TutorialCondition::kNone);
    EXPECT_EQ(tutorial->mSteps[1].mParamId, TutorialStep::kNoParam);
    EXPECT_TRUE(tutorial->mSteps[1].mParamSettings.empty());

    // A folder text that names no folder lists nothing.
    ToolkitTest::WriteFile(mResources / "plain.xml", "<rootnode/>");
    // An empty text, a path that does not exist and a path to a plain file come out alike, as an
    // empty list. None of them throws.
    for (const std::string& folder :
         {std::string(), (mResources / "none").string(), (mResources / "plain.xml").string()})
        EXPECT_TRUE(TutorialAction::ListTutorialFiles(folder).empty()) << folder;
}

// Which texts of a file take the UI constants and which are kept as written.
TEST_F(TutorialFixture, OnlyTheTextsThatTakeConstantsHaveThemSubstituted)
{
    // Set before the build, because the constants are copied to the builder by the reset inside
    // BuildFolder. The same placeholder is put in every attribute, so the result shows attribute
    // by attribute where it was replaced.
    mTextConstants["$SECTION"] = "Filter";
    ASSERT_TRUE(BuildFolder({{"01_A", R"(<category title="$SECTION"/><loadpreset path="$SECTION"/>
        <screen cond="next" title="$SECTION tour" text="$SECTION here" preset="$SECTION"
                listeners="$SECTION" components="$SECTION">
          <body style="tips" text="$SECTION tip"/>
          <signal dest="$SECTION" slot="$SECTION" value="$SECTION"/>
        </screen>)"}}))
        << mBuilder->GetLastError();
    const Tutorial* tutorial = Tuto().GetTutorial(0);
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->mCategory, "$SECTION");
    EXPECT_EQ(tutorial->mPreset, "$SECTION");
    ASSERT_FALSE(tutorial->mSteps.empty());
    const TutorialStep& step = tutorial->mSteps[0];
    EXPECT_EQ(step.mTitle, "Filter tour");
    EXPECT_EQ(step.mPreset, "Filter");
    EXPECT_EQ(step.mListeners, "$SECTION");
    EXPECT_EQ(step.mComponents, "$SECTION");
    std::vector<std::string> texts;
    for (const auto& text : step.mTexts)
        texts.push_back(text.mText);
    // The texts come in a fixed order: the title first, then the screen's own text attribute, then
    // the bodies. The middle one is kept as written while the texts around it are replaced, so a
    // change that substitutes all texts in one place would show here.
    EXPECT_EQ(texts, (std::vector<std::string>{"Filter tour", "$SECTION here", "Filter tip"}));
    ASSERT_EQ(step.mSlotCalls.size(), 1u);
    EXPECT_EQ((std::vector<std::string>{step.mSlotCalls[0].mDestination, step.mSlotCalls[0].mSlot,
                                        step.mSlotCalls[0].mValue}),
              (std::vector<std::string>{"Filter", "Filter", "Filter"}));
}

TEST_F(TutorialFixture, ReadsTheStepsOfATutorialFile)
{
    ASSERT_TRUE(BuildTutorials()) << mBuilder->GetLastError();
    const Tutorial* intro = Tuto().GetTutorial(0);
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->mPreset, "Intro");
    EXPECT_EQ(intro->mCategory, "Basics");
    ASSERT_EQ(intro->mSteps.size(), 5u) << "a skipped screen adds no step";

    const TutorialStep& welcome = intro->mSteps[0];
    EXPECT_EQ(welcome.mTitle, "Welcome");
    EXPECT_EQ(welcome.mCondition, TutorialCondition::kNext);
    ASSERT_EQ(welcome.mParamSettings.size(), 2u) << "a title without ':' sets nothing";
    EXPECT_EQ(welcome.mParamSettings[0].mParamId, kCutoff);
    EXPECT_TRUE(welcome.mParamSettings[0].mMapped);
    // The step stores the number as written in the file, 1200, with a mark that it is mapped. It
    // becomes a normalised value when the step runs: (1200 - 20) / 19980, about 0.059.
    EXPECT_FLOAT_EQ(welcome.mParamSettings[0].mValue, 1200.0f);
    EXPECT_EQ(welcome.mParamSettings[1].mParamId, kShape);
    ASSERT_EQ(welcome.mSlotCalls.size(), 1u);
    // The arguments stay one unsplit text at reading time. Splitting at the bar waits until the
    // call is made, when the type of the slot is known.
    EXPECT_EQ(welcome.mSlotCalls[0].mValue, "3|0.5");
    ASSERT_EQ(welcome.mTexts.size(), 3u) << "the hidden body is left out";
    EXPECT_EQ(welcome.mTexts[0].mStyle, TutorialTextStyle::kTitle);
    EXPECT_EQ(welcome.mTexts[1].mText, "Hello");
    EXPECT_EQ(welcome.mTexts[2].mStyle, TutorialTextStyle::kHeader);
    EXPECT_EQ(welcome.mZones, (std::vector<TutorialZone>{{10, 10, 101, 21}}));

    EXPECT_EQ(intro->mSteps[1].mListeners, "a;b;nothing");
    EXPECT_EQ(intro->mSteps[1].mComponents, "c");
    EXPECT_EQ(intro->mSteps[2].mParamId, kCutoff);
    // The presence of the attribute decides, not its value. The reading cases further down use the
    // same rule, where a step with force-to-next="0" is accepted without listeners.
    EXPECT_TRUE(intro->mSteps[2].mForceToNext) << "force-to-next=\"0\" still forces";
    EXPECT_EQ(intro->mSteps[2].mWaitingTime, -1);
    EXPECT_EQ(intro->mSteps[3].mSignalSource, "probe");
    EXPECT_EQ(intro->mSteps[3].mSignalName, "Void");

    ASSERT_EQ(intro->mCloseActions.mParamSettings.size(), 1u);
    // The close action was written without the mapped mode, so its 0.25 is taken as an already
    // normalised value and reaches the parameter unchanged when the tutorial closes.
    EXPECT_FALSE(intro->mCloseActions.mParamSettings[0].mMapped);
    EXPECT_FLOAT_EQ(intro->mCloseActions.mParamSettings[0].mValue, 0.25f);
}

// The text before the first ':' must be exactly "SetToMapped" for a plain
// value; the number after it reads up to the first character that is none.
TEST_F(TutorialFixture, ASettingsModeIsMappedOnlyWhenWrittenExactly)
{
    // One title text and what it should become. When mSets is false, the title has no colon and
    // adds no setting, so the last two fields are not looked at.
    struct Case
    {
        const char* mTitle;
        bool mSets;
        bool mMapped;
        float mValue;
    };
    // For "SetToMapped:2.5:7" the cut at the first colon leaves the mode "SetToMapped" and the
    // rest "2.5:7"; the number stops at the second colon, giving 2.5. "SetToMappedX" and
    // "setToMapped" miss the exact word and so mean a normalised value. A rest that begins with no
    // number, such as "none", reads as 0 and still makes a setting.
    const Case cases[] = {
        {"SetToMapped:1200", true, true, 1200.0f},
        {"x:0.5", true, false, 0.5f},
        {":0.5", true, false, 0.5f},
        {"SetToMappedX:3", true, false, 3.0f},
        {"setToMapped:3", true, false, 3.0f},
        {"SetToMapped:2.5:7", true, true, 2.5f},
        {"SetToMapped:none", true, true, 0.0f},
        {"0.5", false, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        // rapidxml parses in place: it writes into the buffer, and its nodes point into it. The
        // text therefore has to be writable and has to outlive the document, which is why it is
        // declared before it.
        std::string text =
            std::string(R"(<set><multiple_params param="5" title=")") + c.mTitle + R"("/></set>)";
        rapidxml::xml_document<char> document;
        document.parse<0>(text.data());
        std::vector<std::uint32_t> ids;
        TutorialStep step;
        TutorialAction::ReadParameterSet(*document.first_node("set"), ids, mBuilder->GetShared(), step);
        // The id is collected even from "0.5", which sets nothing. Collecting is what makes the
        // action follow a parameter, so a file can name one just to have it listened to.
        EXPECT_EQ(ids, (std::vector<std::uint32_t>{kCutoff})) << c.mTitle << ": the parameter is collected";
        ASSERT_EQ(step.mParamSettings.size(), c.mSets ? 1u : 0u) << c.mTitle;
        if (!c.mSets)
            continue;
        EXPECT_EQ(step.mParamSettings[0].mParamId, kCutoff) << c.mTitle;
        EXPECT_EQ(step.mParamSettings[0].mMapped, c.mMapped) << c.mTitle;
        EXPECT_FLOAT_EQ(step.mParamSettings[0].mValue, c.mValue) << c.mTitle;
    }
}

// A host may run with a locale whose decimal point is a comma: a tutorial
// file's values read as they do in the "C" locale.
TEST_F(TutorialFixture, ATutorialFilesValuesReadTheSameUnderACommaLocale)
{
    // The locale is switched before the build, since the files are read during it, and the object
    // holds the switch for the rest of the test. Where no such locale is to be had, the test is
    // skipped and not failed.
    Velkaro::Testing::CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << Velkaro::Testing::CommaLocale::kSkipMessage;
    ASSERT_TRUE(BuildTutorials()) << mBuilder->GetLastError();
    const Tutorial* intro = Tuto().GetTutorial(0);
    ASSERT_NE(intro, nullptr);
    ASSERT_EQ(intro->mCloseActions.mParamSettings.size(), 1u);
    // Compared exactly, because 0.25 has an exact binary form. A reader that followed the comma
    // locale would stop at the point and give 0.
    EXPECT_EQ(intro->mCloseActions.mParamSettings[0].mValue, 0.25f);
}

// The numbers behind the names are stored: the files and the editor name
// them, so each name must read as its own number and back.
TEST(TutorialNameTables, NamesReadAsTheirStoredNumbersAndNothingElse)
{
    // The empty name is a real entry with number 8: it is how a file writes "no condition". That
    // is why the list of unknown names below holds "none" but no empty text.
    const std::pair<const char*, int> conditions[] = {
        {"mouseClick", 0},   {"mouseDown", 1}, {"mouseUp", 2},
        {"mouseDragged", 3}, {"mouseDrag", 4}, {"paramChangedOnly", 5},
        {"signal", 6},       {"next", 7},      {"", 8},
    };
    for (const auto& [name, number] : conditions)
    {
        TutorialCondition read = TutorialCondition::kMouseClick;
        ASSERT_TRUE(Velkaro::JuceVelkaroLib::TutorialConditionFromName(name, read)) << name;
        EXPECT_EQ(static_cast<int>(read), number) << name;
    }
    // Names are compared letter by letter: neither case nor surrounding blanks are forgiven, and
    // the word "none" is no substitute for the empty name.
    for (const char* unknown : {"MouseClick", "Next", " next", "next ", "none"})
    {
        TutorialCondition read = TutorialCondition::kNext;
        EXPECT_FALSE(Velkaro::JuceVelkaroLib::TutorialConditionFromName(unknown, read)) << unknown;
    }

    // Checked in both directions, from name to number and back. A new style has to be added to
    // both lookups, and existing numbers must keep their place. Unlike the conditions, an empty
    // style name is unknown.
    const std::pair<const char*, int> styles[] = {
        {"title", 0},   {"header", 1}, {"body", 2}, {"header2", 3}, {"body2", 4},
        {"header3", 5}, {"body3", 6},  {"tips", 7}, {"image", 8},   {"maintitle", 9},
    };
    for (const auto& [name, number] : styles)
    {
        TutorialTextStyle read = TutorialTextStyle::kTitle;
        ASSERT_TRUE(Velkaro::JuceVelkaroLib::TutorialTextStyleFromName(name, read)) << name;
        EXPECT_EQ(static_cast<int>(read), number) << name;
        EXPECT_STREQ(Velkaro::JuceVelkaroLib::TutorialTextStyleName(static_cast<TutorialTextStyle>(number)),
                     name);
    }
    for (const char* unknown : {"", "Title", "body ", "header4"})
    {
        TutorialTextStyle read = TutorialTextStyle::kTitle;
        EXPECT_FALSE(Velkaro::JuceVelkaroLib::TutorialTextStyleFromName(unknown, read)) << unknown;
    }
}

TEST(TutorialDisplayName, DropsALeadingNumberedPiece)
{
    // The name is cut at underscores. If the first piece begins with a number and a second piece
    // exists, the second is shown; otherwise the first is. So "01_My_Tour" gives "My" and loses
    // the rest, "12" has no second piece and stays, " -3x_Tour" counts as numbered, and "_Intro"
    // shows its empty first piece. A lone "-" is no number, so "-_Tour" shows "-".
    const std::pair<const char*, const char*> cases[] = {
        {"01_Intro", "Intro"}, {"01_My_Tour", "My"},  {"Intro", "Intro"},    {"_Intro", ""},
        {"12", "12"},          {" -3x_Tour", "Tour"}, {"+2_Mixer", "Mixer"}, {"-_Tour", "-"},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(TutorialAction::GetDisplayName(name), shown) << name;
}

// The content of one tutorial file and the outcome of reading it. The file is placed between two
// sound ones, so a case also tells what happens to its neighbours.
struct ReadCase
{
    const char* mWhat;
    const char* mContent;
    // Empty: the tutorial is read; otherwise a piece of the logged reason.
    const char* mError;
};

// One bad file is enough to fail the whole build, even though the file before it reads well. In
// the accepted cases the file after it has to be listed too, which shows that reading went on.
TEST_F(TutorialFixture, AReadingErrorEndsTheReadingAndNoActionIsMade)
{
    // The cases pair up around the rule that a step needs some way to end. A screen without
    // listeners is refused, unless its condition is next or it carries force-to-next. An empty
    // condition is known but does not lift the rule, so it passes with a listener and fails
    // without.
    const ReadCase cases[] = {
        {"unknown condition", R"(<screen cond="mouseclick" listeners="a"/>)",
         "The specified condition is unknown"},
        {"nothing ends the step", R"(<screen title="t"/>)", "but no listeners"},
        {"an empty condition is none, not unknown", R"(<screen cond="" listeners="a"/>)", ""},
        {"an empty condition needs a listener too", R"(<screen cond=""/>)", "but no listeners"},
        {"next needs no listener", R"(<screen cond="next"/>)", ""},
        {"forced step needs no listener", R"(<screen cond="mouseUp" force-to-next="0"/>)", ""},
        {"zone without its height", R"(<screen cond="next"><zone x="1" y="1" w="1"/></screen>)",
         "Mandatory Attribute h not found in zone node."},
        {"hidden zone still needs x", R"(<screen cond="next"><zone hide="1" y="1" w="1" h="1"/></screen>)",
         "Mandatory Attribute x not found"},
        {"unknown text style", R"(<screen cond="next"><body style="big" text="x"/></screen>)",
         "key not found"},
        {"signal step without source", R"(<screen cond="signal" signal="Void" listeners="a"/>)",
         "Attribute (src) required not defined"},
        {"bad boolean", R"(<screen cond="next" forcefocuscompvisible="yes"/>)", "required 0 or 1"},
        {"file that does not parse", R"(<screen cond="next">)", "Failed to parse file"},
    };
    for (const ReadCase& c : cases)
    {
        declarativeui_test::LogCapture log;
        const bool built = BuildFolder({{"01_Good", "<screen cond=\"next\"/>"},
                                        {"02_Case", c.mContent},
                                        {"03_After", "<screen cond=\"next\"/>"}});
        EXPECT_EQ(built, std::string(c.mError).empty()) << c.mWhat << ": " << mBuilder->GetLastError();
        if (built)
        {
            EXPECT_EQ(Tuto().GetTutorialNames(), (std::vector<std::string>{"01_Good", "02_Case", "03_After"}))
                << c.mWhat;
            continue;
        }
        EXPECT_EQ(ActionAs<TutorialAction>("Tutorial"), nullptr) << c.mWhat << ": no action is made";
        bool logged = false;
        // The reason may be in a log line or in the builder's last error, depending on where the
        // failure was noticed, so either place counts.
        for (const std::string& line : log.Lines())
            logged = logged || (line.find(c.mError) != std::string::npos ||
                                mBuilder->GetLastError().find(c.mError) != std::string::npos);
        EXPECT_TRUE(logged) << c.mWhat;
    }
}

// The engine's own lines about a file, word for word: category, level and
// the text after the source location where the line carries one.
TEST_F(TutorialFixture, ReadingLogsItsLinesInTheirOwnWords)
{
    // One expected log line, split into category, level and message, so that a message under the
    // wrong category or level does not pass.
    struct LogCase
    {
        const char* mWhat;
        const char* mContent;
        const char* mCategory;
        const char* mLevel;
        // A regular expression over the whole line.
        const char* mLine;
    };
    // The patterns leave the source line number open with [0-9]+ and spell out the rest, so moving
    // code inside the reader does not break them, while renaming its source file or function does.
    // Dots and brackets of the message are escaped, as they would otherwise be pattern signs.
    const LogCase cases[] = {
        {"one closing tag too many", "</rootnode></x>", "gui", "error",
         R"(TutorialActionFiles\.cpp:[0-9]+ \[ GetTutosAndParams \]  Error parsing the XML document, )"
         R"(you might have too many closing brackets .*02_Case\.xml)"},
        {"no preset anywhere", R"(<screen cond="next"/>)", "Tutorials", "error",
         R"(TutorialActionFiles\.cpp:[0-9]+ \[ GetTutosAndParams \]  Tutorials - A preset must be )"
         R"(specified\. Please add a node  : <loadpreset path="your_preset_path" /> or use the Tuto )"
         R"(Editor\.)"},
        {"obsolete focus", R"(<loadpreset path="p"/><screen cond="next" focus="a"/>)", "gui", "notice",
         R"(\[Tutorials\] use of deprecated focus attribute on 02_Case)"},
    };
    for (const LogCase& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        // This capture gives whole formatted lines, with category and level between bars, unlike
        // the one in declarativeui_test used elsewhere. It is made before the build so that the
        // reader's lines fall into it, and the settings text opens both categories down to debug.
        Velkaro::Testing::LogCapture log(mResources, "LogInRelease 1\ngui debug\nTutorials debug\n");
        // The result of the build is left aside: only the lines count here, whether or not the
        // file was accepted.
        BuildFolder({{"02_Case", c.mContent}});
        const std::regex line(c.mLine);
        bool found = false;
        // All three pieces must be found in the same line. Looking for them separately over the
        // log could match parts of unrelated lines.
        for (const std::string& text : log.GetLines())
            found = found || (text.find(std::string(" | ") + c.mCategory + " ") != std::string::npos &&
                              text.find(std::string(" | ") + c.mLevel + " ") != std::string::npos &&
                              std::regex_search(text, line));
        EXPECT_TRUE(found);
    }
}

// The reader's failures word by word; the step counts from 0.
TEST_F(TutorialFixture, ReadingErrorsSayWhichStepOfWhichTutorialFailedAndWhy)
{
    // In the second case the first screen closes step 0, the empty set opens step 1, and the
    // screen after it fills that same step and fails, hence "Step 1". The zone cases add one
    // attribute at a time and show the order of the checks: x, y, w, h. A signal without slot or
    // dest is reported with the prefix "set" even inside a screen.
    const struct
    {
        const char* mContent;
        const char* mText;
    } cases[] = {
        {R"(<screen cond="mouseclick" listeners="a"/>)",
         "Step 0 fail in tuto 02_Case.\nThe specified condition is unknown\n"},
        {R"(<screen cond="next"/><set/><screen cond="mouseUp"/>)",
         "Step 1 fail in tuto 02_Case.\nA condition has been specified to go to the next step but no "
         "listeners.\nChange components to listeners."},
        {R"(<screen cond="next"><zone/></screen>)",
         "[Tutorial] Mandatory Attribute x not found in zone node."},
        {R"(<screen cond="next"><zone x="1"/></screen>)",
         "[Tutorial] Mandatory Attribute y not found in zone node."},
        {R"(<screen cond="next"><zone x="1" y="1"/></screen>)",
         "[Tutorial] Mandatory Attribute w not found in zone node."},
        {R"(<screen cond="next"><zone x="1" y="1" w="1"/></screen>)",
         "[Tutorial] Mandatory Attribute h not found in zone node."},
        {R"(<screen cond="next"><body text="x"/></screen>)", "unordered_map::at: key not found"},
        {R"(<screen cond="next" title="Intro"><body style="image"/></screen>)",
         "Intro: Attribute (path) required not defined"},
        {R"(<screen cond="next"><signal dest="probe"/></screen>)",
         "set: Attribute (slot) required not defined"},
        {R"(<set><signal slot="Void"/></set><screen cond="next"/>)",
         "set: Attribute (dest) required not defined"},
    };
    for (const auto& c : cases)
    {
        declarativeui_test::LogCapture log;
        EXPECT_FALSE(BuildFolder({{"01_Good", "<screen cond=\"next\"/>"}, {"02_Case", c.mContent}}))
            << c.mContent;
        // Two places are searched, the last error first and then the log, because the text may
        // surface in either. The whole text is compared, line breaks included.
        bool said = mBuilder->GetLastError().find(c.mText) != std::string::npos;
        for (const std::string& line : log.Lines())
            said = said || line.find(c.mText) != std::string::npos;
        EXPECT_TRUE(said) << c.mContent << "\n" << mBuilder->GetLastError();
    }

    // A tutorial without preset is told in the reader's located form and
    // still read; a screen's focus attribute is told as deprecated.
    declarativeui_test::LogCapture log;
    ASSERT_TRUE(BuildFolder({{"01_Bare", R"(<screen cond="next" focus="a"/>)"}})) << mBuilder->GetLastError();
    EXPECT_EQ(Tuto().GetTutorialNames(), (std::vector<std::string>{"01_Bare"}));
    const std::string missing = log.MessageOf("A preset must be specified");
    // The message starts with file name and line number. Cutting at the first " [ " removes that
    // part, so the comparison does not depend on where the reader logs from.
    EXPECT_EQ(
        missing.substr(missing.find(" [ ")),
        " [ GetTutosAndParams ]  Tutorials - A preset must be specified. Please add a node  : <loadpreset "
        "path=\"your_preset_path\" /> or use the Tuto Editor.");
    // Searching backwards with the start position 0 can match at the very beginning alone, so this
    // asks whether the message starts with the file name.
    EXPECT_EQ(missing.rfind("TutorialActionFiles.cpp:", 0), 0u) << missing;
    EXPECT_NE(log.Count("Tutorials", "error", "A preset must be specified"), 0u);
    EXPECT_NE(log.Count("gui", "notice", "[Tutorials] use of deprecated focus attribute on 01_Bare"), 0u);

    // A screen's preset is enough; a negative hide keeps a body but drops a zone.
    log.Clear();
    ASSERT_TRUE(BuildFolder({{"01_Zones", R"(<screen cond="next" preset="P">
        <zone hide="-1" x="1" y="2" w="3" h="4"/><zone x="5" y="6" w="7" h="8"/>
        <body style="body" hide="-1" text="shown"/></screen>)"}}))
        << mBuilder->GetLastError();
    EXPECT_EQ(log.Count("Tutorials", "error", "A preset must be specified"), 0u);
    const Tutorial* zones = Tuto().GetTutorial(0);
    ASSERT_NE(zones, nullptr);
    ASSERT_FALSE(zones->mSteps.empty());
    EXPECT_EQ(zones->mSteps[0].mZones, (std::vector<TutorialZone>{{5, 6, 7, 8}}));
    ASSERT_EQ(zones->mSteps[0].mTexts.size(), 1u);
    EXPECT_EQ(zones->mSteps[0].mTexts[0].mText, "shown");
}

// The broken file sorts between the two sound ones. On reload 01_A is read again, 02_B throws, and
// 03_C is not reached, so it drops out of the names although the first build had it. The list
// widget is rebuilt after the reading and so keeps the rows of the first build. Unlike a build,
// which returns false, a reload passes the exception on to its caller.
TEST_F(TutorialFixture, AReloadStopsAtABrokenFileAndKeepsWhatCameBefore)
{
    ASSERT_TRUE(BuildFolder({{"01_A", "<screen cond=\"next\"/>"}, {"03_C", "<screen cond=\"next\"/>"}}))
        << mBuilder->GetLastError();
    TutorialAction& tuto = Tuto();
    const fs::path folder = fs::path(tuto.GetTutorialFolder());
    ToolkitTest::WriteFile(folder / "02_B.xml", "<?xml version=\"1.0\"?>\n<rootnode><screen></rootnode>\n");
    const auto* list = Widget<TutoListComponent>("Tuto_List");
    ASSERT_NE(list, nullptr);
    const std::size_t rows = list->GetRows().size();
    EXPECT_THROW(tuto.ReloadTutorials(tuto.GetShared()), std::exception);
    EXPECT_EQ(tuto.GetTutorialNames(), (std::vector<std::string>{"01_A"})) << "what was read before stays";
    EXPECT_EQ(list->GetRows().size(), rows) << "the list is not rebuilt";
}

// ---- Step actions --------------------------------------------------------------

TEST_F(TutorialFixture, ParameterSettingsWriteNormalisedValuesWithinTheRange)
{
    ASSERT_TRUE(BuildTutorials()) << mBuilder->GetLastError();
    struct Case
    {
        const char* mWhat;
        std::uint32_t mId;
        float mValue;
        bool mMapped;
        float mExpected;
    };
    const Case cases[] = {
        {"a frequency in hertz", kCutoff, 1200.0f, true, (1200.0f - 20.0f) / 19980.0f},
        {"above the range", kCutoff, 30000.0f, true, 1.0f},
        {"below the range", kCutoff, 0.0f, true, 0.0f},
        {"an item index", kShape, 2.0f, true, 0.5f},
        {"an item index is truncated", kShape, 2.9f, true, 0.5f},
        {"an index past the items", kShape, 9.0f, true, 1.0f},
        {"a negative index", kShape, -2.0f, true, 0.0f},
        {"a parameter of one value", kSingle, 3.0f, true, 0.0f},
        {"a normalised value", kCutoff, 0.3f, false, 0.3f},
        {"a normalised value above 1", kCutoff, 1.7f, false, 1.0f},
    };
    for (const Case& c : cases)
    {
        // 0.77 is none of the expected results, so a setting that wrote nothing would be noticed.
        mTable.parameters[c.mId].value = 0.77f;
        TutorialStep step;
        step.mParamSettings.push_back({c.mId, c.mValue, c.mMapped});
        Tuto().RunStepActions(step);
        EXPECT_NEAR(Value(c.mId), c.mExpected, 1e-6) << c.mWhat;
    }
    // This parameter is in the table, but no tutorial file names it, so the action did not bind it
    // during the build. A setting for it is passed over silently and does not throw.
    mTable.parameters[kUnbound].value = 0.77f;
    TutorialStep step;
    step.mParamSettings.push_back({kUnbound, 0.1f, false});
    Tuto().RunStepActions(step);
    EXPECT_FLOAT_EQ(Value(kUnbound), 0.77f) << "a parameter bound by no tutorial is left alone";
}

TEST_F(TutorialFixture, SlotCallsPassTheirArgumentsByTheSlotsType)
{
    ASSERT_TRUE(BuildTutorials()) << mBuilder->GetLastError();
    // The slot's type decides how the text is cut. IntFloat takes "3|0.5" as 3 and 0.5, while
    // String takes the same text whole. Empty pieces are dropped, so the leading bar in "|2.5|4"
    // does not shift the arguments.
    const std::pair<TutorialSlotCall, const char*> cases[] = {
        {{"probe", "IntFloat", "3|0.5"}, "probe.IntFloat 3 0.5"},
        {{"probe", "String", "3|0.5"}, "probe.String 3|0.5"},
        {{"probe", "Void", ""}, "probe.Void"},
        {{"probe", "DoubleInt", "|2.5|4"}, "probe.DoubleInt 2.5 4"},
        {{"probe", "StringInt", "name|7"}, "probe.StringInt name 7"},
    };
    for (const auto& [call, expected] : cases)
    {
        TakeJournal();
        TutorialStep step;
        // The same call twice in one step shows that its connection is undone after use. If the
        // first were left in place, the second would fire the slot twice and the journal would
        // hold three entries instead of two.
        step.mSlotCalls = {call, call};
        Tuto().RunStepActions(step);
        EXPECT_EQ(TakeJournal(), (ActionTest::Journal{expected, expected}))
            << call.mSlot << ": once per call, the connection undone in between";
    }
    TutorialStep missing;
    missing.mSlotCalls = {{"probe", "IntInt", "3"}};
    // Written with try and catch because the text is checked too: it names the slot and how many
    // values it takes. The three refusals differ in type: a missing piece and a non-number are
    // invalid arguments, an unknown slot is a CException.
    try
    {
        Tuto().RunStepActions(missing);
        ADD_FAILURE() << "a missing piece is refused";
    }
    catch (const std::invalid_argument& error)
    {
        EXPECT_STREQ(error.what(), "Tutorial slot call IntInt needs 2 values separated by |");
    }
    TutorialStep notANumber;
    notANumber.mSlotCalls = {{"probe", "Int", "x"}};
    EXPECT_THROW(Tuto().RunStepActions(notANumber), std::invalid_argument);
    TutorialStep unknown;
    unknown.mSlotCalls = {{"probe", "Nope", ""}};
    EXPECT_THROW(Tuto().RunStepActions(unknown), Velkaro::CException);
    // Drained after the three failed calls, so that the single entry expected next comes from the
    // good call alone. A connection left over from the failed Int call would add another.
    TakeJournal();
    Tuto().RunStepActions(TutorialStep{.mSlotCalls = {{"probe", "Int", "4"}}});
    EXPECT_EQ(TakeJournal(), (ActionTest::Journal{"probe.Int 4"}))
        << "a failed call leaves nothing connected";
}

// ---- Running -------------------------------------------------------------------

TEST_F(TutorialFixture, StartingShowsTheFirstStepAndEveryStopClosesWhatRan)
{
    ASSERT_TRUE(BuildTutorials()) << mBuilder->GetLastError();
    // Needed before the start, because 01_Intro names a preset. The helper also comes before
    // WatchSignals and the drain, so that nothing from the set-up is left in the journal.
    UsePresetBrowser();
    WatchSignals();
    TutorialAction& tuto = Tuto();
    TakeJournal();
    tuto.StartTutorial(0);
    EXPECT_EQ(mManager.mLoads, (std::vector<std::string>{"Intro@0"}));
    EXPECT_EQ(TakeJournal(),
              (ActionTest::Journal{"probe.Int 0", "probe.Int 1", "probe.Void", "probe.IntFloat 3 0.5"}))
        << "the stop before the first start runs no close actions";
    EXPECT_EQ(tuto.GetRunningTutorialIndex(), 0);
    EXPECT_EQ(tuto.GetStepIndex(), 0u);
    // Undo recording is off while a tutorial runs, so the changes made by its steps are not
    // recorded, and is switched on again by the stop.
    EXPECT_FALSE(mManager.mUndo.mEnabled);
    EXPECT_EQ(mManager.mUndo.mClears, 0) << "the history before the tour, its load included, stays to undo";
    EXPECT_NEAR(Value(kCutoff), (1200.0f - 20.0f) / 19980.0f, 1e-6);
    EXPECT_FLOAT_EQ(Value(kShape), 0.5f);
    EXPECT_EQ(Component("Tutorial_Title")->GetText(), "Intro");
    // The index counts from 0 and the display from 1, so step 0 of five reads "1/5".
    EXPECT_EQ(Component("tuto_TextBox_Steps")->GetText(), "1/5");
    EXPECT_TRUE(Component("Tutorial_Focus")->isVisible());
    EXPECT_TRUE(Component("tuto_TextBox_Next")->isVisible()) << "a next step offers Next";
    EXPECT_FALSE(Component("tuto_TextBox_Prev")->isVisible()) << "never on the first step";
    const auto* frame = Widget<TutoFocusComponent>("Tutorial_Focus");
    EXPECT_EQ(frame->GetZones(), (std::vector<TutorialZone>{{10, 10, 101, 21}}));

    // The argument is a direction, not an index: 1 goes forward, 0 goes back. The second step
    // lists the listeners "a;b;nothing" and the component "c". All that exist are framed, but only
    // a and b are listened to, so a click on c does not end the step.
    tuto.ShowCurrentStep(1);
    EXPECT_EQ(Component("tuto_TextBox_Steps")->GetText(), "2/5");
    EXPECT_EQ(frame->GetFramedComponents(),
              (std::vector<Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent*>{
                  Component("a"), Component("b"), Component("c")}))
        << "listeners and components are framed, unknown names skipped";
    EXPECT_EQ(
        tuto.GetListenedComponents(),
        (std::set<Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent*>{Component("a"), Component("b")}));
    EXPECT_FALSE(Component("tuto_TextBox_Next")->isVisible());

    // Started while 01_Intro is still running. The stop inside the start therefore closes the old
    // tutorial first, which gives "probe.String closed" and sets Cutoff to 0.25, before the launch
    // of the new one is signalled.
    tuto.StartTutorial(1);
    EXPECT_EQ(TakeJournal(),
              (ActionTest::Journal{"probe.String closed", "probe.Int 0", "probe.Int 1", "probe.Void"}));
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.25f) << "the close actions of the tutorial that ran";
    EXPECT_TRUE(tuto.GetListenedComponents().empty());
    // 02_Mixer has two steps. The first call reaches the last one, where the Next button reads
    // "Close"; the second call goes past it, and that is an ordinary stop.
    tuto.ShowCurrentStep(1);
    EXPECT_EQ(Component("tuto_TextBox_Next")->GetText(), "Close") << "the last step";
    tuto.ShowCurrentStep(1);
    EXPECT_FALSE(tuto.IsRunning()) << "past the last step";
    EXPECT_TRUE(mManager.mUndo.mEnabled);
    EXPECT_FALSE(Component("Tutorial_Focus")->isVisible());
    EXPECT_EQ(TakeJournal(), (ActionTest::Journal{"probe.Int 0"})) << "02_Mixer has no close actions";

    // Recording is switched off by hand to show that a stop switches it on even when no tutorial
    // runs. The stop is signalled as well, and the close actions of the tutorial started last
    // would run again, if it had some.
    mManager.mUndo.mEnabled = false;
    tuto.StopTutorial();
    EXPECT_TRUE(mManager.mUndo.mEnabled) << "every stop switches recording on";
    EXPECT_EQ(TakeJournal(), (ActionTest::Journal{"probe.Int 0"})) << "02_Mixer, started last, has none";

    // A, close, start B: the close actions of A run at its close and again
    // at the stop that begins B's start.
    tuto.StartTutorial(0);
    TakeJournal();
    tuto.StopTutorial();
    EXPECT_EQ(TakeJournal(), (ActionTest::Journal{"probe.String closed", "probe.Int 0"}));
    tuto.StartTutorial(1);
    EXPECT_EQ(TakeJournal(),
              (ActionTest::Journal{"probe.String closed", "probe.Int 0", "probe.Int 1", "probe.Void"}));
    tuto.StopTutorial();
    TakeJournal();
    tuto.StopTutorial();
    EXPECT_EQ(TakeJournal(), (ActionTest::Journal{"probe.Int 0"})) << "02_Mixer is the one started last now";
}

// The preset browser is left out on purpose, so loading the preset of 01_Intro throws in the
// middle of the start. The exception reaches the caller, but the action first returns to its
// stopped state: no current step, undo recording on, focus frame hidden.
TEST_F(TutorialFixture, AStartThatFailsLeavesNoTutorialRunning)
{
    ASSERT_TRUE(BuildTutorials()) << mBuilder->GetLastError();
    TutorialAction& tuto = Tuto();
    try
    {
        tuto.StartTutorial(0);
        ADD_FAILURE() << "the preset cannot be loaded";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "The preset Browser Controller hasn't been created yet");
    }
    EXPECT_FALSE(tuto.IsRunning());
    EXPECT_EQ(tuto.GetCurrentStep(), nullptr);
    EXPECT_TRUE(mManager.mUndo.mEnabled);
    EXPECT_FALSE(Component("Tutorial_Focus")->isVisible());
}

// Three ways into a tutorial are compared. From the list, an unmodified preset starts at once and
// a modified one raises the popup, with the start put off until Ok is clicked. The routing help
// skips the warning altogether.
TEST_F(TutorialFixture, TheModifiedPresetWarningGuardsEveryStartFromTheList)
{
    ASSERT_TRUE(BuildTutorials()) << mBuilder->GetLastError();
    UsePresetBrowser();
    TutorialAction& tuto = Tuto();
    auto* popup = Widget<MessagePopup>("MessagePopup");
    ASSERT_NE(popup, nullptr);
    auto* library = Widget<Button>("Toolbar_Preset_Lib");
    ASSERT_NE(library, nullptr);

    tuto.StartTutorialByName("02_Mixer");
    EXPECT_TRUE(tuto.IsRunning()) << "an unmodified preset starts at once";
    tuto.StopTutorial();

    mManager.SetModified(true);
    library->SetToggleState(true);
    tuto.StartTutorialByName("02_Mixer");
    EXPECT_FALSE(tuto.IsRunning());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->mIgnoreOutsideClick);
    EXPECT_EQ(popup->GetTitleWidget()->GetText(), "Warning");
    EXPECT_EQ(popup->GetMessageWidget()->GetText(),
              "Launching tutorial will override your current preset. Make sure you have saved your "
              "modifications before continuing.");
    ASSERT_NE(popup->GetButton(1), nullptr);
    EXPECT_EQ(popup->GetButton(0)->GetText(), "Ok");
    EXPECT_EQ(popup->GetButton(1)->GetText(), "Cancel");
    // The titles of the popup's buttons count from 1, while GetButton counts from 0: "MessagePopup
    // Buttons 1" is GetButton(0), the Ok button.
    auto* ok = Widget<Button>("MessagePopup Buttons 1");
    ASSERT_NE(ok, nullptr);
    popup->ComponentClicked(ok, WidgetTest::MouseAt(*ok, 1.0f, 1.0f));
    EXPECT_EQ(tuto.GetRunningTutorialIndex(), 1) << "Ok starts it";
    EXPECT_FALSE(library->GetToggleState()) << "and closes the preset library";
    tuto.StopTutorial();
    // No host value has been set so far, so there is no help tutorial to look for, and the slot
    // does nothing.
    ActionTest::CallSlot<Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_void>(tuto, "LoadTutoHelp");
    EXPECT_FALSE(tuto.IsRunning()) << "no help tutorial for an unknown host";

    // The value 0 picks the first host item, whose help is the third tutorial, index 2. The change
    // is made after the build, so the help name follows the parameter as it moves.
    mBuilder->Change(kHost, 0.0f);
    EXPECT_EQ(tuto.GetHelpTutorialName(), "Ableton Live");
    ASSERT_TRUE(
        SignalConnector(&tuto, ActionAs<ActionTest::Probe>("probe")).Connect("TutoHelpLaunched", "Void"));
    // Hidden by hand, so that a visible popup afterwards could only come from the help's start.
    popup->setVisible(false);
    TakeJournal();
    ActionTest::CallSlot<Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_void>(tuto, "LoadTutoHelp");
    EXPECT_EQ(tuto.GetRunningTutorialIndex(), 2) << "the help starts at once, modified preset or not";
    EXPECT_FALSE(popup->isVisible()) << "without the warning";
    EXPECT_EQ(TakeJournal(), (ActionTest::Journal{"probe.Void"}));
    ActionTest::CallSlot<Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_void>(tuto, "LoadTutoHelp");
    EXPECT_TRUE(TakeJournal().empty()) << "the help that runs is not started again";
    ActionTest::CallSlot<Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_void>(tuto, "CloseTutoHelp");
    EXPECT_FALSE(tuto.IsRunning());
}

// The routing help starts wherever it stands in the list, first included.
TEST_F(TutorialFixture, TheRoutingHelpStartsAlsoAsTheFirstTutorial)
{
    // The help tutorial is alone in its folder, so it gets index 0. Since a missing tutorial is
    // reported as -1, 0 has to be treated as found; a test for a positive index would fail here.
    ASSERT_TRUE(BuildFolder({{"Ableton Live", R"(<screen cond="next"/>)"}})) << mBuilder->GetLastError();
    mBuilder->Change(kHost, 0.0f);
    TutorialAction& tuto = Tuto();
    ASSERT_EQ(tuto.GetHelpTutorialName(), "Ableton Live");
    ActionTest::CallSlot<Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_void>(tuto, "LoadTutoHelp");
    EXPECT_EQ(tuto.GetRunningTutorialIndex(), 0);
}

// A start of an index past the list changes nothing, not even what runs.
TEST_F(TutorialFixture, AStartPastTheListLeavesTheRunningTutorial)
{
    ASSERT_TRUE(BuildFolder({{"T", R"(<screen cond="next"/>)"}})) << mBuilder->GetLastError();
    TutorialAction& tuto = Tuto();
    tuto.StartTutorial(0);
    ASSERT_TRUE(tuto.IsRunning());
    // With one tutorial the size is 1, the first index that is out of range. The check comes
    // before the stop that begins a start, otherwise tutorial 0 would be gone.
    tuto.StartTutorial(tuto.GetTutorialNames().size());
    EXPECT_EQ(tuto.GetRunningTutorialIndex(), 0);
}

TEST_F(TutorialFixture, TheWarningIsAskedAlsoForATutorialWithoutPreset)
{
    // A start clears the undo history: unsaved changes are at stake even
    // when the tutorial loads no preset.
    ASSERT_TRUE(BuildFolder({{"T", R"(<screen cond="next"/>)"}})) << mBuilder->GetLastError();
    TutorialAction& tuto = Tuto();
    auto* popup = Widget<MessagePopup>("MessagePopup");
    ASSERT_NE(popup, nullptr);
    mManager.SetModified(true);
    tuto.StartTutorialByName("T");
    EXPECT_FALSE(tuto.IsRunning());
    EXPECT_TRUE(popup->isVisible());
    // Title number 2 is the second button, Cancel. Clicking it drops the pending start, so no
    // tutorial runs afterwards.
    auto* cancel = Widget<Button>("MessagePopup Buttons 2");
    ASSERT_NE(cancel, nullptr);
    popup->ComponentClicked(cancel, WidgetTest::MouseAt(*cancel, 1.0f, 1.0f));
    EXPECT_FALSE(tuto.IsRunning()) << "Cancel changes nothing";
    EXPECT_EQ(mManager.mUndo.mClears, 0);
}

TEST_F(TutorialFixture, TheHostItemNamesTheRoutingHelp)
{
    ASSERT_TRUE(BuildTutorials()) << mBuilder->GetLastError();
    const std::pair<float, const char*> cases[] = {
        {0.0f, "Ableton Live"},  // "Ableton Live 11 Suite"
        {0.4f, "Cakewalk"},      // "Cakewalk by Steinberg Cubase": the first name in the table wins
        {0.9f, "Bitwig Studio"}, // no known name: the text stays whole
    };
    // The host parameter is changed on the same build. With three items, 0.4 falls on the second
    // and 0.9 on the third.
    for (const auto& [value, name] : cases)
    {
        mBuilder->Change(kHost, value);
        EXPECT_EQ(Tuto().GetHelpTutorialName(), name);
    }
    // Set back to the first host, since the loop ended on one for which the set has no help
    // tutorial. The help group comes after the others, so its tutorial is the last row.
    mBuilder->Change(kHost, 0.0f);
    std::vector<std::string> rows;
    for (const auto* row : Widget<TutoListComponent>("Tuto_List")->GetRows())
        rows.push_back(row->getName().toStdString());
    EXPECT_EQ(rows.back(), "Ableton Live") << "the help group lists the host's help";
}

// Whether the invitation appears depends on the attribute and on the preference being absent, not
// on its value. The first build lacks the attribute and stores 0 without inviting. The preference
// is then cleared, so the second build invites; the third finds the key again and stays quiet.
TEST_F(TutorialFixture, TheFirstStartInvitationIsShownOnce)
{
    ASSERT_TRUE(BuildTutorials()) << mBuilder->GetLastError();
    EXPECT_FLOAT_EQ(mManager.mPreferences.at(TutorialAction::kLaunchPreference), 0.0f);
    EXPECT_NE(Component("First Start MessagePopup Title")->GetText(), "Welcome");

    mManager.mPreferences.clear();
    // The attribute is empty: being there is enough to ask for the invitation.
    ASSERT_TRUE(BuildTutorials("param=\"7\" launch-first-time=\"\"")) << mBuilder->GetLastError();
    auto* popup = Widget<MessagePopup>("First Start MessagePopup");
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(Component("First Start MessagePopup Title")->GetText(), "Welcome");
    EXPECT_EQ(popup->GetMessageWidget()->GetText(),
              "Hello! Thank you for installing this Velkaro plugin. Would you like to take a quick tour of "
              "some of its features?");
    ASSERT_NE(popup->GetButton(1), nullptr);
    EXPECT_EQ(popup->GetButton(0)->GetText(), "Yes");
    EXPECT_EQ(popup->GetButton(1)->GetText(), "No");
    // The popup, 300 wide, is centred in the 600 wide window, which puts its left edge at 150.
    EXPECT_EQ(popup->getX(), (600 - 300) / 2);
    EXPECT_FLOAT_EQ(mManager.mPreferences.at(TutorialAction::kLaunchPreference), 0.0f);
    EXPECT_EQ(mManager.mSaves, 1);

    ASSERT_TRUE(BuildTutorials("param=\"7\" launch-first-time=\"\"")) << mBuilder->GetLastError();
    EXPECT_NE(Component("First Start MessagePopup Title")->GetText(), "Welcome")
        << "an existing preference stays";
    // Still 1 after three builds, so a build that finds the preference present does not save
    // again.
    EXPECT_EQ(mManager.mSaves, 1);
}

// ---- Step conditions -------------------------------------------------------------

enum class Event
{
    kClick,
    kDown,
    kUp,
    kDrag,
    kDragUp,
    kDragCutoffUp,
    kDragShapeUp,
    kDragCutoffShapeUp,
    kCutoff,
    kShape,
    kSignal,
};

// One condition tried with one event. mScreen holds the attributes put into the first screen, and
// mEnds says whether the event moves the tutorial to its second step.
struct ConditionCase
{
    const char* mWhat;
    const char* mScreen;
    Event mEvent;
    bool mEnds;
};

TEST_F(TutorialFixture, EachConditionEndsItsStepOnlyByItsOwnEvent)
{
    // "mouseDrag" ends on the drag itself, "mouseDragged" on the release, judged by the parameter
    // moved last during the drag. With param="5", moving 5 and then 6 leaves 6 as the last, so the
    // step stays. Without a parameter the step ends if nothing moved and stays if something did.
    // For the plain mouse conditions, a param attribute keeps the mouse from ending the step.
    const ConditionCase cases[] = {
        {"click", R"(cond="mouseClick")", Event::kClick, true},
        {"click on a parameter step", R"(cond="mouseClick" param="5")", Event::kClick, false},
        {"press", R"(cond="mouseDown")", Event::kDown, true},
        {"press on a parameter step", R"(cond="mouseDown" param="5")", Event::kDown, false},
        {"release", R"(cond="mouseUp")", Event::kUp, true},
        {"drag", R"(cond="mouseDrag")", Event::kDrag, true},
        {"drag on a parameter step", R"(cond="mouseDrag" param="5")", Event::kDrag, false},
        {"press for a click", R"(cond="mouseClick")", Event::kDown, false},
        {"drag that moves the parameter", R"(cond="mouseDragged" param="5")", Event::kDragCutoffUp, true},
        {"drag that moves another", R"(cond="mouseDragged" param="5")", Event::kDragShapeUp, false},
        {"drag that moves another last", R"(cond="mouseDragged" param="5")", Event::kDragCutoffShapeUp,
         false},
        {"drag without parameter, nothing moved", R"(cond="mouseDragged")", Event::kDragUp, true},
        {"drag without parameter that moves one", R"(cond="mouseDragged")", Event::kDragShapeUp, false},
        {"the parameter changes", R"(cond="paramChangedOnly" param="5")", Event::kCutoff, true},
        {"another parameter changes", R"(cond="paramChangedOnly" param="5")", Event::kShape, false},
        {"the source's signal", R"(cond="signal" src="probe" signal="Void")", Event::kSignal, true},
        {"a click on a next step", R"(cond="next")", Event::kClick, false},
    };
    for (const ConditionCase& c : cases)
    {
        // Shape is collected by the "set", so the action hears of it too.
        const std::string wait = c.mEvent == Event::kSignal ? "" : " waiting-time=\"-1\"";
        // The waiting time of -1 makes a forced step move on inside the event, so the index can be
        // read straight afterwards. The signal case leaves the attribute out, to meet the default
        // delay of signal steps.
        ASSERT_TRUE(BuildFolder({{"T", std::string("<set><multiple_params param=\"6\" title=\"6\"/></set>"
                                                   "<screen listeners=\"a\" force-to-next=\"1\" ") +
                                           c.mScreen + wait + "/><screen cond=\"next\"/>"}}))
            << c.mWhat << ": " << mBuilder->GetLastError();
        mRoot->setVisible(true);
        mRoot->addToDesktop(0);
        TutorialAction& tuto = Tuto();
        tuto.StartTutorial(0);
        ASSERT_EQ(tuto.GetStepIndex(), 0u) << c.mWhat;
        auto* a = Component("a");
        const juce::MouseEvent event = WidgetTest::MouseAt(*a, 2.0f, 2.0f);
        switch (c.mEvent)
        {
        case Event::kClick:
            tuto.ComponentClicked(a, event);
            break;
        case Event::kDown:
            tuto.MousePressed(a, event);
            break;
        case Event::kUp:
            tuto.MouseReleased(a, event);
            break;
        case Event::kDrag:
            tuto.MouseDragged(a, event);
            break;
        case Event::kDragUp:
        case Event::kDragCutoffUp:
        case Event::kDragShapeUp:
        case Event::kDragCutoffShapeUp:
            tuto.MouseDragged(a, event);
            // Cutoff is changed before Shape, and both lie between the drag and the release. This
            // order is what makes Shape the last one moved in kDragCutoffShapeUp.
            if (c.mEvent == Event::kDragCutoffUp || c.mEvent == Event::kDragCutoffShapeUp)
                mBuilder->Change(kCutoff, 0.4f);
            if (c.mEvent == Event::kDragShapeUp || c.mEvent == Event::kDragCutoffShapeUp)
                mBuilder->Change(kShape, 0.4f);
            tuto.MouseReleased(a, event);
            break;
        case Event::kCutoff:
            mBuilder->Change(kCutoff, 0.4f);
            break;
        case Event::kShape:
            mBuilder->Change(kShape, 0.4f);
            break;
        case Event::kSignal:
            // The probe fires its own signal, and the step does not move yet. The deadline lies
            // kSignalStepDelayMs ahead, so the clock is moved by exactly that and the timer
            // callback is called by hand.
            ActionAs<ActionTest::Probe>("probe")->mVoid();
            EXPECT_EQ(tuto.GetStepTimerDeadline(), gNowMs + TutorialAction::kSignalStepDelayMs) << c.mWhat;
            gNowMs += TutorialAction::kSignalStepDelayMs;
            tuto.timerCallback();
            break;
        }
        EXPECT_EQ(tuto.GetStepIndex(), c.mEnds ? 1u : 0u) << c.mWhat;
        tuto.StopTutorial();
        mRoot->removeFromDesktop();
    }
}

// Walks one tutorial through the ways a step can end: forced after a delay, offered by Next, and
// Next with a delay. Then it checks that a stop and a new start both drop a pending change.
TEST_F(TutorialFixture, TheStepTimerFollowsTheClockAndEndsWithTheTutorial)
{
    ASSERT_TRUE(
        BuildFolder({{"T", R"(<screen cond="mouseDown" listeners="a" force-to-next="1" waiting-time="800"/>
                                     <screen cond="mouseDown" listeners="a"/>
                                     <screen cond="next" waiting-time="1500"/>
                                     <screen cond="next"/><screen cond="next"/>)"}}))
        << mBuilder->GetLastError();
    TutorialAction& tuto = Tuto();
    tuto.StartTutorial(0);
    auto* a = Component("a");
    const juce::MouseEvent event = WidgetTest::MouseAt(*a, 2.0f, 2.0f);

    tuto.MousePressed(a, event);
    EXPECT_TRUE(tuto.IsStepTimerRunning());
    EXPECT_EQ(tuto.GetStepTimerDeadline(), gNowMs + 800);
    // The clock starts at 1000, so the deadline is 1800. At 1799 the callback leaves the step
    // alone, at 1800 it moves on. The callback compares the clock itself and does not take being
    // called as proof that the time is up.
    gNowMs += 799;
    tuto.timerCallback();
    EXPECT_EQ(tuto.GetStepIndex(), 0u) << "an early tick of the toolkit's timer moves nothing";
    gNowMs += 1;
    tuto.timerCallback();
    EXPECT_EQ(tuto.GetStepIndex(), 1u);
    EXPECT_FALSE(tuto.IsStepTimerRunning()) << "one shot";

    EXPECT_FALSE(Component("tuto_TextBox_Next")->isVisible());
    tuto.MousePressed(a, event);
    EXPECT_TRUE(Component("tuto_TextBox_Next")->isVisible()) << "without force-to-next Next is offered";
    EXPECT_EQ(tuto.GetStepIndex(), 1u);
    // Stands for pressing Next. The second step has no waiting time and moves at once; the third
    // asks for 1500, so the same request just starts the timer and the index stays at 2.
    tuto.RequestStepChange(1);
    EXPECT_EQ(tuto.GetStepIndex(), 2u) << "no waiting time: at once";
    tuto.RequestStepChange(1);
    EXPECT_EQ(tuto.GetStepIndex(), 2u);
    EXPECT_EQ(tuto.GetStepTimerDeadline(), gNowMs + 1500);
    tuto.StopTutorial();
    EXPECT_FALSE(tuto.IsStepTimerRunning()) << "a stop ends the pending timer";

    // The press leaves a timer pending for step 0. If the new start did not end it, the timer
    // would later push the restarted tutorial on by one step.
    tuto.StartTutorial(0);
    tuto.MousePressed(a, event);
    tuto.StartTutorial(0);
    EXPECT_FALSE(tuto.IsStepTimerRunning()) << "so does a new start";
    EXPECT_EQ(tuto.GetStepIndex(), 0u);
}

// A negative waiting time moves on inside the notification; any other waits
// on the step timer, a zero one millisecond, when the step is forced on. A
// step that is not forced moves at once on Next when it has no waiting time.
TEST_F(TutorialFixture, AForcedStepWaitsOnTheTimerUnlessItsWaitingTimeIsNegative)
{
    const struct
    {
        const char* screen;
        bool byNext; // Next pressed, else the listened component
        int delay;   // -1: at once
    } cases[] = {
        {R"(cond="mouseDown" listeners="a" force-to-next="1" waiting-time="-1")", false, -1},
        {R"(cond="mouseDown" listeners="a" force-to-next="1" waiting-time="0")", false, 1},
        {R"(cond="mouseDown" listeners="a" force-to-next="1" waiting-time="800")", false, 800},
        {R"(cond="next" force-to-next="1" waiting-time="0")", true, 1},
        {R"(cond="next" waiting-time="0")", true, -1},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(BuildFolder({{"T", std::string("<screen ") + c.screen + R"(/><screen cond="next"/>)"}}))
            << mBuilder->GetLastError();
        TutorialAction& tuto = Tuto();
        tuto.StartTutorial(0);
        auto* a = Component("a");
        if (c.byNext)
            tuto.RequestStepChange(1);
        else
            tuto.MousePressed(a, WidgetTest::MouseAt(*a, 2.0f, 2.0f));
        // A move made at once must leave no timer behind. The other cases must still be on step 0
        // until the clock has gone forward by the delay.
        if (c.delay < 0)
        {
            EXPECT_EQ(tuto.GetStepIndex(), 1u) << c.screen;
            EXPECT_FALSE(tuto.IsStepTimerRunning()) << c.screen;
            continue;
        }
        EXPECT_EQ(tuto.GetStepIndex(), 0u) << c.screen;
        ASSERT_TRUE(tuto.IsStepTimerRunning()) << c.screen;
        EXPECT_EQ(tuto.GetStepTimerDeadline(), gNowMs + c.delay) << c.screen;
        gNowMs += c.delay;
        tuto.timerCallback();
        EXPECT_EQ(tuto.GetStepIndex(), 1u) << c.screen;
        tuto.StopTutorial();
    }
}

// The second screen reads well but cannot be shown, because it names a component or a signal that
// does not exist. The error thus appears when Next is clicked, not during the build. The list's
// click handler logs it and closes the tutorial, and no exception comes out of the click.
TEST_F(TutorialFixture, AFailingStepIsLoggedAndClosesTheTutorial)
{
    const struct
    {
        const char* second;
        const char* error;
    } cases[] = {
        {R"(<screen cond="next" focus="missing"/>)",
         "Tutorials : Focused component missing does not exists."},
        {R"(<screen cond="signal" src="probe" signal="Nope" listeners="a"/>)",
         "Tutorial signal Nope does not exist for the source probe"},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(BuildFolder({{"T", std::string(R"(<screen cond="next"/>)") + c.second}}))
            << mBuilder->GetLastError();
        TutorialAction& tuto = Tuto();
        tuto.StartTutorial(0);
        // Made after the start, so that the lines collected come from the click alone.
        declarativeui_test::LogCapture log;
        auto* next = Component("tuto_TextBox_Next");
        Widget<TutoListComponent>("Tuto_List")
            ->ComponentClicked(next, WidgetTest::MouseAt(*next, 1.0f, 1.0f));
        EXPECT_FALSE(tuto.IsRunning()) << "no step stays half shown: " << c.error;
        bool logged = false;
        for (const std::string& line : log.Lines())
            logged = logged || line.find(c.error) != std::string::npos;
        EXPECT_TRUE(logged) << c.error;
    }

    // The builder looks for an action titled "TutorialAction", and this fixture calls its action
    // "Tutorial". So the builder finds none, and its check passes without walking any tutorial.
    EXPECT_EQ(mBuilder->GetTutorialAction(), nullptr) << "the action is named Tutorial";
    EXPECT_TRUE(mBuilder->CheckTutorialsAreValid()) << "the action is named Tutorial: nothing to check";
}

TEST_F(TutorialFixture, PreviousIsOfferedOnlyWhenEveryStepEndsWithNext)
{
    // Any step of any tutorial that waits for something else than Next
    // withdraws Previous from the whole set.
    const struct
    {
        const char* last;
        bool allNext;
    } cases[] = {
        {R"(<screen cond="next"/>)", true},
        {R"(<screen cond="mouseUp" listeners="a"/>)", false},
        {R"(<screen cond="paramChangedOnly" param="5"/>)", false},
    };
    for (const auto& [last, allNext] : cases)
    {
        // Tutorial A ends all its steps with Next and is the one started. B is not run, and yet
        // its single step decides whether A offers Previous.
        ASSERT_TRUE(BuildFolder({{"A", R"(<screen cond="next"/><screen cond="next"/>)"}, {"B", last}}))
            << mBuilder->GetLastError();
        TutorialAction& tuto = Tuto();
        EXPECT_EQ(tuto.AllStepsAreNext(), allNext);
        tuto.StartTutorial(0);
        EXPECT_FALSE(Component("tuto_TextBox_Prev")->isVisible()) << "never on the first step";
        // Opened by hand before the step changes, to stand for a popup that was still showing when
        // the user moved on.
        auto* popup = Component("MessagePopup");
        popup->Show("");
        tuto.ShowCurrentStep(1);
        EXPECT_EQ(Component("tuto_TextBox_Prev")->isVisible(), allNext);
        EXPECT_FALSE(popup->isVisible()) << "a popup left open is hidden by the next step";
        // 0 means back: from step 1 to step 0, then from step 0 out of the tutorial. So both ends
        // behave alike, as going past the last step closes it too.
        tuto.ShowCurrentStep(0);
        EXPECT_EQ(tuto.GetStepIndex(), 0u) << "Previous goes back";
        tuto.ShowCurrentStep(0);
        EXPECT_FALSE(tuto.IsRunning()) << "back from the first step closes";
    }
}

// ---- The builder's check and the widgets -------------------------------------------

TEST_F(TutorialFixture, TheBuildersCheckWalksEveryStepOfEveryTutorial)
{
    const std::string good = R"(<loadpreset path="Intro"/><screen cond="next"/><screen cond="next"/>)";
    const std::string bad =
        R"(<loadpreset path="Intro"/><screen cond="next"/><screen cond="next" focus="gone"/>)";
    const std::pair<std::vector<std::pair<std::string, std::string>>, const char*> cases[] = {
        {{{"A", good}, {"B", good}}, ""},
        {{{"A", good}, {"B", bad}, {"C", good}}, "[XML] Fail to load tutorial B"},
    };
    for (const auto& [files, error] : cases)
    {
        // A counter of its own, with its own folder prefix, so these folders do not collide with
        // those of BuildFolder. That helper cannot be used, since it builds an action titled
        // "Tutorial".
        static int counter = 0;
        const std::string folder = "checked" + std::to_string(++counter);
        fs::create_directories(mResources / folder);
        for (const auto& [name, content] : files)
            ToolkitTest::WriteFile(mResources / folder / (name + ".xml"),
                                   "<rootnode>" + content + "</rootnode>");
        Reset();
        std::string gui = mGui;
        // The action finds its widgets by its own title as a prefix, so renaming the action means
        // renaming "Tutorial_Focus" to "TutorialAction_Focus" and so on. The names that begin with
        // "tuto_" or "Tuto_" do not match the search and stay as they are.
        for (std::size_t at = gui.find("Tutorial_"); at != std::string::npos;
             at = gui.find("Tutorial_", at + 16))
            gui.replace(at, 9, "TutorialAction_");
        ASSERT_TRUE(Build(gui, "<probe title=\"probe\"/><tuto_action title=\"TutorialAction\" param=\"7\" "
                               "tuto-folder=\"" +
                                   folder + "\"/>"))
            << mBuilder->GetLastError();
        // The check starts the tutorials for real and both name the preset "Intro", so a browser
        // has to be there, else the good files would fail too.
        UsePresetBrowser();
        EXPECT_EQ(mBuilder->CheckTutorialsAreValid(), std::string(error).empty()) << error;
        EXPECT_EQ(mBuilder->GetLastError(), error);
        auto* action = ActionAs<TutorialAction>("TutorialAction");
        ASSERT_NE(action, nullptr);
        // The cast turns the action into the interface the builder hands out, so that two pointers
        // of the same type are compared.
        EXPECT_EQ(mBuilder->GetTutorialAction(),
                  static_cast<Velkaro::JuceVelkaroLib::DeclarativeUI::ITutorialRunner*>(action));
        // The check walks through the steps and has to leave the action stopped, after a good set
        // as well as after a failure.
        EXPECT_FALSE(action->IsRunning());
    }
}

TEST_F(TutorialFixture, AMissingTutorialWidgetFailsTheBuild)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Tutorial_Focus", "TutoFocusComponent Tutorial_Focus not found ."},
        {"Tutorial_TextDisplay", "TutoTextDisplay Tutorial_TextDisplay not found."},
        {"Tutorial_Title", "TutoTitle Tutorial_Title not found."},
        {"tuto_TextBox", "tuto_TextBox in gui-tuto.xml not found ."},
        {"tuto_TextBox_Steps", "tuto_TextBox_Steps in gui-tuto.xml not found ."},
        {"tuto_TextBox_Close", "mTuto_TextBox_Close in gui-tuto.xml not found ."},
        {"tuto_TextBox_Next", "mTuto_TextBox_Next in gui-tuto.xml not found ."},
        {"tuto_TextBox_Prev", "mTuto_TextBox_Prev in gui-tuto.xml not found ."},
    };
    // Kept aside because each round renames one widget in mGui. Starting again from the full text
    // makes sure that a single widget is missing at a time.
    const std::string full = mGui;
    for (const auto& [name, message] : cases)
    {
        mGui = full;
        // The closing quote is part of the search text. Without it "tuto_TextBox" would also match
        // the longer "tuto_TextBox_Steps". The title has to be in the GUI text, since replacing at
        // a position that was not found throws.
        const std::string title = std::string("title=\"") + name + "\"";
        mGui.replace(mGui.find(title), title.size(), std::string("title=\"") + name + "_Renamed\"");
        // Another element refers to the text display by name. The reference is renamed along with
        // it, so that the widget the action looks for is the one thing missing.
        if (std::string(name) == "Tutorial_TextDisplay")
            mGui.replace(mGui.find("attached_comp=\"Tutorial_TextDisplay\""),
                         std::string("attached_comp=\"Tutorial_TextDisplay\"").size(),
                         "attached_comp=\"Tutorial_TextDisplay_Renamed\"");
        EXPECT_FALSE(BuildTutorials()) << name;
        EXPECT_NE(mBuilder->GetLastError().find(message), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(TutorialFixture, TheTextDisplayStacksTheStepsTexts)
{
    ASSERT_TRUE(BuildTutorials()) << mBuilder->GetLastError();
    auto* display = Widget<TutoTextDisplay>("Tutorial_TextDisplay");
    ASSERT_NE(display, nullptr);
    // Each text becomes one item, placed below the one before. The first starts at 0 and the
    // second somewhere below; the exact position is left open, so the test does not depend on text
    // heights.
    display->SetContent({{TutorialTextStyle::kTitle, "Title"}, {TutorialTextStyle::kBody, "Some body text"}});
    ASSERT_EQ(display->GetItemTops().size(), 2u);
    EXPECT_EQ(display->GetItemTops()[0], 0);
    EXPECT_GT(display->GetItemTops()[1], 0);
}

} // namespace

namespace
{

TEST(TutorialFactories, TheLibraryListsTheTutorialElements)
{
    using namespace Velkaro::JuceVelkaroLib::DeclarativeUI;
    // Starts from empty registries and fills them with the library's own function, so the lookups
    // show what that function registers. The registries belong to the test and need no fixture.
    ComponentFactoryRegistry components;
    RegisterLibraryComponentFactories(components);
    for (const char* name :
         {"tuto_focus_component", "tuto-list", "tuto_text_display", "tuto_zones_selection"})
        EXPECT_NE(components.Find(name), nullptr) << name;
    ActionFactoryRegistry actions;
    RegisterLibraryActionFactories(actions);
    const auto* entry = actions.Find("tuto_action");
    ASSERT_NE(entry, nullptr);
    // The entry is marked as allowed to give null, which fits the last expectation: the factory
    // returns null when the shared data has no preset manager. Without the mark, that null could
    // not be told from a factory that failed.
    EXPECT_EQ(entry->options, ActionFactoryRegistry::kNullAccepted);
    SShared shared;
    const std::string xml = "<tuto_action title=\"Tutorial\"/>";
    // A writable copy, because rapidxml parses in place and its nodes point into this buffer. It
    // has to stay alive until the factory has read the node.
    std::string text = xml;
    rapidxml::xml_document<char> document;
    document.parse<0>(text.data());
    EXPECT_EQ(entry->factory(document.first_node(), "Tutorial", shared), nullptr)
        << "without a preset manager no tutorial can run: nothing is made";
}

} // namespace
