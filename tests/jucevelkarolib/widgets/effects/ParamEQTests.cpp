/*
 * Exercises an equaliser editor with a low shelf, three peaks and a high shelf, driven by 18
 * parameters and an optional nineteenth for the selected band. ParamEQTest fills the table with a
 * flat setting and builds the editor from XML; Set then changes values as the host would, and Drag
 * sends pointer events as the user would. Tests compare the response with OracleMagnitude, the
 * drawn path with pixel heights, and the gesture log with the writes expected. Restart must come
 * before a second GUI in the same test.
 */
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/effects/ParamEQ.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::DraggablePoint;
using Velkaro::JuceVelkaroLib::ParamEQ;

// Ids 100 .. 117 for the bands (frequency, gain, [Q,] on), 118 the
// selected band; every band on, flat.
class ParamEQTest : public WidgetFixture
{
protected:
    static constexpr std::uint32_t kFirst = 100;
    static constexpr std::uint32_t kSelected = 118;

    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (std::uint32_t i = 0; i < 18; ++i)
            mTable.parameters[kFirst + i] = WidgetParam{"eq" + std::to_string(i), {}, 0.5f};
        for (int band = 0; band < 5; ++band)
            mTable.parameters[kFirst + On(band)].value = 1.0f;
        mTable.parameters[kSelected] = WidgetParam{"band", {"1", "2", "3", "4", "5"}, 0.0f};
    }

    // Shelves take three parameters and peaks four, so the blocks begin at 0, 3, 7, 11 and 15, and
    // the last one ends at 17.
    static std::uint32_t Frequency(int band) { return band == 0 ? 0 : band == 4 ? 15 : 3 + 4 * (band - 1); }
    static std::uint32_t Gain(int band) { return Frequency(band) + 1; }
    // Meaningful for bands 1 to 3 alone: a shelf has no Q, and offset 2 there is its on switch.
    static std::uint32_t Q(int band) { return Frequency(band) + 2; }
    static std::uint32_t On(int band) { return Frequency(band) + (band == 0 || band == 4 ? 2 : 3); }

    // The children carry no titles, so their order alone tells the editor which parameter is
    // which. 19 ids include the selected band and 18 leave it out. A failed build is reported here
    // and returns nullptr, so callers still have to assert on the pointer.
    ParamEQ* BuildEq(int ids = 19, const std::string& attributes = "")
    {
        std::string children;
        for (int i = 0; i < ids; ++i)
            children += R"(<multiple_params param=")" + std::to_string(kFirst + i) + R"("/>)";
        const bool built = Build(R"(<param-eq title="eq" x="0" y="0" w="300" h="101" color="ff20c0ff" )" +
                                 attributes + ">" + children + "</param-eq>");
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        return built ? Widget<ParamEQ>("eq") : nullptr;
    }

    // A fresh root and builder, for one more GUI in the same test.
    void Restart()
    {
        // The builder goes first because it was given a raw pointer to the root that is about to
        // be destroyed. mTable is kept, so a new GUI starts from whatever values the table holds
        // by then.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    }

    void Set(std::uint32_t position, float value) { mBuilder->Change(kFirst + position, value); }

    static void Drag(DraggablePoint& point, int dx, int dy, juce::ModifierKeys mods)
    {
        const float c = static_cast<float>(point.getWidth() / 2);
        point.mouseDown(MouseAt(point, c, c, mods));
        point.mouseDrag(MouseAt(point, c + dx, c + dy, mods, 1, {c, c}));
        point.mouseUp(MouseAt(point, c + dx, c + dy, mods, 1, {c, c}));
    }
};

