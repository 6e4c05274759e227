#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/scopes/Oscilloscope.h"
#include "tests/jucevelkarolib/widgets/QueuedFeedbackStream.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::OpenGLOscilloscope;
using Velkaro::JuceVelkaroLib::Oscilloscope;

std::vector<std::uint8_t> FloatBytes(const std::vector<float>& values)
{
    std::vector<std::uint8_t> bytes(values.size() * sizeof(float));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

TEST(OscilloscopePeriodTest, NotesGiveThePeriodThatRepeatsThemAll)
{
    struct Case
    {
        std::vector<float> frequencies;
        double period;
    };
    const Case cases[] = {
        {{440.0f}, 1.0 / 440.0},
        {{10.0f}, 0.08},                 // capped
        {{440.0f, 220.0f}, 1.0 / 220.0}, // an octave: the longer period alone
        {{0.0f, 880.0f, -3.0f}, 1.0 / 880.0},
        // 1/100 misfits 1/130 by 3/1300 > 0.05 x 1/100: five more periods of
        // 1/130 bring it within the tolerance, 1/100 + 5/130 = 63/1300.
        {{100.0f, 130.0f}, 63.0 / 1300.0},
        // The worst-fitting note is joined first: 1/130 misfits 1/100 more
        // than 1/170 does, and 63/1300 then holds 1/170 within the tolerance.
        // Joining 1/170 first would end at 67/1700.
        {{100.0f, 130.0f, 170.0f}, 63.0 / 1300.0},
        // 1/76 and 1/114 misfit 1/20 alike (by 1/380): the longer one is
        // joined first, 1/20 + 1/76, which then holds 1/114 within the
        // tolerance. Joining 1/114 first would end at the cap.
        {{20.0f, 76.0f, 114.0f}, 1.0 / 20.0 + 1.0 / 76.0},
    };
    for (const Case& c : cases)
    {
        float period = -1.0f;
        ASSERT_TRUE(Oscilloscope::ComputeDisplayPeriod(c.frequencies, period));
        EXPECT_NEAR(period, c.period, 1e-7) << c.frequencies.front();
    }
    float kept = 0.5f;
    EXPECT_FALSE(Oscilloscope::ComputeDisplayPeriod({0.0f, -1.0f}, kept));
    EXPECT_FALSE(Oscilloscope::ComputeDisplayPeriod({}, kept));
    EXPECT_EQ(kept, 0.5f);
}

TEST(OscilloscopeInterpolationTest, PassesThroughItsInnerSamples)
{
    const float rows[][4] = {
        {0.0f, 0.0f, 0.0f, 0.0f}, {-1.0f, 0.5f, 0.25f, 2.0f}, {3.0f, -2.0f, 7.0f, -5.0f}};
    for (const auto& y : rows)
    {
        EXPECT_EQ(Oscilloscope::Interpolate(y[0], y[1], y[2], y[3], 0.0f), y[1]);
        EXPECT_NEAR(Oscilloscope::Interpolate(y[0], y[1], y[2], y[3], 1.0f), y[2], 1e-5f);
    }
    // A straight line stays straight between its samples.
    EXPECT_NEAR(Oscilloscope::Interpolate(0.0f, 1.0f, 2.0f, 3.0f, 0.25f), 1.25f, 1e-6f);
}

class OscilloscopeTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        WidgetParam stream{"Stream"};
        stream.isData = true;
        mTable.parameters[1] = stream;
        WidgetParam notes{"Notes"};
        notes.isData = true;
        notes.data = FloatBytes({0.0f, 0.0f});
        mTable.parameters[2] = notes;
        mTable.parameters[3] = WidgetParam{"Gain"};
    }

    static std::string Element(const std::string& element = "oscilloscope", const std::string& extra = "",
                               int second = 2, const std::string& title = "scope")
    {
        return "<" + element + R"( title=")" + title + R"(" x="0" y="0" w="200" h="100" )" + extra +
               R"(><multiple_params param="1" title="s"/><multiple_params param=")" + std::to_string(second) +
               R"(" title="f"/></)" + element + ">";
    }

    Oscilloscope* BuildShowing()
    {
        if (!Build(Element()))
            return nullptr;
        mRoot->addToDesktop(0);
        mRoot->setVisible(true);
        return Widget<Oscilloscope>("scope");
    }

    // One tick after 20 ms of audio.
    static void Tick(Oscilloscope& scope)
    {
        scope.SetLastReadAgo(std::chrono::milliseconds(20));
        scope.Tick();
    }

    QueuedFeedbackStream mStream{44100.0f};
};

