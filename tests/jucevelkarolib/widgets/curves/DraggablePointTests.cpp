#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/widgets/curves/DraggablePoint.h"
#include "jucevelkarolib/src/widgets/curves/DraggablePointAttributes.h"
#include "jucevelkarolib/src/widgets/curves/RandomnessMarker.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::DraggablePoint;
using Velkaro::JuceVelkaroLib::DraggablePointAttributes;
using Velkaro::JuceVelkaroLib::GetDraggablePointAttribute;
using Velkaro::JuceVelkaroLib::RandomnessMarker;

// An owner of 100 x 80 that writes down every call it gets.
class RecordingOwner : public SmartComponent, public DraggablePoint::Owner
{
public:
    RecordingOwner() : SmartComponent("owner") { setBounds(0, 0, 100, 80); }

    void PointDragged(DraggablePoint*, unsigned index, juce::Point<int> at, const juce::MouseEvent&) override
    {
        Note("drag", index, at);
    }
    void PointReleased(DraggablePoint*, unsigned index, juce::Point<int> at, const juce::MouseEvent&) override
    {
        Note("release", index, at);
    }
    void PointPressed(DraggablePoint*, unsigned index, juce::Point<int> at, const juce::MouseEvent&) override
    {
        Note("press", index, at);
    }
    void PointDoubleClicked(DraggablePoint*, unsigned index, const juce::MouseEvent&) override
    {
        calls.push_back("double " + std::to_string(index));
    }
    void PointEntered(DraggablePoint*, unsigned index, const juce::MouseEvent&) override
    {
        calls.push_back("enter " + std::to_string(index));
    }

    void Note(const char* what, unsigned index, juce::Point<int> at)
    {
        calls.push_back(std::string(what) + " " + std::to_string(index) + " " + std::to_string(at.x) + "," +
                        std::to_string(at.y));
    }

    std::vector<std::string> calls;
};

class DraggablePointTest : public ToolkitTest::Fixture
{
};

TEST_F(DraggablePointTest, AttributesReadFromTheElementThenItsStyle)
{
    Velkaro::JuceVelkaroLib::DeclarativeUI::SShared shared;
    ToolkitTest::Xml style(R"(<style name="knobs" pt-color="ff102030"/>)");
    shared.mStyles.Insert("knobs", *style.Root());

    struct Case
    {
        const char* element;
        DraggablePointAttributes::PointShape shape;
        std::uint32_t colour;
        bool fill;
        bool shadow;
        bool hover;
    };
    const Case cases[] = {
        // Nothing given: circle, white, and the shadow of a fresh owner is gone.
        {R"(<e/>)", DraggablePointAttributes::Circle, 0xFFFFFFFFu, false, false, false},
        {R"(<e pt-shape="square" pt-fill="1" display-pt-shadow="1"/>)", DraggablePointAttributes::Square,
         0xFFFFFFFFu, true, true, false},
        // Shape names are exact: these keep the circle.
        {R"(<e pt-shape="Square"/>)", DraggablePointAttributes::Circle, 0xFFFFFFFFu, false, false, false},
        {R"(<e pt-shape="triangle" display-pt-on-hover="1"/>)", DraggablePointAttributes::Circle, 0xFFFFFFFFu,
         false, false, true},
        {R"(<e predefined-style="knobs"/>)", DraggablePointAttributes::Circle, 0xFF102030u, false, false,
         false},
        {R"(<e predefined-style="knobs" pt-color="ff00ff00"/>)", DraggablePointAttributes::Circle,
         0xFF00FF00u, false, false, false},
    };
    for (const Case& c : cases)
    {
        ToolkitTest::Xml element(c.element);
        DraggablePointAttributes attributes;
        GetDraggablePointAttribute(attributes, element.Root(), shared);
        EXPECT_EQ(attributes.mShape, c.shape) << c.element;
        EXPECT_EQ(attributes.mColour, c.colour) << c.element;
        EXPECT_EQ(attributes.mFillColour, 0x00FFFFFFu) << c.element;
        EXPECT_EQ(attributes.mFill, c.fill) << c.element;
        EXPECT_EQ(attributes.mDisplayShadow, c.shadow) << c.element;
        EXPECT_EQ(attributes.mDisplayOnHover, c.hover) << c.element;
        EXPECT_TRUE(attributes.mImage.empty()) << c.element;
    }

    // The other flags, each under its own name: "diplay-pt-img" as it is spelt.
    const std::pair<const char*, bool DraggablePointAttributes::*> flags[] = {
        {R"(<e circled-pt="1"/>)", &DraggablePointAttributes::mCircled},
        {R"(<e diplay-pt-img="1"/>)", &DraggablePointAttributes::mDisplayImage},
        {R"(<e flat-design="1"/>)", &DraggablePointAttributes::mFlatDesign},
    };
    for (const auto& [text, field] : flags)
    {
        ToolkitTest::Xml element(text);
        DraggablePointAttributes attributes;
        GetDraggablePointAttribute(attributes, element.Root(), shared);
        EXPECT_TRUE(attributes.*field) << text;
    }
    {
        ToolkitTest::Xml element(R"(<e display-pt-img="1"/>)");
        DraggablePointAttributes attributes;
        GetDraggablePointAttribute(attributes, element.Root(), shared);
        EXPECT_FALSE(attributes.mDisplayImage) << "the usual spelling is not read";
    }

    ToolkitTest::Xml unknownStyle(R"(<e predefined-style="nope"/>)");
    DraggablePointAttributes attributes;
    EXPECT_THROW(GetDraggablePointAttribute(attributes, unknownStyle.Root(), shared), Velkaro::CException);
    ToolkitTest::Xml badFlag(R"(<e pt-fill="yes"/>)");
    EXPECT_THROW(GetDraggablePointAttribute(attributes, badFlag.Root(), shared), Velkaro::CException);
}