// The textbook second-order shelves and peak evaluated on the unit circle in
// long double complex arithmetic, a cut as the reciprocal of the boost.
long double OracleMagnitude(int band, long double f0, long double db, long double q, long double f)
{
    using C = std::complex<long double>;
    const long double pi = 3.141592653589793238462643383279502884L;
    // The tangent is the prewarping of the bilinear transform for a sample rate of 44100 Hz; it
    // puts the analogue corner exactly on f0, which must stay below 22050 Hz.
    const long double k = std::tan(pi * f0 / 44100.0L);
    // The absolute value keeps v at 1 or more, so the coefficients describe a boost. For a peak of
    // -6 dB, v is 1.995 and the result at f0 is inverted to 0.501.
    const long double v = std::pow(10.0L, std::fabs(db) / 20.0L);
    const long double r2 = std::sqrt(2.0L);
    const long double rv = std::sqrt(2.0L * v);
    long double n[3];
    long double d[3];
    bool cut = false;
    if (band == 0)
    {
        // At 0 Hz z1 is 1, the numerator sums to 4 * v * k * k and the denominator to 4 * k * k,
        // so the shelf gives v. With v = 1 both rows are equal and h is 1, so at 0 dB it makes no
        // difference whether the result is inverted.
        const long double num[3] = {1 + rv * k + v * k * k, 2 * (v * k * k - 1), 1 - rv * k + v * k * k};
        const long double den[3] = {1 + r2 * k + k * k, 2 * (k * k - 1), 1 - r2 * k + k * k};
        std::copy(num, num + 3, n);
        std::copy(den, den + 3, d);
        cut = db <= 0;
    }
    else if (band == 4)
    {
        const long double num[3] = {v + rv * k + k * k, 2 * (k * k - v), v - rv * k + k * k};
        const long double den[3] = {1 + r2 * k + k * k, 2 * (k * k - 1), 1 - r2 * k + k * k};
        std::copy(num, num + 3, n);
        std::copy(den, den + 3, d);
        cut = db < 0;
    }
    else
    {
        const long double num[3] = {1 + v * k / q + k * k, 2 * (k * k - 1), 1 - v * k / q + k * k};
        const long double den[3] = {1 + k / q + k * k, 2 * (k * k - 1), 1 - k / q + k * k};
        std::copy(num, num + 3, n);
        std::copy(den, den + 3, d);
        cut = db <= 0;
    }
    const C z1 = std::polar(1.0L, -2.0L * pi * f / 44100.0L);
    const C h = (n[0] + n[1] * z1 + n[2] * z1 * z1) / (d[0] + d[1] * z1 + d[2] * z1 * z1);
    return std::abs(cut ? 1.0L / h : h);
}

TEST_F(ParamEQTest, TheResponseMatchesTheTextbookFiltersOfTheBandsThatAreOn)
{
    ParamEQ* eq = BuildEq();
    ASSERT_NE(eq, nullptr);
    // Gains on table entries: 12/18 is x4 (+12 dB), 6/18 is x0.7, 15/18 x7.
    Set(Gain(0), 12.0f / 18.0f);
    Set(Frequency(1), 0.2f);
    Set(Gain(1), 6.0f / 18.0f);
    Set(Frequency(2), 0.5f);
    Set(Gain(2), 15.0f / 18.0f);
    Set(Q(2), 0.2f);
    Set(Gain(3), 1.0f);
    Set(On(3), 0.0f);
    Set(Frequency(4), 0.9f);
    Set(Gain(4), 3.0f / 18.0f);

    // The factor is 2 to the power -0.0739, about 0.950, so table readings of 6 and 2 become Q
    // values of about 5.70 and 1.90. The zeros for the shelves have no effect, since their
    // formulas take no q.
    const long double qScale = std::pow(2.0L, 1.0L - std::log10(1666.0L) / 3.0L);
    const long double gains[5] = {12.0L / 18.0L, 6.0L / 18.0L, 15.0L / 18.0L, 1.0L, 3.0L / 18.0L};
    // Q values 0.5 and 0.2 read 6 and 2 in the Q table.
    const long double qs[5] = {0, 6.0L * qScale, 2.0L * qScale, 6.0L * qScale, 0};
    auto db = [](long double value)
    {
        // Rounding matters: 12 / 18 * 18 may come out just below 12, and cutting it off would read
        // entry 11. Entries 0 to 8 are factors of 0.1 to 0.9, and entries 9 to 18 are 1 to 10.
        const int i = static_cast<int>(std::lround(value * 18.0L));
        return 20.0L * std::log10(i < 9 ? 0.1L * (i + 1) : static_cast<long double>(i - 8));
    };
    EXPECT_FALSE(eq->IsBandOn(3));
    EXPECT_FALSE(eq->GetPoint(3)->isVisible()) << "a band that is off has no point";
    EXPECT_TRUE(eq->GetPoint(2)->isVisible());
    for (const double f : {20.0, 100.0, 440.0, 1000.0, 2018.0, 5000.0, 12000.0, 19000.0})
    {
        long double expected = 1.0L;
        for (int band = 0; band < 5; ++band)
            if (band != 3)
                expected *= OracleMagnitude(band, eq->BandFrequency(band), db(gains[band]), qs[band], f);
        EXPECT_NEAR(eq->Magnitude(f), static_cast<double>(expected), 1e-6 * static_cast<double>(expected))
            << f;
    }
}

