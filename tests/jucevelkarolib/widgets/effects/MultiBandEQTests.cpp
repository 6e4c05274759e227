/*
 * Checks the drawn equaliser view by building it from XML over a table of host parameters and
 * comparing its results with independently computed values. A test writes normalised values into
 * mTable, calls BuildEq, then reads the axis, curve, bands and handles, or feeds pointer events
 * and reads back parameters and the gesture log. Values meant for the build must be written before
 * BuildEq; later changes go through mBuilder->Change. Expected magnitudes come from
 * CookbookMagnitude, which uses nothing of the widget but its enum of band types.
 */
#include <cmath>
#include <complex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/effects/MultiBandEQ.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::MultiBandEQ;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// The analogue prototypes of the cookbook filters, evaluated as complex
// transfer functions at s = j f / f0: the oracle of the drawn responses.
double CookbookMagnitude(MultiBandEQ::Band::Type type, double f, double f0, double gainDb, double q)
{
    // The divisor is 40, not 20, because a enters the gain twice. For a peak at f = f0, s * s + 1
    // vanishes and h becomes (a / q) / (1 / (a * q)) = a * a, so +6 dB gives a = 1.41 and a
    // magnitude of 1.995.
    const double a = std::pow(10.0, gainDb / 40.0);
    const std::complex<double> s(0.0, f / f0);
    std::complex<double> h;
    switch (type)
    {
    case MultiBandEQ::Band::kLowShelf:
        // Far below f0 this tends to a * a, the full shelf gain, and far above it to 1; the high
        // shelf swaps the two ends. q shapes the transition and leaves both ends alone.
        h = a * (s * s + std::sqrt(a) / q * s + a) / (a * s * s + std::sqrt(a) / q * s + 1.0);
        break;
    case MultiBandEQ::Band::kHighShelf:
        h = a * (a * s * s + std::sqrt(a) / q * s + 1.0) / (s * s + std::sqrt(a) / q * s + a);
        break;
    default:
        h = (s * s + s * (a / q) + 1.0) / (s * s + s / (a * q) + 1.0);
        break;
    }
    return std::abs(h);
}

// A 500 x 100 view; band k on 400 + 4k (Freq, 10 .. 20000 Hz), 401 + 4k
// (Gain, -12 .. +12 dB), 402 + 4k (Q, 0.1 .. 10.1), 403 + 4k (Active).
class MultiBandEQTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (std::uint32_t k = 0; k < 3; ++k)
        {
            WidgetParam frequency{"f"};
            frequency.mapping.mMin = 10.0f;
            frequency.mapping.mMax = 20000.0f;
            // Parameters hold values normalised to 0 .. 1, so a target is (wanted - min) / (max -
            // min). Here 990 / 19990 is about 0.0495, which the mapping turns back into 1000 Hz.
            frequency.value = (1000.0f - 10.0f) / 19990.0f;
            WidgetParam gain{"g"};
            gain.mapping.mMin = -12.0f;
            gain.mapping.mMax = 12.0f;
            gain.value = 0.75f; // +6 dB
            WidgetParam q{"q"};
            q.mapping.mMin = 0.1f;
            q.mapping.mMax = 10.1f;
            q.value = 0.06f; // 0.7
            WidgetParam active{"a"};
            active.value = 1.0f;
            mTable.parameters[400 + 4 * k] = frequency;
            mTable.parameters[401 + 4 * k] = gain;
            mTable.parameters[402 + 4 * k] = q;
            mTable.parameters[403 + 4 * k] = active;
        }
        // Two named values make this a two-step choice: 0 is the first band and 1 the second. A
        // view that binds it must have exactly two bands.
        mTable.parameters[430] = WidgetParam{"edited", {"1", "2"}};
    }

    static std::string BandXml(const std::string& type, int k, bool withQ = true)
    {
        const auto param = [k](int offset, const char* title)
        {
            return R"(<multiple_params param=")" + std::to_string(400 + 4 * k + offset) + R"(" title=")" +
                   title + R"("/>)";
        };
        return R"(<band type=")" + type + R"(">)" + param(0, "Freq") + param(1, "Gain") +
               (withQ ? param(2, "Q") : "") + param(3, "Active") + "</band>";
    }

    // Can be called repeatedly in one test: a new builder takes over the same root once the
    // earlier widgets are detached. On failure it returns nullptr and leaves the builder's message
    // in mLastError, so callers must test the pointer first.
    MultiBandEQ* BuildEq(const std::string& children, const std::string& attributes = "", int width = 500)
    {
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        if (!Build(R"(<multibandeq title="eq" x="0" y="0" w=")" + std::to_string(width) +
                   R"(" h="100" fg-color="ffffffff" )" + attributes + ">" + children + "</multibandeq>"))
        {
            mLastError = mBuilder->GetLastError();
            return nullptr;
        }
        mTable.log.clear();
        MultiBandEQ* eq = Widget<MultiBandEQ>("eq");
        if (eq != nullptr)
            eq->UpdateChildBounds();
        return eq;
    }

    // The column of the axis nearest a frequency.
    static std::size_t ColumnOf(const MultiBandEQ& eq, float f)
    {
        // The comparison is strict, so of two equally near columns the lower one wins, and an
        // empty axis yields 0. A column need not fall exactly on f, so callers read the real
        // frequency back from GetAxis.
        std::size_t best = 0;
        for (std::size_t i = 0; i < eq.GetAxis().size(); ++i)
            if (std::abs(eq.GetAxis()[i] - f) < std::abs(eq.GetAxis()[best] - f))
                best = i;
        return best;
    }

    float Value(std::uint32_t id) { return mTable.parameters[id].value; }

    std::string mLastError;
};

