/*
 * Drives a SampleMarker built from XML against a parameter table and checks both sides of a move:
 * the positions the widget reports and the values it writes back. SetUp fills parameters 10 to 14,
 * BuildMarker turns them into a widget, Place sets a starting layout and clears the log, and the
 * tests then act by mouse, slot or notification. The table's log of begin, set and end lines shows
 * which writes happened and in what order. The table outlives NewTree, so values and defaults left
 * by one build reach the next unless a test resets them.
 */
#include "jucevelkarolib/src/widgets/samples/SampleMarker.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using Velkaro::JuceVelkaroLib::SampleMarker;

// Parameters 10..14: sample start, sample end, loop start, loop end, loop
// active; the widget is 200 x 100, so a position p lies at x = 200 p.
class SampleMarkerTest : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        const char* names[] = {"Sample Start", "Sample End", "Loop Start", "Loop End", "Loop Active"};
        for (std::uint32_t i = 0; i < 5; ++i)
            mTable.parameters[10 + i] = WidgetTest::WidgetParam{names[i]};
        // Sample end and loop end begin at p = 1.0, the right edge; Place overwrites this layout
        // where a test needs another.
        mTable.parameters[11].value = 1.0f;
        mTable.parameters[13].value = 1.0f;
    }

    // Returns null when the build fails, with the reason in mError, so callers assert on the
    // pointer before using it. Passing attributes replaces the default text entirely: a test that
    // names another attribute also loses min-loop-w unless it repeats it.
    SampleMarker* BuildMarker(const std::string& attributes = R"(min-loop-w="100")")
    {
        std::string children;
        for (std::uint32_t id = 10; id < 15; ++id)
            children += R"(<multiple_params param=")" + std::to_string(id) + R"(" title=")" +
                        mTable.parameters[id].name + R"("/>)";
        if (!Build(R"(<samplemarker title="m" x="0" y="0" w="200" h="100" )" + attributes + ">" + children +
                   "</samplemarker>"))
        {
            mError = mBuilder->GetLastError();
            return nullptr;
        }
        auto* marker = Widget<SampleMarker>("m");
        // With 1000 frames the default min-loop-w of 100 becomes a minimum loop of 100 / 1000 =
        // 0.1, the figure behind most expected positions below.
        marker->SetSampleLength(1000);
        return marker;
    }

    // A fresh tree and builder: the widgets of an earlier build are gone.
    void NewTree()
    {
        // The builder was given a raw pointer to the root, so it goes before the root is replaced.
        // Widget pointers from the earlier build dangle after this call and must be fetched again.
        mBuilder.reset();
        mRoot = std::make_unique<WidgetTest::SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mBuilder = std::make_unique<WidgetTest::WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    }

    // Puts the markers at the given positions as the plug-in side would.
    void Place(SampleMarker& marker, std::array<float, 4> positions)
    {
        for (std::uint32_t i = 0; i < 4; ++i)
            mTable.parameters[10 + i].value = positions[i];
        // Four values changed but only parameter 10 is notified, so the tests rely on this zoom
        // call and that one notification to bring all four markers up to date. Zoom 1.0 from 0.0
        // shows the whole sample, which keeps x = 200 p true.
        marker.SetZoom(1.0, 0.0);
        mBuilder->Notify(10);
        // Clearing last drops whatever the placement itself logged, so a test's log holds only
        // what its own actions cause.
        mTable.log.clear();
    }

    // The widget's "LockUpdate" slot, as a connection calls it.
    static void CallLockUpdate(SampleMarker& marker, int on)
    {
        Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry entry;
        // A failed ASSERT leaves only this helper, not the calling test. The cast below needs the
        // exact type std::function<void(int)> and throws for any other.
        ASSERT_TRUE(marker.GetSlot("LockUpdate", entry));
        boost::any_cast<std::function<void(int)>>(entry.value)(on);
    }

    static void Drag(SampleMarker& marker, int grabX, int grabY, int toX)
    {
        // The move comes first because the press acts on the marker under the pointer. The grab
        // height picks the pair: y = 5 near the top takes a sample marker, y = 95 near the bottom
        // a loop marker.
        marker.mouseMove(WidgetTest::MouseAt(marker, static_cast<float>(grabX), static_cast<float>(grabY)));
        marker.mouseDown(WidgetTest::MouseAt(marker, static_cast<float>(grabX), static_cast<float>(grabY)));
        marker.mouseDrag(WidgetTest::MouseAt(marker, static_cast<float>(toX), static_cast<float>(grabY)));
        marker.mouseUp(WidgetTest::MouseAt(marker, static_cast<float>(toX), static_cast<float>(grabY)));
    }

    std::array<float, 4> Positions(const SampleMarker& marker) const
    {
        // Index i matches parameter 10 + i; parameter 14 is a switch and has no position.
        return {marker.GetMarkerPosition(0), marker.GetMarkerPosition(1), marker.GetMarkerPosition(2),
                marker.GetMarkerPosition(3)};
    }

    std::string mError;
};