TEST_F(DraggablePointTest, GesturesReachTheOwnerWithCentresClampedIntoIt)
{
    RecordingOwner owner;
    owner.mPointAttributes.mShape = DraggablePointAttributes::Square;
    DraggablePoint point("p", &owner, 3, {90, 70}, 26);
    owner.addAndMakeVisible(point);
    EXPECT_EQ(point.getBounds(), juce::Rectangle<int>(77, 57, 26, 26));
    EXPECT_EQ(point.GetAppliedAttributes().mShape, DraggablePointAttributes::Square);

    point.mouseDown(MouseAt(point, 13, 13));
    // 30 px right and down of the press: past the owner's corner.
    point.mouseDrag(MouseAt(point, 43, 43, juce::ModifierKeys::leftButtonModifier, 1, {13, 13}));
    point.SetPointPosition({-10, 40}); // the owner moved it out on the left
    point.mouseUp(MouseAt(point, 13, 13));
    point.mouseDoubleClick(MouseAt(point, 13, 13));
    const std::vector<std::string> expected = {"press 3 90,70", "drag 3 100,80", "release 3 0,40",
                                               "double 3"};
    EXPECT_EQ(owner.calls, expected);
}

TEST_F(DraggablePointTest, HoverGrowsByOnePixelStepsAndAResizeCancelsIt)
{
    RecordingOwner owner;
    DraggablePoint point("p", &owner, 0, {50, 40}, 26);
    owner.addAndMakeVisible(point);
    EXPECT_FLOAT_EQ(point.GetDiameter(), DraggablePoint::kBaseDiameter);

    point.mouseEnter(MouseAt(point, 5, 5));
    EXPECT_TRUE(point.IsAnimating());
    point.timerCallback();
    EXPECT_FLOAT_EQ(point.GetDiameter(), DraggablePoint::kBaseDiameter + 1.0f);
    // Leaving while growing: it grows to the hover size first, then shrinks.
    point.mouseExit(MouseAt(point, 5, 5));
    for (int i = 0; i < 10; ++i)
        point.timerCallback();
    EXPECT_NEAR(point.GetDiameter(), DraggablePoint::kHoverDiameter - 5.0f, 1e-4f);
    point.setSize(52, 52);
    EXPECT_FLOAT_EQ(point.GetDiameter(), 2.0f * DraggablePoint::kBaseDiameter);
    for (int i = 0; i < 40 && point.IsAnimating(); ++i)
        point.timerCallback();
    EXPECT_FALSE(point.IsAnimating());
    EXPECT_FLOAT_EQ(point.GetDiameter(), 2.0f * DraggablePoint::kBaseDiameter);
}

TEST_F(DraggablePointTest, HitAnywhereInItsSquareUnlessAnAncestorIsDisabled)
{
    RecordingOwner owner;
    DraggablePoint point("p", &owner, 0, {50, 40}, 26);
    owner.addAndMakeVisible(point);
    EXPECT_TRUE(point.hitTest(0, 0)) << "the corner lies outside the circle but is hit";
    owner.setEnabled(false);
    EXPECT_FALSE(point.hitTest(13, 13));
}