// The XML spelling and the enum value are kept apart because they differ, as in HiShelf and
// kHighShelf. gainValue is normalised: on the -12 .. +12 range 0.75 is +6 dB, 0.1 is -9.6 dB and
// 0.3 is -4.8 dB.
struct ResponseCase
{
    const char* type;
    MultiBandEQ::Band::Type kind;
    float gainValue;
};

class MultiBandEQResponses : public MultiBandEQTest, public ::testing::WithParamInterface<ResponseCase>
{
};

TEST_P(MultiBandEQResponses, MatchTheCookbookPrototypes)
{
    mTable.parameters[401].value = GetParam().gainValue;
    MultiBandEQ* eq = BuildEq(BandXml(GetParam().type, 0));
    ASSERT_NE(eq, nullptr) << mLastError;
    MultiBandEQ::Band& band = eq->GetBand(0);
    // Frequency, gain and Q are read back from the band, so rounding in the parameter mapping
    // cannot upset the comparison. The list reaches the top of the axis at 30 kHz, past the 20 kHz
    // limit of the Freq parameter.
    for (const float f : {10.0f, 100.0f, 700.0f, 1000.0f, 1400.0f, 5000.0f, 30000.0f})
        EXPECT_NEAR(band.Magnitude(f),
                    CookbookMagnitude(GetParam().kind, f, band.GetFrequency(), band.GetGain(), band.GetQ()),
                    1e-4)
            << GetParam().type << " at " << f;
}

INSTANTIATE_TEST_SUITE_P(Cases, MultiBandEQResponses,
                         ::testing::Values(ResponseCase{"Peak", MultiBandEQ::Band::kPeak, 0.75f},
                                           ResponseCase{"Peak", MultiBandEQ::Band::kPeak, 0.1f},
                                           ResponseCase{"LowShelf", MultiBandEQ::Band::kLowShelf, 0.75f},
                                           ResponseCase{"HiShelf", MultiBandEQ::Band::kHighShelf, 0.3f}));

