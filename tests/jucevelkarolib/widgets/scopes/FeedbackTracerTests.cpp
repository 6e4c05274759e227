/*
 * Checks how a feedback tracer turns blocks of samples into a short list of points and how it
 * draws them. A block travels through parameter 60: Send stores its bytes in the table and
 * notifies the builder, and the tracer then extends its history. Each point holds a value and a
 * run, the number of samples since the point before it, so samples along a straight line can share
 * one point. The runs have to add up to the samples held, which RunSum makes checkable. Other
 * tests paint into a transparent image and read single pixels, or call the slots through GetSlot.
 */
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/scopes/FeedbackTracer.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::FeedbackTracer;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

class FeedbackTracerTest : public WidgetFixture
{
protected:
    // Each call resets parameter 60 to 40 zero bytes, which matters where no history size is
    // given, as the size then comes from this block. Attributes passed in replace the default ones
    // entirely. A null result leaves the reason in the builder's last error.
    FeedbackTracer* BuildTracer(const std::string& attributes = R"(feedback-history-size="100")")
    {
        mTable.parameters[60] = WidgetParam{"env out", {}, 0.0f};
        mTable.parameters[60].isData = true;
        mTable.parameters[60].data.assign(40, 0);
        if (!Build(R"(<feedbacktracer title="trace" x="0" y="0" w="200" h="50" param="60" )" + attributes +
                   "/>"))
            return nullptr;
        return Widget<FeedbackTracer>("trace");
    }

    // The floats go in as raw bytes, four each, in the machine's own order. The table has to hold
    // the block before Notify, since the tracer takes its samples from there.
    void Send(const std::vector<float>& samples)
    {
        std::vector<std::uint8_t> bytes(samples.size() * 4);
        std::memcpy(bytes.data(), samples.data(), bytes.size());
        mTable.parameters[60].data = bytes;
        mBuilder->Notify(60);
    }

    static float RunSum(const FeedbackTracer& tracer)
    {
        float sum = 0.0f;
        for (const FeedbackTracer::Point& point : tracer.GetHistory())
            sum += point.run;
        return sum;
    }
};

// 33 samples are four runs of 8 and one of 1; with the starting point of run 0 that makes six
// points.
TEST_F(FeedbackTracerTest, ConstantInputMergesIntoRunsOfEight)
{
    FeedbackTracer* tracer = BuildTracer();
    ASSERT_NE(tracer, nullptr) << mBuilder->GetLastError();
    Send(std::vector<float>(33, 0.5f));
    const auto& history = tracer->GetHistory();
    ASSERT_EQ(history.size(), 6u);
    EXPECT_FLOAT_EQ(history[0].run, 0.0f);
    for (std::size_t i = 1; i <= 4; ++i)
        EXPECT_FLOAT_EQ(history[i].run, 8.0f) << i;
    EXPECT_FLOAT_EQ(RunSum(*tracer), 33.0f) << "the runs add up to the samples";
}

TEST_F(FeedbackTracerTest, ARampMergesAndAStepStartsAPoint)
{
    FeedbackTracer* tracer = BuildTracer();
    ASSERT_NE(tracer, nullptr) << mBuilder->GetLastError();
    std::vector<float> samples;
    for (int i = 0; i < 6; ++i)
        samples.push_back(0.1f + 0.01f * static_cast<float>(i));
    samples.push_back(0.9f);
    Send(samples);
    const auto& history = tracer->GetHistory();
    // The start, the first sample, the ramp merged into one point, the step.
    ASSERT_EQ(history.size(), 4u);
    // The samples 0.11 to 0.15 share one point, which has a run of 5 and the value of its last
    // sample. With 1 for the first sample and 1 for the step, the runs add up to 7.
    EXPECT_FLOAT_EQ(history[2].run, 5.0f);
    EXPECT_FLOAT_EQ(history[2].value, 0.15f);
    EXPECT_FLOAT_EQ(history.back().value, 0.9f);
    EXPECT_FLOAT_EQ(RunSum(*tracer), 7.0f);
}

