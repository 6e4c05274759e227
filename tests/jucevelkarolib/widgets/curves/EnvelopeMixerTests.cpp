#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/curves/EnvelopeMixer.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::EnvelopeMixer;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// 201 x 201 pixels, ids 120 .. 129 for the points (corners and the middle),
// 130 .. 133 for the weights.
class EnvelopeMixerTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        const float xy[] = {0, 0, 1, 0, 0.5f, 0.5f, 1, 1, 0, 1, 0, 0, 0, 0};
        for (std::uint32_t i = 0; i < 14; ++i)
            mTable.parameters[120 + i] = WidgetParam{"mix" + std::to_string(i), {}, xy[i]};
        juce::Image picture(juce::Image::ARGB, 10, 10, true);
        for (int k = 0; k < 5; ++k)
            for (const char* state : {"Off", "On"})
            {
                picture.clear(picture.getBounds(),
                              std::string(state) == "On" ? juce::Colours::green : juce::Colours::red);
                const auto path = mResources / "gui" / ("pt" + std::to_string(k) + state + ".png");
                ToolkitTest::WriteFile(path, "");
                juce::File file(path.string());
                file.deleteFile();
                juce::FileOutputStream stream(file);
                juce::PNGImageFormat().writeImageToStream(picture, stream);
            }
    }

    EnvelopeMixer* BuildMixer(int ids = 14,
                              const std::string& attributes = R"(compute-coeff="1" img-path="gui/pt")")
    {
        std::string children;
        for (int i = 0; i < ids; ++i)
            children += R"(<multiple_params param=")" + std::to_string(120 + i) + R"("/>)";
        const bool built =
            Build(R"(<envelopemixer title="mix" x="0" y="0" w="201" h="201" line-color="ffffffff" )"
                  R"(hl-line-color="ffff0000" )" +
                  attributes + ">" + children + "</envelopemixer>");
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        return built ? Widget<EnvelopeMixer>("mix") : nullptr;
    }

    void Restart()
    {
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    }

    static float ValueOf(const std::string& line) { return std::stof(line.substr(line.rfind(' ') + 1)); }
};

TEST_F(EnvelopeMixerTest, EveryParameterCanBeLearntOnTheMixer)
{
    EnvelopeMixer* mixer = BuildMixer();
    ASSERT_NE(mixer, nullptr);
    for (std::uint32_t id = 120; id < 134; ++id)
    {
        const auto* midi = mixer->GetMidiAssignable(id);
        ASSERT_NE(midi, nullptr) << id;
        EXPECT_EQ(midi->GetComponent(), mixer) << id;
    }
}

TEST_F(EnvelopeMixerTest, TheMixingSquareIsShownAsADiamond)
{
    EnvelopeMixer* mixer = BuildMixer();
    ASSERT_NE(mixer, nullptr);
    struct Case
    {
        juce::Point<float> mixing;
        juce::Point<int> pixel;
    };
    // The view adds 0.08 of margin on each side: the corners lie 14 pixels in.
    const Case cases[] = {{{0, 0}, {14, 100}},
                          {{1, 0}, {100, 14}},
                          {{1, 1}, {186, 100}},
                          {{0, 1}, {100, 186}},
                          {{0.5f, 0.5f}, {100, 100}}};
    for (const Case& c : cases)
    {
        const juce::Point<int> pixel = mixer->PointToPixel(c.mixing);
        EXPECT_NEAR(pixel.x, c.pixel.x, 1) << c.mixing.toString();
        EXPECT_NEAR(pixel.y, c.pixel.y, 1) << c.mixing.toString();
        const juce::Point<float> back = mixer->MouseToMixing(pixel.toFloat());
        EXPECT_NEAR(back.x, c.mixing.x, 0.01f) << "the pointer maps back";
        EXPECT_NEAR(back.y, c.mixing.y, 0.01f);
    }
}

