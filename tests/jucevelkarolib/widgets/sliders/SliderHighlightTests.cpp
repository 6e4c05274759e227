// The highlighted region of a slider: its default extents, the mouse edits
// that keep it at least 0.05 wide inside 0..1, and its removal.
#include "jucevelkarolib/src/widgets/sliders/WithHighlightedRegion.h"
#include "tests/jucevelkarolib/widgets/sliders/SliderTestSupport.h"

#include <cstring>
#include <utility>

namespace SliderTest
{
namespace
{

using Velkaro::JuceVelkaroLib::WithHighlightedRegion;

// The first four bytes of this parameter's data hold the start of the region and the next four its
// end, both as floats; -1 in both stands for no region.
constexpr std::uint32_t kRegionParam = 6;

// Builds a softbar of type highlight whose extra parameters get their roles from their titles: 6
// carries the region, 7 shows it, 8 turns editing on and, in the last test, 9 is the hover. Tests
// act on the slider through mouse events or through the methods of WithHighlightedRegion, then
// read the outcome back from mTable, as values, region bytes or log lines.
class SliderHighlightTest : public SliderFixture
{
protected:
    // Fills the table before building, so the slider starts out with this value, region and
    // switches. The result and mSlider are the same object seen through two types; the result is
    // null if the built slider lacks the feature.
    WithHighlightedRegion* Slider(float value, std::pair<float, float> region, bool editing)
    {
        mTable.params[1].value = value;
        SetRegionData(region);
        mTable.params[7].value = 1.0f;
        mTable.params[8].value = editing ? 1.0f : 0.0f;
        ISlider* slider = Build("<softbar title='s' x='0' y='0' w='20' h='100' param='1' unbounded-drag='0' "
                                "type='highlight'><multiple_params param='1'/>"
                                "<multiple_params param='6' title='highlighted-region'/>"
                                "<multiple_params param='7' title='highlight-on'/>"
                                "<multiple_params param='8' title='highlight-edit'/></softbar>");
        mSlider = slider;
        return dynamic_cast<WithHighlightedRegion*>(slider);
    }
    void SetRegionData(std::pair<float, float> region)
    {
        mTable.params[kRegionParam].data = true;
        // Sized before the copies, which write eight bytes whatever the vector held before.
        mTable.params[kRegionParam].bytes.assign(8, 0);
        std::memcpy(mTable.params[kRegionParam].bytes.data(), &region.first, 4);
        std::memcpy(mTable.params[kRegionParam].bytes.data() + 4, &region.second, 4);
    }
    std::pair<float, float> Region() const
    {
        std::pair<float, float> region;
        const auto& bytes = mTable.params.at(kRegionParam).bytes;
        std::memcpy(&region.first, bytes.data(), 4);
        std::memcpy(&region.second, bytes.data() + 4, 4);
        return region;
    }
    // Looks for the log line of a data write to parameter 6. The log keeps growing, so a test
    // clears it before the step it wants to judge.
    bool RegionWritten() const
    {
        for (const auto& line : mTable.log)
            if (line == "D 6")
                return true;
        return false;
    }

