/*
 * Checks the spectrum widget from its XML attributes to the pixels it draws. The fixture tests
 * build it from markup, write a SineStream address into the parameter table and call Notify, which
 * binds the stream and sets the analysis rate. Samples then pass through ProcessStreams into the
 * analysis, and BuildCurve turns the result into points, so the calls must come in that order.
 * Painting is checked on an in-memory image; the last test draws through a real OpenGL context and
 * reads the rows back.
 */
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/widgets/signals/AnalyserView.h"
#include "tests/jucevelkarolib/declarativeui/OpenGLTestSupport.h"
#include "tests/jucevelkarolib/widgets/QueuedFeedbackStream.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::Spectrum;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// A stream whose samples are a sine, made on demand.
class SineStream : public Velkaro::WrapperLib::IFeedbackStream
{
public:
    explicit SineStream(float rate) : mRate(rate) {}
    float GetSampleRate() const noexcept override { return mRate; }
    // Hands out at most mWaiting samples, so a test sets that field to decide how much sound is
    // ready and reads it to see what was pulled. With 4096 waiting and maxCount 1024 it returns
    // 1024 and leaves 3072.
    std::size_t Pop(float* out, std::size_t maxCount) noexcept override
    {
        const std::size_t n = std::min(maxCount, mWaiting);
        // mPhase runs on between calls, so a tone read in several pieces has no jump at the joins.
        // At a rate of 48000 one period of the 1000 Hz tone takes 48 samples.
        for (std::size_t i = 0; i < n; ++i, ++mPhase)
            out[i] = mAmplitude *
                     static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(mPhase) / mRate));
        mWaiting -= n;
        return n;
    }
    std::size_t GetReadyCount() const noexcept override { return mWaiting; }
    std::size_t mWaiting = 0;
    float mAmplitude = 0.5f;

private:
    float mRate;
    std::size_t mPhase = 0;
};

class SpectrumTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (std::uint32_t id : {2u, 3u, 4u})
        {
            WidgetParam stream{"Stream " + std::to_string(id)};
            stream.isData = true;
            mTable.parameters[id] = stream;
        }
        mTable.parameters[9] = WidgetParam{"Gain"};
    }

    // Builds a 200 by 100 spectrum on parameter 2, with the given attributes pasted into its tag.
    // A failed build is recorded with the builder's message and gives nullptr, so callers assert
    // the result before using it.
    Spectrum* BuildSpectrum(const std::string& attributes)
    {
        if (!Build(R"(<spectrum title="s" param="2" x="0" y="0" w="200" h="100" )" + attributes + "/>"))
        {
            ADD_FAILURE() << mBuilder->GetLastError();
            return nullptr;
        }
        return Widget<Spectrum>("s");
    }

    // F has to be exactly the function type stored in the entry: any_cast throws bad_any_cast on
    // another one, even where a conversion exists.
    template <class F> static F SlotOf(SmartComponent& component, const char* name)
    {
        UI::SignalSlotEntry entry;
        EXPECT_TRUE(component.GetSlot(name, entry)) << name;
        return boost::any_cast<F>(entry.value);
    }
};

