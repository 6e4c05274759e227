// The slider bound to no parameter: vertical drags by movement, the bar it
// draws, and the value that only the derived class stores.
#include "jucevelkarolib/src/widgets/sliders/IUncontrolledSlider.h"
#include "tests/jucevelkarolib/widgets/sliders/SliderTestSupport.h"

namespace SliderTest
{
namespace
{

using Velkaro::JuceVelkaroLib::IUncontrolledSlider;

// Logs each write besides storing it, so a test can tell a skipped write from one that repeats the
// value already held.
class StoredSlider : public IUncontrolledSlider
{
public:
    StoredSlider() : IUncontrolledSlider("u") {}
    float GetValue() override { return mValue; }
    void SetValue(float value) override
    {
        mValue = value;
        writes.push_back(value);
    }
    std::vector<float> writes;
};

class UncontrolledSliderTest : public SliderFixture
{
protected:
    void SetUp() override
    {
        SliderFixture::SetUp();
        // Inside a parent that is itself moved: the drag works in screen
        // positions, so the offsets must not matter.
        mParent.setBounds(30, 40, 200, 200);
        mParent.addAndMakeVisible(mSlider);
        // A width of 100 makes one pixel column one percent of the value; a height of 10 puts rows
        // 5 and 9, which the bar test samples, in the middle and at the lower edge.
        mSlider.setBounds(10, 20, 100, 10);
    }
    void Press(float y) { mSlider.mouseDown(MouseAt(mSlider, 5.0f, y)); }
    void DragTo(float y) { mSlider.mouseDrag(MouseAt(mSlider, 5.0f, y, 0, 5.0f, 0.0f, true)); }
    void Release(float y) { mSlider.mouseUp(MouseAt(mSlider, 5.0f, y)); }

    // Declared before the slider and so destroyed after it: the slider leaves a parent that still
    // exists.
    juce::Component mParent;
    StoredSlider mSlider;
};

TEST_F(UncontrolledSliderTest, DragsChangeTheValueByMovement)
{
    mSlider.SetValue(0.3f);
    mSlider.writes.clear();
    DragTo(-40.0f);
    EXPECT_TRUE(mSlider.writes.empty()) << "a drag without a press on the slider changes nothing";

    Press(0.0f);
    EXPECT_TRUE(mSlider.IsDragging());
    // Fifty pixels up add 0.5, so a hundred pixels cover the full range although the slider is
    // only 10 high: 0.3 becomes 0.8.
    DragTo(-50.0f);
    EXPECT_NEAR(mSlider.GetValue(), 0.8f, 1e-6f);
    DragTo(-120.0f);
    EXPECT_FLOAT_EQ(mSlider.GetValue(), 1.0f) << "limited at the top";
    // The drag before went 70 pixels up, from 0.8 to 1.5 before the limit. These 10 pixels down
    // must count from the limited 1 and give 0.9; counted from 1.5 they would leave the slider
    // stuck at the top.
    DragTo(-110.0f);
    EXPECT_NEAR(mSlider.GetValue(), 0.9f, 1e-6f) << "moving back lowers the value from 1 at once";
    DragTo(400.0f);
    EXPECT_FLOAT_EQ(mSlider.GetValue(), 0.0f) << "limited at the bottom";
    Release(400.0f);
    EXPECT_FALSE(mSlider.IsDragging());
    const std::size_t writes = mSlider.writes.size();
    DragTo(-200.0f);
    EXPECT_EQ(mSlider.writes.size(), writes) << "after the release drags are ignored";

    // A press and release without movement only reloads the working value.
    mSlider.SetValue(0.5f);
    mSlider.writes.clear();
    Press(3.0f);
    Release(3.0f);
    EXPECT_TRUE(mSlider.writes.empty());
    Press(3.0f);
    // Ten pixels up from 0.5 give 0.6; a working value left at 0 by the earlier drag would give
    // 0.1.
    DragTo(-7.0f);
    EXPECT_NEAR(mSlider.GetValue(), 0.6f, 1e-6f) << "the drag starts from the value the slider reads";
    Release(-7.0f);
}

TEST_F(UncontrolledSliderTest, TheBarFillsTheValuesShareOfTheWidthFromTheLeft)
{
    struct Case
    {
        float value;
        int filledColumns;
    };
    // 0.999 of 100 columns is 99.9 and must fill 99: the width is cut, not rounded, so a nearly
    // full value leaves a gap.
    const Case cases[] = {{0.0f, 0}, {0.25f, 25}, {0.999f, 99}, {1.0f, 100}};
    mSlider.SetFillColour(juce::Colour(0xff00ff00u));
    for (const Case& c : cases)
    {
        mSlider.SetValue(c.value);
        const juce::Image image = Render(mSlider);
        int filled = 0;
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, 5) == juce::Colour(0xff00ff00u))
                ++filled;
        EXPECT_EQ(filled, c.filledColumns) << "value " << c.value;
        if (c.filledColumns > 0)
            EXPECT_EQ(image.getPixelAt(0, 9), juce::Colour(0xff00ff00u)) << "full height";
    }
}

} // namespace
} // namespace SliderTest
