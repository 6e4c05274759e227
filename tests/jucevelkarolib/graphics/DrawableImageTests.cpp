/*
 * Reads image drawables from short XML texts, paints them into a transparent 40 x 30 image and
 * checks the resulting pixels. The fixture writes red.png before a test runs, Make turns the XML
 * into a sized drawable, and Painted renders it on construction. Where a test changes the picture
 * or empties the caches, it paints the same drawable a second time to see what was kept between
 * paints.
 */
#include <string>

#include <gtest/gtest.h>

#include "DrawableXmlTestSupport.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/graphics/DrawableAttributes.h"
#include "jucevelkarolib/src/graphics/DrawableImage.h"

namespace
{

using namespace DrawableXmlTest;
using Velkaro::JuceVelkaroLib::DrawableImage;
using Velkaro::JuceVelkaroLib::GetDrawableImageAttribute;
using Velkaro::JuceVelkaroLib::VDrawable;
using Velkaro::JuceVelkaroLib::VelkaroImageManager;

const juce::Colour kRed(0xFFFF0000u);
const juce::Colour kBlue(0xFF0000FFu);
const juce::Colour kGreen(0xFF00FF00u);

// A 40 x 30 host; the picture is a 4 x 4 red square.
class DrawableImageTest : public XmlFixture
{
protected:
    void SetUp() override
    {
        XmlFixture::SetUp();
        WritePng(mResources / "red.png", kRed, 4, 4);
    }

