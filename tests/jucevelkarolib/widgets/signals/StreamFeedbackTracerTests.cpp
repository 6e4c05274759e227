/*
 * Builds stream feedback tracers from XML elements and checks how they turn queued samples into a
 * scrolling trace. The fixture's table holds two stream parameters, whose data is the address of a
 * QueuedFeedbackStream. Notify makes the tracer take up the stream and size its windows from the
 * stream's rate, PullStreams moves whole columns from the queues into the windows, and
 * UpdateGeometry turns the windows into trace points and clears the pending columns.
 */
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/signals/StreamFeedbackTracer.h"
#include "tests/jucevelkarolib/widgets/QueuedFeedbackStream.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::StreamFeedbackTracer;

class TracerTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Only parameters marked as data can feed a tracer. Parameter 9 stays an ordinary one so
        // that a test can bind it and be refused.
        for (std::uint32_t id : {2u, 3u})
        {
            WidgetParam stream{"Stream " + std::to_string(id)};
            stream.isData = true;
            mTable.parameters[id] = stream;
        }
        mTable.parameters[9] = WidgetParam{"Gain"};
    }

    // Every element is 100 wide, 50 high and shows one second. The tests' numbers for samples per
    // column and for heights rest on these sizes.
    static std::string Element(const std::string& attributes)
    {
        return R"(<streamfeedbacktracer title="t" x="0" y="0" w="100" h="50" nb-seconds-shown="1" )" +
               attributes +
               R"(><multiple_params param="2" title="AudioStream0"/><multiple_params param="3" title="ValStream0"/>)"
               "</streamfeedbacktracer>";
    }
};