TEST_F(OscilloscopeTest, ElementsAreCheckedAndReadTheirZoom)
{
    struct Case
    {
        std::string element;
        const char* message;
    };
    const Case cases[] = {
        {R"(<oscilloscope title="scope" x="0" y="0" w="9" h="9" param="1"/>)",
         "needs a stream parameter and a frequencies parameter"},
        {Element("oscilloscope", "", 3), "[Oscilloscope] Paremeter used for frequencies data is not a data."},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(c.element)) << c.element;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
    ASSERT_TRUE(Build(Element("oscilloscope", R"(zoom="2.5")") + Element("opengl_oscilloscope", "", 2, "gl")))
        << mBuilder->GetLastError();
    auto* scope = Widget<Oscilloscope>("scope");
    ASSERT_NE(scope, nullptr);
    EXPECT_FLOAT_EQ(scope->GetZoom(), 2.5f);
    EXPECT_EQ(scope->GetFrequencies().size(), 2u) << "one float per four bytes of the notes";
    EXPECT_EQ(scope->GetPeriodSamples(), 882) << "0.02 s at 44.1 kHz";
    EXPECT_EQ(scope->GetDisplay().size(), 200u);
    EXPECT_EQ(scope->GetTextColour().getARGB(), 0xFFAAAAAAu);
    EXPECT_TRUE(scope->IsInitTimerRunning()) << "it polls for its stream";
    EXPECT_NE(Widget<OpenGLOscilloscope>("gl"), nullptr);
}

TEST_F(OscilloscopeTest, ANoteStandsStillFromItsTriggerCrossing)
{
    Oscilloscope* scope = BuildShowing();
    ASSERT_NE(scope, nullptr) << mBuilder->GetLastError();
    mTable.parameters[1].data = StreamAddress(&mStream);
    mBuilder->Notify(1);
    ASSERT_TRUE(scope->HasStream());
    mTable.parameters[2].data = FloatBytes({440.0f, 0.0f});
    mBuilder->Notify(2);
    mStream.PushSine(440.0f, 0.8f, 44100);
    for (int i = 0; i < 4; ++i)
        Tick(*scope);
    EXPECT_EQ(scope->GetPeriodSamples(), 100);
    EXPECT_NEAR(scope->GetDisplayPeriod(), 1.0 / 440.0, 1e-7);
    ASSERT_GT(scope->GetRedrawCount(), 0);
    // One period over 200 pixels from a rising zero crossing: a sine.
    const auto& display = scope->GetDisplay();
    for (int j : {0, 25, 50, 100, 150})
        EXPECT_NEAR(display[static_cast<std::size_t>(j)], 0.8f * std::sin(2.0 * M_PI * j / 200.0), 0.02) << j;
    EXPECT_LE(scope->GetHistory().size(), static_cast<std::size_t>(2 * 100 + 4 + 882 + 100));
}