TEST_F(ParamEQTest, AFlatSettingDrawsAStraightLineAtZeroDecibels)
{
    ParamEQ* eq = BuildEq();
    ASSERT_NE(eq, nullptr);
    Set(Gain(3), 0.9f);
    Set(On(3), 0.0f); // a peak that is off bends nothing, whatever its gain
    std::vector<float> ys;
    for (juce::Path::Iterator it(eq->GetCurvePath()); it.next();)
        ys.push_back(it.y1);
    // Guards the loop below, which would pass without a single check on an empty path.
    ASSERT_GT(ys.size(), 200u);
    for (const float y : ys)
        EXPECT_FLOAT_EQ(y, eq->YOfDb(0.0)) << "every column at the 0 dB height";
    EXPECT_FLOAT_EQ(eq->YOfDb(0.0), 51.0f);

    Set(Gain(4), 0.6f);
    // y grows downwards, so the smallest value found is the highest point of the curve on screen.
    float lowest = 1e9f;
    for (juce::Path::Iterator it(eq->GetCurvePath()); it.next();)
        lowest = std::min(lowest, it.y1);
    EXPECT_LT(lowest, 50.0f) << "a boosted shelf lifts the right end";
}

TEST_F(ParamEQTest, DragsWriteFrequencyAndGainOrAPeaksQInOneGesture)
{
    const auto none = juce::ModifierKeys::leftButtonModifier;
    const auto ctrl =
        juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    struct Case
    {
        const char* what;
        int band;
        int dy;
        juce::ModifierKeys mods;
        std::vector<std::string> writes;
    };
    // The view is 101 pixels high, and 100 pixels of travel cover a whole parameter: 25 up gives
    // 0.5 + 0.25 = 0.75, 20 down gives a Q value of 0.5 - 0.2 = 0.3, and 90 down would give -0.4
    // and stops at 0. Id 109 is 100 + 7 + 2, the Q of band 2.
    const Case cases[] = {
        {"up by a quarter of the height", 1, -25, none, {"set 103", "set 104 0.750"}},
        {"ctrl on a peak: Q down by the vertical offset", 2, 20, ctrl, {"set 109 0.300"}},
        {"ctrl on a shelf: nothing", 0, 20, ctrl, {}},
        {"below the bottom the gain stops at 0", 4, 90, none, {"set 115", "set 116 0.000"}},
    };
    for (const Case& c : cases)
    {
        Restart();
        ParamEQ* eq = BuildEq(18);
        ASSERT_NE(eq, nullptr);
        mTable.log.clear();
        Drag(*eq->GetPoint(c.band), 0, c.dy, c.mods);
        // The frequency written depends on the pixel scale: only its id is kept.
        const std::string frequency = "set " + std::to_string(kFirst + Frequency(c.band));
        std::vector<std::string> writes;
        for (const std::string& line : mTable.log)
            if (line.rfind("set ", 0) == 0)
                writes.push_back(line.rfind(frequency + " ", 0) == 0 ? frequency : line);
        EXPECT_EQ(writes, c.writes) << c.what;
        // Even the ctrl drag on a shelf opens a gesture, though it writes nothing.
        EXPECT_EQ(mTable.log.front().rfind("begin ", 0), 0u) << c.what;
        ExpectBalancedGestures(mTable.log);
        Set(Gain(c.band), 0.5f);
    }
}