TEST_F(TracerTest, BadElementsFailWithTheirReason)
{
    struct Case
    {
        std::string element;
        const char* message;
    };
    // A relative padding of 0.5 is already outside the range, since a margin of half the height on
    // both sides would leave no room for the trace.
    const Case cases[] = {
        {R"(<streamfeedbacktracer title="t" x="0" y="0" w="9" h="9"/>)",
         "t: You must specify at least one stream"},
        {Element(R"(nb-audio-streams="1" nb-val-streams="1" y-relative-padding="0.5")"),
         "y-relative-padding attribute's value must be 0 <= x < 0.5, but is 0.500000"},
        {Element(R"(nb-audio-streams="1" nb-val-streams="1" x-grid-lines="1,a")"),
         "Cannot convert a to float in attribute x-grid-lines"},
        {R"(<streamfeedbacktracer title="t" x="0" y="0" w="9" h="9" nb-val-streams="1">
            <multiple_params param="9" title="ValStream0"/></streamfeedbacktracer>)",
         "StreamFeedbackTracer : Gain param must be a stream data."},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(c.element)) << c.element;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(TracerTest, DefaultsAndGridLists)
{
    // The empty entry between the two commas is skipped. It neither becomes a line at 0 nor fails
    // the build, as the letter in the bad element does.
    ASSERT_TRUE(
        Build(Element(R"(nb-audio-streams="1" nb-val-streams="1" x-grid-lines="1,,2" y-grid-lines="0.5")")))
        << mBuilder->GetLastError();
    auto* tracer = Widget<StreamFeedbackTracer>("t");
    EXPECT_EQ(tracer->GetXGridLines(), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(tracer->GetYGridLines(), (std::vector<float>{0.5f}));
    // Audio streams come first in the index and value streams follow, so 0 is AudioStream0 and 1
    // is ValStream0.
    EXPECT_EQ(tracer->GetColour(0).getARGB(), 0xFFFFE4C4u) << "a bisque band";
    EXPECT_EQ(tracer->GetLineColour(0).getARGB(), 0x00FFFFFFu) << "and no outline";
    EXPECT_EQ(tracer->GetColour(1).getARGB(), 0xFFFF0000u) << "a red line";
}

TEST_F(TracerTest, StreamsAdvanceTogetherInWholeColumnsAndARateChangeResets)
{
    ASSERT_TRUE(Build(Element(R"(nb-audio-streams="1" nb-val-streams="1" ValStream0-invert="1"
                                 ValStream0-default="0.5")")))
        << mBuilder->GetLastError();
    auto* tracer = Widget<StreamFeedbackTracer>("t");
    QueuedFeedbackStream audio;
    QueuedFeedbackStream value;
    // The table carries just the address, so a notification is needed before the tracer looks at
    // the stream behind it.
    mTable.parameters[2].data = StreamAddress(&audio);
    mTable.parameters[3].data = StreamAddress(&value);
    mBuilder->Notify(2);
    mBuilder->Notify(3);
    ASSERT_NE(tracer->GetWindow(1), nullptr);
    EXPECT_EQ(tracer->GetWindow(1)->size(), 1000u) << "one second at 1 kHz";
    EXPECT_FLOAT_EQ(tracer->GetWindow(1)->back(), 0.5f);

    tracer->UpdateGeometry(); // new windows redraw every column once
    audio.Push(0.8f, 95);
    // Columns are taken only as far as all streams can supply them. 95 samples would give 9
    // columns and 47 give 4, so 40 samples leave each queue: 95 - 40 = 55 and 47 - 40 = 7.
    value.Push(0.25f, 47); // 10 samples a column: 4 whole columns
    ASSERT_TRUE(tracer->PullStreams());
    EXPECT_EQ(audio.GetReadyCount(), 55u) << "the surplus waits in the ring";
    EXPECT_EQ(value.GetReadyCount(), 7u);
    EXPECT_EQ(tracer->GetPendingColumns(), 4u);
    // The inverted stream stores 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(tracer->GetWindow(1)->back(), 0.75f) << "inverted";
    // Forty new samples fill the last 40 places, so index 959 is the newest one that still has the
    // default value.
    EXPECT_FLOAT_EQ((*tracer->GetWindow(1))[1000 - 41], 0.5f);
    tracer->UpdateGeometry();
    // Column 99 is the rightmost of 100 and shows the samples that came in last.
    EXPECT_NEAR(tracer->GetTracePoints(0)[99].y, tracer->HeightOf(0.8f), 1e-4f);
    EXPECT_NEAR(tracer->GetTracePoints(1)[99].y, tracer->HeightOf(0.75f), 1e-4f);

    // One stream changes its rate, yet the window of the other one is resized as well: all windows
    // share one length, one second at 2000 samples per second.
    value.SetRate(2000.0f);
    mBuilder->Notify(3);
    EXPECT_EQ(tracer->GetWindow(0)->size(), 2000u);
    EXPECT_FLOAT_EQ(tracer->GetWindow(1)->back(), 0.5f) << "back to the default";
    // A rate not known yet keeps the windows of the last one.
    value.SetRate(0.0f);
    mBuilder->Notify(3);
    EXPECT_EQ(tracer->GetWindow(0)->size(), 2000u);
}

TEST_F(TracerTest, HeightsLeaveTheMarginAboveOrAroundTheTrace)
{
    ASSERT_TRUE(
        Build(Element(R"(nb-audio-streams="1" nb-val-streams="1" bipolar="1" y-relative-padding="0.1")")))
        << mBuilder->GetLastError();
    auto* tracer = Widget<StreamFeedbackTracer>("t");
    // A margin of 0.1 x 50 = 5 on both sides leaves 40 for the range from -1 to 1, hence 5 and 45.
    // The 3.0 is clamped to the upper end.
    EXPECT_FLOAT_EQ(tracer->HeightOf(1.0f), 45.0f);
    EXPECT_FLOAT_EQ(tracer->HeightOf(-1.0f), 5.0f);
    EXPECT_FLOAT_EQ(tracer->HeightOf(3.0f), 45.0f);
    std::string unipolar = Element(R"(nb-audio-streams="1" nb-val-streams="1")");
    // The second widget needs its own title to be found by name. The 9 is the length of title="t"
    // with its quotes.
    unipolar.replace(unipolar.find("title=\"t\""), 9, "title=\"u\"");
    ASSERT_TRUE(Build(unipolar)) << mBuilder->GetLastError();
    EXPECT_FLOAT_EQ(Widget<StreamFeedbackTracer>("u")->HeightOf(1.0f), 45.0f) << "the whole margin above";
    EXPECT_FLOAT_EQ(Widget<StreamFeedbackTracer>("u")->HeightOf(-1.0f), 0.0f);
}

} // namespace
