// Magnetic sliders: zones read from the element, the zone of a value, the
// travel of a drag through the zones, the wheel's zone jumps and the zone
// tooltips.
#include "jucevelkarolib/src/widgets/sliders/SliderTypes.h"
#include "jucevelkarolib/src/widgets/sliders/WithMagnetism.h"
#include "tests/jucevelkarolib/widgets/sliders/SliderTestSupport.h"
#include "tests/support/LogCapture.h"

namespace SliderTest
{
namespace
{

using namespace Velkaro::JuceVelkaroLib;

class SliderMagnetismTest : public SliderFixture
{
protected:
    // A magnetic bar on parameter 1 with the given zones and attributes.
    WithMagnetism* BuildMagnet(const std::string& zones, const std::string& attributes = "")
    {
        ResetTree();
        mSlider = Build("<softbar title='s' x='0' y='0' w='20' h='100' param='1' type='magnetic' " +
                        attributes + ">" + zones + "</softbar>");
        return dynamic_cast<WithMagnetism*>(mSlider);
    }

    // Where parameter 1 is after a wheel turn of deltaY (deltaX with Shift).
    bool Wheel(WithMagnetism& magnet, float delta, int mods = 0, bool inertial = false)
    {
        juce::MouseWheelDetails wheel{};
        wheel.deltaX = mods != 0 ? delta : 0.0f;
        wheel.deltaY = mods != 0 ? 0.0f : delta;
        wheel.isInertial = inertial;
        int id = 1;
        auto& component = dynamic_cast<juce::Component&>(*mSlider);
        return magnet.OnMouseWheelFeature(MouseAt(component, 5.0f, 5.0f, mods), wheel, id);
    }

    void Press(WithMagnetism& magnet, int kind, int paramId = 1)
    {
        auto& component = dynamic_cast<juce::Component&>(*mSlider);
        magnet.OnMouseEventFeature(kind, MouseAt(component, 5.0f, 5.0f), paramId);
    }