TEST_F(MultiBandEQTest, TheCurveIsTheProductOfTheActiveBands)
{
    MultiBandEQ* eq = BuildEq(BandXml("Peak", 0) + BandXml("Peak", 1));
    ASSERT_NE(eq, nullptr) << mLastError;
    const std::size_t column = ColumnOf(*eq, 1000.0f);
    const float f = eq->GetAxis()[column];
    const double one = 20.0 * std::log10(eq->GetBand(0).Magnitude(f));
    EXPECT_NEAR(one, 6.0, 0.1) << "a peak lifts its own frequency by its gain";
    EXPECT_NEAR(eq->GetCurve()[column], eq->RowOfGain(static_cast<float>(2.0 * one)), 0.01f)
        << "two bands add in dB";

    // Exactly 0.5 still counts as off. The band then leaves both the product and the picture, and
    // the curve falls back to the 6 dB of the band that remains.
    mBuilder->Change(403, 0.5f);
    EXPECT_FALSE(eq->GetHandle(0).isVisible());
    EXPECT_NEAR(eq->GetCurve()[column], eq->RowOfGain(static_cast<float>(one)), 0.01f);
    mBuilder->Change(403, 1.0f);
    EXPECT_TRUE(eq->GetHandle(0).isVisible());
    // The axis is logarithmic from 10 Hz to 30 kHz over 499 steps, and log10(30000) - 1 is
    // 3.4771214. For 1000 Hz that gives 499 * 2 / 3.4771 = 287.02, cut to 287.
    EXPECT_EQ(eq->GetHandle(0).GetCentre().x,
              static_cast<int>(499.0f * (std::log10(1000.0f) - 1.0f) / 3.4771214f));
}

TEST_F(MultiBandEQTest, TheAxisAndGridFollowTheWidth)
{
    MultiBandEQ* eq = BuildEq("");
    ASSERT_NE(eq, nullptr) << mLastError;
    EXPECT_FLOAT_EQ(eq->GetAxis().front(), 10.0f);
    EXPECT_NEAR(eq->GetAxis().back(), 30000.0f, 1.0f);
    EXPECT_EQ(eq->GetDecadeGrid().size(), 3u) << "100, 1000 and 10000 Hz";
    for (const int column : eq->GetDecadeGrid())
        EXPECT_NE(std::find(eq->GetMinorGrid().begin(), eq->GetMinorGrid().end(), column),
                  eq->GetMinorGrid().end());
    for (const float y : eq->GetCurve())
        EXPECT_FLOAT_EQ(y, 49.5f) << "no band: flat on 0 dB";

    // One column leaves no span to spread the frequencies over, as width - 1 is 0. The single
    // entry is then expected to hold the upper end of the axis.
    eq->setSize(1, 100);
    eq->UpdateChildBounds();
    ASSERT_EQ(eq->GetAxis().size(), 1u);
    EXPECT_FLOAT_EQ(eq->GetAxis()[0], 30000.0f);
}

// The grid colour, like the handles' look, may come from the element's style.
TEST_F(MultiBandEQTest, TheGridColourMayComeFromTheStyle)
{
    struct Case
    {
        const char* attributes;
        std::uint32_t grid;
    };
    // The order of precedence: the style supplies the colour, an attribute on the element
    // overrides it, and with neither of them the grid is opaque black.
    const Case cases[] = {
        {R"(predefined-style="eqlook")", 0xFF00FF00u},
        {R"(predefined-style="eqlook" grid-color="ff0000ff")", 0xFF0000FFu},
        {"", 0xFF000000u},
    };
    for (const Case& c : cases)
    {
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        const std::string text =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n<predefined-styles>"
            R"(<predefined-style title="eqlook" grid-color="ff00ff00"/>)"
            "</predefined-styles>\n<components x=\"0\" y=\"0\" w=\"600\" h=\"400\">\n"
            R"(<multibandeq title="eq" x="0" y="0" w="100" h="100" bg-color="ffffffff" )" +
            std::string(c.attributes) + "/>\n</components>\n<actions/>\n</rootnode>\n";
        ToolkitTest::WriteFile(mResources / "widgets_gui.xml", text);
        ASSERT_TRUE(mBuilder->BuildUI((mResources / "widgets_gui.xml").string(), "", true))
            << c.attributes << ": " << mBuilder->GetLastError();
        MultiBandEQ* eq = Widget<MultiBandEQ>("eq");
        ASSERT_NE(eq, nullptr);
        juce::Image picture(juce::Image::ARGB, 100, 100, true);
        {
            juce::Graphics g(picture);
            eq->Paint(g);
        }
        EXPECT_EQ(picture.getPixelAt(5, 49).getARGB(), c.grid) << c.attributes << ": the 0 dB line";
    }
}