    // The host size is set before the attributes are read and equals the size the tests paint
    // into, so a position in the XML is the same pixel in the painted image.
    std::unique_ptr<DrawableImage> Make(const std::string& xml)
    {
        auto drawable = std::make_unique<DrawableImage>("pic");
        drawable->SetSize(40, 30);
        GetDrawableImageAttribute(Element(xml), *drawable, mContext);
        return drawable;
    }
};

TEST_F(DrawableImageTest, WithoutPictureOrOverlayPaintsLikeAPlainDrawable)
{
    const std::string xml =
        "<drawable-image x='5' y='5' w='20' h='10' bg-color='FF336699' border-color='FF00FF00'"
        " border-thickness='2' rounded-corners-size='3'/>";
    auto image = Make(xml);
    VDrawable plain("pic");
    plain.SetSize(40, 30);
    Velkaro::JuceVelkaroLib::GetDrawableAttribute(Element(xml), plain, mContext, false);

    const Painted a(*image, 40, 30);
    const Painted b(plain, 40, 30);
    // ASSERT stops at the first differing pixel instead of reporting up to 1200 of them.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(a.image.getPixelAt(x, y), b.image.getPixelAt(x, y)) << x << "," << y;
}

TEST_F(DrawableImageTest, PictureIsScaledToFillTheRectangleExactly)
{
    // The rectangle covers columns 10 to 29 and rows 10 to 19. A square picture that kept its
    // proportions would be 10 x 10 here and could not reach both (10, 10) and (29, 19).
    auto image = Make("<drawable-image x='10' y='10' w='20' h='10' bg-image='red.png'/>");
    EXPECT_EQ(image->GetImagePath(), mResources.string() + "/red.png");
    const Painted painted(*image, 40, 30);
    EXPECT_TRUE(painted.Is(10, 10, kRed));
    EXPECT_TRUE(painted.Is(29, 19, kRed));
    EXPECT_TRUE(painted.Is(20, 15, kRed));
    EXPECT_TRUE(painted.IsClear(9, 15));
    EXPECT_TRUE(painted.IsClear(30, 15));
    EXPECT_TRUE(painted.IsClear(20, 9));
    EXPECT_TRUE(painted.IsClear(20, 20));
}

TEST_F(DrawableImageTest, CornerSizeClipsAllFourCornersWhateverTheCornerSet)
{
    // With radius 8 the centre of a corner pixel lies about 7.5 * 1.41 = 10.6 from the arc's
    // centre, so it falls outside the arc.
    auto image = Make("<drawable-image bg-image='red.png' rounded-corners='t' rounded-corners-size='8'/>");
    const Painted painted(*image, 40, 30);
    EXPECT_TRUE(painted.Is(20, 15, kRed));
    for (const auto& corner :
         {juce::Point<int>(0, 0), juce::Point<int>(39, 0), juce::Point<int>(0, 29), juce::Point<int>(39, 29)})
        EXPECT_TRUE(painted.IsClear(corner.x, corner.y)) << corner.toString();
}

TEST_F(DrawableImageTest, ForegroundIsPaintedOverThePicture)
{
    // Alpha 0x80 is 128 of 255, so blue contributes 128 and red keeps 127; the tolerance absorbs
    // rounding in the blend.
    auto image = Make("<drawable-image bg-image='red.png' fg-color='800000FF'/>");
    const Painted painted(*image, 40, 30);
    // Half-transparent blue over opaque red.
    EXPECT_TRUE(painted.Is(20, 15, juce::Colour(0xFF7F0080u), 3));
}

TEST_F(DrawableImageTest, MissingPictureKeepsTheOverlayAndTheBuildGoesOn)
{
    auto image = Make("<drawable-image bg-color='FF0000FF' bg-image='absent.png' fg-color='FF00FF00'/>");
    EXPECT_TRUE(image->GetImagePath().empty());
    // An absent file is reported by the return value, not by a failure.
    EXPECT_FALSE(image->SetImage("absent.png", false));
    const Painted painted(*image, 40, 30);
    EXPECT_TRUE(painted.Is(20, 15, kGreen));
}

TEST_F(DrawableImageTest, UnsetOverlayPaintsNothingOverThePicture)
{
    auto image = Make("<drawable-image bg-image='red.png' fg-color='00FFFFFF'/>");
    const Painted painted(*image, 40, 30);
    EXPECT_TRUE(painted.Is(20, 15, kRed));
}

TEST_F(DrawableImageTest, PictureIsLoadedAgainAfterTheCacheWasEmptied)
{
    auto image = Make("<drawable-image bg-image='red.png'/>");
    EXPECT_TRUE(Painted(*image, 40, 30).Is(20, 15, kRed));
    // The manager's cache goes first, because releaseUnusedImages drops only images that nothing
    // else still holds. A copy left in either place could bring back the old red.
    CSingleton<VelkaroImageManager>::GetInstance()->ClearCache();
    WritePng(mResources / "red.png", kBlue, 4, 4);
    juce::ImageCache::releaseUnusedImages();
    EXPECT_TRUE(Painted(*image, 40, 30).Is(20, 15, kBlue));
}

TEST_F(DrawableImageTest, EmptyNameRemovesThePicture)
{
    auto image = Make("<drawable-image bg-image='red.png'/>");
    // Unlike an absent file, an empty name counts as success.
    EXPECT_TRUE(image->SetImage("", false));
    EXPECT_TRUE(image->GetImagePath().empty());
    EXPECT_TRUE(Painted(*image, 40, 30).IsClear(20, 15));
}

TEST_F(DrawableImageTest, StyleNamedThroughATextConstantIsNotFoundTheSecondTime)
{
    BuilderTest::Xml style("<s bg-color='FF0000FF'/>");
    mContext.mStyles.Insert("real-style", *style.Root());
    mContext.mTextConstants["STYLE"] = "real-style";
    // Built here and not through Make, so that the drawable can still be inspected after the read
    // has failed.
    auto drawable = std::make_unique<DrawableImage>("pic");
    drawable->SetSize(40, 30);
    ExpectFailure(
        [&] {
            GetDrawableImageAttribute(Element("<drawable-image predefined-style='STYLE'/>"), *drawable,
                                      mContext);
        },
        "Style STYLE not existing", BuilderTest::kUtilsSource);
    // The drawable part was read with the style.
    EXPECT_EQ(drawable->GetBackgroundColour(), kBlue);
}

} // namespace
