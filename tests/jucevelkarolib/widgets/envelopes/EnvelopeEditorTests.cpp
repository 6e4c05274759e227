/*
 * Checks an envelope editor by calling its mouse handlers directly and reading back the gestures
 * it writes. The fixture fills a parameter table, builds the widget from XML and drags between
 * points given as time and level, which are first turned into mouse pixels. Each drag is judged by
 * the begin, set and end entries collected in the table's log, so a test clears that log just
 * before the action it checks. Other tests cover the mapping between values and pixels, MIDI
 * assignment, refused XML and the handle size.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/envelopes/EnvelopeEditor.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::EnvelopeEditor;

// Eleven parameters 30..40; durations and levels 0.5, so the points sit at
// times 0, 0.5, 1, 1.5 and 2.2, all at level 0.5.
class EnvelopeEditorTest : public WidgetFixture
{
protected:
    // Parameter 40 is the switch and starts at 0, so the last duration comes from 37; with the
    // switch on, 39 takes over.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (std::uint32_t id = 30; id <= 40; ++id)
            mTable.parameters[id] = WidgetParam{"P" + std::to_string(id), {}, id == 40 ? 0.0f : 0.5f};
    }

    // Lists the ids from 30 up to last. The default gives the eleven entries the editor demands,
    // while 39 gives ten, which the build refuses.
    static std::string Params(std::uint32_t last = 40)
    {
        std::string children;
        for (std::uint32_t id = 30; id <= last; ++id)
            children += R"(<multiple_params param=")" + std::to_string(id) + R"("/>)";
        return children;
    }

    // Returns null after recording the builder's error as a test failure, so callers assert on the
    // result before using it.
    EnvelopeEditor* BuildEditor(const std::string& attributes = "")
    {
        const bool built =
            Build(R"(<envelopeeditor title="env" x="0" y="0" w="430" h="106" line-color="ffff0000" )" +
                  attributes + ">" + Params() + "</envelopeeditor>");
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        return built ? Widget<EnvelopeEditor>("env") : nullptr;
    }

    // The mouse position of a value-space point.
    static juce::Point<float> At(float time, float level)
    {
        // Inverts the editor's pixel to value mapping for a 430 x 106 component. Time 0.5 at level
        // 0.5 gives x = 0.55 / 4.29 * 430, about 55.1, and y = 0.53 / 1.06 * 106 = 53.
        return {(time + 0.05f) / 4.29f * 430.0f, (1.03f - level) / 1.06f * 106.0f};
    }

    void Drag(EnvelopeEditor& editor, juce::Point<float> from, juce::Point<float> to,
              juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const juce::Point<float> a = At(from.x, from.y);
        const juce::Point<float> b = At(to.x, to.y);
        // The drag and release events carry the press position as well as their own.
        editor.mouseDown(MouseAt(editor, a.x, a.y, mods));
        editor.mouseDrag(MouseAt(editor, b.x, b.y, mods, 1, a));
        editor.mouseUp(MouseAt(editor, b.x, b.y, mods, 1, a));
    }
};

TEST_F(EnvelopeEditorTest, DragsWriteTheGrabbedPointsParametersInOneGesture)
{
    struct Case
    {
        const char* name;
        juce::Point<float> from;
        juce::Point<float> to;
        juce::ModifierKeys mods;
        std::vector<std::string> log;
    };
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    // Every case starts from 0.5. A plain drag adds the whole distance, so 0.1 in time gives
    // 0.600; a fine drag adds a fifth, so 0.1 gives 0.520 and -0.5 gives 0.400. The clamp case
    // moves by -4 and +8.5 and ends on 0 and 1.
    const Case cases[] = {
        {"plain drag moves with the mouse",
         {0.5f, 0.5f},
         {0.6f, 0.7f},
         left,
         {"begin 31", "begin 32", "set 31 0.600", "set 32 0.700", "end 31", "end 32"}},
        {"ctrl drags a fifth",
         {0.5f, 0.5f},
         {0.6f, 0.7f},
         juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier),
         {"begin 31", "begin 32", "set 31 0.520", "set 32 0.540", "end 31", "end 32"}},
        {"right button drags a fifth",
         {1.5f, 0.5f},
         {1.0f, 0.0f},
         juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier),
         {"begin 35", "begin 36", "set 35 0.400", "set 36 0.400", "end 35", "end 36"}},
        {"values clamp to 0..1",
         {1.0f, 0.5f},
         {-3.0f, 9.0f},
         left,
         {"begin 33", "begin 34", "set 33 0.000", "set 34 1.000", "end 33", "end 34"}},
        {"the first point only moves up and down",
         {0.0f, 0.5f},
         {0.3f, 0.6f},
         left,
         {"begin 30", "set 30 0.600", "end 30"}},
        {"a press far from every point edits nothing", {0.25f, 0.9f}, {0.5f, 0.0f}, left, {}},
    };
    EnvelopeEditor* editor = BuildEditor();
    ASSERT_NE(editor, nullptr);
    for (const Case& c : cases)
    {
        // Earlier cases leave moved values behind, so 30 to 39 go back to 0.5; 40 is left alone
        // and keeps the switch off. The single notification for 30 has to refresh the other points
        // too, or the next drag would start from old values.
        for (std::uint32_t id = 30; id < 40; ++id)
            mTable.parameters[id].value = 0.5f;
        editor->OnParameterChanged(30);
        mTable.log.clear();
        Drag(*editor, c.from, c.to, c.mods);
        EXPECT_EQ(mTable.log, c.log) << c.name;
        EXPECT_EQ(editor->GetSelectedPoint(), -1) << c.name;
    }
}

TEST_F(EnvelopeEditorTest, TheLastPointFollowsTheSwitchAndTheLock)
{
    EnvelopeEditor* editor = BuildEditor(R"(y5-locked="1")");
    ASSERT_NE(editor, nullptr);
    // The last duration counts from 1.7, so 0.5 puts the point at 2.2. Dragging to 2.3 writes 0.6
    // to 37, while the locked level is still written to 38, unchanged at 0.5 although the mouse
    // went to 0.9.
    EXPECT_FLOAT_EQ(editor->GetPoint(5).x, 2.2f);
    mTable.log.clear();
    Drag(*editor, {2.2f, 0.5f}, {2.3f, 0.9f});
    EXPECT_EQ(mTable.log, (std::vector<std::string>{"begin 37", "begin 38", "set 37 0.600", "set 38 0.500",
                                                    "end 37", "end 38"}));

    // With the switch on the last duration is shown from, and written to, 39.
    mTable.parameters[39].value = 0.1f;
    mBuilder->Change(40, 1.0f);
    // 1.7 + 0.1 = 1.8. The drag to 1.9 then writes 0.2 to 39, and 37 takes no part in the gesture.
    EXPECT_FLOAT_EQ(editor->GetPoint(5).x, 1.8f);
    mTable.log.clear();
    Drag(*editor, {1.8f, 0.5f}, {1.9f, 0.5f});
    EXPECT_EQ(mTable.log, (std::vector<std::string>{"begin 39", "begin 38", "set 39 0.200", "set 38 0.500",
                                                    "end 39", "end 38"}));
    EXPECT_NEAR(editor->GetPoint(5).x, 1.9f, 1e-5f);
}

// The view spans x -0.05 .. 4.24 and y 1.03 down to -0.03; drawing divides
// by one pixel less than the mouse mapping does.
TEST_F(EnvelopeEditorTest, ValuesAndPixelsMapThroughTheViewWindow)
{
    EnvelopeEditor* editor = BuildEditor();
    ASSERT_NE(editor, nullptr);
    struct Case
    {
        juce::Point<float> value;
        juce::Point<float> pixel;
    };
    // Results are whole pixels. With 429 and 105 as factors, time 4 gives 4.05 / 4.29 * 429 = 405,
    // and level 0.6 gives 0.43 / 1.06 * 105 = 42.6, which becomes 43.
    for (const Case& c : {Case{{0.0f, 1.0f}, {5.0f, 3.0f}}, Case{{0.0f, 0.0f}, {5.0f, 102.0f}},
                          Case{{4.0f, 0.6f}, {405.0f, 43.0f}}})
        EXPECT_EQ(editor->PixelOfValue(c.value), c.pixel) << c.value.x << ", " << c.value.y;
    const juce::Point<float> topLeft = editor->ValueOfPixel({0.0f, 0.0f});
    const juce::Point<float> bottomRight = editor->ValueOfPixel({430.0f, 106.0f});
    EXPECT_NEAR(topLeft.x, -0.05f, 1e-6f);
    EXPECT_NEAR(topLeft.y, 1.03f, 1e-6f);
    EXPECT_NEAR(bottomRight.x, 4.24f, 1e-5f);
    EXPECT_NEAR(bottomRight.y, -0.03f, 1e-5f);
}

TEST_F(EnvelopeEditorTest, EveryParameterCanBeLearntOnTheEditor)
{
    EnvelopeEditor* editor = BuildEditor();
    ASSERT_NE(editor, nullptr);
    // All eleven parameters share one component, the editor itself.
    for (std::uint32_t id = 30; id <= 40; ++id)
    {
        const auto* midi = editor->GetMidiAssignable(id);
        ASSERT_NE(midi, nullptr) << id;
        EXPECT_EQ(midi->GetComponent(), editor) << id;
    }
}

TEST_F(EnvelopeEditorTest, ShortListsZeroPrecisionsAndHandleSizes)
{
    EXPECT_FALSE(Build(R"(<envelopeeditor title="short" x="0" y="0" w="430" h="106">)" + Params(39) +
                       "</envelopeeditor>"));
    EXPECT_NE(mBuilder->GetLastError().find("needs 11 parameters"), std::string::npos)
        << mBuilder->GetLastError();
    EXPECT_FALSE(Build(R"(<envelopeeditor title="zero" x="0" y="0" w="430" h="106" mouse-precision="0">)" +
                       Params() + "</envelopeeditor>"));

    EnvelopeEditor* editor = BuildEditor();
    ASSERT_NE(editor, nullptr);
    // The sizes fit height / 20 with the fraction dropped: 40 gives 2, 19 gives 0 and 106 gives 5.
    for (const auto& [height, size] : std::vector<std::pair<int, int>>{{40, 2}, {19, 0}, {106, 5}})
    {
        editor->setSize(430, height);
        EXPECT_EQ(editor->GetHandleSize(), size) << height;
    }
    editor->setEnabled(false);
    mTable.log.clear();
    // This drag writes 31 and 32 on an enabled editor. The handlers are called directly, without
    // JUCE's event dispatch, so the editor has to test its enabled state itself.
    Drag(*editor, {0.5f, 0.5f}, {0.6f, 0.7f});
    EXPECT_TRUE(mTable.log.empty()) << "a disabled editor ignores the mouse";
}

} // namespace
