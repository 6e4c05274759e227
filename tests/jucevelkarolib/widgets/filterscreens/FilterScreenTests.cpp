// ctest-labels: tsan
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/widgets/filterscreens/CombFilterScreen.h"
#include "jucevelkarolib/src/widgets/filterscreens/MultiModeBiquadScreen.h"
#include "tests/jucevelkarolib/declarativeui/OpenGLTestSupport.h"
#include "tests/jucevelkarolib/support/ThrowExpectations.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::CombFilterScreen;
using Velkaro::JuceVelkaroLib::IFilterScreen;
using Velkaro::JuceVelkaroLib::MultiModeBiquadScreen;

// Parameters by the names the screens recognise: 500 Cutoff (20 .. 20000
// Hz), 501 Resonance (0.1 .. 15), 502 Cutoff_Cont, 503 Resonance_Cont,
// 510 Freq (0 .. 1000 Hz), 511 Gain (0 .. 1), 512 Freq_Cont, 513 Gain_Cont,
// 514 FeedFwd, 520 Type (14 items), 521 Family (4), 522 Slope (3).
class FilterScreenTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        auto ranged = [](float low, float high, float value)
        {
            WidgetParam p{"p"};
            p.mapping.mMin = low;
            p.mapping.mMax = high;
            p.value = value;
            return p;
        };
        mTable.parameters[500] = ranged(20.0f, 20000.0f, 0.5f);
        mTable.parameters[501] = ranged(0.1f, 15.0f, 0.5f);
        mTable.parameters[502] = ranged(20.0f, 20000.0f, 0.5f);
        mTable.parameters[503] = ranged(0.1f, 15.0f, 0.5f);
        mTable.parameters[510] = ranged(0.0f, 1000.0f, 0.0f);
        mTable.parameters[511] = ranged(0.0f, 1.0f, 0.0f);
        mTable.parameters[512] = ranged(0.0f, 1000.0f, 0.0f);
        mTable.parameters[513] = ranged(0.0f, 1.0f, 0.0f);
        mTable.parameters[514] = WidgetParam{"ff"};
        mTable.parameters[520] = WidgetParam{"type", std::vector<std::string>(14, "t")};
        mTable.parameters[521] = WidgetParam{"family", {"lp", "hp", "bp", "notch"}};
        mTable.parameters[522] = WidgetParam{"slope", {"12", "24", "36"}};
    }

    static std::string Params(const std::vector<std::pair<int, const char*>>& list)
    {
        std::string text;
        for (const auto& [id, title] : list)
            text += R"(<multiple_params param=")" + std::to_string(id) + R"(" title=")" + title + R"("/>)";
        return text;
    }

    template <typename T>
    T* BuildScreen(const std::string& element, const std::string& params, const std::string& attributes = "")
    {
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        if (!Build("<" + element + R"( title="fs" x="0" y="0" w="100" h="140" )" + attributes + ">" + params +
                   "</" + element + ">"))
        {
            mLastError = mBuilder->GetLastError();
            return nullptr;
        }
        T* screen = Widget<T>("fs");
        if (screen != nullptr)
            screen->UpdateChildBounds();
        mTable.log.clear();
        return screen;
    }

    CombFilterScreen* BuildComb(const std::string& attributes = "")
    {
        return BuildScreen<CombFilterScreen>(
            "filterscreen_comb",
            Params({{510, "Freq"}, {511, "Gain"}, {512, "Freq_Cont"}, {513, "Gain_Cont"}, {514, "FeedFwd"}}),
            attributes);
    }

    MultiModeBiquadScreen* BuildMultiMode(const std::string& attributes = "")
    {
        return BuildScreen<MultiModeBiquadScreen>("filterscreen_multimode",
                                                  Params({{500, "Cutoff"},
                                                          {501, "Resonance"},
                                                          {502, "Cutoff_Cont"},
                                                          {503, "Resonance_Cont"},
                                                          {520, "Type"},
                                                          {521, "Family"},
                                                          {522, "Slope"}}),
                                                  attributes);
    }

    // The response at the given frequencies.
    static std::vector<float> Response(IFilterScreen& screen, const std::vector<float>& frequencies)
    {
        std::vector<float> decibels(frequencies.size(), 0.0f);
        screen.ComputeResponse(frequencies, decibels);
        return decibels;
    }

    std::string mLastError;
};