TEST_F(ParamEQTest, ADoubleClickResetsTheGainUnlessTheRightButtonIsHeld)
{
    ParamEQ* eq = BuildEq();
    ASSERT_NE(eq, nullptr);
    Set(Gain(1), 0.9f);
    DraggablePoint& point = *eq->GetPoint(1);
    mTable.log.clear();
    point.mouseDoubleClick(MouseAt(point, 5, 5, juce::ModifierKeys::rightButtonModifier, 2));
    EXPECT_TRUE(mTable.log.empty());
    point.mouseDoubleClick(MouseAt(point, 5, 5, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ(mTable.log, (GestureLog{"begin 104", "set 104 0.500", "end 104"}));
}

TEST_F(ParamEQTest, APressSelectsTheBandOnlyWithASelectionParameter)
{
    ParamEQ* eq = BuildEq();
    ASSERT_NE(eq, nullptr);
    mTable.log.clear();
    Drag(*eq->GetPoint(2), 0, 0, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ(eq->GetSelectedBand(), 2);
    EXPECT_TRUE(eq->GetPoint(2)->IsCircled());
    EXPECT_FALSE(eq->GetPoint(0)->IsCircled());
    // Five values lie 0.25 apart, so band 2 is 0.5. The log is searched rather than compared
    // whole, because the drag may write the band's own parameters too. In the other direction 0.9
    // * 4 = 3.6 goes to the nearest band, 4.
    EXPECT_NE(std::find(mTable.log.begin(), mTable.log.end(), "set 118 0.500"), mTable.log.end());
    mBuilder->Change(kSelected, 0.9f);
    EXPECT_EQ(eq->GetSelectedBand(), 4) << "the host moves the highlight";

    Restart();
    ParamEQ* plain = BuildEq(18);
    ASSERT_NE(plain, nullptr);
    Drag(*plain->GetPoint(2), 0, 0, juce::ModifierKeys::leftButtonModifier);
    for (int band = 0; band < 5; ++band)
        EXPECT_FALSE(plain->GetPoint(band)->IsCircled()) << band;
}

TEST_F(ParamEQTest, ScalesAndLabels)
{
    // Digits after the first decimal are cut and not rounded, so 1686 reads 1.6K and 999.99 stays
    // at 999.9; a decimal of zero is dropped.
    EXPECT_EQ(ParamEQ::FrequencyText(12.0), "12");
    EXPECT_EQ(ParamEQ::FrequencyText(130.105), "130.1");
    EXPECT_EQ(ParamEQ::FrequencyText(1686.0), "1.6K");
    EXPECT_EQ(ParamEQ::FrequencyText(1000.0), "1K");
    EXPECT_EQ(ParamEQ::FrequencyText(999.99), "999.9");
    EXPECT_EQ(ParamEQ::FrequencyText(20000.0), "20K");
    EXPECT_FLOAT_EQ(ParamEQ::GainDb(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(ParamEQ::GainDb(1.0f), 20.0f);
    // Values outside 0 .. 1 are held to the ends of the tables: -1 reads the lowest gain, a factor
    // of 0.1 or -20 dB, and a Q value of 2 reads the last entry, 20.
    EXPECT_FLOAT_EQ(ParamEQ::GainDb(-1.0f), -20.0f);
    EXPECT_FLOAT_EQ(ParamEQ::QOf(0.5f), 6.0f);
    EXPECT_FLOAT_EQ(ParamEQ::QOf(2.0f), 20.0f);
    for (const float v : {0.0f, 0.05f, 0.3f, 0.55f, 0.99f, 1.0f})
        EXPECT_NEAR(ParamEQ::TableValueOf(ParamEQ::TableFrequency(v)), v, 1e-5f) << v;
    EXPECT_FLOAT_EQ(ParamEQ::TableValueOf(5.0f), 0.0f);
    EXPECT_FLOAT_EQ(ParamEQ::TableValueOf(30000.0f), 1.0f);
}

// A band whose frequency parameter has a range of its own spreads the
// table's 20 Hz to 20 kHz over that range.
TEST_F(ParamEQTest, ABandWithItsOwnRangeMapsTheTableOntoIt)
{
    // 190 is 100 + 0.1 * 900: the middle value lands a tenth of the way up, so the table's curve
    // is kept. A straight line over the range would give 550.
    const struct
    {
        float value;
        float frequency;
    } cases[] = {{0.0f, 100.0f}, {0.5f, 190.0f}, {1.0f, 1000.0f}};
    for (const auto& c : cases)
    {
        Restart();
        WidgetParam& frequency = mTable.parameters[kFirst + Frequency(1)];
        frequency.mapping.mMin = 100.0f;
        frequency.mapping.mMax = 1000.0f;
        frequency.value = c.value;
        ParamEQ* eq = BuildEq();
        ASSERT_NE(eq, nullptr);
        EXPECT_NEAR(eq->BandFrequency(1), c.frequency, 0.01f) << c.value;
    }
}

TEST_F(ParamEQTest, BadElementsAreRefused)
{
    struct Case
    {
        int ids;
        std::string attributes;
        const char* message;
    };
    // 17 is one id short. The other two cases have enough parameters, so the attribute alone
    // causes the refusal.
    const Case cases[] = {{17, "", "needs 18 parameters"},
                          {18, R"(freq-lines="0")", "mNumGridLines must be greater than 0. ParamEQEditor"},
                          {18, R"(pin-image="no/such.png")", "Can't find image no/such.png for param-eq"}};
    for (const Case& c : cases)
    {
        Restart();
        std::string children;
        for (int i = 0; i < c.ids; ++i)
            children += R"(<multiple_params param=")" + std::to_string(kFirst + i) + R"("/>)";
        // Build is called directly because BuildEq would report the wanted failure as a failed
        // expectation.
        EXPECT_FALSE(Build(R"(<param-eq title="eq" x="0" y="0" w="300" h="101" )" + c.attributes + ">" +
                           children + "</param-eq>"))
            << c.message;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

} // namespace
