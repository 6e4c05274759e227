/*
 * Checks the four band equaliser view from its XML element down to the parameter writes a drag
 * produces. The fixture starts from neutral bands, all values at 0.5 and all bands switched on,
 * and BuildEq makes a new view for given attributes. Tests then set parameters through the builder
 * and compare frequencies, levels, curve points or the recorded gesture log. Bands are counted
 * from 0 when passed to the mapping methods but from 1 in GetSelectedBand, where -1 means none.
 */
#include "jucevelkarolib/src/widgets/deprecated/DeprecatedParamEQ.h"

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::DeprecatedParamEQ;
using Velkaro::JuceVelkaroLib::ParamTooltipManager;

// Parameters 1..14 in the widget's order: band 1 frequency, gain, on; band 2
// frequency, gain, Q, on; band 3 the same; band 4 frequency, gain, on. The
// view is 400 x 200 with the grid: margins 35 left, 14 bottom, 10 right,
// 5 top, so the plot is 181 high.
class DeprecatedParamEQTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // 0.5 is 0 dB for the gains, so a test that changes nothing sees a neutral response. The
        // four on switches are raised to 1 afterwards.
        for (std::uint32_t id = 1; id <= 14; ++id)
            mTable.parameters[id] = WidgetParam{"eq" + std::to_string(id), {}, 0.5f};
        for (std::uint32_t on : {3u, 7u, 11u, 14u})
            mTable.parameters[on].value = 1.0f;
    }

    // Builds the view from XML and returns null if the element is refused. params cuts the
    // parameter list short, and before is XML placed ahead of the equaliser for widgets that must
    // exist first. Each call removes the previous view, so a pointer from an earlier call must be
    // replaced.
    DeprecatedParamEQ* BuildEq(const std::string& attributes = "", int params = 14,
                               const std::string& before = "")
    {
        std::string element =
            before + R"(<param-eq title="eq" x="0" y="0" w="400" h="200" )" + attributes + ">";
        for (int id = 1; id <= params; ++id)
            element += R"(<multiple_params param=")" + std::to_string(id) + R"("/>)";
        element += "</param-eq>";
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, 1);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
                                 "<components x=\"0\" y=\"0\" w=\"600\" h=\"400\">\n" +
                                 element + "\n</components>\n<actions></actions>\n</rootnode>\n";
        ToolkitTest::WriteFile(mResources / "eq_gui.xml", text);
        mBuilt = mBuilder->BuildUI((mResources / "eq_gui.xml").string(), kOlderInstrument, false);
        // Whatever the build logged is dropped, so a test sees its own gestures alone.
        mTable.log.clear();
        return mBuilt ? Widget<DeprecatedParamEQ>("eq") : nullptr;
    }

    // Goes through the builder rather than the table, so that the view hears of the change.
    void Set(std::uint32_t id, float value) { mBuilder->Change(id, value); }

    bool mBuilt = false;
};