TEST_F(SampleMarkerTest, DragsKeepTheMarkersOrdered)
{
    // Positions are listed as sample start, sample end, loop start, loop end; grabX must equal 200
    // times the position of the marker to be grabbed.
    struct Case
    {
        const char* name;
        std::array<float, 4> before;
        int grabX, grabY, toX;
        std::array<float, 4> after;
    };
    // In the first case the start goes to 100 / 200 = 0.5, takes the loop start with it, and the
    // loop end must then reach 0.5 + 0.1 = 0.6. In the third, x = 20 asks for a loop end of 0.1,
    // but it stops at 0.2 + 0.1 = 0.3.
    const Case cases[] = {
        {"start pushes the loop", {0.0f, 1.0f, 0.2f, 0.4f}, 0, 5, 100, {0.5f, 1.0f, 0.5f, 0.6f}},
        {"end pulls the loop end", {0.0f, 1.0f, 0.2f, 0.8f}, 200, 5, 60, {0.0f, 0.3f, 0.2f, 0.3f}},
        {"loop end keeps the minimum loop", {0.0f, 1.0f, 0.2f, 0.5f}, 100, 95, 20, {0.0f, 1.0f, 0.2f, 0.3f}},
        {"loop start stops at the sample start",
         {0.3f, 1.0f, 0.5f, 0.9f},
         100,
         95,
         0,
         {0.3f, 1.0f, 0.3f, 0.9f}},
        // A loop collapsed on the sample start moves by its end.
        {"collapsed loop", {0.0f, 1.0f, 0.0f, 0.0f}, 0, 95, 80, {0.0f, 1.0f, 0.0f, 0.4f}},
    };
    SampleMarker* marker = BuildMarker();
    ASSERT_NE(marker, nullptr) << mError;
    EXPECT_FLOAT_EQ(marker->GetMinLoopLength(), 0.1f);
    for (const Case& c : cases)
    {
        Place(*marker, c.before);
        Drag(*marker, c.grabX, c.grabY, c.toX);
        const auto after = Positions(*marker);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(after[static_cast<std::size_t>(i)], c.after[static_cast<std::size_t>(i)], 1e-5f)
                << c.name << " marker " << i;
            EXPECT_NEAR(mTable.parameters[10 + static_cast<std::uint32_t>(i)].value,
                        c.after[static_cast<std::size_t>(i)], 1e-5f)
                << c.name << " parameter " << i;
        }
        // A push writes several parameters during one drag, yet every begin still needs its
        // matching end.
        ExpectBalancedGestures(mTable.log);
    }
}

TEST_F(SampleMarkerTest, PreservedLoopSizeTravelsWithTheLoopStart)
{
    SampleMarker* marker = BuildMarker(R"(min-loop-w="100" preserve-loop-size="1")");
    ASSERT_NE(marker, nullptr) << mError;
    Place(*marker, {0.0f, 1.0f, 0.2f, 0.4f});
    Drag(*marker, 40, 95, 100);
    EXPECT_NEAR(marker->GetMarkerPosition(2), 0.5f, 1e-5f);
    EXPECT_NEAR(marker->GetMarkerPosition(3), 0.7f, 1e-5f);
    // The loop is 0.2 long, so a start at 180 / 200 = 0.9 would put its end at 1.1. The end stops
    // at 1.0 and the start stays where it was dragged, so the size is kept only while there is
    // room for it.
    Drag(*marker, 100, 95, 180);
    EXPECT_NEAR(marker->GetMarkerPosition(3), 1.0f, 1e-5f);
    EXPECT_NEAR(marker->GetMarkerPosition(2), 0.9f, 1e-5f);
}