TEST_F(FilterScreenTest, TheFrequencyTableHasTwoLogPointsPerPixel)
{
    CombFilterScreen* screen = BuildComb();
    ASSERT_NE(screen, nullptr) << mLastError;
    const auto& table = screen->GetFrequencies();
    ASSERT_EQ(table.size(), 200u);
    EXPECT_FLOAT_EQ(table.front(), 20.0f);
    EXPECT_NEAR(table[100], 20.0f * std::pow(1000.0f, 0.5f), 0.01f);
    EXPECT_LT(table.back(), 20000.0f) << "one step short of the top";
    EXPECT_NEAR(table.back(), std::pow(10.0f, 1.30103f + 3.0f * 199.0f / 200.0f), 0.5f);

    screen->setSize(0, 140);
    screen->UpdateChildBounds();
    screen->BuildCurveIfDirty();
    EXPECT_TRUE(screen->GetCurveRows().empty());
    EXPECT_EQ(screen->GetFillPolygon().size(), 3u) << "only the closing points";
}

TEST_F(FilterScreenTest, CombResponsesFollowTheFeedForwardAndFeedbackFormulas)
{
    CombFilterScreen* screen = BuildComb();
    ASSERT_NE(screen, nullptr) << mLastError;
    screen->BuildCurveIfDirty();
    for (const float row : screen->GetCurveRows())
        EXPECT_FLOAT_EQ(row, -10.0f) << "no spacing yet: the curve stays below the widget";

    mBuilder->Change(510, 0.1f); // 100 Hz
    mBuilder->Change(511, 0.5f);
    EXPECT_TRUE(screen->IsCurveDirty());
    EXPECT_FLOAT_EQ(screen->GetCombFrequency(), 100.0f);
    EXPECT_FLOAT_EQ(screen->GetGain(), 0.5f);
    const std::vector<float> f{30.0f, 100.0f, 150.0f, 777.0f, 5000.0f};
    const auto feedback = Response(*screen, f);
    mBuilder->Change(514, 1.0f);
    EXPECT_TRUE(screen->IsFeedForward());
    const auto feedForward = Response(*screen, f);
    for (std::size_t i = 0; i < f.size(); ++i)
    {
        const double c = std::cos(2.0 * M_PI * f[i] / 100.0);
        EXPECT_NEAR(feedForward[i], 10.0 * std::log10(1.25 + c), 1e-3) << f[i];
        EXPECT_NEAR(feedback[i], 10.0 * std::log10(1.0 / (1.25 - c)), 1e-3) << f[i];
    }

    // Full coefficient: feed-forward notches at odd multiples of F0 / 2 fall
    // below the widget, feedback peaks at multiples of F0 rise above it.
    mBuilder->Change(511, 1.0f);
    EXPECT_LT(Response(*screen, {150.0f})[0], -80.0f);
    EXPECT_FLOAT_EQ(screen->RowOfDecibels(Response(*screen, {150.0f})[0]), -10.0f);
    mBuilder->Change(514, 0.0f);
    EXPECT_FLOAT_EQ(screen->RowOfDecibels(Response(*screen, {200.0f})[0]), 150.0f);
}

// Each screen's factory asked for a screen without its element refuses,
// naming the element and the screen.
TEST_F(FilterScreenTest, AFactoryWithoutAnElementNamesItsScreen)
{
    using Factory = std::unique_ptr<Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent> (*)(
        const IFilterScreen::Node*, const std::string&, Velkaro::JuceVelkaroLib::DeclarativeUI::SShared&);
    struct Case
    {
        Factory create;
        std::string message;
    };
    const Case cases[] = {
        {&CombFilterScreen::Create, "No element for filterscreen_comb f"},
        {&MultiModeBiquadScreen::Create, "No element for filterscreen_multimode f"},
    };
    for (const Case& c : cases)
        ThrowExpectations::ExpectThrowsStartingWith([&] { c.create(nullptr, "f", mBuilder->GetShared()); },
                                                    c.message);
}

