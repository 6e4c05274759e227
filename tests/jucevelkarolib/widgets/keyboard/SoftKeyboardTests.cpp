/*
 * A soft keyboard of twelve keys is built from markup and small generated bitmaps, then checked
 * for its key layout, its painting, its velocities and the notes it plays. SetUp writes the images
 * and fills parameters 100 to 111, one for each key, before any keyboard is built. BuildKeyboard
 * creates the widget under the fixture's root and keeps the builder's error in mError. Tests press
 * at pixel positions and read the parameters: a value above zero means that the key sounds. A test
 * that builds a second keyboard removes the first from the root beforehand, since both have the
 * title kb.
 */
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/keyboard/SoftKeyboard.h"
#include "tests/jucevelkarolib/support/SnapshotComparison.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::SoftKeyboard;

// Key bitmaps: white 20 x 100, black 12 x 60.
class SoftKeyboardTest : public WidgetFixture
{
protected:
    // The base SetUp runs first, because WriteImage needs the resource folder and the loop needs
    // the parameter table.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        WriteImage("keys/white_up.png", 20, 100);
        WriteImage("keys/white_down.png", 20, 100);
        WriteImage("keys/black_up.png", 12, 60);
        WriteImage("keys/black_down.png", 12, 60);
        for (std::uint32_t i = 0; i < 12; ++i)
            mTable.parameters[100 + i] = WidgetParam{"Key " + std::to_string(i)};
    }

    // Replaces any image of the same name, which lets a test repaint a key bitmap after SetUp has
    // written the plain one. The keyboard has to be built afterwards to show the new colours.
    void WriteImage(const std::string& name, int w, int h, juce::Colour colour = juce::Colour(0xFFEEEEEE))
    {
        juce::Image image(juce::Image::ARGB, w, h, true);
        image.clear(image.getBounds(), colour);
        const auto path = mResources / name;
        std::filesystem::create_directories(path.parent_path());
        juce::File file(path.string());
        // A JUCE file stream opens an existing file at its end. Without the deletion a second
        // image would be appended behind the first, and the reader would still find the old one.
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }

    // The markup fixes twelve keys from note 60 in 560 x 100 pixels, so each of the seven white
    // keys is 80 wide. Returns null on failure. The pointer is good only until the root's
    // components are removed, which destroys the keyboard.
    SoftKeyboard* BuildKeyboard(const std::string& extra, int whiteMargin = 0)
    {
        const bool built = Build("<soft-keyboard title=\"kb\" param=\"100\" nb-keys=\"12\" "
                                 "first-midi-note=\"60\" white-margin=\"" +
                                 std::to_string(whiteMargin) +
                                 "\" "
                                 "white-pressed=\"keys/white_down.png\" white-released=\"keys/white_up.png\" "
                                 "black-pressed=\"keys/black_down.png\" black-released=\"keys/black_up.png\" "
                                 "x=\"0\" y=\"0\" w=\"560\" "
                                 "h=\"100\" " +
                                 extra + "/>");
        // Copied on every call, so a test can print the reason after a null return.
        mError = mBuilder->GetLastError();
        return built ? Widget<SoftKeyboard>("kb") : nullptr;
    }

    std::string mError;
};

TEST_F(SoftKeyboardTest, LayoutGivesSevenWhiteKeysAndPlacesTheBlackOnes)
{
    SoftKeyboard* kb = BuildKeyboard("");
    ASSERT_NE(kb, nullptr) << mError;
    EXPECT_EQ(kb->GetWhiteCount(), 7);
    const auto& spans = kb->GetSpans();
    EXPECT_EQ(spans[0], std::make_pair(0, 80));
    EXPECT_EQ(spans[2], std::make_pair(80, 160));
    // The black bitmap is widened as much as the white one: 80 / 20 = 4, and 12 x 4 = 48.
    const int b = static_cast<int>(12.0f * 80.0f / 20.0f); // 48
    // 0.6 x 48 = 28.8 is cut to 28, so key 1 covers 52 to 100 and overlaps both white neighbours.
    EXPECT_EQ(spans[1], std::make_pair(80 - static_cast<int>(0.6f * b), 80 - static_cast<int>(0.6f * b) + b));
    EXPECT_EQ(kb->GetBlackHeight(), 60);
    // Each black key sits before its white neighbour by its own share of
    // its width: 0.6 before D and G, 0.4 before E and B, 0.5 before A.
    EXPECT_EQ(spans[3], std::make_pair(141, 189));
    // The whites before these keys start at 320, 400 and 480. Taking off 28, 24 and 19 pixels
    // gives 292, 376 and 461, each with 48 added for the right edge.
    EXPECT_EQ(spans[6], std::make_pair(292, 340));
    EXPECT_EQ(spans[8], std::make_pair(376, 424));
    EXPECT_EQ(spans[10], std::make_pair(461, 509));

    // Over a black key its upper part plays it, the part below the white key.
    struct Case
    {
        float y;
        std::uint32_t played;
    };
    for (const Case c : {Case{30.0f, 101u}, Case{60.0f, 101u}, Case{61.0f, 100u}})
    {
        // x = 70 lies in key 1 (52 to 100) and in key 0 (0 to 80), so the height alone decides.
        // Row 60 still belongs to the black key, row 61 to the white one.
        kb->mouseDown(MouseAt(*kb, 70, c.y));
        for (std::uint32_t id = 100; id < 103; ++id)
            EXPECT_EQ(mTable.parameters[id].value > 0.0f, id == c.played) << c.y << " " << id;
        // Releases the key, so that the next case does not find it still sounding.
        kb->mouseUp(MouseAt(*kb, 70, c.y));
    }

    // A white margin is cut from the right of every white key.
    mRoot->RemoveAllAttachedComponents();
    // The old keyboard is gone with the removal above, so kb must not be used from here on. A
    // margin of 4 leaves 76 of the 80 pixels, while the next key still starts at 80.
    SoftKeyboard* spaced = BuildKeyboard("", 4);
    ASSERT_NE(spaced, nullptr) << mError;
    EXPECT_EQ(spaced->GetSpans()[0], std::make_pair(0, 76));
    EXPECT_EQ(spaced->GetSpans()[2], std::make_pair(80, 156));
}