// A signal on one side of zero triggers at the middle of its swing: rising
// above zero, falling below it, however small it is once it leaves the
// +-0.001 band of silence. How much a tick reads follows the time since
// the last read, which moves the crossing between two samples: the falling
// crossing's place between them must be found as the rising one's is.
TEST_F(OscilloscopeTest, AnOffsetSignalTriggersAtTheMiddleOfItsSwing)
{
    struct Case
    {
        float offset;
        float swing;     // the sine's amplitude around the offset
        int readEveryUs; // the time between two ticks' reads
    };
    const Case cases[] = {{0.5f, 0.3f, 20000},     {-0.5f, 0.3f, 20000},    {0.5f, 0.3f, 22000},
                          {-0.5f, 0.3f, 22000},    {-0.5f, 0.3f, 26000},    {-0.5f, 0.3f, 29000},
                          {0.005f, 0.003f, 20000}, {-0.005f, 0.003f, 22000}};
    int built = 0;
    for (const Case& c : cases)
    {
        const std::string title = "offset" + std::to_string(built++);
        const std::string label =
            std::to_string(c.offset) + " every " + std::to_string(c.readEveryUs) + " us";
        ASSERT_TRUE(Build(Element("oscilloscope", "", 2, title))) << mBuilder->GetLastError();
        if (!mRoot->isOnDesktop())
            mRoot->addToDesktop(0);
        mRoot->setVisible(true);
        Oscilloscope* scope = Widget<Oscilloscope>(title);
        ASSERT_NE(scope, nullptr);
        QueuedFeedbackStream stream{44100.0f};
        mTable.parameters[1].data = StreamAddress(&stream);
        mBuilder->Notify(1);
        mTable.parameters[2].data = FloatBytes({440.0f, 0.0f});
        mBuilder->Notify(2);
        const float direction = c.offset > 0.0f ? 1.0f : -1.0f;
        for (int n = 0; n < 44100; ++n)
            stream.Push(c.offset + direction * c.swing *
                                       static_cast<float>(std::sin(2.0 * M_PI * 440.0 * n / 44100.0)),
                        1);
        for (int i = 0; i < 4; ++i)
        {
            scope->SetLastReadAgo(std::chrono::microseconds(c.readEveryUs));
            scope->Tick();
        }
        ASSERT_GT(scope->GetRedrawCount(), 0) << label;
        const auto& display = scope->GetDisplay();
        // The value a quarter period after the trigger is the swing's peak.
        EXPECT_NEAR(display[0], c.offset, 0.1 * c.swing) << label;
        EXPECT_NEAR(display[50], c.offset + direction * c.swing, 0.1 * c.swing) << label;
        mTable.parameters[1].data = StreamAddress(nullptr);
        mBuilder->Notify(1);
    }
}

// A frame is taken once the history holds more than two periods and four
// samples: 204 samples at 100 samples a period are not enough, 205 are.
TEST_F(OscilloscopeTest, AFrameWaitsForTwoPeriodsAndFourSamples)
{
    Oscilloscope* scope = BuildShowing();
    ASSERT_NE(scope, nullptr) << mBuilder->GetLastError();
    mTable.parameters[1].data = StreamAddress(&mStream);
    mBuilder->Notify(1);
    mTable.parameters[2].data = FloatBytes({440.0f, 0.0f});
    mBuilder->Notify(2);
    mStream.PushSine(440.0f, 0.8f, 204);
    Tick(*scope);
    ASSERT_EQ(scope->GetPeriodSamples(), 100);
    ASSERT_EQ(scope->GetHistory().size(), 204u);
    EXPECT_EQ(scope->GetRedrawCount(), 0);
    mStream.PushSine(440.0f, 0.8f, 1);
    Tick(*scope);
    ASSERT_EQ(scope->GetHistory().size(), 205u);
    EXPECT_EQ(scope->GetRedrawCount(), 1);
}