TEST_F(SampleMarkerTest, ValuesFromOutsideAreCorrectedAndOnlyCorrectionsWritten)
{
    SampleMarker* marker = BuildMarker();
    ASSERT_NE(marker, nullptr) << mError;
    Place(*marker, {0.0f, 1.0f, 0.2f, 0.6f});
    // A value that needs no correction is not written back.
    marker->ApplyMarkerConstraints(12, 0.3f, false);
    EXPECT_TRUE(mTable.log.empty());
    // With the loop end at 0.6 and a minimum of 0.1, the loop start may be at most 0.5, so 0.58 is
    // pulled back. Exactly one set line is expected, without begin or end lines around it.
    marker->ApplyMarkerConstraints(12, 0.58f, false);
    EXPECT_NEAR(marker->GetMarkerPosition(2), 0.5f, 1e-5f);
    ASSERT_EQ(mTable.log.size(), 1u);
    EXPECT_EQ(mTable.log[0], "set 12 0.500");
    // A sample end moved inside the loop pulls both loop markers.
    mTable.parameters[11].value = 0.4f;
    mBuilder->Notify(11);
    EXPECT_NEAR(marker->GetMarkerPosition(3), 0.4f, 1e-5f);
    EXPECT_NEAR(marker->GetMarkerPosition(2), 0.4f, 1e-5f);

    // Held back: the markers follow but are not corrected.
    marker->ApplyMarkerConstraints(11, 1.0f, true);
    Place(*marker, {0.0f, 1.0f, 0.2f, 0.6f});
    mTable.log.clear();
    CallLockUpdate(*marker, 1);
    // 0.9 lies past the loop end at 0.6 and would be corrected without the lock; the marker shows
    // it as it is and nothing is written.
    mTable.parameters[12].value = 0.9f;
    mBuilder->Notify(12);
    EXPECT_NEAR(marker->GetMarkerPosition(2), 0.9f, 1e-5f);
    EXPECT_TRUE(mTable.log.empty());
}