TEST_F(FilterScreenTest, CombWithQTakesTheRawGainScaled)
{
    mTable.parameters[511].mapping.mMin = 0.5f; // ignored with "with-q"
    CombFilterScreen* screen = BuildComb(R"(with-q="1")");
    ASSERT_NE(screen, nullptr) << mLastError;
    mBuilder->Change(510, 0.1f);
    mBuilder->Change(511, 1.0f);
    EXPECT_FLOAT_EQ(screen->GetGain(), 0.99f);
    EXPECT_NEAR(Response(*screen, {100.0f})[0], 40.0f, 0.01f) << "feedback peaks reach 40 dB";
}

TEST_F(FilterScreenTest, ModeTextsSetFamilyAndSlope)
{
    struct Case
    {
        const char* text;
        int mode;
        int family;
        int slope;
    };
    for (const Case c : {Case{"eLP6", 0, 3, 0}, Case{"eLP36", 3, 0, 2}, Case{"eHP24", 6, 1, 1},
                         Case{"eBP12", 8, 2, 0}, Case{"eNotch36", 13, 3, 2}})
    {
        MultiModeBiquadScreen* screen = BuildMultiMode(std::string(R"(mode=")") + c.text + R"(")");
        ASSERT_NE(screen, nullptr) << mLastError;
        EXPECT_EQ(screen->GetMode(), c.mode) << c.text;
        EXPECT_EQ(screen->GetFamily(), c.family) << c.text;
        EXPECT_EQ(screen->GetSlope(), c.slope) << c.text;
    }
    EXPECT_EQ(BuildMultiMode(R"(mode="eLP48")"), nullptr);
    EXPECT_NE(
        mLastError.find("Unknown mode(jucevelkarolib/src/widgets/filterScreen/MultiModeBiquadScreen:236)"),
        std::string::npos)
        << mLastError;
}

TEST_F(FilterScreenTest, TypeChangesFollowTheModeTable)
{
    MultiModeBiquadScreen* screen = BuildMultiMode();
    ASSERT_NE(screen, nullptr) << mLastError;
    EXPECT_EQ(screen->GetMode(), 1);
    screen->BuildCurveIfDirty();

    mBuilder->Change(520, 1.5f / 14.0f); // index 1, the current mode
    EXPECT_FALSE(screen->IsCurveDirty()) << "the same mode changes nothing";

    mBuilder->Change(520, 10.5f / 14.0f); // eBP36
    EXPECT_EQ(screen->GetFamily(), 2);
    EXPECT_EQ(screen->GetSlope(), 2);
    mBuilder->Change(520, 4.5f / 14.0f); // eHP6 keeps the slope
    EXPECT_EQ(screen->GetMode(), 4);
    EXPECT_EQ(screen->GetFamily(), 3);
    EXPECT_EQ(screen->GetSlope(), 2);

    // First-order modes ignore family and slope, yet those still redraw.
    const std::vector<float> f{100.0f, 10000.0f, 19000.0f};
    const auto before = Response(*screen, f);
    screen->BuildCurveIfDirty();
    mBuilder->Change(521, 0.1f);
    mBuilder->Change(522, 0.1f);
    EXPECT_TRUE(screen->IsCurveDirty());
    EXPECT_EQ(Response(*screen, f), before);
    const float x = f[1] / screen->GetCutoff();
    EXPECT_NEAR(before[1], 10.0f * std::log10(x * x / (1.0f + x * x)), 1e-4f);
}

TEST_F(FilterScreenTest, BandPassPeaksByStageAtTheCutoff)
{
    mTable.parameters[501].value = (10.0f - 0.1f) / 14.9f; // Q 10 as plain value
    MultiModeBiquadScreen* screen = BuildMultiMode(R"(with-q="1" mode="eBP12")");
    ASSERT_NE(screen, nullptr) << mLastError;
    mBuilder->Change(500, (1000.0f - 20.0f) / 19980.0f);
    mBuilder->Change(501, mTable.parameters[501].value);
    ASSERT_NEAR(screen->GetQ(), 10.0f, 1e-4f);
    for (const auto& [slope, peak] : {std::pair{0.1f, 10.0f}, {0.5f, 20.0f}, {0.9f, 30.0f}})
    {
        mBuilder->Change(522, slope);
        EXPECT_NEAR(Response(*screen, {screen->GetCutoff()})[0], peak, 1e-3f) << "slope " << slope;
    }
}

TEST_F(FilterScreenTest, WithoutQTheResonancePositionIsMappedExponentially)
{
    MultiModeBiquadScreen* screen = BuildMultiMode();
    ASSERT_NE(screen, nullptr) << mLastError;
    for (const float r : {0.0f, 0.3f, 1.0f})
    {
        mBuilder->Change(501, r);
        EXPECT_NEAR(screen->GetQ(), 0.1 + 14.9 * std::expm1(5.0 * r) / std::expm1(5.0), 1e-4) << r;
    }
}

TEST_F(FilterScreenTest, TheDecibelAxisComesFromAttributesWhenOrdered)
{
    struct Case
    {
        const char* attributes;
        float low;
        float high;
    };
    for (const Case c : {Case{R"(dB-scale-min="-20" dB-scale-max="20")", -20.0f, 20.0f},
                         Case{R"(dB-scale-min="10" dB-scale-max="10")", -80.0f, 60.0f},
                         Case{R"(dB-scale-min="30" dB-scale-max="-30")", -80.0f, 60.0f}})
    {
        CombFilterScreen* screen = BuildComb(c.attributes);
        ASSERT_NE(screen, nullptr) << mLastError;
        EXPECT_FLOAT_EQ(screen->GetDecibelMin(), c.low) << c.attributes;
        EXPECT_FLOAT_EQ(screen->GetDecibelMax(), c.high) << c.attributes;
    }
    CombFilterScreen* screen = BuildComb(R"(dB-scale-min="-20" dB-scale-max="20" draw-glow="0")");
    ASSERT_NE(screen, nullptr) << mLastError;
    EXPECT_FALSE(screen->GetDrawGlow());
    EXPECT_TRUE(screen->GetDrawShadows());
    EXPECT_FLOAT_EQ(screen->ZeroDecibelRow(), 70.0f);
    EXPECT_FLOAT_EQ(screen->RowOfDecibels(10.0f), 105.0f);
    EXPECT_FLOAT_EQ(screen->RowOfDecibels(std::nanf("")), -10.0f);
    EXPECT_FLOAT_EQ(screen->RowOfDecibels(21.0f), 150.0f);
}

TEST_F(FilterScreenTest, DragsChooseAnAxisAfterSixteenPixels)
{
    mTable.parameters[512].value = 0.5f;
    mTable.parameters[513].value = 0.5f;
    CombFilterScreen* screen = BuildComb();
    ASSERT_NE(screen, nullptr) << mLastError;
    screen->mouseDown(MouseAt(*screen, 50.0f, 50.0f));
    screen->mouseDrag(MouseAt(*screen, 65.0f, 35.0f));
    const GestureLog opened{"begin 512", "begin 513"};
    EXPECT_EQ(mTable.log, opened) << "within 15 pixels nothing changes";
    screen->mouseDrag(MouseAt(*screen, 66.0f, 40.0f));
    screen->mouseDrag(MouseAt(*screen, 76.0f, 30.0f)); // diagonal: horizontal keeps it
    screen->mouseDrag(MouseAt(*screen, 77.0f, 27.0f)); // vertical leads by two
    screen->mouseUp(MouseAt(*screen, 77.0f, 27.0f));
    const GestureLog expected{"begin 512",     "begin 513", "set 512 0.500", "set 512 0.513",
                              "set 513 0.504", "end 512",   "end 513"};
    EXPECT_EQ(mTable.log, expected);
    EXPECT_NEAR(mTable.parameters[512].value, 0.5f + 10.0f / 750.0f, 1e-6f);

    mTable.log.clear();
    mTable.parameters[513].value = 0.999f;
    screen->mouseDown(MouseAt(*screen, 50.0f, 50.0f));
    screen->mouseDrag(MouseAt(*screen, 50.0f, 30.0f));
    screen->mouseDrag(MouseAt(*screen, 50.0f, 20.0f));
    screen->mouseUp(MouseAt(*screen, 50.0f, 20.0f));
    EXPECT_FLOAT_EQ(mTable.parameters[513].value, 1.0f) << "clamped to the range";
    const GestureLog clamped{"begin 512",     "begin 513", "set 513 0.999",
                             "set 513 1.000", "end 512",   "end 513"};
    EXPECT_EQ(mTable.log, clamped);
}

// Once chosen, an axis keeps a diagonal drag until the other one leads by two
// pixels: horizontal stays while dx >= dy - 1, vertical while dx < dy + 2.
TEST_F(FilterScreenTest, AChosenAxisGivesWayOnlyToATwoPixelLead)
{
    struct Case
    {
        const char* name;
        float chooseX, chooseY; // from the press at (50, 50)
        float nextX, nextY;     // from the choosing point
        const char* written;
    };
    const Case cases[] = {
        {"horizontal, dy one ahead", 66, 50, 69, 46, "set 512"},
        {"horizontal, dy two ahead", 66, 50, 69, 45, "set 513"},
        {"vertical, dx two ahead", 50, 34, 55, 31, "set 512"},
        {"vertical, dx one ahead", 50, 34, 54, 31, "set 513"},
    };
    for (const Case& c : cases)
    {
        mTable.parameters[512].value = 0.5f;
        mTable.parameters[513].value = 0.5f;
        CombFilterScreen* screen = BuildComb();
        ASSERT_NE(screen, nullptr) << mLastError;
        screen->mouseDown(MouseAt(*screen, 50.0f, 50.0f));
        screen->mouseDrag(MouseAt(*screen, c.chooseX, c.chooseY));
        screen->mouseDrag(MouseAt(*screen, c.nextX, c.nextY));
        ASSERT_GE(mTable.log.size(), 4u) << c.name;
        const std::string last = mTable.log.back();
        EXPECT_EQ(last.substr(0, 7), c.written) << c.name << ": " << last;
        screen->mouseUp(MouseAt(*screen, c.nextX, c.nextY));
    }
}

// Every value a drag writes lies inside one gesture per parameter the drag
// may edit, opened by the press and closed by the release (or by the
// screen's end when it goes away mid-drag); drag events outside a press
// write nothing.
TEST_F(FilterScreenTest, DragsWriteOnlyInsideOneGesturePerParameter)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, const char*>> params;
        bool destroyMidDrag;
        GestureLog expected;
    };
    const std::vector<Case> cases{
        {"both drag parameters bound",
         {{510, "Freq"}, {512, "Freq_Cont"}, {513, "Gain_Cont"}},
         false,
         {"begin 512", "begin 513", "set 512 0.000", "set 512 0.027", "end 512", "end 513"}},
        // Without drag parameters both axes edit the first bound parameter:
        // one gesture, not two.
        {"no drag parameter bound",
         {{510, "Freq"}, {511, "Gain"}},
         false,
         {"begin 510", "set 510 0.000", "set 510 0.027", "end 510"}},
        {"screen destroyed during the drag",
         {{512, "Freq_Cont"}, {513, "Gain_Cont"}},
         true,
         {"begin 512", "begin 513", "set 512 0.000", "set 512 0.027", "end 512", "end 513"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mTable.parameters[510].value = 0.0f;
        mTable.parameters[512].value = 0.0f;
        auto* screen = BuildScreen<CombFilterScreen>("filterscreen_comb", Params(c.params));
        ASSERT_NE(screen, nullptr) << mLastError;
        screen->mouseDrag(MouseAt(*screen, 90.0f, 50.0f));
        EXPECT_TRUE(mTable.log.empty()) << "no press, no write";
        screen->mouseDown(MouseAt(*screen, 50.0f, 50.0f));
        screen->mouseDown(MouseAt(*screen, 50.0f, 50.0f)); // a second press opens nothing more
        screen->mouseDrag(MouseAt(*screen, 70.0f, 50.0f));
        screen->mouseDrag(MouseAt(*screen, 90.0f, 50.0f));
        if (c.destroyMidDrag)
            mRoot->RemoveAllAttachedComponents();
        else
            screen->mouseUp(MouseAt(*screen, 90.0f, 50.0f));
        EXPECT_EQ(mTable.log, c.expected);
        ExpectBalancedGestures(mTable.log);
        mTable.log.clear();
    }
}

TEST_F(FilterScreenTest, WithoutARenderContextNothingIsDrawn)
{
    MultiModeBiquadScreen* screen = BuildMultiMode();
    ASSERT_NE(screen, nullptr) << mLastError;
    screen->DrawOpenGL();
    EXPECT_TRUE(screen->IsCurveDirty()) << "the curve waits for a drawing with a context";
}

// A multi-mode screen over parameter 500 ("Cutoff"), made from an element
// with the given display attributes, green on blue, placed in the host's root
// with the host's render context.
MultiModeBiquadScreen* PlaceGreenOnBlueScreen(opengl_test::OpenGLHost& host, WidgetBuilder& generator,
                                              juce::Rectangle<int> bounds, const std::string& attributes = "")
{
    std::string xml = "<filterscreen_multimode " + attributes +
                      R"(><multiple_params param="500" title="Cutoff"/></filterscreen_multimode>)";
    rapidxml::xml_document<char> document;
    document.parse<0>(xml.data());
    std::unique_ptr<SmartComponent> made =
        MultiModeBiquadScreen::Create(document.first_node(), "fs", generator.GetShared());
    auto* view = dynamic_cast<MultiModeBiquadScreen*>(made.get());
    if (view == nullptr)
        return nullptr;
    view->setBounds(bounds);
    view->SetForegroundColour(juce::Colour(0xFF00FF00u));
    view->SetBackgroundColour(juce::Colour(0xFF0000FFu));
    host.root.addAndMakeVisible(view);
    host.root.AttachComponent(std::move(made));
    view->InheritRenderContext();
    view->UpdateChildBounds();
    return view;
}

// A green-on-blue screen drawn by a real OpenGL context; a case sets the
// parameter 500 in mTable before it places its screen. Skipped where no
// context can be made.
class FilterScreenOpenGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mTable.parameters[500] = WidgetParam{"cutoff"};
        if (!mHost.Start())
            GTEST_SKIP() << "no OpenGL context here";
    }

    MultiModeBiquadScreen* Place(juce::Rectangle<int> bounds, const std::string& attributes = "")
    {
        mPlaced = PlaceGreenOnBlueScreen(mHost, mGenerator, bounds, attributes);
        return mPlaced;
    }

    void TearDown() override
    {
        if (mPlaced != nullptr)
            mHost.RunOnGL([this] { mPlaced->OpenGLContextClosing(); });
        mHost.root.RemoveAllAttachedComponents();
    }

    juce::ScopedJuceInitialiser_GUI mToolkit;
    // The parameters outlive the host, whose root owns the screen.
    SmartComponent mScratch{"scratch"};
    ParameterTable mTable;
    WidgetBuilder mGenerator{&mScratch, mTable};
    opengl_test::OpenGLHost mHost;
    MultiModeBiquadScreen* mPlaced = nullptr;
};