TEST_F(FeedbackTracerTest, ASampleWithinEightPercentOfTheSlopeExtendsTheLastPoint)
{
    // 0.1 then 0.2 set a slope of 0.1 a sample; the third sample keeps to it
    // within 0.1 x 0.08 + 0.001 = 0.009 or starts a point of its own.
    struct Case
    {
        float third;
        std::size_t points;
    };
    // The slope predicts 0.3. 0.308 and 0.292 miss it by 0.008 and are merged, leaving the start,
    // 0.1 and the last point; 0.31 and 0.29 miss it by 0.01 and add a fourth.
    for (const Case& c : {Case{0.308f, 3u}, Case{0.292f, 3u}, Case{0.31f, 4u}, Case{0.29f, 4u}})
    {
        FeedbackTracer* tracer = BuildTracer();
        ASSERT_NE(tracer, nullptr) << mBuilder->GetLastError();
        Send({0.1f, 0.2f, c.third});
        EXPECT_EQ(tracer->GetHistory().size(), c.points) << c.third;
        // A merged point moves on to the newest sample, so the last value is the third sample in
        // both outcomes.
        EXPECT_FLOAT_EQ(tracer->GetHistory().back().value, c.third);
        // The next round builds a tracer with the same title, so this one leaves the root first;
        // its pointer is not used again.
        mRoot->RemoveAllAttachedComponents();
    }
}

TEST_F(FeedbackTracerTest, TheOldestSamplesLeaveOnTheLeft)
{
    FeedbackTracer* tracer = BuildTracer();
    ASSERT_NE(tracer, nullptr) << mBuilder->GetLastError();
    // Alternating 0.2 and 0.8 reverses the slope at each sample, so nothing merges. The last
    // index, 149, is odd and holds 0.8.
    std::vector<float> ramp(150);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i % 2 == 0 ? 0.2 : 0.8);
    Send(std::vector<float>(ramp.begin(), ramp.begin() + 75));
    EXPECT_EQ(tracer->GetSampleCount(), 75u);
    Send(std::vector<float>(ramp.begin() + 75, ramp.end()));
    // 75 + 75 samples exceed the history of 100, so the 50 oldest drop out.
    EXPECT_EQ(tracer->GetSampleCount(), 100u);
    EXPECT_FLOAT_EQ(RunSum(*tracer), 100.0f) << "the trace starts exactly 100 samples back";
    EXPECT_FLOAT_EQ(tracer->GetHistory().back().value, 0.8f);
}

TEST_F(FeedbackTracerTest, AFullFlatHistoryIsNotRepaintedAgain)
{
    FeedbackTracer* tracer = BuildTracer();
    ASSERT_NE(tracer, nullptr) << mBuilder->GetLastError();
    Send(std::vector<float>(100, 0.3f));
    EXPECT_FLOAT_EQ(tracer->GetFlatLevel(), 0.3f);
    // The count is taken once the history is full and flat, because from then on more of the same
    // value changes nothing in the picture.
    const int repaints = tracer->GetRepaintCount();
    Send(std::vector<float>(20, 0.3f));
    EXPECT_EQ(tracer->GetRepaintCount(), repaints);
    Send(std::vector<float>(1, 0.6f));
    // -1 stands for a history that is not flat.
    EXPECT_FLOAT_EQ(tracer->GetFlatLevel(), -1.0f);
    EXPECT_EQ(tracer->GetRepaintCount(), repaints + 1);

    // A slow ramp merges into as few points as a flat line, but its values
    // leave the first one by 0.001 and more: it is no flat history.
    mRoot->RemoveAllAttachedComponents();
    tracer = BuildTracer();
    ASSERT_NE(tracer, nullptr) << mBuilder->GetLastError();
    std::vector<float> ramp(100);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.3f + 0.00005f * static_cast<float>(i);
    Send(ramp);
    // A flat line of 100 samples needs at most 100 / 8 + 2 = 14 points. Holding the ramp to the
    // same bound shows that it really merged, so a low point count alone must not pass for flat;
    // its values spread over 0.00495.
    ASSERT_LE(tracer->GetHistory().size(), 100u / 8u + 2u);
    EXPECT_FLOAT_EQ(tracer->GetFlatLevel(), -1.0f);
}