    ISlider* mSlider = nullptr;
};

// A detent around 0.2, a range zone 0.4..0.6 and a point zone at 0.9,
// declared out of order.
const char* const kThreeZones = "<zone from='0.9' to='0.9' val='0.9'/>"
                                "<zone from='0.4' to='0.6' val-from='0.4' val-to='0.6'/>"
                                "<zone from='0.15' to='0.25' val='0.2'/>";

TEST_F(SliderMagnetismTest, BadZonesAreRefusedWithTheirTexts)
{
    struct Case
    {
        const char* zones;
        const char* message;
    };
    const Case cases[] = {
        {"<zone from='0.5' to='0.5' val-from='0.2' val-to='0.3'/>",
         "(s) WithMagnetism: punctual zone can't have a val-from and a val-to"},
        {"<zone from='0.6' to='0.5' val='0.5'/>",
         "(s) WithMagnetism: zone attribute 'to' must be greater than attribute 'from'."},
        // The order of the checks: a reversed zone is reported before the
        // skip flag of its range.
        {"<zone from='0.6' to='0.5' val-from='0.2' val-to='0.3' skip-at-drag-start='1'/>",
         "(s) WithMagnetism: zone attribute 'to' must be greater than attribute 'from'."},
        {"<zone from='0.4' to='0.5' val-from='0.2' val-to='0.3' skip-at-drag-start='1'/>",
         "(s) WithMagnetism: skip-at-drag-start is only for zones with a single 'val'."},
        // -100 stands for no single value: the range ends become required.
        {"<zone from='0.4' to='0.5' val='-100'/>", "val-from"},
        {"<zone from='0.4' to='0.5' val-from='0.2'/>", "val-to"},
        {"<zone to='0.5' val='0.3'/>", "zone (s)"},
        {"", "(s) WithMagnetism: need at least one <zone>."},
    };
    for (const Case& c : cases)
    {
        try
        {
            BuildMagnet(c.zones);
            ADD_FAILURE() << "no exception for " << c.zones;
        }
        catch (const Velkaro::CException& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.zones << ": " << error.what();
        }
    }
}

TEST_F(SliderMagnetismTest, ZonesAreSortedAndTheNearestZoneAnswersForAValue)
{
    WithMagnetism* magnet = BuildMagnet(kThreeZones);
    ASSERT_NE(magnet, nullptr);
    ASSERT_EQ(magnet->mZones.size(), 3u);
    EXPECT_FLOAT_EQ(magnet->mZones[0].mFrom, 0.15f);
    EXPECT_FLOAT_EQ(magnet->mZones[1].mFrom, 0.4f);
    EXPECT_FLOAT_EQ(magnet->mZones[2].mFrom, 0.9f);
    struct Case
    {
        float value;
        int zone;
    };
    const Case cases[] = {
        {0.0f, 0}, {0.2f, 0}, {0.28f, 0}, {0.32f, 1}, {0.4f, 1},
        {0.5f, 1}, {0.6f, 1}, {0.74f, 1}, {0.76f, 2}, {1.0f, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(magnet->FindZone(c.value), &magnet->mZones[static_cast<std::size_t>(c.zone)]) << c.value;

    // Halfway between two zones the lower one wins.
    magnet = BuildMagnet("<zone from='0.75' to='0.75' val='0.75'/><zone from='0.25' to='0.25' val='0.25'/>");
    ASSERT_NE(magnet, nullptr);
    EXPECT_EQ(magnet->FindZone(0.5f), &magnet->mZones[0]);
}

// The zones of the element's predefined style are read after its own and
// sorted with them; a style's zones alone are enough.
TEST_F(SliderMagnetismTest, TheStyleZonesJoinTheElementsOwn)
{
    ToolkitTest::Xml styles("<styles><s title='detents'><zone from='0.1' to='0.1' val='0.1'/>"
                            "<zone from='0.7' to='0.8' val='0.75'/></s></styles>");
    struct Case
    {
        const char* zones;
        std::vector<float> froms;
    };
    const Case cases[] = {
        {"<zone from='0.4' to='0.5' val='0.45'/>", {0.1f, 0.4f, 0.7f}},
        {"", {0.1f, 0.7f}},
    };
    for (const Case& c : cases)
    {
        ResetTree();
        mBuilder->GetShared().mStyles.Insert("detents", *styles.Root()->first_node());
        mSlider = Build(std::string("<softbar title='s' x='0' y='0' w='20' h='100' param='1' type='magnetic' "
                                    "predefined-style='detents'>") +
                        c.zones + "</softbar>");
        auto* magnet = dynamic_cast<WithMagnetism*>(mSlider);
        ASSERT_NE(magnet, nullptr) << c.zones;
        ASSERT_EQ(magnet->mZones.size(), c.froms.size()) << c.zones;
        for (std::size_t i = 0; i < c.froms.size(); ++i)
            EXPECT_FLOAT_EQ(magnet->mZones[i].mFrom, c.froms[i]) << c.zones << " #" << i;
    }
}

TEST_F(SliderMagnetismTest, ADragTravelsThroughTheZones)
{
    WithMagnetism* magnet = BuildMagnet(kThreeZones);
    ASSERT_NE(magnet, nullptr);
    struct Case
    {
        float start;
        float delta;
        float expected;
    };
    const Case cases[] = {
        // The detent: the drag starts from the middle of its travel.
        {0.2f, 0.04f, 0.2f},
        {0.2f, -0.04f, 0.2f},
        {0.2f, 0.07f, 0.27f},
        {0.2f, -0.07f, 0.13f},
        // The range zone maps its travel linearly onto its values.
        {0.45f, 0.0f, 0.45f},
        {0.45f, 0.1f, 0.55f},
        // The point zone: only its exact travel gives its value.
        {0.9f, 0.0f, 0.9f},
        {0.9f, 0.05f, 0.95f},
        {0.9f, -0.05f, 0.85f},
        // Outside every zone travel and value are the same, until a zone.
        {0.3f, 0.05f, 0.35f},
        {0.3f, -0.12f, 0.2f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(magnet->ComputeDragValueFeature(1, c.start, c.delta).value, c.expected, 1e-5f)
            << c.start << " + " << c.delta;
    EXPECT_EQ(magnet->ComputeDragValueFeature(2, 0.2f, 0.04f).value, -1.0f);

    // A range zone whose travel is shorter than its values is a fast region.
    magnet = BuildMagnet("<zone from='0.5' to='0.6' val-from='0.5' val-to='0.9'/>");
    ASSERT_NE(magnet, nullptr);
    EXPECT_NEAR(magnet->ComputeDragValueFeature(1, 0.7f, 0.025f).value, 0.8f, 1e-5f);
    EXPECT_NEAR(magnet->ComputeDragValueFeature(1, 0.3f, 0.25f).value, 0.7f, 1e-5f);
}

TEST_F(SliderMagnetismTest, AValueWrapTravelsModuloTheEndOfTheLastZone)
{
    WithMagnetism* magnet = BuildMagnet("<zone from='0.7' to='0.8' val='0.75'/>", "value-wrap='1'");
    ASSERT_NE(magnet, nullptr);
    EXPECT_NEAR(magnet->ComputeDragValueFeature(1, 0.5f, 0.4f).value, 0.1f, 1e-5f);
    EXPECT_NEAR(magnet->ComputeDragValueFeature(1, 0.1f, -0.15f).value, 0.75f, 1e-5f);
}

TEST_F(SliderMagnetismTest, ASkippingDetentIsLeftFromItsEdgeThenReanchored)
{
    WithMagnetism* magnet = BuildMagnet("<zone from='0.45' to='0.55' val='0.5' skip-at-drag-start='1'/>");
    ASSERT_NE(magnet, nullptr);
    mTable.params[1].value = 0.5f;
    Press(*magnet, kSliderMouseDown);
    DragValue step = magnet->ComputeDragValueFeature(1, 0.5f, 0.01f);
    EXPECT_NEAR(step.value, 0.56f, 1e-5f);
    EXPECT_FALSE(step.reanchor);
    EXPECT_NEAR(magnet->ComputeDragValueFeature(1, 0.5f, -0.01f).value, 0.44f, 1e-5f);

    // The first step that sees the value moved re-anchors the drag.
    mTable.params[1].value = 0.56f;
    Press(*magnet, kSliderMouseDrag);
    step = magnet->ComputeDragValueFeature(1, 0.5f, 0.01f);
    EXPECT_NEAR(step.value, 0.56f, 1e-5f);
    EXPECT_TRUE(step.reanchor);

    // Later steps use the detent as an ordinary one.
    Press(*magnet, kSliderMouseDrag);
    step = magnet->ComputeDragValueFeature(1, 0.5f, 0.01f);
    EXPECT_NEAR(step.value, 0.5f, 1e-5f);
    EXPECT_FALSE(step.reanchor);

    // A press that stays at the value never re-anchors.
    mTable.params[1].value = 0.5f;
    Press(*magnet, kSliderMouseDown);
    Press(*magnet, kSliderMouseDrag);
    EXPECT_FALSE(magnet->mLeftDragStart);
    EXPECT_TRUE(magnet->mAtDragStart);
    // A press on another parameter forgets the press value.
    Press(*magnet, kSliderMouseDown, 2);
    EXPECT_EQ(magnet->mDragStartValue, -1.0f);
}

TEST_F(SliderMagnetismTest, TheWheelJumpsToTheNearestZoneOrLeavesARangeToTheSlider)
{
    // kThreeZones plus a detent at 0.98 beyond the point zone.
    const std::string zones = std::string(kThreeZones) + "<zone from='0.96' to='1.0' val='0.98'/>";
    struct Case
    {
        float value;
        float delta;
        int mods;
        bool handled;
        float after;
    };
    const Case cases[] = {
        {0.2f, 1.0f, 0, true, 0.4f},   {0.2f, -1.0f, 0, true, 0.2f}, // nothing below: consumed, unchanged
        {0.6f, 1.0f, 0, true, 0.9f},                                 // the nearer of two zones above
        {0.9f, -1.0f, 0, true, 0.6f},                                // the range zone, entered at its top
        {0.98f, -1.0f, 0, true, 0.9f}, {0.4f, -1.0f, 0, true, 0.2f},
        {0.4f, 1.0f, 0, false, 0.4f}, // inside a range: the slider's own step
        {0.5f, 1.0f, 0, false, 0.5f},  {0.6f, -1.0f, 0, false, 0.6f},
        {0.2f, 0.0f, 0, false, 0.2f},  {0.2f, 1.0f, juce::ModifierKeys::shiftModifier, true, 0.4f},
    };
    for (const Case& c : cases)
    {
        WithMagnetism* magnet = BuildMagnet(zones);
        ASSERT_NE(magnet, nullptr);
        mTable.params[1].value = c.value;
        EXPECT_EQ(Wheel(*magnet, c.delta, c.mods), c.handled) << c.value << " by " << c.delta;
        EXPECT_NEAR(mTable.params[1].value, c.after, 1e-6f) << c.value << " by " << c.delta;
        EXPECT_TRUE(mTable.Balanced());
    }
    WithMagnetism* magnet = BuildMagnet(zones);
    ASSERT_NE(magnet, nullptr);
    mTable.params[1].value = 0.2f;
    EXPECT_FALSE(Wheel(*magnet, 1.0f, 0, true));
    EXPECT_EQ(mTable.params[1].value, 0.2f);
}

TEST_F(SliderMagnetismTest, ZoneTooltipsShowTheValueInsideTheZone)
{
    struct Case
    {
        const char* zones;
        std::vector<std::string> items;
        float value;
        const char* text; // nullptr: no record
    };
    const Case cases[] = {
        {"<zone from='0.2' to='0.4' val-from='0.2' val-to='0.4' tooltip='{zval:1}'/>", {}, 0.3f, "0.5"},
        {"<zone from='0.2' to='0.4' val='0.3' tooltip='{zval:1}'/>", {}, 0.3f, "1.0"},
        {"<zone from='0.2' to='0.4' val='0.3' tooltip='{nval*100:0} %'/>", {}, 0.3f, "30 %"},
        {"<zone from='0.2' to='0.4' val='0.3' tooltip='{mval:0}'/>", {"a", "b", "c", "d"}, 0.6f, "2"},
        {"<zone from='0.2' to='0.4' val='0.3' tooltip='{mval:0}'/>", {"a", "b", "c", "d"}, 1.0f, "3"},
        {"<zone from='0.2' to='0.4' val='0.3' tooltip='{nval:'/>", {}, 0.3f, "{nval:"},
        {"<zone from='0.2' to='0.4' val='0.3' tooltip='{nval+}'/>", {}, 0.3f, nullptr},
        {"<zone from='0.2' to='0.4' val='0.3'/>", {}, 0.3f, nullptr},
    };
    for (const Case& c : cases)
    {
        mTable.params[1].items = c.items;
        WithMagnetism* magnet = BuildMagnet(c.zones);
        ASSERT_NE(magnet, nullptr);
        EXPECT_EQ(mSlider->mSliderTooltip,
                  c.text == nullptr && std::string(c.zones).find("tooltip") == std::string::npos)
            << c.zones;
        mTable.params[1].value = c.value;
        std::vector<ParamTooltipEntry> records;
        magnet->CollectParamSnapshotFeature(records);
        if (c.text == nullptr)
        {
            EXPECT_TRUE(records.empty()) << c.zones;
            continue;
        }
        ASSERT_EQ(records.size(), 1u) << c.zones;
        EXPECT_EQ(records[0].text, c.text) << c.zones;
        EXPECT_EQ(records[0].paramId, 1u);
    }

    // A discrete value counts from the slider's offset.
    mTable.params[1].items = {"a", "b", "c", "d"};
    WithMagnetism* magnet =
        BuildMagnet("<zone from='0.2' to='0.4' val='0.3' tooltip='{mval:0}'/>", "discrete-value-offset='1'");
    ASSERT_NE(magnet, nullptr);
    mTable.params[1].value = 0.6f;
    std::vector<ParamTooltipEntry> records;
    magnet->CollectParamSnapshotFeature(records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "3");
    mTable.params[1].items.clear();

    // Without zone tooltips the standard record stays, whatever the element
    // said.
    magnet = BuildMagnet("<zone from='0.2' to='0.4' val='0.3'/>", "slider-tooltip='0'");
    ASSERT_NE(magnet, nullptr);
    EXPECT_TRUE(mSlider->mSliderTooltip);
}

// A tooltip expression the evaluator refuses adds no record and logs the
// slider's name and the whole tooltip text.
TEST_F(SliderMagnetismTest, ARefusedTooltipExpressionIsLogged)
{
    Velkaro::Testing::LogCapture log(mResources, "LogInRelease 1\ngui debug\n");
    WithMagnetism* magnet = BuildMagnet("<zone from='0.2' to='0.4' val='0.3' tooltip='at {nval+} now'/>");
    ASSERT_NE(magnet, nullptr);
    mTable.params[1].value = 0.3f;
    std::vector<ParamTooltipEntry> records;
    magnet->CollectParamSnapshotFeature(records);
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(log.Contains("gui", "error", "sFailed to evaluate expression at {nval+} now"));
}

} // namespace
} // namespace SliderTest