TEST_F(EnvelopeMixerTest, ADragMovesTheNearestPointAndWritesTheWeightsOfItsNewPosition)
{
    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        juce::Point<float> to;
        juce::Point<float> expected;
    };
    const auto fine =
        juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const Case cases[] = {
        {"follows the pointer", juce::ModifierKeys::leftButtonModifier, {0.8f, 0.5f}, {0.8f, 0.5f}},
        {"ctrl: a fifth of the movement", fine, {1.0f, 0.5f}, {0.6f, 0.5f}},
        {"right button: a fifth of the movement",
         juce::ModifierKeys::rightButtonModifier,
         {1.0f, 0.5f},
         {0.6f, 0.5f}},
        {"beyond the diamond: clamped", juce::ModifierKeys::leftButtonModifier, {1.5f, -0.6f}, {1.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        mTable.parameters[124].value = 0.5f;
        mTable.parameters[125].value = 0.5f;
        EnvelopeMixer* mixer = BuildMixer();
        ASSERT_NE(mixer, nullptr);
        mTable.log.clear();
        const juce::Point<float> down = mixer->PointToPixel({0.5f, 0.5f}).toFloat();
        const juce::Point<int> to = mixer->PointToPixel(c.to);
        mixer->mouseDown(MouseAt(*mixer, down.x, down.y, c.mods));
        EXPECT_EQ(mixer->GetSelectedPoint(), 3) << c.what;
        EXPECT_EQ(mixer->ImageKeyOf(2), "img-path4") << "the dragged point shows its Off picture";
        EXPECT_EQ(mixer->ImageKeyOf(1), "img-path3");
        mixer->mouseDrag(MouseAt(*mixer, to.x, to.y, c.mods, 1, down));
        const juce::Point<float> moved = mixer->GetPoint(2);
        EXPECT_NEAR(moved.x, c.expected.x, 0.012f) << c.what;
        EXPECT_NEAR(moved.y, c.expected.y, 0.012f) << c.what;
        mixer->mouseUp(MouseAt(*mixer, to.x, to.y, c.mods, 1, down));
        EXPECT_EQ(mixer->GetSelectedPoint(), -1);

        ASSERT_EQ(mTable.log.size(), 14u) << c.what;
        EXPECT_EQ(mTable.log[0], "begin 124");
        EXPECT_EQ(mTable.log[1], "begin 125");
        EXPECT_EQ(mTable.log[12], "end 124");
        EXPECT_EQ(mTable.log[13], "end 125");
        // Drag and release both write the weights of the new position.
        for (const std::size_t first : {4u, 8u})
        {
            const float weights[] = {ValueOf(mTable.log[first]), ValueOf(mTable.log[first + 1]),
                                     ValueOf(mTable.log[first + 2]), ValueOf(mTable.log[first + 3])};
            EXPECT_EQ(mTable.log[first].substr(0, 8), "set 130 ");
            EXPECT_NEAR(weights[0] + weights[1] + weights[2] + weights[3], 1.0f, 1e-3f);
            EXPECT_NEAR(weights[2], moved.x * moved.y, 1e-3f) << c.what;
        }
        Restart();
    }
}

TEST_F(EnvelopeMixerTest, APressAwayFromEveryPointChangesNothing)
{
    EnvelopeMixer* mixer = BuildMixer();
    ASSERT_NE(mixer, nullptr);
    mTable.log.clear();
    const juce::Point<float> away = mixer->PointToPixel({0.5f, 0.15f}).toFloat();
    mixer->mouseDown(MouseAt(*mixer, away.x, away.y));
    mixer->mouseDrag(MouseAt(*mixer, away.x + 30, away.y, juce::ModifierKeys::leftButtonModifier, 1, away));
    mixer->mouseUp(MouseAt(*mixer, away.x + 30, away.y));
    EXPECT_EQ(mixer->GetSelectedPoint(), -1);
    EXPECT_TRUE(mTable.log.empty());
}

TEST_F(EnvelopeMixerTest, AMixerDisabledWhileAPointIsHeldIgnoresTheDrag)
{
    EnvelopeMixer* mixer = BuildMixer();
    ASSERT_NE(mixer, nullptr);
    const juce::Point<float> down = mixer->PointToPixel({0.5f, 0.5f}).toFloat();
    mixer->mouseDown(MouseAt(*mixer, down.x, down.y));
    ASSERT_EQ(mixer->GetSelectedPoint(), 3);
    mTable.log.clear();
    mixer->setEnabled(false);
    const juce::Point<int> to = mixer->PointToPixel({0.8f, 0.5f});
    mixer->mouseDrag(MouseAt(*mixer, to.x, to.y, juce::ModifierKeys::leftButtonModifier, 1, down));
    EXPECT_TRUE(mTable.log.empty());
    EXPECT_NEAR(mixer->GetPoint(2).x, 0.5f, 1e-6f);
    // The release still ends the gestures the press began, and writes
    // nothing: a host would otherwise wait for their end.
    mixer->mouseUp(MouseAt(*mixer, to.x, to.y));
    EXPECT_EQ(mTable.log, (std::vector<std::string>{"end 124", "end 125"}));
    EXPECT_EQ(mixer->GetSelectedPoint(), -1);
}

// A press reaches a point within a squared distance of 0.013 (about 0.114 in
// mixing units); of two points equally near the earlier one is taken; a
// disabled mixer takes nothing.
TEST_F(EnvelopeMixerTest, APressTakesTheNearestPointWithinReach)
{
    struct Case
    {
        const char* what;
        juce::Point<float> at;
        int expected;
        bool enabled = true;
        bool twoPointsTogether = false;
        int size = 201; // wide enough to place a press within a pixel of the reach
    };
    const Case cases[] = {
        {"on the middle point", {0.5f, 0.5f}, 3},
        {"0.1 from the middle point", {0.5f, 0.6f}, 3},
        {"0.15 from the middle point", {0.5f, 0.65f}, -1},
        {"0.15 from the middle point, the other side", {0.35f, 0.5f}, -1},
        {"0.11 from the middle point", {0.5f, 0.61f}, 3, true, false, 2001},
        {"0.12 from the middle point", {0.5f, 0.62f}, -1, true, false, 2001},
        {"on the right corner", {1.0f, 1.0f}, 4},
        {"points 1 and 2 on the same spot", {1.0f, 0.0f}, 2, true, true},
        {"disabled", {0.5f, 0.5f}, -1, false},
    };
    for (const Case& c : cases)
    {
        Restart();
        if (c.twoPointsTogether)
        {
            mTable.parameters[124].value = 1.0f;
            mTable.parameters[125].value = 0.0f;
        }
        EnvelopeMixer* mixer = BuildMixer();
        ASSERT_NE(mixer, nullptr);
        mixer->setEnabled(c.enabled);
        mixer->setSize(c.size, c.size);
        mTable.log.clear();
        const juce::Point<float> at = mixer->PointToPixel(c.at).toFloat();
        mixer->mouseDown(MouseAt(*mixer, at.x, at.y));
        EXPECT_EQ(mixer->GetSelectedPoint(), c.expected) << c.what;
        EXPECT_EQ(mTable.log.empty(), c.expected == -1) << c.what;
        mixer->mouseUp(MouseAt(*mixer, at.x, at.y));
        mTable.parameters[124].value = 0.5f;
        mTable.parameters[125].value = 0.5f;
    }
}

TEST_F(EnvelopeMixerTest, TheFirstHighlightedSegmentIsDrawnInTheHighlightColour)
{
    EnvelopeMixer* mixer = BuildMixer();
    ASSERT_NE(mixer, nullptr);
    auto call = [mixer](const std::string& slot)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(mixer->GetSlot(slot, entry)) << slot;
        boost::any_cast<UI::SlotFunctionOf<UI::e_void_void>>(entry.value)();
    };
    EXPECT_EQ(mixer->HighlightedSegment(), 0);
    const struct
    {
        const char* on;
        const char* off;
        int segment;
    } slots[] = {{"segment-1-hl", "segment-1-no-hl", 1},
                 {"segment-2-hl", "segment-2-no-hl", 2},
                 {"segment-3-hl", "segment-3-no-hl", 3},
                 {"segment-4-hl", "segment-4-no-hl", 4}};
    for (const auto& slot : slots)
    {
        call(slot.on);
        EXPECT_EQ(mixer->HighlightedSegment(), slot.segment) << slot.on;
        call(slot.off);
        EXPECT_EQ(mixer->HighlightedSegment(), 0) << slot.off;
    }
    call("segment-3-hl");
    call("segment-2-hl");
    EXPECT_EQ(mixer->HighlightedSegment(), 2);
    call("segment-2-no-hl");
    EXPECT_EQ(mixer->HighlightedSegment(), 3);

    // Segment 3 runs from the middle (100, 100) to the right corner.
    juce::Image image(juce::Image::ARGB, 201, 201, true);
    {
        juce::Graphics g(image);
        mixer->Paint(g);
    }
    EXPECT_EQ(image.getPixelAt(150, 100).getRed(), 255);
    EXPECT_EQ(image.getPixelAt(150, 100).getGreen(), 0) << "highlighted";
    EXPECT_EQ(image.getPixelAt(150, 104).getAlpha(), 0) << "lines are 0.007 of the height thick";
    EXPECT_EQ(image.getPixelAt(100, 100).getGreen(), 128) << "a point's On picture on top";
}