// White keys are drawn the whole height, under the veil where veiled; the
// black keys over them down to their own height, never veiled.
TEST_F(SoftKeyboardTest, KeysAreDrawnWhiteFirstThenVeilThenBlack)
{
    const juce::Colour white(0xFFF0F0F0u);
    const juce::Colour black(0xFF101010u);
    // The veil is black at 127/255 opacity, which takes the white's 240 down to about 120, far
    // from both plain colours.
    const juce::Colour veiledWhite = white.overlaidWith(juce::Colour(0x7F000000u));
    // Both files are rewritten before the keyboards below are built. The two distinct colours tell
    // from a single pixel which key was drawn there.
    WriteImage("keys/white_up.png", 20, 100, white);
    WriteImage("keys/black_up.png", 12, 60, black);
    struct Point
    {
        int x;
        int y;
        juce::Colour colour;
    };
    struct Case
    {
        const char* attributes;
        std::vector<Point> points;
    };
    const Case cases[] = {
        // C's span is 0-80, C#'s 32-80 down to 60, D's 80-160.
        {"", {{10, 30, white}, {70, 30, black}, {70, 59, black}, {70, 80, white}, {120, 90, white}}},
        // C to D# veiled: the veil ends with D's span, E (160-240) is clear.
        {R"(first-active-midi-note="64")",
         {{10, 30, veiledWhite},
          {70, 30, black},
          {70, 80, veiledWhite},
          {150, 90, veiledWhite},
          {200, 90, white}}},
    };
    for (const Case& c : cases)
    {
        // Each case builds a new keyboard under the same title, so the last one has to go first.
        mRoot->RemoveAllAttachedComponents();
        SoftKeyboard* kb = BuildKeyboard(c.attributes);
        ASSERT_NE(kb, nullptr) << mError;
        // Painted as if no pointer were over it, so a hover state cannot change the sampled
        // pixels.
        const juce::Image image = SnapshotComparison::PaintWithNothingHovered(*kb, false);
        for (const Point& p : c.points)
        {
            const juce::Colour seen = image.getPixelAt(p.x, p.y);
            const int difference = std::max({std::abs(seen.getRed() - p.colour.getRed()),
                                             std::abs(seen.getGreen() - p.colour.getGreen()),
                                             std::abs(seen.getBlue() - p.colour.getBlue())});
            // Two steps a channel leave room for rounding in the blending, much less than the gap
            // between any two expected colours.
            EXPECT_LE(difference, 2) << c.attributes << " at " << p.x << "," << p.y << ": "
                                     << seen.toDisplayString(true);
        }
    }
}

TEST_F(SoftKeyboardTest, VelocityComesFromTheClickHeight)
{
    SoftKeyboard* kb = BuildKeyboard("");
    ASSERT_NE(kb, nullptr) << mError;
    // The lowest velocity is 1, since 0 is what a released key holds. With the first argument
    // true, 60 of 100 already gives the full 127. With it false, 50 of 100 gives 127 / 2 = 63.5,
    // cut to 63.
    EXPECT_EQ(kb->ComputeVelocity(true, false, 0, 100), 1);
    EXPECT_EQ(kb->ComputeVelocity(true, false, 60, 100), 127);
    EXPECT_EQ(kb->ComputeVelocity(false, false, 50, 100), 63);
}