TEST_F(FilterScreenOpenGLTest, TheZeroDecibelLineIsDrawnAfterTheGlowPasses)
{
    MultiModeBiquadScreen* view = Place({8, 8, 40, 28});
    ASSERT_NE(view, nullptr);
    std::vector<juce::uint8> pixels;
    ASSERT_TRUE(mHost.RenderRoot(pixels));
    EXPECT_FALSE(view->IsCurveDirty());
    // The screen spans x 8..47 and, from the bottom, rows 28..55; 0 dB sits
    // 16 of its 28 rows up (-80 .. 60 dB), so the line fills row 28 + 15.
    // The edge shadows darken the whole small screen, the line included.
    const auto blue = [&](int x, int row)
    { return opengl_test::OpenGLHost::At(pixels, x, row).getBlue() > 16; };
    EXPECT_TRUE(blue(10, 43));
    EXPECT_TRUE(blue(45, 43));
    EXPECT_FALSE(blue(10, 45));
    EXPECT_FALSE(blue(5, 43)) << "outside the screen";
}

// The glow is the stroke blurred by the context's Gaussian programs: rows
// above the curve, where neither the 4-pixel stroke nor the tint under the
// curve reaches, are lit, and less so the farther they are.
TEST_F(FilterScreenOpenGLTest, TheGlowSpreadsTheCurveByABlur)
{
    mTable.parameters[500].value = 1.0f;
    MultiModeBiquadScreen* view = Place({0, 0, 64, 64});
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->GetDrawGlow());
    std::vector<juce::uint8> pixels;
    ASSERT_TRUE(mHost.RenderRoot(pixels));
    const auto green = [&](int x, int row) { return opengl_test::OpenGLHost::At(pixels, x, row).getGreen(); };
    int tested = 0;
    for (int x = 16; x < 48; x += 4)
    {
        int curve = 0;
        for (int row = 1; row < 64; ++row)
            if (green(x, row) > green(x, curve))
                curve = row;
        if (curve + 12 >= 64 || green(x, curve) == 0)
            continue;
        ++tested;
        // The stroke is 4 pixels thick: 5 rows up only the blur reaches.
        EXPECT_GT(green(x, curve + 5), 0) << "column " << x << ", curve row " << curve;
        EXPECT_GE(green(x, curve + 2), green(x, curve + 10)) << x;
    }
    EXPECT_GT(tested, 0) << "no column with room above its curve";
}