TEST_F(EnvelopeMixerTest, BadElementsAreRefused)
{
    struct Case
    {
        int ids;
        std::string attributes;
        const char* message;
        int unbound = -1; // this point coordinate's binding names no parameter
    };
    const Case cases[] = {
        {10, R"(compute-coeff="1")", "needs 14 parameters"},
        {9, "", "needs 10 parameters"},
        {10, R"(mouse-precision="0")", "must not be 0"},
        {10, R"(img-path="gui/none")", "Can't find image gui/none0Off.png for envelopemixer mix"},
        {10, "", "EnvelopeMixer::Create : unable to find parameter attached to X0", 0},
        {10, "", "EnvelopeMixer::Create : unable to find parameter attached to Y2", 5},
        {10, "", "EnvelopeMixer::Create : unable to find parameter attached to Y4", 9},
    };
    for (const Case& c : cases)
    {
        Restart();
        std::string children;
        for (int i = 0; i < c.ids; ++i)
            children +=
                R"(<multiple_params param=")" + (i == c.unbound ? "-1" : std::to_string(120 + i)) + R"("/>)";
        EXPECT_FALSE(Build(R"(<envelopemixer title="mix" x="0" y="0" w="20" h="20" )" + c.attributes + ">" +
                           children + "</envelopemixer>"))
            << c.message;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

} // namespace