    ISlider* mSlider = nullptr;
};

TEST_F(SliderHighlightTest, DefaultExtentsOfADoubleClickAndOfAnAskedRegion)
{
    struct Case
    {
        float value;
        std::pair<float, float> doubleClick;
        std::pair<float, float> asked;
    };
    // The usual region starts at the value and is 0.25 long: 0.5 gives 0.5 to 0.75. From 0.8 that
    // would end at 1.05, so the asked region stops at 1, while a double click is expected to give
    // the narrowest region at the top, 0.95 to 1. At 0.97 both start at 0.95, since starting at
    // the value would leave less than 0.05.
    const Case cases[] = {
        {0.5f, {0.5f, 0.75f}, {0.5f, 0.75f}},
        {0.8f, {0.95f, 1.0f}, {0.8f, 1.0f}},
        {0.97f, {0.95f, 1.0f}, {0.95f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        ResetTree();
        WithHighlightedRegion* highlight = Slider(c.value, {0.1f, 0.2f}, true);
        ASSERT_NE(highlight, nullptr);
        mSlider->mouseDoubleClick(MouseAt(*mSlider, 10, 50));
        EXPECT_NEAR(Region().first, c.doubleClick.first, 1e-6f);
        EXPECT_NEAR(Region().second, c.doubleClick.second, 1e-6f);
        EXPECT_FLOAT_EQ(mTable.params[1].value, c.value) << "the slider's own value stays";

        ResetTree();
        // With no region defined and editing off, ShowDefaultRegion still has to write one; the
        // second call below then finds it defined.
        highlight = Slider(c.value, {-1.0f, -1.0f}, false);
        ASSERT_NE(highlight, nullptr);
        highlight->ShowDefaultRegion();
        EXPECT_NEAR(Region().first, c.asked.first, 1e-6f);
        EXPECT_NEAR(Region().second, c.asked.second, 1e-6f);
        mTable.log.clear();
        highlight->ShowDefaultRegion();
        EXPECT_FALSE(RegionWritten()) << "a defined region is left as it is";
    }
}

TEST_F(SliderHighlightTest, DraggedEndsKeepTheRegionWideEnoughInsideTheTravel)
{
    struct Case
    {
        const char* label;
        std::pair<float, float> region;
        int mods;
        float pixels; // upward
        std::pair<float, float> expected;
    };
    const int shift = juce::ModifierKeys::shiftModifier;
    // A pixel is worth 0.004 here: 70 pixels down take the end from 0.6 to 0.32, and the start
    // gives way to 0.27. At 145 pixels the end would be at 0.02, but it stops at 0.05 with the
    // start at 0. With Shift the start moves instead: 172.5 pixels up would put it at 0.99, so it
    // stops at 0.95 and the end at 1.
    const Case cases[] = {
        {"end down to 0.32", {0.3f, 0.6f}, 0, -70.0f, {0.27f, 0.32f}},
        {"end on down to 0.02", {0.3f, 0.6f}, 0, -145.0f, {0.0f, 0.05f}},
        {"start up to 0.99", {0.3f, 0.5f}, shift, 172.5f, {0.95f, 1.0f}},
        {"start pushes the end", {0.3f, 0.5f}, shift, 50.0f, {0.5f, 0.55f}},
        {"control moves the start", {0.3f, 0.6f}, juce::ModifierKeys::ctrlModifier, 25.0f, {0.4f, 0.6f}},
        {"alt moves the end", {0.3f, 0.6f}, juce::ModifierKeys::altModifier, 25.0f, {0.3f, 0.7f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        WithHighlightedRegion* highlight = Slider(0.5f, c.region, true);
        ASSERT_NE(highlight, nullptr);
        const int left = juce::ModifierKeys::leftButtonModifier;
        mSlider->mouseDown(MouseAt(*mSlider, 10, 300, c.mods | left));
        // Component y grows downwards, so an upward distance is subtracted; the trailing 10, 300
        // repeat the place of the press.
        mSlider->mouseDrag(MouseAt(*mSlider, 10, 300 - c.pixels, c.mods | left, 10, 300, true));
        mSlider->mouseUp(MouseAt(*mSlider, 10, 300 - c.pixels, c.mods, 10, 300, true));
        EXPECT_NEAR(Region().first, c.expected.first, 1e-5f);
        EXPECT_NEAR(Region().second, c.expected.second, 1e-5f);
        EXPECT_FLOAT_EQ(mTable.params[1].value, 0.5f);
    }
}

TEST_F(SliderHighlightTest, WithoutEditingTheMouseMovesTheValueAndRemovalNeedsAShownRegion)
{
    WithHighlightedRegion* highlight = Slider(0.9f, {0.3f, 0.6f}, false);
    ASSERT_NE(highlight, nullptr);
    mSlider->mouseDoubleClick(MouseAt(*mSlider, 10, 50));
    EXPECT_FLOAT_EQ(mTable.params[1].value, 0.5f) << "the slider resets its own value to its default";
    EXPECT_NEAR(Region().second, 0.6f, 1e-6f);

    // The slider has not been told of a region yet: removing writes nothing.
    ResetTree();
    highlight = Slider(0.5f, {-1.0f, -1.0f}, false);
    ASSERT_NE(highlight, nullptr);
    SetRegionData({0.3f, 0.6f});
    mTable.log.clear();
    highlight->ClearRegion();
    EXPECT_FALSE(RegionWritten());
    // From here on the slider knows the region, so the same ClearRegion call writes, and what it
    // writes is the pair of -1.
    mSlider->OnParameterChanged(kRegionParam);
    highlight->ClearRegion();
    EXPECT_TRUE(RegionWritten());
    EXPECT_FLOAT_EQ(Region().first, -1.0f);
    EXPECT_FLOAT_EQ(Region().second, -1.0f);
}

TEST_F(SliderHighlightTest, TheSwitchesAreReadTheWayTheSliderShowsThem)
{
    struct Case
    {
        bool reverse;
        float on;
        float edit;
        float hover;
        bool shown;
        bool editing;
        bool hovered;
    };
    // Editing needs a shown region: in the first case the edit switch is at 1, yet with the other
    // at 0 the slider is not editing. The hover is reported by itself, shown region or not.
    const Case cases[] = {
        {false, 0.0f, 1.0f, 0.0f, false, false, false},
        // Reversed, a switch at 0 reads as 1 and one at 1 as 0.
        {true, 0.0f, 0.0f, 1.0f, true, true, false},
        {true, 1.0f, 1.0f, 0.0f, true, false, true},
        // Any non-zero hover value hovers, but only above a half shows.
        {false, 0.0f, 0.0f, 0.3f, false, false, true},
        // A switch exactly at a half is not above it.
        {false, 0.5f, 1.0f, 0.0f, false, false, false},
        {false, 0.0f, 1.0f, 0.5f, false, false, true},
    };
    for (const Case& c : cases)
    {
        // The distance from the start of the array is the number of the case; this works because c
        // is a reference into the array and not a copy.
        SCOPED_TRACE(&c - cases);
        ResetTree();
        mTable.params[1].value = 0.5f;
        SetRegionData({0.2f, 0.4f});
        mTable.params[7].value = c.on;
        mTable.params[8].value = c.edit;
        mTable.params[9].value = c.hover;
        auto* highlight = dynamic_cast<WithHighlightedRegion*>(
            Build(std::string("<softbar title='s' x='0' y='0' w='20' h='100' param='1' type='highlight' "
                              "reverse='") +
                  (c.reverse ? "1" : "0") +
                  "'><multiple_params param='1'/>"
                  "<multiple_params param='6' title='highlighted-region'/>"
                  "<multiple_params param='7' title='highlight-on'/>"
                  "<multiple_params param='8' title='highlight-edit'/>"
                  "<multiple_params param='9' title='highlight-hover'/></softbar>"));
        ASSERT_NE(highlight, nullptr);
        EXPECT_EQ(highlight->IsShown(), c.shown);
        EXPECT_EQ(highlight->IsEditing(), c.editing);
        EXPECT_EQ(highlight->IsRegionHovered(), c.hovered);
    }
}
} // namespace
} // namespace SliderTest