TEST_F(MultiBandEQTest, DragsMoveTheBandWithinItsParameters)
{
    MultiBandEQ* eq = BuildEq(BandXml("Peak", 0));
    ASSERT_NE(eq, nullptr) << mLastError;
    auto& handle = eq->GetHandle(0);
    const auto left = MouseAt(handle, 0.0f, 0.0f);
    // The callbacks are called on the view directly, in the order of a real drag, so that begun
    // gestures can also be ended. Point (0, 0) is the top left corner and asks for 10 Hz and +15
    // dB.
    eq->PointPressed(&handle, 0, {0, 0}, left);
    eq->PointDragged(&handle, 0, {0, 0}, left);
    eq->PointReleased(&handle, 0, {0, 0}, left);
    EXPECT_FLOAT_EQ(eq->GetBand(0).GetFrequency(), 10.0f);
    EXPECT_FLOAT_EQ(eq->GetBand(0).GetGain(), 12.0f) << "+15 dB at the top, clamped to the parameter";
    EXPECT_FLOAT_EQ(Value(400), 0.0f);
    EXPECT_FLOAT_EQ(Value(401), 1.0f);
    ExpectBalancedGestures(mTable.log);
    EXPECT_EQ(mTable.log.front(), "begin 400");

    eq->PointDoubleClicked(&handle, 0, left);
    EXPECT_FLOAT_EQ(Value(401), 0.5f) << "0 dB";
    EXPECT_FLOAT_EQ(Value(400), 0.0f) << "the frequency stays";
}

TEST_F(MultiBandEQTest, QDragsFollowTheSignOfTheGain)
{
    // 600 pixels span the whole Q range.
    struct Case
    {
        float gainValue;
        float drag;
        float expected;
    };
    // Starting from 0.5, a drag changes the value by drag / 600, upwards for a boost and downwards
    // for a cut. 150 pixels give 0.75 or 0.25; 600 pixels would give 1.5 or -0.5 and stop at the
    // ends of the range.
    for (const auto& [gainValue, drag, expected] : {Case{0.75f, 600.0f, 1.0f}, Case{0.25f, 600.0f, 0.0f},
                                                    Case{0.75f, 150.0f, 0.75f}, Case{0.25f, 150.0f, 0.25f}})
    {
        mTable.parameters[401].value = gainValue;
        mTable.parameters[402].value = 0.5f;
        MultiBandEQ* eq = BuildEq(BandXml("Peak", 0));
        ASSERT_NE(eq, nullptr) << mLastError;
        auto& handle = eq->GetHandle(0);
        const juce::ModifierKeys right = juce::ModifierKeys::rightButtonModifier;
        // The point argument stays at (0, 0), so the vertical travel has to come from the events,
        // whose positions are relative to the view and not to the handle.
        eq->PointPressed(&handle, 0, {0, 0}, MouseAt(*eq, 10.0f, 0.0f, right));
        eq->PointDragged(&handle, 0, {0, 0}, MouseAt(*eq, 10.0f, drag, right));
        eq->PointReleased(&handle, 0, {0, 0}, MouseAt(*eq, 10.0f, drag, right));
        EXPECT_FLOAT_EQ(Value(402), expected) << "gain value " << gainValue << ", drag " << drag;
        EXPECT_FLOAT_EQ(eq->GetBand(0).GetQ(), 0.1f + 10.0f * expected);
    }
    // Parameter 402 is still in the table, but this band is not bound to it, so the Q read back is
    // a fixed 0.7 and the drag has nothing to write to.
    MultiBandEQ* eq = BuildEq(BandXml("Peak", 0, false));
    ASSERT_NE(eq, nullptr) << mLastError;
    eq->GetBand(0).DragQ(100.0f);
    EXPECT_FLOAT_EQ(eq->GetBand(0).GetQ(), 0.7f) << "without a Q parameter Q stays";
}