// Under the curve the screen is tinted in its colour at 0.4 alpha at the top
// edge, fading to nothing at 0.15 of its height and below.
TEST_F(FilterScreenOpenGLTest, TheTintUnderTheCurveFadesOutAboveTheBottom)
{
    mTable.parameters[500].mapping.mMin = 20.0f;
    mTable.parameters[500].mapping.mMax = 20000.0f;
    mTable.parameters[500].value = 1.0f;
    MultiModeBiquadScreen* view = Place({0, 0, 64, 64}, R"(draw-glow="0" draw-shadows="0")");
    ASSERT_NE(view, nullptr);
    mGenerator.Notify(500);
    std::vector<juce::uint8> pixels;
    ASSERT_TRUE(mHost.RenderRoot(pixels));
    // A 20 kHz low-pass lies on 0 dB, row 36, far from its cutoff; the
    // rows below it up to 30 hold only the tint.
    const float h = 64.0f;
    for (const int row : {2, 8, 12, 20, 26, 30})
    {
        const float alpha =
            0.4f * std::clamp((static_cast<float>(row) + 0.5f - 0.15f * h) / (0.85f * h), 0.0f, 1.0f);
        for (const int x : {10, 24})
            EXPECT_NEAR(opengl_test::OpenGLHost::At(pixels, x, row).getGreen(), 255.0f * alpha, 3.0f)
                << "column " << x << ", row " << row;
    }
}