// A double click puts the hovered marker to its constrained default and
// always writes it; the reset and the markers it pushes form one gesture of
// their own, since the double click arrives after its release.
TEST_F(SampleMarkerTest, DoubleClicksResetTheHoveredMarkerInsideOneGesture)
{
    // The point x, y must lie over the marker that belongs to id: x = 40 is the loop start at 0.2,
    // and x = 199 is the last pixel column beside the sample end at 1.0.
    struct Case
    {
        const char* what;
        std::uint32_t id;
        float defaultValue;
        int x;
        int y;
        std::array<float, 4> after;
    };
    const std::vector<Case> cases{
        {"a default equal to the position", 12, 0.2f, 40, 90, {0.0f, 1.0f, 0.2f, 0.6f}},
        {"a default past the loop end", 12, 0.9f, 40, 90, {0.0f, 1.0f, 0.5f, 0.6f}},
        {"a sample end that pushes the loop", 11, 0.1f, 199, 10, {0.0f, 0.1f, 0.1f, 0.1f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NewTree();
        // The default is set before the widget is built.
        mTable.parameters[c.id].defaultValue = c.defaultValue;
        SampleMarker* marker = BuildMarker();
        ASSERT_NE(marker, nullptr) << mError;
        Place(*marker, {0.0f, 1.0f, 0.2f, 0.6f});
        marker->mouseMove(WidgetTest::MouseAt(*marker, static_cast<float>(c.x), static_cast<float>(c.y)));
        marker->mouseDoubleClick(WidgetTest::MouseAt(*marker, static_cast<float>(c.x),
                                                     static_cast<float>(c.y),
                                                     juce::ModifierKeys::leftButtonModifier, 2));
        const auto& log = mTable.log;
        // Four begins, at least one set and four ends make nine lines; the check also keeps the
        // iterator arithmetic below inside the log.
        ASSERT_GE(log.size(), 9u);
        const WidgetTest::GestureLog opened(log.begin(), log.begin() + 4);
        const WidgetTest::GestureLog closed(log.end() - 4, log.end());
        EXPECT_EQ(opened, (WidgetTest::GestureLog{"begin 10", "begin 11", "begin 12", "begin 13"}));
        EXPECT_EQ(closed, (WidgetTest::GestureLog{"end 10", "end 11", "end 12", "end 13"}));
        ExpectBalancedGestures(log);
        const std::string written = "set " + std::to_string(c.id) + " ";
        // Only the middle of the log is searched, so the write has to fall between the begins and
        // the ends. In the first case the value does not change and the line must still be there.
        EXPECT_TRUE(std::any_of(log.begin() + 4, log.end() - 4,
                                [&](const std::string& line) { return line.rfind(written, 0) == 0; }))
            << "the hovered marker is always written";
        for (std::uint32_t i = 0; i < 4; ++i)
            EXPECT_NEAR(mTable.parameters[10 + i].value, c.after[i], 1e-5f) << "parameter " << 10 + i;
        // The table survives NewTree, so a default left here would leak into the next case and
        // into the held press below, which expects parameter 12 to reset to 0.
        mTable.parameters[c.id].defaultValue = 0.0f;
    }

    // Inside a held press the reset joins the press's gesture.
    NewTree();
    SampleMarker* marker = BuildMarker();
    ASSERT_NE(marker, nullptr) << mError;
    Place(*marker, {0.0f, 1.0f, 0.2f, 0.6f});
    marker->mouseMove(WidgetTest::MouseAt(*marker, 40.0f, 90.0f));
    marker->mouseDown(WidgetTest::MouseAt(*marker, 40.0f, 90.0f));
    marker->mouseDoubleClick(
        WidgetTest::MouseAt(*marker, 40.0f, 90.0f, juce::ModifierKeys::leftButtonModifier, 2));
    marker->mouseUp(WidgetTest::MouseAt(*marker, 40.0f, 90.0f));
    // Moving the loop start to 0 leaves a loop of 0.6 that pushes no other marker, hence the
    // single set line, and the double click adds no second round of begins.
    const WidgetTest::GestureLog held{"begin 10", "begin 11", "begin 12", "begin 13", "set 12 0.000",
                                      "end 10",   "end 11",   "end 12",   "end 13"};
    EXPECT_EQ(mTable.log, held);
}

TEST_F(SampleMarkerTest, TheMinimumLoopComesFromTheSampleLength)
{
    SampleMarker* marker = BuildMarker();
    ASSERT_NE(marker, nullptr) << mError;
    struct Case
    {
        int frames;
        float minimum;
    };
    // The minimum is 100 / frames, capped at the whole sample: 50 frames would give 2.0 and yield
    // 1.0, 400 give 0.25. Zero frames yield 0 instead of a division by zero.
    for (const Case& c : {Case{0, 0.0f}, Case{50, 1.0f}, Case{400, 0.25f}})
    {
        marker->SetSampleLength(c.frames);
        EXPECT_FLOAT_EQ(marker->GetMinLoopLength(), c.minimum) << c.frames;
    }
    // NewTree destroys this widget, so the pointer is dropped first.
    marker = nullptr;
    NewTree();
    marker = BuildMarker(R"(min-loop-w-in-ms="10")");
    ASSERT_NE(marker, nullptr) << mError;
    // 10 ms at 44100 Hz is 441 frames, and 441 / 44100 = 0.01.
    marker->SetSampleLengthAndRate(44100.0, 44100.0);
    EXPECT_NEAR(marker->GetMinLoopLength(), 0.01f, 1e-6f);
    marker->SetSampleLengthAndRate(0.0, 44100.0);
    EXPECT_EQ(marker->GetMinLoopLength(), 0.0f);
}

TEST_F(SampleMarkerTest, AHiddenLoopMovedWhileOffIsReArmedOverThePlayedRange)
{
    for (const bool hide : {true, false})
    {
        NewTree();
        // Set on every pass, because the pass before left the switch at 1 in the surviving table.
        mTable.parameters[14].value = 0.0f;
        SampleMarker* marker = BuildMarker(hide ? R"(hide-loop-markers-when-unactive="1")" : "");
        ASSERT_NE(marker, nullptr) << mError;
        Place(*marker, {0.0f, 1.0f, 0.1f, 0.5f});
        // The start moves to 60 / 200 = 0.3 and pushes the loop start from 0.1 to 0.3; the loop
        // end at 0.5 is not reached. Both passes therefore agree on the loop start, and only the
        // loop end tells re-arming from leaving alone.
        Drag(*marker, 0, 5, 60);
        EXPECT_NEAR(marker->GetMarkerPosition(2), 0.3f, 1e-5f);
        mTable.parameters[14].value = 1.0f;
        mBuilder->Notify(14);
        // Re-armed from the sample start to the sample end, or left where
        // the drag pushed it.
        EXPECT_NEAR(mTable.parameters[12].value, 0.3f, 1e-5f) << hide;
        EXPECT_NEAR(mTable.parameters[13].value, hide ? 1.0f : 0.5f, 1e-5f) << hide;
    }
}

TEST_F(SampleMarkerTest, AttributesAreCheckedAndShapeTheHandles)
{
    EXPECT_EQ(BuildMarker(R"(min-loop-w="1" min-loop-w-in-ms="1")"), nullptr);
    EXPECT_NE(mError.find("min-loop-w and min-loop-w-in-ms are exclusive for component m"), std::string::npos)
        << mError;
    EXPECT_FALSE(Build(R"(<samplemarker title="n" x="0" y="0" w="20" h="20"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("Missing parameters for component 'n' "), std::string::npos)
        << mBuilder->GetLastError();

    NewTree();
    SampleMarker* marker = BuildMarker(R"(loop-markers-shape="full")");
    ASSERT_NE(marker, nullptr) << mError;
    Place(*marker, {0.0f, 1.0f, 0.25f, 0.75f});
    // 15 % of the height: the loop start's handle points sideways.
    const auto& loopStart = marker->GetHandle(2);
    // The loop start sits at 0.25 x 200 = 50 and its handle reaches 15 to the right, into the
    // loop, with the tip 7.5 above the bottom edge. The sample end's handle reaches 15 to the left
    // instead.
    EXPECT_FLOAT_EQ(loopStart[2].x, 50.0f + 15.0f);
    EXPECT_FLOAT_EQ(loopStart[2].y, 100.0f - 7.5f);
    const auto& end = marker->GetHandle(1);
    EXPECT_FLOAT_EQ(end[1].x, 200.0f - 15.0f);
}

} // namespace
