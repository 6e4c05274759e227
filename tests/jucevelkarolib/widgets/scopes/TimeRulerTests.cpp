/*
 * Drives the plain time ruler by calls and by simulated mouse gestures, then checks its zoom, its
 * position inside the clipping parent and the signals it sends. The builder helper connects
 * listeners that record published zooms and automatic resets in the fixture, and a test clears the
 * zoom list when it cares about one step alone. Scrolling is the ruler's own negative x inside the
 * parent, so a mouse position has to be converted anew for each event. Static label and step
 * functions, painting and refused elements are checked as well.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/scopes/TimeRuler.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::TimeRuler;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// A 400 x 40 ruler over 0 .. 10 with a 20-pixel band, in a clipping parent
// of its size.
class TimeRulerTest : public WidgetFixture
{
protected:
    // Returns null on a refused element, with the reason in mLastError. The listeners are
    // connected after the build, so zooms published while building are not recorded. The recorded
    // lists are not cleared here and carry over from one build to the next within a test.
    TimeRuler* BuildRuler(const std::string& attributes = R"(max_time="10" ruler_height="20")")
    {
        // Each build starts from an empty tree.
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        const std::string xml = R"(<smartcomponent title="clip" x="0" y="0" w="400" h="40">)"
                                R"(<timeruler title="ruler" x="0" y="0" w="400" h="40" )" +
                                attributes + "/></smartcomponent>";
        if (!Build(xml))
        {
            mLastError = mBuilder->GetLastError();
            return nullptr;
        }
        TimeRuler* ruler = Widget<TimeRuler>("ruler");
        if (ruler != nullptr)
        {
            UI::SignalSlotEntry entry;
            // GetSignal fills the entry with a pointer to the signal, wrapped in a boost::any. The
            // cast must name the exact signal type, or boost throws bad_any_cast.
            if (ruler->GetSignal("ZoomChanged", entry))
                boost::any_cast<UI::SignalOf<UI::e_void_double_double>*>(entry.value)
                    ->connect([this](double fraction, double offset)
                              { mZooms.emplace_back(fraction, offset); });
            if (ruler->GetSignal("AutoZoomReset", entry))
                boost::any_cast<UI::SignalOf<UI::e_void_void>*>(entry.value)
                    ->connect([this] { ++mAutoResets; });
        }
        return ruler;
    }

    // Events at screen x (the parent sits at the origin) and ruler y.
    static juce::MouseEvent At(TimeRuler& ruler, int screenX, int y)
    {
        // Subtracting the current x turns a screen position into the ruler's own coordinates. The
        // ruler moves during a drag, so events must be made one at a time: after a scroll to -100,
        // screen x 100 is ruler x 200.
        return MouseAt(ruler, static_cast<float>(screenX - ruler.getX()), static_cast<float>(y));
    }

    // Published pairs of visible fraction and offset, in order of arrival.
    std::vector<std::pair<double, double>> mZooms;
    int mAutoResets = 0;
    std::string mLastError;
};

TEST_F(TimeRulerTest, ZoomStaysBetweenOneAndTheMaximum)
{
    TimeRuler* ruler = BuildRuler();
    ASSERT_NE(ruler, nullptr) << mLastError;
    EXPECT_EQ(ruler->GetReferenceWidth(), 400);
    // The zoom is the inverse of the fraction: 2.0 asks for 0.5 and is raised to 1, while 1/1000
    // asks for 1000 and is cut to 256.
    ruler->NewZoom(2.0, 0.0);
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 1.0f);
    ruler->NewZoom(1.0 / 1000.0, 0.0);
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 256.0f);
    EXPECT_EQ(ruler->getWidth(), 400 * 256);

    mZooms.clear();
    // A fraction of 0.25 makes the content 4 x 400 = 1600 wide, and an offset of 0.5 moves it left
    // by half of that.
    ruler->NewZoom(0.25, 0.5);
    EXPECT_EQ(ruler->getWidth(), 1600);
    EXPECT_EQ(ruler->getX(), -800);
    EXPECT_TRUE(mZooms.empty()) << "a follower does not publish again";

    ruler->AutoZoom(0.0);
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 1.0f) << "the default";
    // Unlike NewZoom, AutoZoom publishes its result, as the inverse of the zoom and with offset 0.
    ruler->AutoZoom(0.5);
    EXPECT_NEAR(ruler->GetZoom(), 1.905f, 1e-3f);
    ASSERT_FALSE(mZooms.empty());
    EXPECT_NEAR(mZooms.back().first, 1.0 / ruler->GetZoom(), 1e-9);
    EXPECT_EQ(mZooms.back().second, 0.0);
}

TEST_F(TimeRulerTest, HorizontalDragsScrollWithinTheContent)
{
    TimeRuler* ruler = BuildRuler();
    ASSERT_NE(ruler, nullptr) << mLastError;
    ruler->NewZoom(0.25, 0.0);
    ruler->mouseDown(At(*ruler, 200, 5));
    ruler->mouseDrag(At(*ruler, 100, 5));
    EXPECT_EQ(ruler->getX(), -100);
    // At zoom 4 the content is 1600 wide, so x can go no lower than 400 - 1600 = -1200. The
    // published offset is 1200 / 1600 = 0.75.
    ruler->mouseDrag(At(*ruler, -5000, 5));
    EXPECT_EQ(ruler->getX(), -1200) << "the content's right end stops at the visible right edge";
    ASSERT_FALSE(mZooms.empty());
    EXPECT_DOUBLE_EQ(mZooms.back().first, 0.25);
    EXPECT_DOUBLE_EQ(mZooms.back().second, 0.75);
    ruler->mouseDrag(At(*ruler, 99999, 5));
    EXPECT_EQ(ruler->getX(), 0) << "never positive";
    ruler->mouseUp(At(*ruler, 0, 5));
}

TEST_F(TimeRulerTest, VerticalDragsZoomOnlyPastHalfTheBand)
{
    TimeRuler* ruler = BuildRuler();
    ASSERT_NE(ruler, nullptr) << mLastError;
    ruler->mouseDown(At(*ruler, 200, 30));
    ruler->mouseDrag(At(*ruler, 200, 39));
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 1.0f) << "a press below the band takes nothing";
    ruler->mouseUp(At(*ruler, 200, 39));

    ruler->mouseDown(At(*ruler, 200, 5));
    mZooms.clear();
    // 9 pixels down from the press, one short of half the 20-pixel band, so the gesture does not
    // zoom yet.
    ruler->mouseDrag(At(*ruler, 200, 14));
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 1.0f);
    EXPECT_EQ(mZooms.size(), 1u) << "published, though nothing changed";
    // The tenth pixel engages zooming, and later movement is measured from here. Without that, the
    // zoom would jump at the threshold.
    ruler->mouseDrag(At(*ruler, 200, 15));
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 1.0f) << "the step that engages zooming changes nothing";
    // 100 pixels beyond y = 15. The press at 200 was the middle of the content; at width 800 the
    // middle is 400, and 200 - 400 gives x = -200.
    ruler->mouseDrag(At(*ruler, 200, 115));
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 2.0f) << "100 pixels down doubles the zoom";
    EXPECT_EQ(ruler->getWidth(), 800);
    EXPECT_EQ(ruler->getX(), -200) << "the point under the press stays put";
    ruler->mouseDrag(At(*ruler, 200, 15));
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 1.0f) << "up zooms out, never below 1";
    ruler->mouseUp(At(*ruler, 200, 15));

    // As far across as down: a zoom gesture, not a scroll.
    ruler->NewZoom(0.25, 0.0);
    ruler->mouseDown(At(*ruler, 200, 5));
    // 10 pixels left and 10 down. A scroll would have set x to -10; as a zoom gesture this is just
    // the engaging step, so the zoom stays at 4.
    ruler->mouseDrag(At(*ruler, 190, 15));
    EXPECT_EQ(ruler->getX(), 0);
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 4.0f);
    ruler->mouseUp(At(*ruler, 190, 15));
}

TEST_F(TimeRulerTest, TheMinimumIntervalBoundsTheZoom)
{
    TimeRuler* ruler = BuildRuler(R"(max_time="10" ruler_height="20" min-time-interval="0.5")");
    ASSERT_NE(ruler, nullptr) << mLastError;
    // The maximum is the time range over the interval: 10 / 0.5 = 20.
    EXPECT_EQ(ruler->GetMaxZoom(), 20);
    ruler->NewZoom(1.0 / 15.0, 0.0);
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 15.0f);
    // Halving the range halves the maximum to 5 / 0.5 = 10. The current zoom of 15 is now too high
    // and has to come down at once, along with the width.
    ruler->SetMaxValue(5.0f);
    EXPECT_EQ(ruler->GetMaxZoom(), 10);
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 10.0f);
    EXPECT_EQ(ruler->getWidth(), 4000);
}

TEST_F(TimeRulerTest, DoubleClicksResetOnlyWhenAsked)
{
    TimeRuler* ruler = BuildRuler(R"(max_time="10" ruler_height="20" default_zoom="2")");
    ASSERT_NE(ruler, nullptr) << mLastError;
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 2.0f) << "the default zoom applies from the start";
    ruler->NewZoom(0.125, 0.0);
    ruler->mouseDoubleClick(At(*ruler, 10, 5));
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 8.0f);

    ruler = BuildRuler(R"(max_time="10" ruler_height="20" zoom_reset="1" default_zoom="2")");
    ASSERT_NE(ruler, nullptr) << mLastError;
    ruler->NewZoom(0.125, 0.0);
    ruler->mouseDoubleClick(At(*ruler, 10, 5));
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 2.0f);

    ruler = BuildRuler(R"(max_time="10" ruler_height="20" zoom_reset="1" auto_zoom_reset="1")");
    ASSERT_NE(ruler, nullptr) << mLastError;
    ruler->NewZoom(0.125, 0.0);
    ruler->mouseDoubleClick(At(*ruler, 10, 5));
    // The counter runs across the three builds, so 1 also shows that the two earlier double clicks
    // sent no such signal.
    EXPECT_EQ(mAutoResets, 1);
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 8.0f) << "the automatic zoom answers through its slot";
}

TEST_F(TimeRulerTest, GraduationLabelsAndSteps)
{
    // Labels carry no trailing zeros, and whole numbers no decimal point.
    EXPECT_EQ(TimeRuler::LabelText(1.0f), "1");
    EXPECT_EQ(TimeRuler::LabelText(0.25f), "0.25");
    EXPECT_EQ(TimeRuler::LabelText(0.125f), "0.125");
    EXPECT_EQ(TimeRuler::LabelText(20.0f), "20");
    // 40 pixels a unit, labels 30 wide: 0.5 is the first step with 2 x 40 x s > 30.
    EXPECT_EQ(TimeRuler::Steps(40.0f, 30.0f), std::make_pair(0.5f, 1.0f));
    EXPECT_EQ(TimeRuler::Steps(40.0f, 20.0f), std::make_pair(0.5f, 1.0f))
        << "two steps exactly a label wide are too narrow";
    // Even a step of 1000 would give just 2 x 0.001 x 1000 = 2 pixels here, and the result is a
    // pair of ones.
    EXPECT_EQ(TimeRuler::Steps(0.001f, 30.0f), std::make_pair(1.0f, 1.0f));
    // 2 x 1 x 1000 = 2000 exceeds 1500, and both steps of the pair are 1000.
    EXPECT_EQ(TimeRuler::Steps(1.0f, 1500.0f), std::make_pair(1000.0f, 1000.0f));
}

TEST_F(TimeRulerTest, PaintsTheBandAndTicks)
{
    TimeRuler* ruler =
        BuildRuler(R"(max_time="10" ruler_height="20" bg-color="ff000080" fg-color="ffffffff")");
    ASSERT_NE(ruler, nullptr) << mLastError;
    juce::Image image(juce::Image::ARGB, 400, 40, true);
    {
        juce::Graphics g(image);
        ruler->Paint(g);
    }
    EXPECT_EQ(image.getPixelAt(3, 30).getAlpha(), 0) << "below the band nothing";
    // 400 pixels over 10 units are 40 a unit, which puts t = 2 at x = 80. Column 82 lies between
    // two ticks and shows the background.
    EXPECT_EQ(image.getPixelAt(80, 2), juce::Colour(0xffffffffu)) << "the tick of t = 2";
    EXPECT_EQ(image.getPixelAt(82, 2), juce::Colour(0xff000080u)) << "band background";

    ruler = BuildRuler(R"(max_time="0" ruler_height="20" bg-color="ff000080" fg-color="ffffffff")");
    ASSERT_NE(ruler, nullptr) << mLastError;
    juce::Image empty(juce::Image::ARGB, 400, 40, true);
    {
        juce::Graphics g(empty);
        ruler->Paint(g);
    }
    // Column 0 is where a tick for t = 0 would stand. A range of zero gives no pixels per unit, so
    // graduations must be left out.
    EXPECT_EQ(empty.getPixelAt(0, 2), juce::Colour(0xff000080u)) << "max time 0: the band only";
}

TEST_F(TimeRulerTest, BadElementsAreRefused)
{
    // The element with no attributes lacks the height too, which shows that the maximum time is
    // checked first.
    const std::vector<std::pair<const char*, const char*>> cases{
        {R"(ruler_height="20")", "Time Ruler - undefined max time value"},
        {"", "Time Ruler - undefined max time value"},
        {R"(max_time="10")", "Time Ruler - undefined ruler height"},
        {R"(max_time="10" ruler_height="20" max-zoom-factor="8" min-time-interval="1")",
         "TimeRuler 'ruler': max-zoom-factor and min-time-interval are mutually exclusive."},
        {R"(max_time="10" ruler_height="20" zoom_reset="on")", "required 0 or 1"}};
    for (const auto& [attributes, message] : cases)
    {
        EXPECT_EQ(BuildRuler(attributes), nullptr) << attributes;
        EXPECT_NE(mLastError.find(message), std::string::npos) << mLastError;
    }
}

} // namespace