// The graduation lines stand at 1, 3/4, 1/4 and 0 of the inner height
// (bipolar) or 3/4, 1/2, 1/4 and 0 (unipolar), the centre line in the middle
// or at the bottom; hidden, the graduations keep a tenth of their opacity and
// the centre line half.
TEST_F(FeedbackTracerTest, GraduationsAndCentreLineStandAtTheirFractions)
{
    struct Case
    {
        bool bipolar;
        bool shown;
        // f counts from the top: 1 gives 47.5 and row 48, 3/4 gives row 36, 1/4 row 13, and 0
        // gives 1.5 and row 2. The bipolar centre at 1/2 gives 24.5 and row 25.
        std::vector<int> graduationRows;
        int centreRow;
        // Hidden, a tenth of 255 is 25.5 and rounds to 26, and half of it is 127.5 and rounds to
        // 128.
        int graduationAlpha;
        int centreAlpha;
    };
    // a = 2, ih = 46: a line at f is the row round(f x 46 + 1.5).
    const Case cases[] = {
        {true, true, {48, 36, 13, 2}, 25, 255, 255},
        {false, true, {36, 13, 2}, 48, 255, 255},
        {true, false, {48, 36, 13, 2}, 25, 26, 128},
    };
    for (const Case& c : cases)
    {
        mRoot->RemoveAllAttachedComponents();
        FeedbackTracer* tracer =
            BuildTracer(std::string(R"(line-thickness="2" graduation-color="FF00FF00" )") +
                        R"(center-color="FF0000FF" bipolar=")" + (c.bipolar ? "1" : "0") + R"(")");
        ASSERT_NE(tracer, nullptr) << mBuilder->GetLastError();
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(tracer->GetSlot("ShowFeedback", entry));
        boost::any_cast<UI::SlotFunctionOf<UI::e_void_int>>(entry.value)(c.shown ? 1 : 0);
        // The image starts fully transparent and no samples were sent, so the alpha read at a
        // line's row is that of the line itself.
        juce::Image image(juce::Image::ARGB, 200, 50, true);
        {
            // The Graphics object ends with this block, before the pixels are read.
            juce::Graphics g(image);
            tracer->Paint(g);
        }
        const std::string label =
            std::string(c.bipolar ? "bipolar" : "unipolar") + (c.shown ? "" : ", hidden");
        // Green graduations, a blue centre line.
        for (int row : c.graduationRows)
        {
            const juce::Colour pixel = image.getPixelAt(100, row);
            EXPECT_EQ(pixel.getAlpha(), c.graduationAlpha) << label << ", row " << row;
            EXPECT_GT(pixel.getGreen(), pixel.getBlue()) << label << ", row " << row;
        }
        const juce::Colour centre = image.getPixelAt(100, c.centreRow);
        EXPECT_EQ(centre.getAlpha(), c.centreAlpha) << label;
        EXPECT_GT(centre.getBlue(), centre.getGreen()) << label;
        // Row 30 keeps clear of the lines at 25 and 36 even with a thickness of 2, and it also
        // shows that Paint fills no background.
        EXPECT_EQ(image.getPixelAt(100, 30).getAlpha(), 0) << label << ": nothing between the lines";
    }
}

