/*
 * Exercises TutoEditorController through its public calls, with no window, preset manager or
 * tutorial engine, and checks both the steps in memory and the XML written back. The fixture
 * builds a small GUI, copies Editing.xml into a folder it may write to, and puts a controller over
 * the overlay and the builder's component map. A fixture test then loads a file, acts on the
 * current step and reads back steps, screen nodes, overlay zones or file text. One observer counts
 * notifications, so tests compare its count before and after a call. The two plain TEST cases need
 * neither GUI nor file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/tutorials/TutoEditorController.h"
#include "tests/jucevelkarolib/tutorials/TutorialTestSupport.h"

namespace
{

using namespace TutorialTest;
using Velkaro::JuceVelkaroLib::TutoBodyItem;
using Velkaro::JuceVelkaroLib::TutoCompObserver;
using Velkaro::JuceVelkaroLib::TutoEditorController;
using Velkaro::JuceVelkaroLib::TutoEditorStep;
using Velkaro::JuceVelkaroLib::TutoZoneSelection;
using Velkaro::JuceVelkaroLib::DeclarativeUI::RenderContext;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;
using ZoneRect = juce::Rectangle<int>;

// Keeps only a count, since Update carries no argument. Loading and selecting notify too, so a
// test that wants the effect of one call takes the count just before it and compares the
// difference.
class CountingObserver final : public TutoCompObserver
{
public:
    void Update() override { ++mUpdates; }
    int mUpdates = 0;
};

// The editor over a small GUI: components a to f, buttons btn1 to btn8 and
// the zone overlay.
class TutoEditorFixture : public ActionTest::ActionFixture
{
protected:
    void SetUp() override
    {
        ActionFixture::SetUp();
        std::string gui;
        for (const char* name : {"a", "b", "c", "d", "e", "f"})
            gui += std::string("<smartcomponent title=\"") + name + "\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>";
        // Eight buttons, two more than the six signal rows, so that the row test can show which
        // names are left out.
        for (int i = 1; i <= 8; ++i)
            gui += "<button title=\"btn" + std::to_string(i) + "\" x=\"20\" y=\"0\" w=\"10\" h=\"10\"/>";
        gui += R"(<tuto_zones_selection title="Zones" x="0" y="0" w="600" h="400"/>)";
        // A fatal failure here leaves mEditor null. GoogleTest then skips the test body but still
        // runs TearDown, which must therefore cope with a fixture that is only half set up.
        ASSERT_TRUE(Build(gui)) << mBuilder->GetLastError();
        mOverlay = Widget<TutoZoneSelection>("Zones");
        mFolder = mResources / "gui_xml" / "tutorials";
        fs::create_directories(mFolder);
        // The tests save over this file, so they work on a copy and the shared fixture stays as it
        // is. Without options copy_file fails when the target exists, so the folder must not
        // already hold one.
        fs::copy_file(FixturesFolder() / "editor" / "Editing.xml", mFolder / "Editing.xml");
        MakeEditor();
    }

    void TearDown() override
    {
        // The controller was given raw pointers to the overlay and to the component map, so it has
        // to go before the base fixture takes the GUI down.
        mEditor.reset();
        ActionFixture::TearDown();
    }

    // Replaces the controller by a fresh one over the same GUI, as a test needs when nothing held
    // in memory may help a second load. The observer is registered again, but its count carries on
    // from before.
    void MakeEditor()
    {
        // Without this reset the assignment below would build the new controller while the old one
        // still existed, and two of them would share the overlay for a moment.
        mEditor.reset();
        mEditor = std::make_unique<TutoEditorController>(nullptr, nullptr, mOverlay,
                                                         &mBuilder->GetShared().mComponents);
        mEditor->AddObserver(&mObserver);
    }

    std::string Path(const std::string& name) const { return (mFolder / name).string(); }

    // Ids in the order of the step list, which after an insertion or a move is not numeric order.
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (const TutoEditorStep& step : mEditor->GetSteps())
            ids.push_back(step.id);
        return ids;
    }

    // The titles of the document's screens in document order.
    std::vector<std::string> ScreenTitles() const
    {
        // Reads the parsed document and not the step list, so a change made to one but not to the
        // other shows up. A document must be loaded, and its screens must have a title attribute,
        // because both are dereferenced unchecked.
        std::vector<std::string> titles;
        for (const auto* screen = mEditor->GetRootNode()->first_node("screen"); screen != nullptr;
             screen = screen->next_sibling("screen"))
            titles.push_back(xml_tools::ValueOf(*screen->first_attribute("title")));
        return titles;
    }

    fs::path mFolder;
    TutoZoneSelection* mOverlay = nullptr;
    // Declared before mEditor and so destroyed after it: the controller keeps no pointer to a dead
    // observer even if TearDown did not reset it.
    CountingObserver mObserver;
    std::unique_ptr<TutoEditorController> mEditor;
};

TEST_F(TutoEditorFixture, ReadsTheStepsAsTheEditorUnderstandsThem)
{
    ASSERT_TRUE(mEditor->LoadTuto(Path("Editing.xml")));
    ASSERT_EQ(mEditor->GetSteps().size(), 3u);
    const auto& one = mEditor->GetSteps().front();
    // The empty second name stays in the model. The save test expects "a;b;c" for the same step,
    // so an empty name among others is dropped only on writing.
    EXPECT_EQ(one.listeners, (std::vector<std::string>{"a", "", "b", "c"})) << "focus joins the listeners";
    EXPECT_EQ(one.components, (std::vector<std::string>{""}));
    // Style numbers stand for names in the file: the save test shows 2 written as body, 1 as
    // header and 8 as image.
    EXPECT_EQ(one.body, (std::vector<TutoBodyItem>{{"Old text", 2}, {"Hidden header", 1}}))
        << "the old text first, then the bodies with a style";
    EXPECT_EQ(one.zones, (std::vector<ZoneRect>{{10, 10, 11, 11}}));
    // Signals are keyed by the button's name, so a step holds one slot for a button, and a second
    // signal to btn1 replaces the first.
    EXPECT_EQ(one.signals, (std::map<std::string, int>{{"btn1", TutoEditorStep::kSwitchOn}}))
        << "the later wins";
    EXPECT_EQ(one.title, "One");
    const auto& two = *std::next(mEditor->GetSteps().begin());
    EXPECT_TRUE(two.listeners.empty() && two.components.empty()) << "focus under an empty cond is dropped";
    EXPECT_EQ(two.body, (std::vector<TutoBodyItem>{{"pic.png", 8}}));
    EXPECT_EQ(mEditor->GetSteps().back().components, (std::vector<std::string>{"e", "f"}))
        << "focus without cond joins the components";
    EXPECT_EQ(mEditor->GetCurrentStep(), &mEditor->GetSteps().front());
    EXPECT_EQ(mEditor->GetCurrentTutoIndex(), -1) << "no engine: not in any list";
    // The observer was added before the load, so a count of one also shows that creating the
    // controller and registering the observer notify nobody.
    EXPECT_EQ(mObserver.mUpdates, 1);
    EXPECT_EQ(mOverlay->GetZones().getNumRectangles(), 1) << "the overlay shows the first step's zones";
}

TEST_F(TutoEditorFixture, ASaveRewritesOnlyWhatTheEditorUnderstands)
{
    // Nothing is edited between the load and the save, so a difference in the text comes from the
    // rewriting alone.
    ASSERT_TRUE(mEditor->LoadTuto(Path("Editing.xml")));
    ASSERT_TRUE(mEditor->SaveTuto());
    const std::string saved = ReadText(mFolder / "Editing.xml");
    for (const char* kept : {"<!-- Kept as written", "<note keep=\"1\"/>", "<category title=\"Main Panel\"/>",
                             "<loadpreset path=\"Intro\"/>", "<custom x=\"1\"/>", "extra=\"kept\"",
                             "<set param=\"Cutoff\" value=\"SetToMapped:1200\"/>", "force-to-next=\"1\""})
        EXPECT_NE(saved.find(kept), std::string::npos) << kept << "\n" << saved;
    // Old spellings that the load folds into newer ones must not be written beside them, or the
    // next load would read the same thing twice. The focus names, for example, are now among the
    // listeners or the components.
    for (const char* gone : {"focus=", "text=\"Old text\" title", "hide=", "no style", "value=\"0\""})
        EXPECT_EQ(saved.find(gone), std::string::npos) << gone << "\n" << saved;
    // The exact text of the rewritten parts, attribute order included. A list holding one empty
    // name is written as an empty components attribute, while in step three the components,
    // gathered from focus, follow the attributes already there.
    for (const char* rewritten :
         {"listeners=\"a;b;c\" components=\"\" title=\"One\"",
          "<signal dest=\"btn1\" slot=\"SwitchOn\" value=\"1\"/>", "<body text=\"Old text\" style=\"body\"/>",
          "<body text=\"Hidden header\" style=\"header\"/>", "<zone x=\"10\" y=\"10\" w=\"11\" h=\"11\"/>",
          "<body path=\"pic.png\" style=\"image\"/>",
          "<screen title=\"Three\" force-to-next=\"1\" components=\"e;f\"/>"})
        EXPECT_NE(saved.find(rewritten), std::string::npos) << rewritten << "\n" << saved;
    // Other children keep their place; the rewritten ones follow them as
    // signals, bodies in item order, then zones.
    std::size_t previous = 0;
    for (const char* next : {"<custom x=\"1\"/>", "<signal dest=\"btn1\"", "<body text=\"Old text\"",
                             "<body text=\"Hidden header\"", "<zone x=\"10\""})
    {
        // The search runs from the start of the whole file and finds the first occurrence, so
        // comparing positions proves the order only for texts that first occur in step one.
        const std::size_t at = saved.find(next);
        EXPECT_TRUE(at != std::string::npos && at > previous) << next << " out of order\n" << saved;
        previous = at;
    }

    // A second load and save changes nothing more.
    MakeEditor();
    ASSERT_TRUE(mEditor->LoadTuto(Path("Editing.xml")));
    ASSERT_TRUE(mEditor->SaveTuto());
    // Comparing the whole text with the first save shows that the written form reads back into the
    // same model, so repeated saves do not make the file drift.
    EXPECT_EQ(ReadText(mFolder / "Editing.xml"), saved);
}

// A load that fails must leave steps, path and observers as they were. Malformed content is
// reported by an exception whose text names the problem, a missing file by a false return.
TEST_F(TutoEditorFixture, ABadFileIsRefusedWithAClearMessageAndLosesNothing)
{
    struct Case
    {
        const char* name;
        std::string content;
        // The text the message begins with, and a text it holds.
        const char* start;
        const char* message;
    };
    // The "Header" case shows that style names are matched with their case. The zone case puts its
    // bad value in the second screen and expects "step 2", so messages count steps from one.
    const Case cases[] = {
        {"parse error", "<rootnode><screen></rootnode>", "", "Bad.xml"},
        {"no rootnode", "<other><screen/></other>", "", "has no \"rootnode\" element"},
        {"unknown style", R"(<rootnode><screen><body style="huge" text="x"/></screen></rootnode>)",
         "unordered_map::at: key not found (", "unknown body style \"huge\""},
        {"style title case differs",
         R"(<rootnode><screen><body style="Header" text="x"/></screen></rootnode>)",
         "unordered_map::at: key not found (", "unknown body style \"Header\""},
        {"unknown slot", R"(<rootnode><screen><signal dest="btn1" slot="Toggle"/></screen></rootnode>)",
         "unordered_map::at: key not found (", "unknown signal slot \"Toggle\""},
        {"zone not a number",
         R"(<rootnode><screen/><screen><zone x="1" y="2x" w="3" h="4"/></screen></rootnode>)", "",
         "step 2: the zone value \"2x\" is not a whole number"},
    };
    // A good file is loaded first, so that there is a model and a path for the failing loads to
    // damage.
    ASSERT_TRUE(mEditor->LoadTuto(Path("Editing.xml")));
    const std::string original = ReadText(mFolder / "Editing.xml");
    for (const Case& c : cases)
    {
        ToolkitTest::WriteFile(mFolder / "Bad.xml", c.content);
        const int updates = mObserver.mUpdates;
        // A try block and not EXPECT_THROW, because the message is examined as well. ADD_FAILURE
        // does not stop the test, so the remaining cases still run.
        try
        {
            mEditor->LoadTuto(Path("Bad.xml"));
            ADD_FAILURE() << c.name << ": loaded";
        }
        catch (const std::exception& error)
        {
            const std::string what = error.what();
            // With position 0 rfind can match only at the very beginning, which makes this a test
            // for a prefix.
            EXPECT_EQ(what.rfind(c.start, 0), 0u) << c.name << ": " << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << c.name << ": " << what;
        }
        EXPECT_EQ(mEditor->GetSteps().size(), 3u) << c.name << ": the previous model stays";
        EXPECT_EQ(mEditor->GetTutoFilePath(), Path("Editing.xml")) << c.name;
        EXPECT_EQ(mObserver.mUpdates, updates) << c.name;
        // The save goes wherever the controller now points. Had the failed load already switched
        // the path, this call would overwrite Bad.xml, which the next check would notice.
        ASSERT_TRUE(mEditor->SaveTuto()) << c.name;
        EXPECT_EQ(ReadText(mFolder / "Bad.xml"), c.content)
            << c.name << ": the bad file is never overwritten";
    }
    EXPECT_FALSE(mEditor->LoadTuto(Path("Missing.xml")));
    EXPECT_EQ(mEditor->GetSteps().size(), 3u) << "a missing file changes nothing";
    EXPECT_NE(ReadText(mFolder / "Editing.xml"), "") << original;
}

TEST_F(TutoEditorFixture, AFailedSaveSaysSoAndKeepsTheFile)
{
    ASSERT_TRUE(mEditor->LoadTuto(Path("Editing.xml")));
    const std::string before = ReadText(mFolder / "Editing.xml");
    // No style has the number 42, so turning the body into XML throws. The file must come out
    // unchanged, which means that nothing may be written before the conversion has succeeded.
    mEditor->GetCurrentStep()->body.push_back({"bad", 42});
    EXPECT_THROW(mEditor->SaveTuto(), std::exception) << "a style number without a name";
    EXPECT_EQ(ReadText(mFolder / "Editing.xml"), before);
    // The bad item is taken out again so that the next save can fail only because of the missing
    // file.
    mEditor->GetCurrentStep()->body.pop_back();

    fs::remove(mFolder / "Editing.xml");
    EXPECT_FALSE(mEditor->SaveTuto()) << "the file is gone: nothing is written";
    EXPECT_FALSE(fs::exists(mFolder / "Editing.xml"));
}

// An index outside 0 to size minus one is ignored. With three items 3 is the first one too large,
// while 1 removes "b" and closes the gap, leaving "a" and "c".
TEST(TutoEditorStepBody, RemovingABodyItemTakesOnlyAnIndexInRange)
{
    const std::vector<TutoBodyItem> three = {{"a", 1}, {"b", 2}, {"c", 8}};
    const struct
    {
        int index;
        std::vector<TutoBodyItem> left;
    } cases[] = {
        {-1, three}, {3, three}, {4, three}, {1, {{"a", 1}, {"c", 8}}}, {2, {{"a", 1}, {"b", 2}}},
    };
    for (const auto& c : cases)
    {
        TutoEditorStep step;
        step.body = three;
        step.RemoveBodyItem(c.index);
        EXPECT_EQ(step.body, c.left) << c.index;
    }
}

TEST_F(TutoEditorFixture, ZonesConvertToTheOverlaysScaleAndBack)
{
    struct Case
    {
        float scale;
        ZoneRect file;
        ZoneRect overlay;
    };
    // A fractional position is rounded down and a fractional size up. At 1.5, x 3 gives 4.5 and
    // becomes 4, and height 7 gives 10.5 and becomes 11.
    const Case cases[] = {
        {1.0f, {10, 10, 11, 11}, {10, 10, 11, 11}},
        {1.5f, {10, 10, 11, 11}, {15, 15, 17, 17}},
        {1.5f, {3, 1, 1, 7}, {4, 1, 2, 11}},
        {2.0f, {-5, 7, 20, 1}, {-10, 14, 40, 2}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TutoEditorStep::ToOverlay(c.file, c.scale), c.overlay)
            << c.scale << " " << c.file.toString();
        // The way back has to round the other way to return the file's numbers: at 1.5, x 4 gives
        // 2.67 and must become 3, and height 11 gives 7.33 and must become 7.
        EXPECT_EQ(TutoEditorStep::FromOverlay(c.overlay, c.scale), c.file)
            << c.scale << " " << c.overlay.toString();
    }

    RenderContext context;
    context.scale = 1.5f;
    // The scale has to be in place before the load, since zones are converted as they are read:
    // the steps hold overlay coordinates, the file unscaled ones.
    mOverlay->SetRenderContext(&context);
    ASSERT_TRUE(mEditor->LoadTuto(Path("Editing.xml")));
    EXPECT_EQ(mEditor->GetSteps().front().zones, (std::vector<ZoneRect>{{15, 15, 17, 17}}));
    ASSERT_TRUE(mEditor->SaveTuto());
    // The context is a local variable, so the overlay must let go of it before the test returns
    // and the fixture is taken down.
    mOverlay->SetRenderContext(nullptr);
    EXPECT_NE(ReadText(mFolder / "Editing.xml").find("<zone x=\"10\" y=\"10\" w=\"11\" h=\"11\"/>"),
              std::string::npos)
        << "read and saved at 1.5 the zone comes back unchanged";
}

TEST_F(TutoEditorFixture, StepsAreAddedMovedSelectedAndRemovedInTheDocumentToo)
{
    ASSERT_TRUE(mEditor->LoadTuto(Path("Editing.xml")));
    // Steps are addressed by id. The three loaded steps have the ids 0, 1 and 2, so this selects
    // "Two", and the new step goes in behind it with id 3.
    mEditor->SelectStep(1);
    mEditor->AddStep();
    EXPECT_EQ(Ids(), (std::vector<int>{0, 1, 3, 2})) << "a new id, inserted after the current step";
    EXPECT_EQ(ScreenTitles(), (std::vector<std::string>{"One", "Two", "No Title", "Three"}));
    EXPECT_EQ(mEditor->GetCurrentStep()->title, "No Title");

    mEditor->MoveStepUp();
    EXPECT_EQ(ScreenTitles(), (std::vector<std::string>{"One", "No Title", "Two", "Three"}));
    mEditor->MoveStepDown();
    mEditor->MoveStepDown();
    EXPECT_EQ(ScreenTitles(), (std::vector<std::string>{"One", "Two", "Three", "No Title"}));
    const int updates = mObserver.mUpdates;
    mEditor->MoveStepDown();
    EXPECT_EQ(mObserver.mUpdates, updates) << "the last step goes no further and tells no one";

    mEditor->SelectStep(0);
    // Step 0 is already first, so the move changes nothing and sends nothing. The one extra update
    // comes from the SelectStep above.
    mEditor->MoveStepUp();
    EXPECT_EQ(mObserver.mUpdates, updates + 1) << "only the selection notified";
    mEditor->RemoveStep(0);
    EXPECT_EQ(mEditor->GetCurrentStep()->title, "Two") << "removing the current first step selects the next";
    // The argument is an id and not a position: the ids left are 1, 2 and 3 in that order, and
    // position 2 would have been "No Title".
    mEditor->SelectStep(2);
    EXPECT_EQ(mEditor->GetCurrentStep()->title, "Three");
    mEditor->RemoveStep(2);
    EXPECT_EQ(mEditor->GetCurrentStep()->title, "Two") << "the previous one after a middle or last step";
    EXPECT_EQ(ScreenTitles(), (std::vector<std::string>{"Two", "No Title"}));
    // Id 2 has been removed and 3 is still in use, so the next id is 4. It goes behind the current
    // step "Two", which gives 1, 4, 3.
    mEditor->AddStep();
    EXPECT_EQ(Ids(), (std::vector<int>{1, 4, 3})) << "ids are never given twice, even after a removal";
    mEditor->RemoveStep(1);
    mEditor->RemoveStep(4);
    mEditor->RemoveStep(3);
    EXPECT_EQ(mEditor->GetCurrentStep(), nullptr);
    // Adding to an empty list makes the new step current. Moving a single step and selecting an id
    // that does not exist then leave the list as it is.
    mEditor->AddStep();
    mEditor->MoveStepUp();
    mEditor->SelectStep(99);
    EXPECT_EQ(mEditor->GetSteps().size(), 1u) << "every operation is safe without a current step";
}

TEST_F(TutoEditorFixture, SelectingAStepKeepsTheZonesDrawnOnTheOneBefore)
{
    ASSERT_TRUE(mEditor->LoadTuto(Path("Editing.xml")));
    juce::RectangleList<int> drawn;
    drawn.add(ZoneRect(100, 100, 20, 20));
    // The zones are put on the overlay only. SelectStep first stores what the overlay shows in the
    // step it leaves, then shows those of the step it goes to.
    mOverlay->SetZones(drawn);
    mEditor->SelectStep(1);
    EXPECT_EQ(mEditor->GetSteps().front().zones, (std::vector<ZoneRect>{{100, 100, 20, 20}}));
    EXPECT_TRUE(mOverlay->GetZones().isEmpty()) << "the second step has none";
}

TEST_F(TutoEditorFixture, SignalRowsTakeTheFirstSixFoundNamesInNameOrder)
{
    // Nine signals in no order, one of them to a component that does not exist. Sorting the eight
    // found names fills rows 0 to 5 with btn1 to btn6, so btn7 and btn8 get no row.
    ToolkitTest::WriteFile(mFolder / "Signals.xml",
                           R"(<rootnode><screen title="S">)"
                           R"(<signal dest="btn8" slot="SwitchOn"/><signal dest="missing" slot="SwitchOn"/>)"
                           R"(<signal dest="btn3" slot="SwitchOff"/><signal dest="btn1" slot="SwitchOn"/>)"
                           R"(<signal dest="btn2" slot="SwitchOn"/><signal dest="btn5" slot="SwitchOn"/>)"
                           R"(<signal dest="btn4" slot="SwitchOn"/><signal dest="btn7" slot="SwitchOn"/>)"
                           R"(<signal dest="btn6" slot="SwitchOn"/></screen></rootnode>)");
    ASSERT_TRUE(mEditor->LoadTuto(Path("Signals.xml")));
    std::vector<std::string> rows;
    for (const auto& [row, target] : mEditor->GetSignalRows())
        rows.push_back(std::to_string(row) + ":" + target.name);
    EXPECT_EQ(rows, (std::vector<std::string>{"0:btn1", "1:btn2", "2:btn3", "3:btn4", "4:btn5", "5:btn6"}));
    EXPECT_EQ(mEditor->GetSignalComponent(2), Component("btn3"));
    EXPECT_EQ(mEditor->GetSignalComponent(6), nullptr);
    // The new slot has to reach two places: the row table that the widgets read and the step's own
    // map, from which the file is written.
    mEditor->SetSignalSlot("btn3", TutoEditorStep::kSwitchOn);
    EXPECT_EQ(mEditor->GetSignalRows().at(2).slot, TutoEditorStep::kSwitchOn);
    EXPECT_EQ(mEditor->GetCurrentStep()->signals.at("btn3"), TutoEditorStep::kSwitchOn);
}

TEST_F(TutoEditorFixture, ClicksPickComponentsAndSignalTargetsByMode)
{
    ASSERT_TRUE(mEditor->LoadTuto(Path("Editing.xml")));
    // One event made on component a serves for every click below: the component passed as the
    // argument decides what is picked, not the one in the event.
    const juce::MouseEvent click = WidgetTest::MouseAt(*Component("a"), 1, 1);
    mEditor->SetMode(TutoEditorController::kModeComponents);
    mEditor->ComponentClicked(Component("d"), click);
    EXPECT_EQ(mEditor->GetCurrentStep()->components, (std::vector<std::string>{"", "d"}));
    EXPECT_TRUE(Component("d")->IsDebugFrameVisible());
    // The name a stands among the listeners, so its component is already highlighted, and the
    // click takes it away instead of adding it to the components.
    mEditor->ComponentClicked(Component("a"), click);
    EXPECT_EQ(mEditor->GetCurrentStep()->listeners, (std::vector<std::string>{"", "b", "c"}))
        << "a highlighted component leaves both lists";
    EXPECT_FALSE(Component("a")->IsDebugFrameVisible());

    mEditor->SetMode(TutoEditorController::kModeSignal);
    // In signal mode a click needs a row to fill. Row 0 already holds btn1 from the file, so row 1
    // is the first free one.
    mEditor->SetPendingSignalRow(1);
    const int updates = mObserver.mUpdates;
    mEditor->ComponentClicked(Component("e"), click);
    EXPECT_EQ(mObserver.mUpdates, updates + 1) << "not a button: nothing but a notification";
    EXPECT_EQ(mEditor->GetSignalRows().count(1), 0u);
    mEditor->ComponentClicked(Component("btn2"), click);
    EXPECT_EQ(mEditor->GetSignalComponent(1), Component("btn2"));
    EXPECT_EQ(mEditor->GetCurrentStep()->signals.at("btn2"), TutoEditorStep::kSwitchOn);
    // No row is set again between the two clicks, so the pending row outlives a pick, and the
    // second click finds btn2 there and clears it.
    mEditor->ComponentClicked(Component("btn2"), click);
    EXPECT_EQ(mEditor->GetSignalComponent(1), nullptr) << "a second click clears the row";
    EXPECT_EQ(mEditor->GetCurrentStep()->signals.count("btn2"), 0u);
}

TEST(TutoEditorTimeStamp, NamesTheMonthInFull)
{
    const std::string stamp = TutoEditorController::GetTimeStamp();
    static const char* const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    bool month = false;
    // The stamp starts with two characters, a dash, the month and an underscore. Searching with
    // both marks accepts only the whole name, and position 2 fixes its place. The other two of the
    // three dashes come after it.
    for (const char* name : months)
        month = month || stamp.find(std::string("-") + name + "_") == 2;
    EXPECT_TRUE(month) << stamp;
    EXPECT_EQ(std::count(stamp.begin(), stamp.end(), '-'), 3) << stamp;
}

} // namespace