TEST_F(SpectrumTest, BadElementsFailWithTheirReason)
{
    struct Case
    {
        const char* element;
        const char* message;
    };
    // The last two rows put min-db above max-db and then equal to it: an empty range is refused as
    // well as a reversed one.
    const Case cases[] = {
        {R"(<spectrum title="s" x="0" y="0" w="9" h="9"/>)", "s: Stream parameter ID is mandatory."},
        {R"(<spectrum title="s" param="2" alpha-mapping-order="0" w="9" h="9"/>)",
         "s: Exponential mapping can't have 0 order (not defined)"},
        {R"(<spectrum title="s" param="9" w="9" h="9"/>)", "Spectrum : Gain param must be a stream data."},
        {R"(<spectrum title="s" param="2" window-size-samples="1000" w="9" h="9"/>)",
         "s: Parameter window-size-samples must be a power of two."},
        {R"(<spectrum title="s" param="2" frequency-axis="mel" w="9" h="9"/>)",
         "s: Parameter frequency-axis has unknown value: mel. Can only be log or lin"},
        {R"(<spectrum title="s" param="2" hop-size-ms="5" overlap-factor="2" w="9" h="9"/>)",
         "s: hop-size and overlap-factor are exclusive."},
        {R"(<spectrum title="s" param="2" display-mode="bars" w="9" h="9"/>)",
         "s: Parameter display-mode has unknown value: bars. Can only be curve, curve-gradient or gradient"},
        {R"(<spectrum title="s" param="2" db-lines-interval="0" w="9" h="9"/>)",
         "s: Attribute db-lines-interval has value: 0. Should be > 0 "},
        {R"(<spectrum title="s" param="2" min-db="0" max-db="-10" w="9" h="9"/>)",
         "s: Attribute min-db must be below max-db"},
        {R"(<spectrum title="s" param="2" min-db="-10" max-db="-10" w="9" h="9"/>)",
         "s: Attribute min-db must be below max-db"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(c.element)) << c.element;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(SpectrumTest, StreamColoursAreNumberedFromTwoStreamsOn)
{
    // A single stream takes the plain spectrum-color attribute. With three the suffix counts from
    // 1, so spectrum-color-1 colours index 0 and spectrum-color-3 index 2; index 1 has no
    // attribute and must show its default.
    ASSERT_TRUE(Build(R"(<spectrum title="one" param="2" spectrum-color="FF112233" x="0" y="0" w="9" h="9"/>
        <spectrum title="three" spectrum-color-1="FF000001" spectrum-color-3="FF000003" x="0" y="0" w="9" h="9">
          <multiple_params param="2"/><multiple_params param="3"/><multiple_params param="4"/></spectrum>)"))
        << mBuilder->GetLastError();
    EXPECT_EQ(Widget<Spectrum>("one")->GetStreamColour(0).getARGB(), 0xFF112233u);
    auto* three = Widget<Spectrum>("three");
    ASSERT_EQ(three->GetStreamCount(), 3u);
    EXPECT_EQ(three->GetStreamColour(0).getARGB(), 0xFF000001u);
    EXPECT_EQ(three->GetStreamColour(1).getARGB(), 0xFFFFE4C4u);
    EXPECT_EQ(three->GetStreamColour(2).getARGB(), 0xFF000003u);

    using SetColour = UI::SlotFunctionOf<UI::e_void_string>;
    // The slot takes no stream index. Reading index 1 after this call, 2 after the next and 0
    // after the later ones shows that its effect is not confined to the first stream.
    SlotOf<SetColour>(*three, "SetSpectrumColor")("ff00ff00");
    EXPECT_EQ(three->GetStreamColour(1).getARGB(), 0xFF00FF00u);
    SlotOf<SetColour>(*three, "SetSpectrumColor")("zz");
    EXPECT_EQ(three->GetStreamColour(2).getARGB(), 0x00FFFFFFu);
    // 32 bits at most: all of them set is still a colour, one more digit is not.
    SlotOf<SetColour>(*three, "SetSpectrumColor")("ffffffff");
    EXPECT_EQ(three->GetStreamColour(0).getARGB(), 0xFFFFFFFFu);
    // Nine digits make 2 to the power 32, which needs 33 bits. It is handled like unreadable text
    // and not cut to its low 32 bits, which would give 0.
    SlotOf<SetColour>(*three, "SetSpectrumColor")("100000000");
    EXPECT_EQ(three->GetStreamColour(0).getARGB(), 0x00FFFFFFu);
}

TEST_F(SpectrumTest, StreamsBindFromTheirDataAndTheRateOfTheLastBoundIsAnalysed)
{
    // Indices follow the order of the multiple_params elements: parameter 2 becomes stream 0 and
    // parameter 3 stream 1.
    ASSERT_TRUE(Build(R"(<spectrum title="s" x="0" y="0" w="200" h="100">
          <multiple_params param="2"/><multiple_params param="3"/></spectrum>)"))
        << mBuilder->GetLastError();
    auto* spectrum = Widget<Spectrum>("s");
    EXPECT_FLOAT_EQ(spectrum->GetAnalysis().GetSampleRate(), 0.0f) << "no stream address yet";
    SineStream first(48000.0f);
    SineStream other(44100.0f);
    mTable.parameters[2].data = StreamAddress(&first);
    mBuilder->Notify(2);
    EXPECT_TRUE(spectrum->isTimerRunning());
    EXPECT_FLOAT_EQ(spectrum->GetAnalysis().GetSampleRate(), 48000.0f);
    EXPECT_EQ(spectrum->GetAnalysis().GetColumns(), 200);
    mTable.parameters[3].data = StreamAddress(&other);
    mBuilder->Notify(3);
    EXPECT_EQ(spectrum->GetAnalysis().GetStream(1), &other);
    EXPECT_FLOAT_EQ(spectrum->GetAnalysis().GetSampleRate(), 44100.0f) << "one analysis, the last rate";
    EXPECT_TRUE(spectrum->isTimerRunning());

    // The host's new rate arrives one stream at a time.
    SineStream firstAt96(96000.0f);
    SineStream otherAt96(96000.0f);
    struct Step
    {
        std::uint32_t paramId;
        SineStream* stream;
        std::size_t index;
    };
    // After the first step stream 0 is at 96000 while stream 1 still has its 44100 address. The
    // binding must hold through this mixed state, so the checks run after each step and not just
    // at the end.
    for (const Step& step : {Step{2, &firstAt96, 0}, Step{3, &otherAt96, 1}})
    {
        mTable.parameters[step.paramId].data = StreamAddress(step.stream);
        mBuilder->Notify(step.paramId);
        EXPECT_EQ(spectrum->GetAnalysis().GetStream(step.index), step.stream) << step.paramId;
        EXPECT_FLOAT_EQ(spectrum->GetAnalysis().GetSampleRate(), 96000.0f) << step.paramId;
        EXPECT_TRUE(spectrum->isTimerRunning()) << step.paramId;
    }
    // Stream 1 is still bound here: one missing address is enough to stop the timer.
    mTable.parameters[2].data = StreamAddress(nullptr);
    mBuilder->Notify(2);
    EXPECT_FALSE(spectrum->isTimerRunning()) << "a null address stops the pulling";
}

TEST_F(SpectrumTest, DbLinesStepFromTheTopOfTheRange)
{
    auto* spectrum = BuildSpectrum("");
    ASSERT_NE(spectrum, nullptr);
    std::vector<int> expected;
    for (int l = 0; l > -160; l -= 12)
        expected.push_back(l);
    EXPECT_EQ(spectrum->DbLineLevels(), expected) << "0 lies on the top edge and is dropped when drawn";
    using SetScale = UI::SlotFunctionOf<UI::e_void_int_int>;
    // The arguments are the bottom and the top of the range. With -90 and 6 the levels run from 0
    // down to -84: they stay on multiples of 12 and do not start at 6, and -96 would fall out of
    // range.
    SlotOf<SetScale>(*spectrum, "SetdBScale")(-90, 6);
    EXPECT_EQ(spectrum->DbLineLevels().front(), 0);
    EXPECT_EQ(spectrum->DbLineLevels().back(), -84);
}

// Ink bounds of what a widget paints inside a region of its image.
struct InkBounds
{
    // -1 on all four sides means that no ink was found. The bounds are inclusive: right is the
    // last inked column, not one past it.
    int left = -1, right = -1, top = -1, bottom = -1;
};

InkBounds InkIn(const juce::Image& image, juce::Rectangle<int> region)
{
    InkBounds ink;
    region = region.getIntersection(image.getBounds());
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 0)
            {
                // The unset value -1 has to be tested for here, as it would win each std::min;
                // std::max replaces it without a test. Ink at x 7 and then at 3 gives left 3 and
                // right 7.
                ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = ink.top < 0 ? y : std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

juce::Image PaintedImage(Spectrum& spectrum)
{
    juce::Image image(juce::Image::ARGB, spectrum.getWidth(), spectrum.getHeight(), true);
    juce::Graphics g(image);
    spectrum.Paint(g);
    return image;
}

// The label boxes are sized by the font's height in points fp (its height
// times its typeface's height-to-points factor): a dB label is
// right-justified in a box 3 fp wide, and is left out when its line lies
// within 1.1 fp of the top edge.
TEST_F(SpectrumTest, DbLabelsEndThreeFontPointHeightsFromTheLeft)
{
    struct Case
    {
        int height;
        bool drawn; // the -12 dB label, 12 / 160 of the height down
    };
    // The -12 dB line lies 30, 18 and 15 pixels below the top. The last two fall on either side of
    // the 1.1 fp limit only while fp is between about 13.6 and 16.4, so another fontsize needs
    // other heights.
    for (const Case c : {Case{400, true}, Case{240, true}, Case{200, false}})
    {
        ASSERT_TRUE(Build(R"(<spectrum title="s" param="2" x="0" y="0" w="300" h=")" +
                          std::to_string(c.height) + R"(" fontsize="14"/>)"))
            << mBuilder->GetLastError();
        auto* spectrum = Widget<Spectrum>("s");
        ASSERT_NE(spectrum, nullptr);
        const float fp = spectrum->GetFontSize();
        const juce::Image image = PaintedImage(*spectrum);
        const float line = 12.0f * static_cast<float>(c.height) / 160.0f;
        // The strip searched is fp tall and centred on the line: a line at 30 with an fp of 15
        // gives rows 22 to 36. Its 100 columns reach past the label box, so ink beyond 3 fp is
        // noticed too.
        const int top = static_cast<int>(line - 0.5f * fp);
        const InkBounds ink = InkIn(image, {0, top, 100, static_cast<int>(fp)});
        if (c.drawn)
        {
            EXPECT_GT(ink.right, static_cast<int>(3.0f * fp) - 5) << c.height << ", fp " << fp;
            EXPECT_LE(ink.right, static_cast<int>(3.0f * fp)) << c.height << ", fp " << fp;
        }
        else
            EXPECT_EQ(ink.right, -1) << c.height << ": within 1.1 fp of the top";
        mRoot->RemoveAllAttachedComponents();
    }
}

// Frequency labels are centred on their grid position in boxes 100 wide and
// fp tall, at the top edge or, bottom-justified, from 0.8 fp above the bottom
// edge: the painted ink is that of the three texts drawn in those boxes.
TEST_F(SpectrumTest, FrequencyLabelsAreCentredOnTheirFrequency)
{
    SineStream stream(48000.0f);
    for (const bool onTop : {true, false})
    {
        const char* where = onTop ? "on top" : "at the bottom";
        // Clears the address left by the previous round, so that the widget is built unbound both
        // times and binds at the Notify below.
        mTable.parameters[2].data.clear();
        // The dB labels are switched off because their ink would count as a difference when the
        // whole images are compared.
        ASSERT_TRUE(Build(
            std::string(R"(<spectrum title="s" param="2" x="0" y="0" w="300" h="200" fontsize="14" )") +
            R"(display-amplitude-labels="0" frequency-labels-on-top=")" + (onTop ? "1" : "0") + R"("/>)"))
            << mBuilder->GetLastError();
        auto* spectrum = Widget<Spectrum>("s");
        ASSERT_NE(spectrum, nullptr);
        mTable.parameters[2].data = StreamAddress(&stream);
        mBuilder->Notify(2);
        const auto& labels = spectrum->GetAnalysis().GetLabels();
        ASSERT_EQ(labels.size(), 3u);
        const float fp = spectrum->GetFontSize();
        const juce::Image painted = PaintedImage(*spectrum);

        juce::Image expected(juce::Image::ARGB, 300, 200, true);
        {
            // The reference uses the widget's own font and draws with the same renderer, so the
            // test does not depend on which font is installed. The block ends the Graphics before
            // the pixels are read.
            juce::Graphics g(expected);
            g.setFont(spectrum->GetScaledFont());
            g.setColour(juce::Colours::white);
            for (const auto& label : labels)
            {
                // Half the box width is taken off to centre the text: a position of 120 gives a
                // box from 70 to 170. The cast drops the fraction, so a label painted with other
                // rounding could differ by a pixel.
                const int x = static_cast<int>(label.position - 50.0f);
                if (onTop)
                    g.drawText(label.text, x, 0, 100, static_cast<int>(fp), juce::Justification::centred,
                               false);
                else
                    g.drawText(label.text, x, static_cast<int>(200.0f - 0.8f * fp), 100, static_cast<int>(fp),
                               juce::Justification::centredBottom, false);
            }
        }
        int inked = 0;
        int differing = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
            {
                const bool ink = expected.getPixelAt(x, y).getAlpha() > 0;
                inked += ink ? 1 : 0;
                differing += ink != (painted.getPixelAt(x, y).getAlpha() > 0) ? 1 : 0;
            }
        // Two blank images would also agree everywhere, so this makes sure that there was text to
        // compare.
        EXPECT_GT(inked, 0) << where;
        EXPECT_EQ(differing, 0) << where;
        mRoot->RemoveAllAttachedComponents();
    }
}

TEST_F(SpectrumTest, CurveOfASineAndAutoScaleThatAPressEmpties)
{
    auto* spectrum =
        BuildSpectrum(R"(db-auto-scale="1" display-mode="curve-gradient" window-size-samples="1024")");
    ASSERT_NE(spectrum, nullptr);
    SineStream stream(48000.0f);
    mTable.parameters[2].data = StreamAddress(&stream);
    mBuilder->Notify(2);
    // 4096 samples are four windows of 1024, enough for a frame. ProcessStreams has to take them
    // in before BuildCurve can show them.
    stream.mWaiting = 4096;
    ASSERT_TRUE(spectrum->GetAnalysis().ProcessStreams());
    spectrum->BuildCurve(0);
    EXPECT_LE(spectrum->GetMaxDb(), 36.0f);
    EXPECT_GE(spectrum->GetMinDb(), -280.0f);
    EXPECT_LT(spectrum->GetMinDb(), spectrum->GetMaxDb());
    float highest = 0.0f;
    float brightest = 0.0f;
    // y counts upwards from the bottom edge, so 100 is the top of this widget. In the gradient
    // points y is a brightness instead, with 1 for the loudest column.
    for (std::size_t j = 0; j < 200; ++j)
    {
        const float y = spectrum->GetCurvePoints(0)[j].y;
        EXPECT_GE(y, 0.0f);
        EXPECT_LE(y, 100.0f);
        highest = std::max(highest, y);
        brightest = std::max(brightest, spectrum->GetGradientPoints(0)[j].y);
    }
    EXPECT_FLOAT_EQ(highest, 100.0f) << "the loudest column reaches the top of the widened range";
    EXPECT_FLOAT_EQ(brightest, 1.0f);

    using Display = UI::SlotFunctionOf<UI::e_void_int_int>;
    // The slot counts streams from 1, so this switches off index 0.
    SlotOf<Display>(*spectrum, "DisplaySpectrum")(1, 0);
    EXPECT_FALSE(spectrum->GetAnalysis().IsEnabled(0));
    SlotOf<Display>(*spectrum, "DisplaySpectrum")(5, 1); // no such stream
    SlotOf<Display>(*spectrum, "DisplaySpectrum")(1, 1);
    EXPECT_TRUE(spectrum->GetAnalysis().IsEnabled(0));

    spectrum->mouseDown(MouseAt(*spectrum, 5.0f, 5.0f));
    EXPECT_EQ(spectrum->GetMinDb(), Spectrum::kEmptyMin);
    EXPECT_EQ(spectrum->DbLineLevels().front(), -180) << "an empty range draws its grid at -220..-180";
}

// The pull only runs while the widget is on screen and every stream is
// bound: until then the samples wait in their rings.
// The automatic range widens to the levels drawn, but never above 36 dB nor
// below -280 dB.
TEST_F(SpectrumTest, AutoScaleStopsAtThirtySixAndMinusTwoHundredEightyDecibels)
{
    auto* spectrum = BuildSpectrum(R"(db-auto-scale="1" window-size-samples="1024")");
    ASSERT_NE(spectrum, nullptr);
    SineStream stream(48000.0f);
    stream.mAmplitude = 1000.0f; // about +60 dB
    mTable.parameters[2].data = StreamAddress(&stream);
    mBuilder->Notify(2);
    // Before any frame every column reads nothing (-300 dB).
    spectrum->mouseDown(MouseAt(*spectrum, 5.0f, 5.0f));
    spectrum->BuildCurve(0);
    EXPECT_EQ(spectrum->GetMinDb(), -280.0f);
    stream.mWaiting = 4096;
    ASSERT_TRUE(spectrum->GetAnalysis().ProcessStreams());
    // Emptied again, the range keeps nothing from the silent curve, and its maximum comes from the
    // loud sine alone. About 60 dB would pass the limit by 24, so exactly 36 is left.
    spectrum->mouseDown(MouseAt(*spectrum, 5.0f, 5.0f));
    spectrum->BuildCurve(0);
    EXPECT_EQ(spectrum->GetMaxDb(), 36.0f);
}

// The callback is called by hand, so no message loop has to run and each state is checked on its
// own. mWaiting is the evidence: it falls only when samples are popped.
TEST_F(SpectrumTest, TimerPullsOnlyWhileShowingAndEveryStreamIsBound)
{
    ASSERT_TRUE(Build(R"(<spectrum title="s" x="0" y="0" w="200" h="100" window-size-samples="1024">
          <multiple_params param="2"/><multiple_params param="3"/></spectrum>)"))
        << mBuilder->GetLastError();
    auto* spectrum = Widget<Spectrum>("s");
    SineStream first(48000.0f);
    SineStream second(48000.0f);
    first.mWaiting = second.mWaiting = 4096;
    mTable.parameters[2].data = StreamAddress(&first);
    mBuilder->Notify(2);
    // isShowing needs a window on the desktop as well as visible components, so the root gets one
    // before the first check.
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    ASSERT_TRUE(spectrum->isShowing());
    spectrum->timerCallback();
    EXPECT_EQ(first.mWaiting, 4096u) << "the second stream is not bound yet";

    mTable.parameters[3].data = StreamAddress(&second);
    mBuilder->Notify(3);
    mRoot->setVisible(false);
    spectrum->timerCallback();
    EXPECT_EQ(first.mWaiting, 4096u) << "not showing";

    mRoot->setVisible(true);
    spectrum->timerCallback();
    EXPECT_LT(first.mWaiting, 4096u);
    EXPECT_LT(second.mWaiting, 4096u);
    EXPECT_TRUE(spectrum->GetAnalysis().HasData(0));
    mRoot->removeFromDesktop();
}

// Clipped, every column stays inside the widget; unclipped, the quiet
// columns fall below its bottom edge.
TEST_F(SpectrumTest, ClippingKeepsTheCurveInsideTheWidget)
{
    // One stream for both widgets: the parameter keeps its address.
    SineStream stream(48000.0f);
    for (const bool clip : {true, false})
    {
        mRoot->RemoveAllAttachedComponents();
        // Raising min-db to -20 puts the columns away from 1000 Hz under the bottom edge. With 20
        // dB over 100 pixels, 5 for each dB, a column 10 dB below the range would lie at y -50.
        auto* spectrum =
            BuildSpectrum(std::string(R"(window-size-samples="1024" min-db="-20" clip-curve-in-bounds=")") +
                          (clip ? "1" : "0") + "\"");
        ASSERT_NE(spectrum, nullptr);
        mTable.parameters[2].data = StreamAddress(&stream);
        mBuilder->Notify(2);
        stream.mWaiting = 4096;
        ASSERT_TRUE(spectrum->GetAnalysis().ProcessStreams());
        spectrum->BuildCurve(0);
        float lowest = 0.0f;
        for (const auto& point : spectrum->GetCurvePoints(0))
            lowest = std::min(lowest, point.y);
        if (clip)
            EXPECT_FLOAT_EQ(lowest, 0.0f);
        else
            EXPECT_LT(lowest, 0.0f);
    }
}

// The dB lines of the OpenGL pass start 3.2 fp from the left edge, leaving
// room for the dB labels, and a line within 1.1 fp of the top edge is left
// out; an emptied automatic range draws its grid over -220 .. -180 dB.
// Without a bound stream there is no frequency grid: only dB lines are drawn.
TEST(SpectrumOpenGLTest, DbLinesStartAfterTheLabelsAndStayClearOfTheTop)
{
    struct Case
    {
        const char* attributes;
        bool emptied; // the automatic range emptied by a press
        int hi;
        int lo;
    };
    const Case cases[] = {
        {"", false, 0, -160},
        {R"(db-auto-scale="1")", true, -180, -220},
    };
    // This test does without the fixture, so it starts JUCE itself. Declared first, the
    // initialiser is destroyed last, after the components below.
    juce::ScopedJuceInitialiser_GUI toolkit;
    SmartComponent scratch("scratch");
    ParameterTable table;
    WidgetParam stream{"Stream"};
    stream.isData = true;
    table.parameters[2] = stream;
    WidgetBuilder generator(&scratch, table);
    opengl_test::OpenGLHost host;
    if (!host.Start())
        GTEST_SKIP() << "no OpenGL context here";
    for (const Case& c : cases)
    {
        // rapidxml parses in place and its nodes point into this buffer, so xml must be writable
        // and is declared before document in order to outlive it.
        std::string xml =
            std::string(R"(<spectrum param="2" fontsize="14" grid-color="FFFFFFFF" )") + c.attributes + "/>";
        rapidxml::xml_document<char> document;
        document.parse<0>(xml.data());
        std::unique_ptr<SmartComponent> made =
            Spectrum::Create(document.first_node(), "s", generator.GetShared());
        // This plain pointer stays valid when made is moved into AttachComponent below: the move
        // passes on ownership and leaves the object where it is.
        auto* view = dynamic_cast<Spectrum*>(made.get());
        ASSERT_NE(view, nullptr);
        view->setBounds(0, 0, 64, 64);
        host.root.addAndMakeVisible(view);
        host.root.AttachComponent(std::move(made));
        view->InheritRenderContext();
        if (c.emptied)
            view->mouseDown(MouseAt(*view, 5.0f, 5.0f));
        const float fp = view->GetFontSize();
        std::vector<juce::uint8> pixels;
        ASSERT_TRUE(host.RenderRoot(pixels));
        const auto lit = [&](int x, int row)
        { return opengl_test::OpenGLHost::At(pixels, x, row).getRed() > 128; };
        // Levels every 12 dB down from hi over 64 rows from the bottom: the
        // line of level l, one pixel tall from y = (l - lo) * 64 / (hi - lo),
        // covers the row whose centre it holds.
        std::vector<int> rows;
        for (int row = 0; row < 64; ++row)
            if (lit(63, row))
                rows.push_back(row);
        std::vector<int> expected;
        for (int l = c.hi; l > c.lo; l -= 12)
        {
            // In the second case -192 gives y = 28 * 64 / 40 = 44.8. The line from 44.8 to 45.8
            // holds the centre 45.5 of row 45, which is ceil(44.3). Levels go down while rows were
            // gathered upwards, so each is inserted in front.
            const float y = static_cast<float>(l - c.lo) * 64.0f / static_cast<float>(c.hi - c.lo);
            if (64.0f - y > 1.1f * fp)
                expected.insert(expected.begin(), static_cast<int>(std::ceil(y - 0.5f)));
        }
        EXPECT_EQ(rows, expected) << c.hi << " .. " << c.lo << ", fp " << fp;
        ASSERT_FALSE(rows.empty());
        // Walks along the lowest line to its first lit pixel, where the label margin ends. The
        // bound of 64 stops the search if none is lit.
        int first = 0;
        while (first < 64 && !lit(first, rows.front()))
            ++first;
        EXPECT_NEAR(first, 3.2f * fp, 1.0f) << "fp " << fp;
        // GL objects can only be released with their context current, so the closing call goes
        // through RunOnGL, and it runs while the view is still attached. Do not use view after the
        // removal that follows.
        host.RunOnGL([&] { view->OpenGLContextClosing(); });
        host.root.RemoveAllAttachedComponents();
    }
}

} // namespace