TEST_F(FeedbackTracerTest, SlotsShowHideAndColour)
{
    FeedbackTracer* tracer = BuildTracer();
    ASSERT_NE(tracer, nullptr) << mBuilder->GetLastError();
    Send(std::vector<float>(10, 0.3f));
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(tracer->GetSlot("ShowFeedback", entry));
    // The slot is copied out because entry is reused for the other slots below.
    const auto show = boost::any_cast<UI::SlotFunctionOf<UI::e_void_int>>(entry.value);
    show(0);
    // Hiding drops the recorded samples at once.
    EXPECT_EQ(tracer->GetSampleCount(), 0u);
    Send(std::vector<float>(10, 0.3f));
    EXPECT_TRUE(tracer->GetHistory().empty()) << "nothing recorded while hidden";
    show(1);
    Send(std::vector<float>(10, 0.3f));
    // Recording starts afresh after showing again: 10 samples, with nothing carried over from
    // before.
    EXPECT_EQ(tracer->GetSampleCount(), 10u);

    ASSERT_TRUE(tracer->GetSlot("SetFeedbackColor", entry));
    const auto colour = boost::any_cast<UI::SlotFunctionOf<UI::e_void_string>>(entry.value);
    colour("0xFF00FF00");
    EXPECT_EQ(tracer->GetFeedbackColour(), juce::Colour(0xFF00FF00u));
    colour("zz");
    // Text that is no colour does not keep the green set before; it gives white with zero alpha,
    // which is invisible.
    EXPECT_EQ(tracer->GetFeedbackColour(), juce::Colour(0x00FFFFFFu));
    ASSERT_TRUE(tracer->GetSlot("SetBipolar", entry));
    boost::any_cast<UI::SlotFunctionOf<UI::e_void_int>>(entry.value)(1);
    EXPECT_TRUE(tracer->IsBipolar());
}

TEST_F(FeedbackTracerTest, HistorySizeAndDataTypeFromTheElement)
{
    // Without a size the history holds the parameter's block: 40 bytes are
    // 10 floats, or 40 bytes.
    FeedbackTracer* tracer = BuildTracer("");
    ASSERT_NE(tracer, nullptr) << mBuilder->GetLastError();
    EXPECT_EQ(tracer->GetHistorySize(), 10u);
    mRoot->RemoveAllAttachedComponents();
    tracer = BuildTracer(R"(feedback-data-type="byte")");
    ASSERT_NE(tracer, nullptr) << mBuilder->GetLastError();
    EXPECT_EQ(tracer->GetHistorySize(), 40u);
    // Bytes are scaled by 255, so the last one, 51, becomes 0.2.
    mTable.parameters[60].data = {0, 255, 51};
    mBuilder->Notify(60);
    EXPECT_NEAR(tracer->GetHistory().back().value, 0.2f, 1e-6f);
    mRoot->RemoveAllAttachedComponents();
    // An unknown type fails the whole build, and the error names the element by its title.
    EXPECT_EQ(BuildTracer(R"(feedback-data-type="double")"), nullptr);
    EXPECT_NE(mBuilder->GetLastError().find("trace: feedback-data-type unknown: double"), std::string::npos);
}

TEST_F(FeedbackTracerTest, APartialHistoryIsDrawnRightAligned)
{
    FeedbackTracer* tracer = BuildTracer(R"(feedback-history-size="100" pretty="0" line-thickness="2")");
    ASSERT_NE(tracer, nullptr) << mBuilder->GetLastError();
    // 50 samples fill half of a history of 100. At 200 / 100 = 2 pixels a sample the trace runs
    // from x = 100 to the right edge, so x = 150 lies on it and x = 50 does not.
    Send(std::vector<float>(50, 1.0f));
    juce::Image image(juce::Image::ARGB, 200, 50, true);
    {
        juce::Graphics g(image);
        tracer->Paint(g);
    }
    // A full-scale unipolar value sits on the top line (y = a = 2); the
    // trace covers the right half only.
    EXPECT_GT(image.getPixelAt(150, 2).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(50, 2).getAlpha(), 0);
}

} // namespace