TEST_F(OscilloscopeTest, SilenceAlreadyShownIsNotRedrawnUntilShownAgain)
{
    Oscilloscope* scope = BuildShowing();
    ASSERT_NE(scope, nullptr) << mBuilder->GetLastError();
    mTable.parameters[1].data = StreamAddress(&mStream);
    mBuilder->Notify(1);
    mStream.PushZeros(44100);
    for (int i = 0; i < 3; ++i)
        Tick(*scope);
    const int drawn = scope->GetRedrawCount();
    EXPECT_EQ(drawn, 1) << "the first silent frame is drawn, the next ones are not";
    scope->NotifyVisibilityChanged(true);
    Tick(*scope);
    Tick(*scope);
    EXPECT_EQ(scope->GetRedrawCount(), drawn + 1);
}

TEST_F(OscilloscopeTest, ALongPauseReadsWhatTheStreamHolds)
{
    Oscilloscope* scope = BuildShowing();
    ASSERT_NE(scope, nullptr) << mBuilder->GetLastError();
    mTable.parameters[1].data = StreamAddress(&mStream);
    mBuilder->Notify(1);
    mStream.PushSine(100.0f, 0.5f, 800);
    // Three seconds do not fit 32 bits of nanoseconds.
    scope->SetLastReadAgo(std::chrono::seconds(3));
    scope->Tick();
    EXPECT_EQ(mStream.Waiting(), 0u);
    EXPECT_EQ(scope->GetHistory().size(), 800u);
}

TEST_F(OscilloscopeTest, AStreamRebindingResetsOrLetsGo)
{
    Oscilloscope* scope = BuildShowing();
    ASSERT_NE(scope, nullptr) << mBuilder->GetLastError();
    mTable.parameters[1].data = StreamAddress(&mStream);
    mBuilder->Notify(1);
    mStream.PushSine(100.0f, 0.5f, 400);
    Tick(*scope);
    EXPECT_FALSE(scope->GetHistory().empty());
    EXPECT_TRUE(scope->isTimerRunning());

    mStream.SetRate(0.0f);
    mBuilder->Notify(1);
    EXPECT_FLOAT_EQ(scope->GetSampleRate(), 44100.0f) << "a rate of 0 keeps the last one";
    EXPECT_FALSE(scope->GetHistory().empty());
    mStream.SetRate(48000.0f);
    mBuilder->Notify(1);
    EXPECT_FLOAT_EQ(scope->GetSampleRate(), 48000.0f);
    EXPECT_EQ(scope->GetPeriodSamples(), 960);
    EXPECT_TRUE(scope->GetHistory().empty());

    // The plug-in frees its rings: the scope forgets the address and stops.
    mTable.parameters[1].data = StreamAddress(nullptr);
    mBuilder->Notify(1);
    EXPECT_FALSE(scope->HasStream());
    EXPECT_FALSE(scope->isTimerRunning());
}

TEST_F(OscilloscopeTest, TheGlowStripsLeaveOutTheBandOfANarrowScope)
{
    ASSERT_TRUE(Build(Element("opengl_oscilloscope"))) << mBuilder->GetLastError();
    auto* scope = Widget<OpenGLOscilloscope>("scope");
    ASSERT_NE(scope, nullptr);
    EXPECT_TRUE(scope->IsOpenGLRendered());
    const auto wide = scope->BuildStrips(1.0f);
    ASSERT_EQ(wide.size(), 6u);
    EXPECT_EQ(wide.front().a.size(), 1u + 15u + 1u) << "one point per block of 13 pixels, then the end";
    EXPECT_EQ(wide.back().argbB, 0xFF46FFC6u);
    // The line edges are g = max(3.4 s, 1.5) away from the flat centre line.
    EXPECT_NEAR(wide[4].a[5].y - wide[4].b[5].y, 3.4f, 1e-5f);
    EXPECT_NEAR(scope->BuildStrips(0.1f)[4].a[5].y - 50.0f, 1.5f, 1e-5f);

    scope->setSize(10, 100);
    const auto narrow = scope->BuildStrips(1.0f);
    EXPECT_EQ(narrow.size(), 4u) << "no envelope band below 15 pixels";
    scope->setSize(0, 100);
    EXPECT_TRUE(scope->BuildStrips(1.0f).empty());
}

} // namespace
