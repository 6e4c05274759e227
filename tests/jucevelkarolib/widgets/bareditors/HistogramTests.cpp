/*
 * Tests the histogram widget from both of its sides: the bars it displays and the parameters it
 * writes. Each test builds a histogram from XML over the fixture's parameter table, then drives it
 * with synthetic mouse events, named slots, direct calls or parameter changes from the plug-in
 * side. Results are read from the displayed values, from the table and from the gesture log, which
 * also shows the order of writes. Expected numbers follow from the geometry: x divided by 20 gives
 * the bar, and 1 - y / 100 gives its level.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/bareditors/Histogram.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::Histogram;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// Eight bars 20 pixels wide (160 x 100) on parameters 100 .. 107.
class HistogramTest : public WidgetFixture
{
protected:
    // Can run more than once in a test: it makes a new builder and empties the root, so the
    // pointer from an earlier call must be replaced by the new one. Parameter values stay in the
    // table and carry over to the next histogram.
    Histogram* BuildHistogram(const std::string& attributes = "", int parameters = 8)
    {
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        std::string params;
        for (int i = 0; i < parameters; ++i)
        {
            const auto id = static_cast<std::uint32_t>(100 + i);
            // An existing entry is kept, so a test can prepare a parameter before building, as the
            // discrete test does with 100.
            if (mTable.parameters.count(id) == 0)
                mTable.parameters[id] = WidgetParam{"Harmonic " + std::to_string(i + 1)};
            params += R"(<multiple_params param=")" + std::to_string(id) + R"("/>)";
        }
        if (!Build(R"(<histogram title="h" x="0" y="0" w="160" h="100" bars-count="8" )" + attributes + ">" +
                   params + "</histogram>"))
        {
            // Kept for the test that expects the build to fail, and shown by the others when it
            // fails unexpectedly.
            mLastError = mBuilder->GetLastError();
            return nullptr;
        }
        // From here on the log holds only what the test itself causes.
        mTable.log.clear();
        return Widget<Histogram>("h");
    }

    // A press at the first point, drags through the others, a release.
    static void Stroke(Histogram& histogram, const std::vector<juce::Point<float>>& points,
                       juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Needs at least one point. With a single one the stroke is a plain click, and the release
        // always repeats the last position.
        histogram.mouseDown(MouseAt(histogram, points.front().x, points.front().y, mods));
        for (std::size_t i = 1; i < points.size(); ++i)
            histogram.mouseDrag(MouseAt(histogram, points[i].x, points[i].y, mods));
        histogram.mouseUp(MouseAt(histogram, points.back().x, points.back().y, mods));
    }

    // The value on the parameter side, which differs from the displayed bar when the histogram has
    // a shift.
    float Sent(int bar) { return mTable.parameters[static_cast<std::uint32_t>(100 + bar)].value; }

    std::string mLastError;
};

TEST_F(HistogramTest, PositionsMapToBarsAndValues)
{
    Histogram* histogram = BuildHistogram();
    ASSERT_NE(histogram, nullptr) << mLastError;
    EXPECT_EQ(histogram->BarAt(-5.0f), 0);
    // 39.9 / 20 is 1.995, which is cut down to bar 1 rather than rounded to 2.
    EXPECT_EQ(histogram->BarAt(39.9f), 1);
    EXPECT_EQ(histogram->BarAt(500.0f), 7) << "beyond the width: the last bar";
    EXPECT_FLOAT_EQ(histogram->ValueAt(-20.0f), 1.0f);
    EXPECT_FLOAT_EQ(histogram->ValueAt(250.0f), 0.0f);
    // y grows downwards, so a quarter of the height from the top is 1 - 25 / 100 = 0.75.
    EXPECT_FLOAT_EQ(histogram->ValueAt(25.0f), 0.75f);
}

TEST_F(HistogramTest, DrawingIsOneGesturePerStroke)
{
    Histogram* histogram = BuildHistogram();
    ASSERT_NE(histogram, nullptr) << mLastError;
    // The first two points lie on bar 0 and set 0.5 and then 0.75 under one begin. The third
    // enters bar 1 and sets 0.25. Bar 0 is not ended when the mouse leaves it: both gestures stay
    // open until the release.
    Stroke(*histogram, {{5.0f, 50.0f}, {6.0f, 25.0f}, {25.0f, 75.0f}});
    EXPECT_EQ(mTable.log, (GestureLog{"begin 100", "set 100 0.500", "set 100 0.750", "begin 101",
                                      "set 101 0.250", "end 100", "end 101"}));
    EXPECT_FLOAT_EQ(histogram->GetValues()[0], 0.75f);
    EXPECT_FLOAT_EQ(histogram->GetValues()[1], 0.25f);
    ExpectBalancedGestures(mTable.log);
}

TEST_F(HistogramTest, TheLineToolDrawsTheSameLineEitherWay)
{
    Histogram* histogram = BuildHistogram();
    ASSERT_NE(histogram, nullptr) << mLastError;
    histogram->SwitchTool(Histogram::kLine);
    // The ends are the middles of bars 0 and 7, at levels 0.2 and 0.9. The rise of 0.7 over seven
    // steps is 0.1 a bar, so bar 3 stands at 0.5.
    Stroke(*histogram, {{10.0f, 80.0f}, {150.0f, 10.0f}});
    const std::vector<float> forward = histogram->GetValues();
    EXPECT_FLOAT_EQ(forward[0], 0.2f);
    EXPECT_FLOAT_EQ(forward[7], 0.9f);
    EXPECT_NEAR(forward[3], 0.2f + 3.0f * 0.1f, 1e-6f);
    // Without the reset, values left from the first stroke would satisfy the comparison even if
    // the second drew nothing.
    histogram->ResetValues();
    Stroke(*histogram, {{150.0f, 10.0f}, {10.0f, 80.0f}});
    for (std::size_t i = 0; i < forward.size(); ++i)
        EXPECT_NEAR(histogram->GetValues()[i], forward[i], 1e-6f) << "bar " << i;
}

TEST_F(HistogramTest, RestrictedHarmonicsAreLeftToTheSlots)
{
    Histogram* histogram = BuildHistogram();
    ASSERT_NE(histogram, nullptr) << mLastError;
    histogram->SwitchRestriction(1);
    histogram->SwitchTool(Histogram::kLine);
    // A line along the top edge would set every bar to 1. Mode 1 protects the even harmonics,
    // which are the odd bar indices since harmonics count from 1.
    Stroke(*histogram, {{10.0f, 0.0f}, {150.0f, 0.0f}});
    for (int bar = 0; bar < 8; ++bar)
        EXPECT_FLOAT_EQ(histogram->GetValues()[static_cast<std::size_t>(bar)], bar % 2 == 0 ? 1.0f : 0.0f)
            << "harmonic " << bar + 1;
    histogram->SineHarmonics();
    for (int bar = 0; bar < 8; ++bar)
        EXPECT_FLOAT_EQ(Sent(bar), bar == 0 ? 1.0f : 0.0f) << "the slots write restricted bars too";
}

// A restriction mode and the harmonics it leaves free to draw, numbered from 1, so harmonic n is
// bar n - 1.
struct RestrictionCase
{
    int mode;
    std::vector<int> freeHarmonics;
};

class HistogramRestrictions : public HistogramTest, public ::testing::WithParamInterface<RestrictionCase>
{
};

TEST_P(HistogramRestrictions, ProtectAFamilyOfHarmonics)
{
    Histogram* histogram = BuildHistogram();
    ASSERT_NE(histogram, nullptr) << mLastError;
    histogram->SwitchRestriction(GetParam().mode);
    std::vector<int> free;
    for (int bar = 0; bar < 8; ++bar)
        if (!histogram->IsRestricted(bar))
            free.push_back(bar + 1);
    EXPECT_EQ(free, GetParam().freeHarmonics);
}

// Mode 3 leaves the powers of two and mode 4 the multiples of three. Mode 9 stands for an unknown
// mode, which restricts nothing, just like 0.
INSTANTIATE_TEST_SUITE_P(Cases, HistogramRestrictions,
                         ::testing::Values(RestrictionCase{0, {1, 2, 3, 4, 5, 6, 7, 8}},
                                           RestrictionCase{1, {1, 3, 5, 7}}, RestrictionCase{2, {2, 4, 6, 8}},
                                           RestrictionCase{3, {1, 2, 4, 8}}, RestrictionCase{4, {3, 6}},
                                           RestrictionCase{9, {1, 2, 3, 4, 5, 6, 7, 8}}));

// A slot's name and the level it must give harmonic k, with k counted from 1.
struct SpectrumCase
{
    const char* slot;
    std::function<float(int)> value;
};

class HistogramSpectra : public HistogramTest, public ::testing::WithParamInterface<SpectrumCase>
{
};

TEST_P(HistogramSpectra, SlotsSendTheClassicSpectra)
{
    Histogram* histogram = BuildHistogram();
    ASSERT_NE(histogram, nullptr) << mLastError;
    histogram->SawtoothHarmonics(); // something to overwrite
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(histogram->GetSlot(GetParam().slot, entry));
    // The cast must name the exact function type stored in the entry, or it throws.
    boost::any_cast<UI::SlotFunctionOf<UI::e_void_void>>(entry.value)();
    for (int k = 1; k <= 8; ++k)
    {
        // Without a shift the parameter and the displayed bar must agree, so both are held to the
        // same number.
        EXPECT_FLOAT_EQ(Sent(k - 1), GetParam().value(k)) << GetParam().slot << " harmonic " << k;
        EXPECT_FLOAT_EQ(histogram->GetValues()[static_cast<std::size_t>(k - 1)], GetParam().value(k));
    }
}

// For harmonic 3 the sawtooth and the square give 1/3, the triangle 1/9 and the triangle phases
// 0.5. For harmonic 2 only the sawtooth is above zero, with 1/2.
INSTANTIATE_TEST_SUITE_P(
    Cases, HistogramSpectra,
    ::testing::Values(SpectrumCase{"Reset", [](int) { return 0.0f; }},
                      SpectrumCase{"SineHarmonics", [](int k) { return k == 1 ? 1.0f : 0.0f; }},
                      SpectrumCase{"SawtoothHarmonics", [](int k) { return 1.0f / static_cast<float>(k); }},
                      SpectrumCase{"TriangleHarmonics", [](int k)
                                   { return k % 2 == 1 ? 1.0f / static_cast<float>(k * k) : 0.0f; }},
                      SpectrumCase{"SquareHarmonics",
                                   [](int k) { return k % 2 == 1 ? 1.0f / static_cast<float>(k) : 0.0f; }},
                      SpectrumCase{"TrianglePhases", [](int k) { return k % 4 == 3 ? 0.5f : 0.0f; }}));

TEST_F(HistogramTest, TheScaleToolScalesFromItsUnclampedBase)
{
    Histogram* histogram = BuildHistogram();
    ASSERT_NE(histogram, nullptr) << mLastError;
    histogram->mouseDown(MouseAt(*histogram, 5.0f, 50.0f)); // bar 0 at 0.5
    histogram->mouseUp(MouseAt(*histogram, 5.0f, 50.0f));
    histogram->mouseDown(MouseAt(*histogram, 25.0f, 80.0f)); // bar 1 at 0.2
    histogram->mouseUp(MouseAt(*histogram, 25.0f, 80.0f));
    histogram->SwitchTool(Histogram::kScale);
    histogram->mouseDown(MouseAt(*histogram, 100.0f, 50.0f));
    // The factor of 2 takes bar 0 from 0.5 to 1.0 and bar 1 from 0.2 to 0.4.
    histogram->mouseDrag(MouseAt(*histogram, 100.0f, -50.0f)); // up a full height: x 2
    EXPECT_FLOAT_EQ(histogram->GetValues()[0], 1.0f) << "clamped";
    EXPECT_FLOAT_EQ(histogram->GetValues()[1], 0.4f);
    EXPECT_FLOAT_EQ(histogram->GetValues()[2], 0.0f) << "a bar at rest stays at rest";
    // The distance counts from the previous drag at -50, not from the press at 50: 50 pixels down
    // halve the levels the last drag reached, 1.0 and 0.4.
    histogram->mouseDrag(MouseAt(*histogram, 100.0f, 0.0f)); // down half: x 0.5
    EXPECT_FLOAT_EQ(histogram->GetValues()[0], 0.5f) << "from the base 1.0, not from the clamped bar";
    EXPECT_FLOAT_EQ(histogram->GetValues()[1], 0.2f);
    histogram->mouseUp(MouseAt(*histogram, 100.0f, 0.0f));
    ExpectBalancedGestures(mTable.log);
}

TEST_F(HistogramTest, AShiftedBarSendsTheShiftedValue)
{
    Histogram* histogram = BuildHistogram(R"(shift="0.5")");
    ASSERT_NE(histogram, nullptr) << mLastError;
    // The bar is drawn at 0.25, and the shift of 0.5 is added on the way to the parameter, which
    // gets 0.75.
    histogram->mouseDown(MouseAt(*histogram, 5.0f, 75.0f));
    histogram->mouseUp(MouseAt(*histogram, 5.0f, 75.0f));
    EXPECT_FLOAT_EQ(Sent(0), 0.75f);
    EXPECT_FLOAT_EQ(histogram->GetValues()[0], 0.25f);
    mBuilder->Change(101, 0.25f);
    EXPECT_FLOAT_EQ(histogram->GetValues()[1], 0.75f) << "the parameter side is shown shifted";
    // 0.5 plus the shift is 1.0, which wraps to 0. Shown as 0, a full bar would look empty.
    mBuilder->Change(101, 0.5f);
    EXPECT_FLOAT_EQ(histogram->GetValues()[1], 1.0f) << "a raised bar wrapping to 0 shows full";

    // Signed, a bar rests at the middle: one there, not above it, wraps to 0.
    histogram = BuildHistogram(R"(shift="0.5" signed="1")");
    ASSERT_NE(histogram, nullptr) << mLastError;
    // Parameter 102 is still 0, so with the shift it is displayed at 0.5, the signed rest level.
    EXPECT_FLOAT_EQ(histogram->GetValues()[2], 0.5f);
    mBuilder->Change(102, 0.5f);
    EXPECT_FLOAT_EQ(histogram->GetValues()[2], 0.0f) << "a bar at rest wrapping to 0 stays empty";
}

TEST_F(HistogramTest, DiscreteBarsStayWithinTheUnitRange)
{
    // Set before the build, which keeps it. The five items are what make this bar discrete.
    mTable.parameters[100] = WidgetParam{"Phase", {"a", "b", "c", "d", "e"}};
    Histogram* histogram = BuildHistogram();
    ASSERT_NE(histogram, nullptr) << mLastError;
    // Five values: drawn at the middle step, the rotation would send 1.25.
    histogram->mouseDown(MouseAt(*histogram, 5.0f, 50.0f));
    histogram->mouseUp(MouseAt(*histogram, 5.0f, 50.0f));
    // Level 0.5 is step 2, and (2 + 2) mod 5 + 1 is 5, over 4 is 1.25. Only the range is required
    // here, not an exact value.
    EXPECT_LE(Sent(0), 1.0f);
    EXPECT_GE(Sent(0), 0.0f);
    // Level 0.05 falls in step 0, whose result needs no limiting, so the exact value can be
    // checked.
    histogram->mouseDown(MouseAt(*histogram, 5.0f, 95.0f));
    histogram->mouseUp(MouseAt(*histogram, 5.0f, 95.0f));
    EXPECT_FLOAT_EQ(Sent(0), 0.75f) << "step 0 of 5 sends (0 + 2) mod 5 + 1 over 4";
}

TEST_F(HistogramTest, AnimationGrowsTheBarsOnceWithoutSending)
{
    Histogram* histogram = BuildHistogram(R"(signed="1")");
    ASSERT_NE(histogram, nullptr) << mLastError;
    int triggered = 0;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(histogram->GetSignal("AnimationTriggered", entry));
    // The entry holds a pointer to the signal, so the counter is connected to the histogram's own
    // signal and not to a copy.
    boost::any_cast<UI::SignalOf<UI::e_void_void>*>(entry.value)->connect([&] { ++triggered; });
    mBuilder->Change(100, 0.9f);
    mBuilder->Change(101, 0.1f);
    // Emptied so that any line found at the end must come from the animation.
    mTable.log.clear();
    histogram->Animate();
    // The second call must change nothing: the signal has fired once, and the bars still stand at
    // the signed rest level of 0.5.
    histogram->Animate();
    EXPECT_EQ(triggered, 1);
    EXPECT_FLOAT_EQ(histogram->GetValues()[0], 0.5f) << "from the rest level";
    int ticks = 0;
    // The timer is stepped by hand, so the test does not depend on real time, and the limit of 100
    // ends the loop if the animation never finishes. Bar 0 grows up from 0.5 to 0.9 and bar 1 down
    // to 0.1, and neither may overshoot on the way.
    while (histogram->IsAnimating() && ticks < 100)
    {
        histogram->timerCallback();
        ++ticks;
        EXPECT_LE(histogram->GetValues()[0], 0.9f);
        EXPECT_GE(histogram->GetValues()[1], 0.1f);
    }
    EXPECT_LE(ticks, 11);
    EXPECT_FLOAT_EQ(histogram->GetValues()[0], 0.9f);
    EXPECT_FLOAT_EQ(histogram->GetValues()[1], 0.1f);
    EXPECT_TRUE(mTable.log.empty()) << "the animation only displays";
}

TEST_F(HistogramTest, ElementsAreReadStrictly)
{
    // Read as signed, the rest level would be 0.5 instead of 0.
    Histogram* histogram = BuildHistogram(R"(signed="true")");
    ASSERT_NE(histogram, nullptr) << mLastError;
    EXPECT_FLOAT_EQ(histogram->GetRestLevel(), 0.0f) << "only 1 means signed";
    // Seven parameters against a bars-count of 8 fail the whole build, so the result is null and
    // the reason is in mLastError.
    EXPECT_EQ(BuildHistogram("", 7), nullptr);
    EXPECT_NE(mLastError.find("Histogram: The number of bars is different from the number of parameters"),
              std::string::npos)
        << mLastError;
}

TEST_F(HistogramTest, TheTooltipNamesTheHarmonicAndItsLevel)
{
    Histogram* histogram = BuildHistogram(R"(tooltip-text="Gain")");
    ASSERT_NE(histogram, nullptr) << mLastError;
    mBuilder->Change(102, 0.5f);
    // 45 / 20 is 2.25, so the pointer is over bar 2, the third harmonic. The tooltip tells the
    // bar's own level of 0.5, not the 0.9 that the pointer's height stands for.
    histogram->mouseMove(MouseAt(*histogram, 45.0f, 10.0f, juce::ModifierKeys()));
    EXPECT_EQ(histogram->GetTooltip(), "Harmonic 3 Gain: 0.500");
}

} // namespace
