/*
 * Checks how VCachedComponentImage tracks dirty areas and when it renders its component again. The
 * fixture holds a cache that tests drive directly: they change size, scale or colour, invalidate
 * an area, call UpdateCache, and look at its return value, the image and the component's paint
 * count. True from UpdateCache means something was rendered, false that the image was current or
 * there was nothing to draw. This cache is not installed in the fixture's component, so repaints
 * there do not reach it.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "AppearanceFixture.h"
#include "jucevelkarolib/src/appearance/VCachedComponentImage.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace
{

using Velkaro::JuceVelkaroLib::VCachedComponentImage;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

// Fills itself with one colour and counts how often it is painted.
class SolidComponent : public SmartComponent
{
public:
    SolidComponent() : SmartComponent("Solid") {}
    void Paint(juce::Graphics& g) override
    {
        ++mPaints;
        g.fillAll(mColour);
    }
    // A plain field: changing it invalidates nothing, so a test must do that itself or the cache
    // keeps the old colour.
    juce::Colour mColour{0xFF2060C0u};
    int mPaints = 0;
};

// The cache with the display scale under the test's control.
class ScaledCache : public VCachedComponentImage
{
public:
    using VCachedComponentImage::VCachedComponentImage;
    float mScale = 1.0f;

protected:
    float GetRenderScale() const override { return mScale; }
};

class VCachedComponentImageTest : public AppearanceTest::Fixture
{
protected:
    SolidComponent mComponent;
    // Declared after the component it points to, so it is destroyed first.
    ScaledCache mCache{&mComponent};

    void SetUp() override
    {
        AppearanceTest::Fixture::SetUp();
        mComponent.setBounds(0, 0, 40, 30);
    }
};

TEST_F(VCachedComponentImageTest, InvalidateAllOnAnEmptyComponentLeavesTheRegionEmpty)
{
    mComponent.setSize(0, 10);
    // True is returned even for the 0 by 10 component, whose empty bounds add nothing to the dirty
    // region.
    EXPECT_TRUE(mCache.invalidateAll());
    EXPECT_TRUE(mCache.GetDirtyRegion().isEmpty());
    mComponent.setSize(40, 30);
    EXPECT_TRUE(mCache.invalidateAll());
    EXPECT_EQ(mCache.GetDirtyRegion().getBounds(), juce::Rectangle<int>(0, 0, 40, 30));
}

TEST_F(VCachedComponentImageTest, FirstUpdateRendersEverythingAndAnUntouchedOneNothing)
{
    EXPECT_TRUE(mCache.UpdateCache());
    ASSERT_TRUE(mCache.GetImage().isValid());
    EXPECT_EQ(mCache.GetImage().getBounds(), juce::Rectangle<int>(0, 0, 40, 30));
    EXPECT_EQ(mCache.GetImage().getPixelAt(5, 5).getARGB(), 0xFF2060C0u);
    const int paints = mComponent.mPaints;
    EXPECT_FALSE(mCache.UpdateCache());
    EXPECT_EQ(mComponent.mPaints, paints);
}

TEST_F(VCachedComponentImageTest, OverlappingAreasAreRenderedOnceAsTheirUnion)
{
    ASSERT_TRUE(mCache.UpdateCache());
    EXPECT_TRUE(mCache.invalidate({0, 0, 20, 20}));
    EXPECT_TRUE(mCache.invalidate({10, 10, 20, 15}));
    int area = 0;
    for (const auto& r : mCache.GetDirtyRegion())
        area += r.getWidth() * r.getHeight();
    // Rectangles in a RectangleList do not overlap, so summing gives the true area: the shared 10
    // by 10 square at (10, 10) counts once, making 600.
    EXPECT_EQ(area, 400 + 300 - 100);

    mComponent.mColour = juce::Colour(0xFFE0A000u);
    EXPECT_TRUE(mCache.UpdateCache());
    EXPECT_TRUE(mCache.GetDirtyRegion().isEmpty());
    const juce::Image& image = mCache.GetImage();
    // Of the points checked from here on, (25, 5) lies within the bounding box of the two areas
    // but in neither of them, so its old colour shows that the box as a whole was not redrawn.
    EXPECT_EQ(image.getPixelAt(2, 2).getARGB(), 0xFFE0A000u);
    EXPECT_EQ(image.getPixelAt(25, 22).getARGB(), 0xFFE0A000u);
    // Outside the union the earlier picture stays.
    EXPECT_EQ(image.getPixelAt(25, 5).getARGB(), 0xFF2060C0u);
    EXPECT_EQ(image.getPixelAt(5, 25).getARGB(), 0xFF2060C0u);
    EXPECT_EQ(image.getPixelAt(35, 28).getARGB(), 0xFF2060C0u);
}

// Each step changes size or scale from the one before, so their order matters. The image is
// component size times scale: 20 by 10 at 1.5 gives 30 by 15.
TEST_F(VCachedComponentImageTest, FollowsSizeAndScaleChangesEvenWithNothingInvalidated)
{
    const struct Step
    {
        const char* label;
        int width;
        int height;
        float scale;
        int imageWidth;
        int imageHeight;
    } steps[] = {
        {"Initial", 40, 30, 1.0f, 40, 30},         {"Wider", 60, 30, 1.0f, 60, 30},
        {"DoubleScale", 60, 30, 2.0f, 120, 60},    {"SmallerAtDoubleScale", 20, 10, 2.0f, 40, 20},
        {"FractionalScale", 20, 10, 1.5f, 30, 15}, {"BackToOne", 20, 10, 1.0f, 20, 10},
    };
    for (const auto& step : steps)
    {
        mComponent.setSize(step.width, step.height);
        mCache.mScale = step.scale;
        EXPECT_TRUE(mCache.UpdateCache()) << step.label;
        EXPECT_EQ(mCache.GetImage().getWidth(), step.imageWidth) << step.label;
        EXPECT_EQ(mCache.GetImage().getHeight(), step.imageHeight) << step.label;
        EXPECT_FLOAT_EQ(mCache.GetImageScale(), step.scale) << step.label;
        EXPECT_FALSE(mCache.UpdateCache()) << step.label << ": an unchanged component renders nothing";
    }
}

TEST_F(VCachedComponentImageTest, AtAnotherScaleAChangedAreaRendersTheWholeComponent)
{
    mCache.mScale = 2.0f;
    ASSERT_TRUE(mCache.UpdateCache());
    const int paints = mComponent.mPaints;
    mComponent.mColour = juce::Colour(0xFF10E010u);
    mCache.invalidate({10, 10, 5, 5});
    ASSERT_TRUE(mCache.UpdateCache());
    // The area covers image pixels 20 to 29 at scale 2, yet (0, 0) and (79, 59) take the new
    // colour too, all in a single paint.
    EXPECT_EQ(mComponent.mPaints, paints + 1);
    const juce::Image& image = mCache.GetImage();
    ASSERT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, 80, 60));
    for (const auto& pixel : {juce::Point<int>(0, 0), juce::Point<int>(20, 20), juce::Point<int>(79, 59)})
        EXPECT_EQ(image.getPixelAt(pixel.x, pixel.y).getARGB(), 0xFF10E010u) << pixel.toString();
    EXPECT_FALSE(mCache.UpdateCache());
}

TEST_F(VCachedComponentImageTest, AComponentOfNoSizeHasNothingToRender)
{
    mComponent.setSize(0, 0);
    mCache.invalidateAll();
    EXPECT_FALSE(mCache.UpdateCache());
    EXPECT_FALSE(mCache.GetImage().isValid());
    EXPECT_EQ(mComponent.mPaints, 0);
}

TEST_F(VCachedComponentImageTest, InstalledCacheMakesTheToolkitPaintNothing)
{
    SmartComponent parent("Parent");
    parent.setBounds(0, 0, 40, 30);
    auto* child = new SolidComponent;
    child->setBounds(0, 0, 40, 30);
    parent.addAndMakeVisible(child);
    // The component owns the installed cache and deletes it with itself. The parent does not own
    // the child, hence the explicit delete below.
    child->setCachedComponentImage(new VCachedComponentImage(child));
    juce::Image image(juce::Image::ARGB, 40, 30, true);
    {
        juce::Graphics g(image);
        parent.paintEntireComponent(g, true);
    }
    // JUCE paints through an installed cache instead of the component, and this one draws nothing,
    // so the pixel keeps the image's initial transparency.
    EXPECT_EQ(child->mPaints, 0);
    EXPECT_EQ(image.getPixelAt(5, 5).getAlpha(), 0);
    parent.removeChildComponent(child);
    delete child;
}

TEST(VCachedComponentImageWithoutComponent, NeverReportsAChange)
{
    VCachedComponentImage cache(nullptr);
    EXPECT_TRUE(cache.invalidateAll());
    EXPECT_FALSE(cache.UpdateCache());
}

} // namespace