TEST_F(MultiBandEQTest, PressingAHandleEditsItsBand)
{
    MultiBandEQ* eq = BuildEq(R"(<multiple_params param="430" title="EditedBand"/>)" + BandXml("Peak", 0) +
                              BandXml("LowShelf", 1));
    ASSERT_NE(eq, nullptr) << mLastError;
    EXPECT_TRUE(eq->GetHandle(0).IsCircled());
    auto& handle = eq->GetHandle(1);
    eq->PointPressed(&handle, 1, {0, 0}, MouseAt(handle, 0.0f, 0.0f));
    eq->PointReleased(&handle, 1, {0, 0}, MouseAt(handle, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(Value(430), 1.0f);
    EXPECT_FALSE(eq->GetHandle(0).IsCircled());
    EXPECT_TRUE(eq->GetHandle(1).IsCircled());

    UI::SignalSlotEntry entry;
    ASSERT_TRUE(eq->GetSlot("SetPointsColor", entry));
    // The slot comes back as a boost::any, so the cast must name the exact stored function type;
    // another type would throw boost::bad_any_cast. The text is read as hexadecimal ARGB.
    boost::any_cast<UI::SlotFunctionOf<UI::e_void_string>>(entry.value)("ff00ff00");
    EXPECT_EQ(eq->GetHandle(0).GetAppliedAttributes().mColour, 0xff00ff00u);
    EXPECT_EQ(eq->GetHandle(1).GetAppliedAttributes().mColour, 0xff00ff00u);
    // A text that is no number reaches no handle and leaves the slot quietly.
    EXPECT_NO_THROW(boost::any_cast<UI::SlotFunctionOf<UI::e_void_string>>(entry.value)("zz"));
    EXPECT_EQ(eq->GetHandle(0).GetAppliedAttributes().mColour, 0xff00ff00u);
}

TEST_F(MultiBandEQTest, BadElementsAreRefused)
{
    // Pairs the children of a view with a part of the message they must provoke. The third entry
    // lacks Q and Active as well as Gain, yet Gain alone is reported, so those two are not
    // mandatory. Id 404 exists in the table as band 1's frequency, so the fifth child is refused
    // for the count and not for an unknown id.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(<band type="Notch"><multiple_params param="400" title="Freq"/></band>)",
         "[MultiBandEQ] Unknown band type : Notch."},
        {R"(<band type="Peak"><multiple_params param="401" title="Gain"/></band>)",
         "[MultiBandEQ] Unable to find mandatory parameter(s) : Freq."},
        {R"(<band type="Peak"><multiple_params param="400" title="Freq"/></band>)",
         "[MultiBandEQ] Unable to find mandatory parameter(s) : Gain."},
        {R"(<band type="Peak"><multiple_params param="400" title="Freq"/><multiple_params param="401" title="Gain"/>)"
         R"(<multiple_params param="402" title="Q"/><multiple_params param="403" title="Active"/>)"
         R"(<multiple_params param="404" title="x"/></band>)",
         "[MultiBandEQ] Too many parameters for a band."},
        {R"(<band><multiple_params param="400" title="Freq"/></band>)", "type"},
        {R"(<multiple_params param="430" title="EditedBand"/>)" + BandXml("Peak", 0),
         "multibandeq eq: the number of bands (1) must match the number of values in the EditedBand param "
         "(2)."},
    };
    for (const auto& [children, message] : cases)
    {
        EXPECT_EQ(BuildEq(children), nullptr) << children;
        EXPECT_NE(mLastError.find(message), std::string::npos) << mLastError;
    }
}

} // namespace
