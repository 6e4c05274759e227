#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/sliders/HoverableSlider.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::HoverableSlider;

// Four-frame strips: normal frames 40 x 40 in red, hover frames 50 x 50 in
// blue.
class HoverableSliderTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        std::filesystem::create_directories(mResources / "gui");
        for (int frame = 1; frame <= 4; ++frame)
        {
            WritePng("knob_" + std::to_string(frame) + ".png", 40, juce::Colours::red);
            WritePng("hover_" + std::to_string(frame) + ".png", 50, juce::Colours::blue);
        }
        mTable.parameters[10] = WidgetParam{"Cutoff"};
    }

    void WritePng(const std::string& name, int size, juce::Colour colour, int height = 0)
    {
        juce::Image image(juce::Image::ARGB, size, height > 0 ? height : size, true);
        image.clear(image.getBounds(), colour);
        juce::File file((mResources / "gui" / name).string());
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }

    HoverableSlider* BuildKnob(const std::string& attributes)
    {
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        const std::string xml = R"(<hoverable_knob title="k" x="0" y="0" w="50" h="50")"
                                R"( param="10" image="gui/knob_.png" image-nb="4" )" +
                                attributes + "/>";
        if (!Build(xml))
        {
            mLastError = mBuilder->GetLastError();
            return nullptr;
        }
        return Widget<HoverableSlider>("k");
    }

    static juce::Image Painted(HoverableSlider& knob)
    {
        juce::Image image(juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
        juce::Graphics g(image);
        knob.Paint(g);
        return image;
    }

    std::string mLastError;
};

TEST_F(HoverableSliderTest, TheNormalStripIsDrawnSmallerThanTheHoverStrip)
{
    HoverableSlider* knob = BuildKnob(R"(hover-image="gui/hover_.png")");
    ASSERT_NE(knob, nullptr) << mLastError;
    EXPECT_EQ(knob->GetFrameDestination(), juce::Rectangle<int>(5, 5, 40, 40));
    juce::Image normal = Painted(*knob);
    EXPECT_EQ(normal.getPixelAt(2, 2).getAlpha(), 0) << "the margin stays clear";
    EXPECT_EQ(normal.getPixelAt(25, 25), juce::Colour(juce::Colours::red));

    knob->mouseEnter(MouseAt(*knob, 25.0f, 25.0f));
    EXPECT_EQ(knob->GetCurrentImage(), HoverableSlider::kHoverImage);
    EXPECT_EQ(knob->GetFrameDestination(), juce::Rectangle<int>(0, 0, 50, 50));
    EXPECT_EQ(Painted(*knob).getPixelAt(2, 2), juce::Colour(juce::Colours::blue));

    knob->mouseExit(MouseAt(*knob, 60.0f, 25.0f));
    EXPECT_EQ(knob->GetCurrentImage(), HoverableSlider::kImage);
}

struct HitCase
{
    const char* attributes;
    float radius;
    int x;
    int y;
    bool inside;
};

class HoverableSliderHits : public HoverableSliderTest, public ::testing::WithParamInterface<HitCase>
{
};

TEST_P(HoverableSliderHits, OnlyTheCircleTakesClicks)
{
    HoverableSlider* knob =
        BuildKnob(std::string(R"(hover-image="gui/hover_.png" )") + GetParam().attributes);
    ASSERT_NE(knob, nullptr) << mLastError;
    EXPECT_FLOAT_EQ(knob->GetHitRadius(), GetParam().radius);
    EXPECT_EQ(knob->hitTest(GetParam().x, GetParam().y), GetParam().inside);
}

// A 50 x 50 knob: the circle has radius 25, or 25 x 0.8 = 20 at 0.64.
INSTANTIATE_TEST_SUITE_P(Cases, HoverableSliderHits,
                         ::testing::Values(HitCase{"", 1.0f, 1, 1, false}, HitCase{"", 1.0f, 25, 25, true},
                                           HitCase{"", 1.0f, 25, 2, true}, HitCase{"", 1.0f, 25, 0, false},
                                           HitCase{R"(hit-radius="0.64")", 0.64f, 25, 4, false},
                                           HitCase{R"(hit-radius="0.64")", 0.64f, 25, 6, true},
                                           HitCase{R"(hit-radius="0")", 1.0f, 25, 2, true},
                                           HitCase{R"(hit-radius="-2")", 1.0f, 25, 2, true}));

TEST_F(HoverableSliderTest, AnUnsizedKnobTakesTheLargerFrame)
{
    for (int frame = 1; frame <= 4; ++frame)
    {
        WritePng("small_" + std::to_string(frame) + ".png", 30, juce::Colours::blue);
        WritePng("tall_" + std::to_string(frame) + ".png", 40, juce::Colours::blue, 60);
    }
    struct Case
    {
        const char* hover;
        int width;
        int height;
    };
    // Normal frames are 40 x 40; a hover frame as wide as them still wins.
    const Case cases[] = {{"gui/hover_.png", 50, 50}, {"gui/small_.png", 40, 40}, {"gui/tall_.png", 40, 60}};
    for (const Case& c : cases)
    {
        HoverableSlider* knob = BuildKnob(std::string(R"(hover-image=")") + c.hover + "\"");
        ASSERT_NE(knob, nullptr) << mLastError;
        knob->setSize(0, 0);
        knob->SizeFromImage(HoverableSlider::kImage);
        EXPECT_EQ(knob->getWidth(), c.width) << c.hover;
        EXPECT_EQ(knob->getHeight(), c.height) << c.hover;
    }
}

TEST_F(HoverableSliderTest, MissingStripsAreRefused)
{
    EXPECT_EQ(BuildKnob(""), nullptr);
    EXPECT_NE(mLastError.find("Attribute (hover-image) required not defined"), std::string::npos)
        << mLastError;
    EXPECT_EQ(BuildKnob(R"(hover-image="gui/none_.png")"), nullptr);
    EXPECT_NE(mLastError.find("Can't find image strip gui/none_.png for slider k"), std::string::npos)
        << mLastError;
}

} // namespace
