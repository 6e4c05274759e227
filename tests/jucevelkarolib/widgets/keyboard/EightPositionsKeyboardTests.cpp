/*
 * Builds keyboards from picture folders that the tests write themselves, then plays them through
 * mouse events and parameter changes. Folder names carry the MIDI note, file names the position
 * number and the x offset, and the picture sizes give the key bounds. A press becomes a velocity
 * that depends on its height, is written to the parameter of the key, and comes back as the state
 * that picks the picture shown. The parameter table's log records the writes in order, so most
 * expectations compare that log, while the refusal tests read the builder's error or the captured
 * log lines.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/keyboard/EightPositionsKeyboard.h"
#include "tests/jucevelkarolib/appearance/AppearanceFixture.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::EightPositionsKeyboard;
using Velkaro::JuceVelkaroLib::EightPositionsKeyboardKey;

// Three keys C4, C#4, D4 in a folder "kbd": white keys 20 x 100 with eight
// pictures (white fronts 20 x 30), the black key 12 x 60 with two.
class EightPositionsKeyboardTest : public WidgetFixture
{
protected:
    // Ids 10, 11 and 12 belong to notes 60, 61 and 62: the element names only the first, and the
    // keys count up from it.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (std::uint32_t id = 10; id < 13; ++id)
            mTable.parameters[id] = WidgetParam{"Key " + std::to_string(id)};
    }

    // Takes pairs of a folder name and its files. The size of a picture follows from its names
    // alone: folder key_61 gives 12 x 60, a file starting with "lower" is 30 high, and the rest
    // are 20 x 100.
    void WriteFolder(const std::vector<std::pair<std::string, std::vector<std::string>>>& folders)
    {
        ToolkitTest::WriteFile(mResources / "kbd" / "info.txt", "keys\n");
        for (const auto& [folder, files] : folders)
            for (const std::string& file : files)
            {
                const bool black = folder == "key_61";
                const bool lower = file.rfind("lower", 0) == 0;
                AppearanceTest::WritePng(mResources / "kbd" / folder / file, juce::Colours::white,
                                         black ? 12 : 20, lower ? 30 : (black ? 60 : 100));
            }
    }

    // The number behind "_x_" is where the key starts: C at 0, C# at 14, D at 20. C# therefore
    // covers 14 to 26 and lies over both white keys. Only C gets a front picture, so a key without
    // one is covered too.
    void WriteThreeKeys()
    {
        std::vector<std::string> c;
        std::vector<std::string> d;
        for (int p = 1; p <= 8; ++p)
        {
            c.push_back("pos_" + std::to_string(p) + "_x_0.png");
            d.push_back("pos_" + std::to_string(p) + "_x_20.png");
        }
        c.push_back("lower_pos_1_x_0.png");
        WriteFolder({{"key_60", c}, {"key_61", {"pos_1_x_14.png", "pos_2_x_14.png"}}, {"key_62", d}});
    }

    // Extra attributes are added to the element as they are. Returns null after a failed build,
    // which has then been reported, so callers assert on the pointer before they use it.
    EightPositionsKeyboard* BuildKeyboard(const std::string& extra = "")
    {
        const bool built =
            Build(R"(<eight-positions-keyboard title="kb" param="10" img-path="kbd" midi-first="60" )"
                  R"(nb-keys="3" x="0" y="0" w="80" h="200" )" +
                  extra + "/>");
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        return built ? Widget<EightPositionsKeyboard>("kb") : nullptr;
    }
};

TEST_F(EightPositionsKeyboardTest, KeysComeFromTheFolderAndScaleToTheWidth)
{
    WriteThreeKeys();
    // Listed after the key folders, so it ends the walk only when all three keys have been read.
    ToolkitTest::WriteFile(mResources / "kbd" / "notes" / "readme.txt", "not a key");
    EightPositionsKeyboard* keyboard = BuildKeyboard();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->GetKeys().size(), 3u);
    // D starts at 20 and is 20 wide, so the pictures need 40 pixels; the element is 80 wide, which
    // makes the scale 2.
    EXPECT_EQ(keyboard->GetContentWidth(), 40);
    EXPECT_FLOAT_EQ(keyboard->GetKeyScale(), 2.0f);
    ASSERT_NE(keyboard->GetUpperKey(61), nullptr);
    // In picture pixels, before scaling: the offset comes from the file name and the size from the
    // picture. The container applies the scale, so mouse positions on a key are in these units
    // too.
    EXPECT_EQ(keyboard->GetUpperKey(61)->getBounds(), juce::Rectangle<int>(14, 0, 12, 60));
    EXPECT_NE(keyboard->GetLowerKey(60), nullptr);
    EXPECT_EQ(keyboard->GetLowerKey(62), nullptr) << "D has no front picture";
    EXPECT_EQ(keyboard->GetUpperKey(62)->getName(), "kb_62_Upper");
    // The scaled container owns and lists the keys, as any parent its children.
    EXPECT_EQ(keyboard->GetTransformed().GetAttachedComponentCount(), 4u);
    EXPECT_EQ(keyboard->GetTransformed().FindChild("kb_61_Upper", false, 0), keyboard->GetUpperKey(61));
    EXPECT_EQ(keyboard->GetTransformed().FindChild("kb_60_Lower", false, 0), keyboard->GetLowerKey(60));
}

TEST_F(EightPositionsKeyboardTest, AFolderThatDoesNotMatchTheElementIsRefused)
{
    struct Case
    {
        std::vector<std::pair<std::string, std::vector<std::string>>> folders;
        const char* message;
    };
    // In turn: one folder too few, a file name without the position form, a position above 8, an
    // offset that is no number, and a foreign folder ahead of the keys. In the last case "-" sorts
    // before "_", so the count is 0 although three good key folders exist.
    const Case cases[] = {
        {{{"key_60", {"pos_1_x_0.png"}}, {"key_61", {"pos_1_x_14.png"}}}, "Nb keys in xml (3)"},
        {{{"key_60", {"pos_1_x_0.png"}}, {"key_61", {"up_1.png"}}, {"key_62", {"pos_1_x_20.png"}}},
         "EightPositionsKeyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND "},
        {{{"key_60", {"pos_9_x_0.png"}}, {"key_61", {"pos_1_x_14.png"}}, {"key_62", {"pos_1_x_20.png"}}},
         "outside 1..8"},
        {{{"key_60", {"pos_1_x_zero.png"}}, {"key_61", {"pos_1_x_14.png"}}, {"key_62", {"pos_1_x_20.png"}}},
         "not an integer"},
        // The walk ends at the first folder that is not a key ("key-art"
        // is listed before "key_60"): none of the keys after it is read.
        {{{"key-art", {"cover.png"}},
          {"key_60", {"pos_1_x_0.png"}},
          {"key_61", {"pos_1_x_14.png"}},
          {"key_62", {"pos_1_x_20.png"}}},
         "Nb keys in xml (3) is different of nb resources files (0)"},
    };
    int round = 0;
    for (const Case& c : cases)
    {
        // Folders left by the previous case would otherwise be counted as keys of this one.
        std::filesystem::remove_all(mResources / "kbd");
        WriteFolder(c.folders);
        // A badly named picture of a key outside the range is never read.
        AppearanceTest::WritePng(mResources / "kbd" / "key_90" / "junk.png", juce::Colours::white);
        // The builder and the root are kept between rounds, so each keyboard gets a title of its
        // own, kb1 to kb5.
        const std::string title = "kb" + std::to_string(++round);
        EXPECT_FALSE(
            Build(R"(<eight-positions-keyboard title=")" + title +
                  R"(" param="10" img-path="kbd" midi-first="60" nb-keys="3" x="0" y="0" w="80" h="200"/>)"));
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(EightPositionsKeyboardTest, PressesPlayWithTheVelocityOfTheirHeightAndReleasesEndTheNote)
{
    WriteThreeKeys();
    EightPositionsKeyboard* keyboard = BuildKeyboard();
    ASSERT_NE(keyboard, nullptr);
    EightPositionsKeyboardKey& c = *keyboard->GetUpperKey(60);
    // The top edge still plays: velocity never falls below 1, and 1 / 127 is written as 0.008. The
    // bottom edge at 100 gives 127, written as 1.000.
    c.mouseDown(MouseAt(c, 5, 0));
    c.mouseUp(MouseAt(c, 5, 0));
    c.mouseDown(MouseAt(c, 5, 100));
    // Each write is wrapped in its own begin and end, the release included, which writes 0. The
    // second press is not released, so the list ends with its note still sounding.
    const std::vector<std::string> expected = {"begin 10", "set 10 0.008", "end 10",
                                               "begin 10", "set 10 0.000", "end 10",
                                               "begin 10", "set 10 1.000", "end 10"};
    EXPECT_EQ(mTable.log, expected);
    EXPECT_TRUE(c.GetToggleState()) << "the key follows its parameter";
    // Maps the key that was pressed to the note now sounding for it; the two differ once a drag
    // has moved on.
    EXPECT_EQ(keyboard->GetMouseNotes().at(60), 60);

    // A release for a note that never sounded changes nothing.
    mTable.log.clear();
    keyboard->NoteOffMouse(61);
    EXPECT_TRUE(mTable.log.empty());
}

// The index is a sum: 4 for the white key to the left, 2 for the black key to the left, 1 for the
// key itself. C down gives 4, C# adds 2 for 6, D adds 1 for 7, and letting C go leaves 3. The
// eight sums from 0 to 7 match the eight pictures of a white key.
TEST_F(EightPositionsKeyboardTest, APressedKeyChangesThePicturesOfItsRightNeighbour)
{
    WriteThreeKeys();
    EightPositionsKeyboard* keyboard = BuildKeyboard();
    ASSERT_NE(keyboard, nullptr);
    EightPositionsKeyboardKey& d = *keyboard->GetUpperKey(62);
    mBuilder->Change(10, 0.5f); // C down: D's left white key, past the black one
    EXPECT_TRUE(d.IsLeftWhiteDown());
    EXPECT_EQ(d.GetPositionIndex(), 4);
    mBuilder->Change(11, 0.2f); // C# down
    EXPECT_TRUE(d.IsLeftBlackDown());
    EXPECT_EQ(d.GetPositionIndex(), 6);
    mBuilder->Change(12, 0.9f); // D itself
    EXPECT_EQ(d.GetPositionIndex(), 7);
    mBuilder->Change(10, 0.0f);
    EXPECT_EQ(d.GetPositionIndex(), 3);
    EXPECT_TRUE(d.GetShownImage().isValid());
}

TEST_F(EightPositionsKeyboardTest, BlackKeysUseTheirBlackPartAndDragsGlideToTheNextKey)
{
    WriteThreeKeys();
    EightPositionsKeyboard* keyboard = BuildKeyboard(R"(black-key-height="100")");
    ASSERT_NE(keyboard, nullptr);
    EXPECT_FLOAT_EQ(keyboard->GetBlackKeyRatio(), 0.5f);
    // At a ratio of 0.5 the black part of a key 60 high ends at 30, so a press at 30 already has
    // full velocity. With the second flag set the whole height counts instead, and 30 / 60 * 127 =
    // 63.5 is cut to 63.
    EXPECT_EQ(keyboard->ComputeVelocity(true, false, 30, 60), 127) << "at or below the black part: full";
    EXPECT_EQ(keyboard->ComputeVelocity(true, true, 30, 60), 63);
    // A position above the key is held at the lowest velocity, 1, because 0 would mean a release.
    EXPECT_EQ(keyboard->ComputeVelocity(false, false, -5, 100), 1);

    EightPositionsKeyboardKey& c = *keyboard->GetUpperKey(60);
    c.mouseDown(MouseAt(c, 5, 50));
    mTable.log.clear();
    // The positions stay relative to C, the key that was pressed. x = 25 is past C's width of 20,
    // and y = 80 is below the black key, which ends at 60, so D is hit. 80 / 100 * 127 is cut to
    // 101, and 101 / 127 = 0.795. The old note ends before the new one begins.
    c.mouseDrag(MouseAt(c, 25, 80, juce::ModifierKeys::leftButtonModifier, 1, {5, 50}));
    const std::vector<std::string> expected = {"begin 10", "set 10 0.000", "end 10",
                                               "begin 12", "set 12 0.795", "end 12"};
    EXPECT_EQ(mTable.log, expected);
    // The entry stays under 60, the pressed key, and now holds 62; that is how the release, which
    // still arrives at C, ends D.
    EXPECT_EQ(keyboard->GetMouseNotes().at(60), 62);
    mTable.log.clear();
    c.mouseUp(MouseAt(c, 25, 80));
    EXPECT_EQ(mTable.log, (std::vector<std::string>{"begin 12", "set 12 0.000", "end 12"}));
}

// The black part of the black keys is measured once, from the first black
// key pressed, on the picture it shows: scanning from row 10 down, it ends at
// the first clear row after a drawn one.
TEST_F(EightPositionsKeyboardTest, TheBlackPartIsMeasuredOnceFromTheFirstPressedPicture)
{
    struct Case
    {
        const char* what;
        int height;    // of the black key's pictures
        int drawnFrom; // rows [drawnFrom, drawnTo) of its up picture are drawn
        int drawnTo;
        int pressY;
        const char* set; // the value the press writes
    };
    // The press height is divided by the black part and the velocity cut to a whole number. 30 /
    // 45 * 127 gives 84, or 0.661; 5 / 11 * 127 gives 57, or 0.449; without a part found below row
    // 10 the whole key counts, and 30 / 60 * 127 gives 63, or 0.496.
    const Case cases[] = {
        {"drawn down to row 45 of 60: three quarters", 60, 0, 45, 30, "set 11 0.661"},
        {"only row 10 drawn: the part ends at row 11", 20, 10, 11, 5, "set 11 0.449"},
        {"drawn above row 10 only: the whole key", 60, 0, 10, 30, "set 11 0.496"},
    };
    int folder = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::filesystem::path dir = mResources / ("kbd" + std::to_string(folder));
        ToolkitTest::WriteFile(dir / "info.txt", "keys\n");
        AppearanceTest::WritePng(dir / "key_60" / "pos_1_x_0.png", juce::Colours::white, 20, 100);
        AppearanceTest::WritePng(dir / "key_62" / "pos_1_x_20.png", juce::Colours::white, 20, 100);
        // Drawn rows in alpha 64, the last of them in 63: the scan counts
        // any ink, a click only ink above 63.
        auto blackKey = [&](const std::string& file, int from, int to)
        {
            juce::Image image(juce::Image::ARGB, 12, c.height, true);
            image.clear({0, from, 12, to - from}, juce::Colours::black.withAlpha(juce::uint8(64)));
            // Drawn over the last row of the block above, so where only one row is drawn, that row
            // has alpha 63.
            image.clear({0, to - 1, 12, 1}, juce::Colours::black.withAlpha(juce::uint8(63)));
            std::filesystem::create_directories(dir / "key_61");
            juce::File out((dir / "key_61" / file).string());
            juce::FileOutputStream stream(out);
            // Returns from the lambda only; a picture that could not be written shows up again as
            // a failed check further down.
            ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));
        };
        // The down picture is drawn over a third of the height. Measuring it on the later press
        // would change the result: in the first case its part would end at row 20, and a press at
        // 30 would write 1.000 instead of 0.661.
        blackKey("pos_1_x_14.png", c.drawnFrom, c.drawnTo);
        // Its down picture has a shorter black part, read by no press.
        blackKey("pos_2_x_14.png", 0, c.height / 3);

        // The measurement belongs to a keyboard, so each case builds a new one from its own
        // folder.
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        ASSERT_TRUE(Build(R"(<eight-positions-keyboard title="kb" param="10" img-path="kbd)" +
                          std::to_string(folder++) +
                          R"(" midi-first="60" nb-keys="3" x="0" y="0" w="80" h="200"/>)"))
            << mBuilder->GetLastError();
        EightPositionsKeyboard* keyboard = Widget<EightPositionsKeyboard>("kb");
        ASSERT_NE(keyboard, nullptr);
        EightPositionsKeyboardKey& key = *keyboard->GetUpperKey(61);
        // True only where more than one row is drawn. In the second case row 10 is both the first
        // and the last row, has alpha 63, and so does not take the click.
        EXPECT_EQ(key.hitTest(5, c.drawnFrom), c.drawnTo - c.drawnFrom > 1) << "alpha 64 takes the click";
        EXPECT_FALSE(key.hitTest(5, c.drawnTo - 1)) << "alpha 63 lets it through";

        mTable.log.clear();
        // mouseDown() is called on the key directly, so the press counts even at a row the hit
        // test would let through.
        key.mouseDown(MouseAt(key, 5, c.pressY));
        key.mouseUp(MouseAt(key, 5, c.pressY));
        // The release has set the parameter to 0; this change puts the key down without a mouse
        // press, so the next press meets the other picture and must still write the same value.
        mBuilder->Change(11, 0.5f); // held down by its parameter: the down picture shows
        key.mouseDown(MouseAt(key, 5, c.pressY));
        const std::vector<std::string> expected = {
            "begin 11", c.set, "end 11", "begin 11", "set 11 0.000", "end 11", "begin 11", c.set, "end 11"};
        EXPECT_EQ(mTable.log, expected);
    }
}

TEST_F(EightPositionsKeyboardTest, ADiscreteKeyParameterIsRefused)
{
    WriteThreeKeys();
    // Two named items make the parameter of the middle key discrete. Key 60 comes before it and is
    // already made when the refusal happens.
    mTable.parameters[11].items = {"off", "on"};
    // Has to exist before the build, as the refusal is logged while the keyboard is being made.
    // The build itself still succeeds.
    declarativeui_test::LogCapture log;
    EightPositionsKeyboard* keyboard = BuildKeyboard();
    ASSERT_NE(keyboard, nullptr) << "the rest of the GUI is kept";
    EXPECT_EQ(keyboard->GetUpperKey(60), nullptr) << "the keyboard stays without keys";
    EXPECT_EQ(keyboard->GetUpperKey(61), nullptr);
    EXPECT_EQ(keyboard->GetTransformed().GetAttachedComponentCount(), 0u)
        << "the keys made before the refusal are gone too";
    EXPECT_EQ(log.Count("gui", "error",
                        "exception in kb : Do not use a discrete parameter for EightPositionsKeyboard keys - "
                        "it makes the top part of the keys inactive due to a velocity < 0.5"),
              1u)
        << log.MessageOf("discrete");
}

TEST_F(EightPositionsKeyboardTest, ItsLogLinesNameTheirPlaceAndWhatWentWrong)
{
    WriteThreeKeys();
    // Listed after the key folders: the walk ends there, having read them.
    ToolkitTest::WriteFile(mResources / "kbd" / "notes" / "readme.txt", "not a key");
    declarativeui_test::LogCapture log;
    EightPositionsKeyboard* keyboard = BuildKeyboard();
    ASSERT_NE(keyboard, nullptr);
    // Three calls the keyboard turns down and logs: note 70 is outside 60 to 62, note 61 has no
    // press to end and is reported as key -1, and position 8 is one past the last index, 7.
    keyboard->NoteOnMouse(70, 64, 70);
    keyboard->NoteOffMouse(61);
    EXPECT_EQ(keyboard->GetUpperKey(60)->GetKeyPositionImagePath(8), "");

    struct Case
    {
        const char* category;
        const char* message;
    };
    // The texts are compared whole, with the function name, the number after the class name and
    // the listed values. Each must appear exactly once, so a message that is reworded or logged
    // twice fails here.
    const Case cases[] = {
        {"gui",
         "EightPositionsKeyboard:402 [ FillMapKeysInfos ] Folder found in EightPositionsKeyboard path is "
         "not a key : notes"},
        {"midi",
         "EightPositionsKeyboard:586 [ NoteOnMouse ] Midi Note sent not enabled on EightPositionsKeyboard"
         "\n[LOG] ## inKeyNum = 70\n[LOG] ## inParentKey = 70"},
        {"midi",
         "EightPositionsKeyboard:601 [ NoteOffMouse ] Midi Note sent not enabled on EightPositionsKeyboard"
         "\n[LOG] ## key = -1"},
        {"internal",
         "EightPositionsKeyboard:77 [ GetKeyPositionImagePath ] [EightPositionsKeyboard] Trying to "
         "access an element at an invalid position, mPositionPaths size : 8 , position : 8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(log.Count(c.category, "error", c.message), 1u)
            << c.message << "\nlogged: " << log.MessageOf("EightPositionsKeyboard:");
}

} // namespace