TEST_F(SoftKeyboardTest, GlissandoMovesTheNoteAndNoKeyStaysOn)
{
    SoftKeyboard* kb = BuildKeyboard("");
    ASSERT_NE(kb, nullptr) << mError;
    // At height 90 no black key is in reach, as they end at 60, so x = 50 is C and x = 150 is D.
    kb->mouseDown(MouseAt(*kb, 50, 90));
    EXPECT_GT(mTable.parameters[100].value, 0.0f);
    kb->mouseDrag(MouseAt(*kb, 150, 90, juce::ModifierKeys::leftButtonModifier, 1, {50, 90}));
    EXPECT_FLOAT_EQ(mTable.parameters[100].value, 0.0f);
    EXPECT_GT(mTable.parameters[102].value, 0.0f) << "D sounds now";

    // The first note moves under the held key: the key is released at once.
    kb->SetStartNoteOffset(1);
    EXPECT_FLOAT_EQ(mTable.parameters[102].value, 0.0f);
    // The key was already released by the offset change. This late release must not end its
    // gesture a second time, which the balance check at the end would show.
    kb->mouseUp(MouseAt(*kb, 150, 90));

    // With the offset back at 0, x = 250 plays parameter 105 and x = 350 plays 107 again.
    kb->SetStartNoteOffset(0);
    kb->mouseDown(MouseAt(*kb, 250, 90));
    EXPECT_GT(mTable.parameters[105].value, 0.0f) << "F";
    kb->setVisible(false);
    EXPECT_FLOAT_EQ(mTable.parameters[105].value, 0.0f) << "hiding releases";
    kb->setVisible(true);
    // No mouseUp came between hiding and this press, so a hidden keyboard must also forget its
    // held key to take a new one.
    kb->mouseDown(MouseAt(*kb, 350, 90));
    EXPECT_GT(mTable.parameters[107].value, 0.0f) << "G";
    // Destroys the keyboard while G is held. Only the table may be read after this, not kb.
    mRoot->RemoveAllAttachedComponents();
    EXPECT_FLOAT_EQ(mTable.parameters[107].value, 0.0f) << "destruction releases";
    ExpectBalancedGestures(mTable.log);
}

TEST_F(SoftKeyboardTest, VeiledKeysAndKeysWithoutParametersDoNotPlay)
{
    // Notes start at 60, so first-active-midi-note 64 veils keys 0 to 3. Six handled keys give
    // parameters to keys 0 to 5, which leaves 4 and 5 to play.
    SoftKeyboard* kb = BuildKeyboard(R"(first-active-midi-note="64" nb-keys-handled="6")");
    ASSERT_NE(kb, nullptr) << mError;
    EXPECT_FALSE(kb->IsPlayable(0));
    EXPECT_FALSE(kb->IsPlayable(3));
    EXPECT_TRUE(kb->IsPlayable(4));
    EXPECT_FALSE(kb->IsPlayable(6)) << "beyond the parameters handled";
    // The press lands on key 0, which is veiled. Not even a begin and end pair may reach the log.
    kb->mouseDown(MouseAt(*kb, 50, 90));
    kb->mouseUp(MouseAt(*kb, 50, 90));
    EXPECT_TRUE(mTable.log.empty());
}

TEST_F(SoftKeyboardTest, AKeyboardNeedsAtLeastOneKey)
{
    struct Case
    {
        const char* keys;
        bool builds;
    };
    // The markup is written out here because BuildKeyboard always asks for twelve keys. One key is
    // the smallest number that builds.
    for (const Case c : {Case{"1", true}, Case{"0", false}, Case{"-3", false}})
    {
        // The new builder takes the root while the root still lives, and the error read below can
        // then only come from this round.
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        EXPECT_EQ(Build(std::string(R"(<soft-keyboard title="kb" param="100" nb-keys=")") + c.keys +
                        R"(" first-midi-note="60" white-margin="0"
            white-pressed="keys/white_down.png" white-released="keys/white_up.png"
            black-pressed="keys/black_down.png" black-released="keys/black_up.png" x="0" y="0" w="560" h="100"/>)"),
                  c.builds)
            << c.keys << ": " << mBuilder->GetLastError();
        if (!c.builds)
            EXPECT_NE(mBuilder->GetLastError().find("kb: nb-keys must be at least 1"), std::string::npos)
                << mBuilder->GetLastError();
    }
}

TEST_F(SoftKeyboardTest, ParameterAndImagesAreRequired)
{
    EXPECT_FALSE(Build(R"(<soft-keyboard title="kb" nb-keys="12" first-midi-note="60" white-margin="0"
        white-pressed="keys/white_down.png" white-released="keys/white_up.png" black-pressed="keys/black_down.png"
        black-released="keys/black_up.png" x="0" y="0" w="560" h="100"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("Attribute (param) required not defined"), std::string::npos)
        << mBuilder->GetLastError();
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
    mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    mRoot->RemoveAllAttachedComponents();
    EXPECT_FALSE(
        Build(R"(<soft-keyboard title="kb" param="100" nb-keys="12" first-midi-note="60" white-margin="0"
        white-pressed="keys/none.png" white-released="keys/white_up.png" black-pressed="keys/black_down.png"
        black-released="keys/black_up.png" x="0" y="0" w="560" h="100"/>)"));
    // The other three images exist from SetUp, so the missing one alone can make this build fail.
    // The message has to name both the file and the widget.
    EXPECT_NE(mBuilder->GetLastError().find("Can't find image keys/none.png for soft-keyboard kb"),
              std::string::npos)
        << mBuilder->GetLastError();
}

} // namespace