TEST_F(DraggablePointTest, PaintingFollowsShapeFillAndShadow)
{
    RecordingOwner owner;
    DraggablePoint point("p", &owner, 0, {13, 13}, 26);
    auto centreOf = [&point](const DraggablePointAttributes& attributes)
    {
        point.SetPointAttributes(attributes);
        juce::Image image(juce::Image::ARGB, 26, 26, true);
        juce::Graphics g(image);
        point.Paint(g);
        // The centre, and a pixel outside the dot but inside the shadow.
        return std::make_pair(image.getPixelAt(13, 13), image.getPixelAt(13, 3));
    };
    DraggablePointAttributes plain;
    plain.mColour = 0xFFFF0000u;
    plain.mDisplayShadow = false;
    const auto [plainCentre, plainOutside] = centreOf(plain);
    EXPECT_EQ(plainCentre.getAlpha(), 0x4C) << "an unfilled centre is the colour at 0x4C";
    EXPECT_EQ(plainOutside.getAlpha(), 0);

    DraggablePointAttributes filled = plain;
    filled.mFill = true;
    filled.mFillColour = 0xFF0000FFu;
    const auto [filledCentre, filledOutside] = centreOf(filled);
    EXPECT_EQ(filledCentre.getARGB(), 0xFF0000FFu);
    EXPECT_EQ(filledOutside.getAlpha(), 0);

    DraggablePointAttributes shadowed = plain;
    shadowed.mDisplayShadow = true;
    EXPECT_GT(centreOf(shadowed).second.getAlpha(), 0) << "the shadow reaches around the dot";
    shadowed.mColour = 0x00FF0000u;
    EXPECT_EQ(centreOf(shadowed).second.getAlpha(), 0) << "a transparent colour casts no shadow";

    DraggablePointAttributes hover = plain;
    hover.mDisplayOnHover = true;
    EXPECT_EQ(centreOf(hover).first.getAlpha(), 0) << "hidden until hovered";
}

TEST_F(DraggablePointTest, RandomnessMarkerDrawsOnlyTheReachesBeyondItsDisc)
{
    RandomnessMarker marker("m", 2, {50, 50});
    marker.setSize(100, 100);
    marker.SetColour(0xFFFFFFFFu);
    marker.SetInnerDiameter(20);
    bool self = true;
    bool children = true;
    marker.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self || children) << "clicks reach what lies below";
    auto paint = [&marker]()
    {
        juce::Image image(juce::Image::ARGB, 100, 100, true);
        juce::Graphics g(image);
        marker.Paint(g);
        return image;
    };
    auto alphaAt = [](const juce::Image& image, int x, int y) { return image.getPixelAt(x, y).getAlpha(); };

    EXPECT_EQ(alphaAt(paint(), 50, 36), 0) << "no randomness, nothing drawn";
    marker.SetSecondRandomness(0.15f); // 15 px reach inside a 20 px disc
    marker.SetFirstRandomness(0.8f);
    const juce::Image spread = paint();
    EXPECT_EQ(alphaAt(spread, 50, 45), 0) << "no vertical wedge";
    EXPECT_GT(alphaAt(spread, 20, 50), 0) << "left wedge";
    EXPECT_GT(alphaAt(spread, 80, 50), 0) << "right wedge";
    const int unselected = alphaAt(spread, 30, 50);
    const int unselectedNear = alphaAt(spread, 38, 50);
    marker.SetSelected(true);
    EXPECT_GT(alphaAt(paint(), 30, 50), unselected) << "a selected point's wedges are stronger";
    EXPECT_NEAR(static_cast<float>(alphaAt(paint(), 38, 50)) / static_cast<float>(unselectedNear),
                0.5f / 0.3f, 0.08f)
        << "alpha 0.5 against 0.3";

    // Only the second randomness: the vertical wedges alone; a reach no
    // longer than the disc draws nothing.
    marker.SetFirstRandomness(0.0f);
    marker.SetSecondRandomness(0.8f);
    EXPECT_GT(alphaAt(paint(), 50, 20), 0) << "upper wedge";
    marker.SetSecondRandomness(0.2f);
    EXPECT_EQ(alphaAt(paint(), 50, 41), 0) << "a 20 px reach from a 20 px disc";
}

} // namespace