TEST_F(DeprecatedParamEQTest, MalformedElementsAreRefused)
{
    ASSERT_NE(BuildEq(), nullptr) << mBuilder->GetLastError();
    // A minimum without a maximum, an image that cannot be found, and a range of zero width.
    for (const std::string& attributes :
         {std::string(R"(min-freq="20")"), std::string(R"(pin-image="nowhere.png")"),
          std::string(R"(min-freq="20000" max-freq="20000")")})
    {
        EXPECT_EQ(BuildEq(attributes), nullptr) << attributes;
        EXPECT_NE(mBuilder->GetLastError().find("param-eq"), std::string::npos) << mBuilder->GetLastError();
    }
    EXPECT_NE(BuildEq(R"(min-freq="100" max-freq="200")"), nullptr) << "an octave is wide enough";
    // With 13 parameters the on switch of band 4 is missing.
    EXPECT_EQ(BuildEq("", 13), nullptr) << "every band reads fixed positions";
    EXPECT_NE(mBuilder->GetLastError().find("needs 14 parameters"), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(DeprecatedParamEQTest, TheViewTakesPartInParameterTooltipsUnlessTheElementRefuses)
{
    const std::string manager = R"(<messagemanager x="0" y="380" w="600" h="20" fontsize="12"/>)";
    struct Case
    {
        const char* attributes;
        bool registered;
    };
    for (const Case& c : {Case{"", true}, Case{R"(param-tooltip="0")", false}})
    {
        // The message manager is put before the equaliser in the XML, so that it is there when the
        // equaliser is built and may register.
        DeprecatedParamEQ* eq = BuildEq(c.attributes, 14, manager);
        ASSERT_NE(eq, nullptr) << mBuilder->GetLastError();
        ParamTooltipManager* tips = mBuilder->GetShared().mParamTooltipManager;
        ASSERT_NE(tips, nullptr);
        EXPECT_EQ(tips->HasEntry(eq), c.registered) << c.attributes;
    }
}

TEST_F(DeprecatedParamEQTest, ListenersHearOfAClickOnThePress)
{
    // Counts the calls, so a second click sent on release shows up as 2 and not merely as
    // "clicked".
    struct Clicks : Velkaro::JuceVelkaroLib::DeclarativeUI::ISmartComponentListener
    {
        Clicks() : ISmartComponentListener("clicks") {}
        void ComponentClicked(SmartComponent*, const juce::MouseEvent&) override { ++count; }
        int count = 0;
    } clicks;
    DeprecatedParamEQ* eq = BuildEq();
    ASSERT_NE(eq, nullptr) << mBuilder->GetLastError();
    eq->AddListener(&clicks);
    eq->mouseDown(MouseAt(*eq, 200.0f, 100.0f));
    EXPECT_EQ(clicks.count, 1);
    eq->mouseUp(MouseAt(*eq, 200.0f, 100.0f));
    EXPECT_EQ(clicks.count, 1) << "the release sends no second click";
}

TEST_F(DeprecatedParamEQTest, ValuesMapToFrequencyGainAndQThroughTheirTables)
{
    DeprecatedParamEQ* eq = BuildEq();
    ASSERT_NE(eq, nullptr) << mBuilder->GetLastError();
    struct FrequencyCase
    {
        float value;
        float hz;
    };
    // Defaults 12..20000 Hz: the table entries above 12 Hz, ten intervals.
    for (const FrequencyCase c :
         {FrequencyCase{0.0f, 20.0f}, FrequencyCase{0.1f, 130.105f}, FrequencyCase{0.4f, 1204.197f},
          FrequencyCase{0.5f, 2018.0f}, FrequencyCase{0.95f, 16380.513f}, FrequencyCase{1.0f, 20000.0f},
          FrequencyCase{-0.5f, 20.0f}})
        EXPECT_NEAR(eq->BandFrequency(0, c.value), c.hz, 1e-2f) << c.value;
    // The mouse's inverse lands back on the value.
    for (float value : {0.1f, 0.35f, 0.62f, 0.9f})
    {
        // The position is cut to a whole pixel as a mouse would report it, which is why the way
        // back is allowed an error of 0.01.
        const int x = static_cast<int>(eq->FrequencyToX(1, value));
        EXPECT_NEAR(eq->XToValue(1, x), value, 0.01) << value;
    }
    // The three values fit (value - 0.5) * 40 dB.
    EXPECT_NEAR(DeprecatedParamEQ::GainDb(0.5f), 0.0f, 1e-5f);
    EXPECT_NEAR(DeprecatedParamEQ::GainDb(1.0f), 20.0f, 1e-5f);
    EXPECT_NEAR(DeprecatedParamEQ::GainDb(0.0f), -20.0f, 1e-5f);
    EXPECT_NEAR(DeprecatedParamEQ::QOf(0.0f), 1.0f, 1e-6f);
    // Q does not follow a straight line: from 1 to 20 that would give 4.8 at 0.2, not 2.
    EXPECT_NEAR(DeprecatedParamEQ::QOf(0.2f), 2.0f, 1e-6f);
    EXPECT_NEAR(DeprecatedParamEQ::QOf(1.0f), 20.0f, 1e-6f);

    struct LabelCase
    {
        double value;
        std::string text;
    };
    // One decimal is kept, a trailing ".0" is dropped and thousands become K: 5129.896 reads
    // "5.1K" and 20000 reads "20K".
    for (const LabelCase& c : {LabelCase{20, "20"}, LabelCase{130.105, "130.1"}, LabelCase{1204.197, "1.2K"},
                               LabelCase{20000, "20K"}, LabelCase{5129.896, "5.1K"}})
        EXPECT_EQ(DeprecatedParamEQ::FormatLabel(c.value), c.text) << c.value;

    // A band range counts only with 0 <= min < max.
    ASSERT_NE(eq = BuildEq(R"(min1="500" max1="500" min2="100" max2="1000")"), nullptr);
    // 500 to 500 is no range, so band 1 falls back to the default top of 20000 Hz, while band 2
    // ends at its own maximum.
    EXPECT_NEAR(eq->BandFrequency(0, 1.0f), 20000.0f, 1e-2f);
    EXPECT_NEAR(eq->BandFrequency(1, 1.0f), 1000.0f, 1e-2f);
}

TEST_F(DeprecatedParamEQTest, ResponseMatchesAnIndependentEvaluationOfTheBands)
{
    DeprecatedParamEQ* eq = BuildEq();
    ASSERT_NE(eq, nullptr) << mBuilder->GetLastError();
    // Band 1 a boosting shelf at 661.677 Hz, band 2 a cutting peak at 2018 Hz,
    // band 3 off, band 4 a boosting shelf at 8095.801 Hz; the levels were
    // evaluated separately with Python's cmath from the band designs.
    Set(1, 0.3f);
    // By GainDb the gains set here are +10 dB at 0.75, -10 dB at 0.25 and +16 dB at 0.9.
    Set(2, 0.75f);
    Set(4, 0.5f);
    Set(5, 0.25f);
    Set(6, 0.4f);
    // Band 3 is switched off through its last parameter, so its frequency and gain can stay at
    // their defaults without a part in the result.
    Set(11, 0.0f);
    Set(12, 0.8f);
    Set(13, 0.9f);
    struct Case
    {
        double hz;
        double db;
    };
    // The frequencies lie below, between and above the three active bands, so an error in one of
    // them shows in at least some of the levels.
    for (const Case c : {Case{30, 14.8071}, Case{100, 14.8034}, Case{440, 14.0268}, Case{1000, 7.3158},
                         Case{3000, 2.0262}, Case{8000, 15.1668}, Case{15000, 18.2028}})
        EXPECT_NEAR(eq->Level(c.hz), c.db, 0.01) << c.hz;
}

TEST_F(DeprecatedParamEQTest, NeutralBandsDrawAFlatLineAtZeroDb)
{
    DeprecatedParamEQ* eq = BuildEq();
    ASSERT_NE(eq, nullptr) << mBuilder->GetLastError();
    // The middle of the plot, 200 - 14 - 90.5 = 95.5, is where 0 dB is drawn.
    const float zero = 200.0f - 14.0f - 181.0f / 2.0f;
    for (juce::Path::Iterator it(eq->GetCurvePath()); it.next();)
        EXPECT_FLOAT_EQ(it.y1, zero);
    // The opposite check: with band 1 at full gain some point must leave the line, or a curve that
    // never moves would pass the loop above.
    Set(2, 1.0f);
    bool moved = false;
    for (juce::Path::Iterator it(eq->GetCurvePath()); it.next();)
        moved = moved || it.y1 != zero;
    EXPECT_TRUE(moved);
}

TEST_F(DeprecatedParamEQTest, DraggingAHandleWritesItsBandInOneGesture)
{
    DeprecatedParamEQ* eq = BuildEq();
    ASSERT_NE(eq, nullptr) << mBuilder->GetLastError();
    // Separate the bands; band 3 is off and cannot be picked.
    Set(1, 0.1f);
    // The frequencies are spread out so that a press near one handle cannot reach another. Gains
    // stay at 0.5, which puts all handles at the same height.
    Set(4, 0.4f);
    Set(8, 0.7f);
    Set(11, 0.0f);
    Set(12, 0.9f);
    mTable.log.clear();
    const float plot = 181.0f;
    // Gain 1 is at the top margin, y = 5, and gain 0 at 186; 0.5 gives 95.5 and 0.75 gives 50.25.
    const auto handleY = [&](float gain) { return 5.0f + (1.0f - gain) * plot; };
    const float x2 = static_cast<float>(eq->FrequencyToX(1, 0.4f));

    // Two pixels beside the centre still pick the handle.
    eq->mouseDown(MouseAt(*eq, x2 + 2.0f, handleY(0.5f)));
    EXPECT_EQ(eq->GetSelectedBand(), 2);
    eq->mouseDrag(MouseAt(*eq, x2 + 2.0f, handleY(0.75f), juce::ModifierKeys::leftButtonModifier, 1,
                          {x2 + 2.0f, handleY(0.5f)}));
    eq->mouseUp(MouseAt(*eq, x2 + 2.0f, handleY(0.75f)));
    EXPECT_EQ(eq->GetSelectedBand(), -1);
    // Makes sure there are enough entries before three are taken from either end of the log.
    ASSERT_GE(mTable.log.size(), 5u);
    // The gesture covers the frequency, gain and Q of band 2, although this drag does not aim at
    // the Q.
    EXPECT_EQ((std::vector<std::string>(mTable.log.begin(), mTable.log.begin() + 3)),
              (std::vector<std::string>{"begin 4", "begin 5", "begin 6"}));
    EXPECT_EQ((std::vector<std::string>(mTable.log.end() - 3, mTable.log.end())),
              (std::vector<std::string>{"end 4", "end 5", "end 6"}));
    // One pixel is about 0.0055 of the gain range, so the tolerance allows for a little less than
    // two pixels.
    EXPECT_NEAR(mTable.parameters[5].value, 0.75f, 0.01f);
    ExpectBalancedGestures(mTable.log);

    // Ctrl drags a peak band's Q: upwards raises it; a shelf changes nothing.
    Set(6, 0.4f);
    mTable.log.clear();
    // Taken from the table after the first drag, because the handle has moved and the next press
    // has to hit it at its new place.
    const float gain2 = mTable.parameters[5].value;
    const juce::ModifierKeys ctrl(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const float x2now = static_cast<float>(eq->FrequencyToX(1, mTable.parameters[4].value));
    eq->mouseDown(MouseAt(*eq, x2now, handleY(gain2), ctrl));
    // 18.1 pixels are a tenth of the 181 pixel plot, so the Q goes from 0.4 to 0.5. The last
    // argument is the press position the distance is measured from.
    eq->mouseDrag(MouseAt(*eq, x2now, handleY(gain2) - 18.1f, ctrl, 1, {x2now, handleY(gain2)}));
    eq->mouseUp(MouseAt(*eq, x2now, handleY(gain2) - 18.1f, ctrl));
    EXPECT_NEAR(mTable.parameters[6].value, 0.5f, 0.01f);
    // The vertical movement went into the Q, so the gain keeps its exact value.
    EXPECT_FLOAT_EQ(mTable.parameters[5].value, gain2);

    const float x1 = static_cast<float>(eq->FrequencyToX(0, 0.1f));
    mTable.log.clear();
    eq->mouseDown(MouseAt(*eq, x1, handleY(0.5f), ctrl));
    eq->mouseDrag(MouseAt(*eq, x1, handleY(0.5f) - 40.0f, ctrl, 1, {x1, handleY(0.5f)}));
    eq->mouseUp(MouseAt(*eq, x1, handleY(0.5f) - 40.0f, ctrl));
    // Band 1 has no Q parameter, so the gesture opens and closes on its frequency and gain with no
    // write in between.
    EXPECT_EQ(mTable.log, (GestureLog{"begin 1", "begin 2", "end 1", "end 2"}));

    // Far from every handle, or disabled: nothing.
    mTable.log.clear();
    // The top right corner is 85 pixels above the handles that sit at 0 dB.
    eq->mouseDown(MouseAt(*eq, 390.0f, 10.0f));
    EXPECT_EQ(eq->GetSelectedBand(), -1);
    eq->setEnabled(false);
    // The same press picked band 1 a moment ago, so now nothing but the disabled state can stop
    // it.
    eq->mouseDown(MouseAt(*eq, x1, handleY(0.5f)));
    EXPECT_EQ(eq->GetSelectedBand(), -1);
    EXPECT_TRUE(mTable.log.empty());
}

TEST_F(DeprecatedParamEQTest, EqualDistancesPickTheLowerBand)
{
    DeprecatedParamEQ* eq = BuildEq();
    ASSERT_NE(eq, nullptr) << mBuilder->GetLastError();
    // Bands 1 and 2 on the same spot.
    Set(1, 0.3f);
    Set(4, 0.3f);
    const float x = static_cast<float>(eq->FrequencyToX(0, 0.3f));
    eq->mouseDown(MouseAt(*eq, x, 5.0f + 0.5f * 181.0f));
    // Both handles are at distance 0 from the press. A fixed winner keeps the pick predictable
    // when bands overlap.
    EXPECT_EQ(eq->GetSelectedBand(), 1);
    eq->mouseUp(MouseAt(*eq, x, 5.0f + 0.5f * 181.0f));
}

} // namespace