// The edge shadows darken bands 30 pixels deep along all four edges, black at
// 0.6 alpha at the edge and clear at the band's inner side.
TEST_F(FilterScreenOpenGLTest, TheEdgeShadowsDarkenThirtyPixelBands)
{
    // A cutoff of 0 Hz puts the whole curve below the screen: on white, only
    // the shadows and the 0 dB line (row 36) are drawn.
    MultiModeBiquadScreen* view = Place({0, 0, 64, 64}, R"(draw-glow="0")");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->GetDrawShadows());
    std::vector<juce::uint8> pixels;
    ASSERT_TRUE(mHost.RenderRoot(pixels, 1.0f));
    struct Case
    {
        int x;
        int row;
        float depth; // pixels from the nearest edge, at the pixel's centre
    };
    const Case cases[] = {
        {0, 31, 0.5f},  {10, 31, 10.5f}, {20, 31, 20.5f}, {32, 31, 31.5f},
        {63, 31, 0.5f}, {32, 5, 5.5f},   {32, 20, 20.5f}, {32, 58, 5.5f},
    };
    for (const Case& c : cases)
    {
        const float shadow = 0.6f * std::max(0.0f, 1.0f - c.depth / 30.0f);
        EXPECT_NEAR(opengl_test::OpenGLHost::At(pixels, c.x, c.row).getRed(), 255.0f * (1.0f - shadow), 3.0f)
            << "column " << c.x << ", row " << c.row;
    }
}

} // namespace
