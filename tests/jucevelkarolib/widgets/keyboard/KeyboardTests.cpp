/*
 * Tests an on-screen keyboard whose keys come from a folder of bitmaps with the note and position
 * in each file name. A test writes the PNG files into the resource tree, builds the widget from
 * XML with BuildKeyboard and then sends mouse events to single keys or changes their parameters.
 * Results are read from the key components and from the values and gesture log in mTable. The
 * files must be written before the build, which fails when their names or number don't fit the
 * XML.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/keyboard/Keyboard.h"
#include "jucevelkarolib/src/widgets/keyboard/KeyboardKey.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::Keyboard;
using Velkaro::JuceVelkaroLib::KeyboardKey;

// One key to be written as bitmaps: its MIDI note and its left edge in pixels. The width is not
// stored, as it follows from the note being black or white.
struct KeyBitmap
{
    int note;
    int x;
};

class KeyboardTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Notes 60..71 use ids 100..111, in the same order as the keyboard built with param 100
        // and midi-first 60.
        for (std::uint32_t note = 60; note < 72; ++note)
            mTable.parameters[100 + note - 60] = WidgetParam{"Key " + std::to_string(note)};
    }

    static bool IsBlack(int note) { return Keyboard::IsBlackNote(static_cast<std::uint32_t>(note)); }

    static void WritePng(const std::filesystem::path& path, int width, int height, juce::Colour colour)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        image.clear(image.getBounds(), colour);
        juce::File file(path.string());
        // A FileOutputStream on an existing file writes at its end. Without the delete, a folder
        // written twice would keep the old image data in front of the new.
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }

    // A key folder under gui/: an up and a down bitmap per key (white keys
    // 20 x 80, black keys 12 x 80) and the marker file.
    void WriteKeyFolder(const std::string& folder, const std::vector<KeyBitmap>& keys,
                        const std::vector<std::string>& extraFiles = {})
    {
        // Files already in the folder stay, so a second call adds to it. Two tests rely on that.
        const std::filesystem::path dir = mResources / "gui" / folder;
        std::filesystem::create_directories(dir);
        ToolkitTest::WriteFile(dir / "info.txt", "keys\n");
        for (const KeyBitmap& key : keys)
        {
            const int width = IsBlack(key.note) ? 12 : 20;
            const int height = 80;
            // Note 61 at x 14 gives key_up_61_bounds_14_26.png: a black key is 12 wide, so its end
            // is 14 + 12.
            const std::string bounds =
                "_bounds_" + std::to_string(key.x) + "_" + std::to_string(key.x + width);
            WritePng(dir / ("key_up_" + std::to_string(key.note) + bounds + ".png"), width, height,
                     juce::Colours::white);
            WritePng(dir / ("key_down_" + std::to_string(key.note) + bounds + ".png"), width, height,
                     juce::Colours::grey);
        }
        for (const std::string& name : extraFiles)
            ToolkitTest::WriteFile(dir / name, "x");
    }

    // An octave from 60: white keys every 20 pixels, black keys between.
    static std::vector<KeyBitmap> Octave()
    {
        std::vector<KeyBitmap> keys;
        int white = 0;
        for (int note = 60; note < 72; ++note)
        {
            // A black key is centred on the border between the white keys around it. After the C,
            // white is 1, so C sharp starts at 1 * 20 - 6 = 14 and ends at 26. Only white keys
            // advance the counter; seven of them fill the 140 pixels of the keyboard.
            if (IsBlack(note))
                keys.push_back({note, white * 20 - 6});
            else
                keys.push_back({note, white++ * 20});
        }
        return keys;
    }

    // Returns null on a failed build and leaves the message in mLastError. The height of 80 equals
    // that of the bitmaps, which the velocity figures depend on.
    Keyboard* BuildKeyboard(const std::string& folder = "kbd", int nbKeys = 12, const std::string& extra = "")
    {
        const std::string xml = R"(<keyboard title="kb" param="100" img-path="gui/)" + folder +
                                R"(" midi-first="60" nb-keys=")" + std::to_string(nbKeys) +
                                R"(" x="0" y="0" w="140" h="80" )" + extra + "/>";
        if (!Build(xml))
        {
            mLastError = mBuilder->GetLastError();
            return nullptr;
        }
        return Widget<Keyboard>("kb");
    }

    // The position is relative to the key: x 5 is inside both a white key of 20 pixels and a black
    // one of 12, so only y varies between tests.
    static void Press(KeyboardKey& key, float y) { key.mouseDown(MouseAt(key, 5, y)); }
    static void Release(KeyboardKey& key, float y) { key.mouseUp(MouseAt(key, 5, y)); }

    float Value(int note) { return mTable.parameters[static_cast<std::uint32_t>(100 + note - 60)].value; }

    std::string mLastError;
};

TEST_F(KeyboardTest, KeysComeFromTheBitmapFolder)
{
    WriteKeyFolder("kbd", Octave(), {"readme.txt"});
    // A note out of range is no key.
    WriteKeyFolder("kbd", {{72, 140}});
    // The folder now holds files for 13 notes and a text file, but midi-first 60 with 12 keys
    // covers only 60..71. Both extras are skipped, and neither fails the build nor counts as a
    // key.
    Keyboard* keyboard = BuildKeyboard();
    ASSERT_NE(keyboard, nullptr) << mLastError;
    ASSERT_EQ(keyboard->GetKeys().size(), 12u);
    KeyboardKey* c = keyboard->GetKey(60);
    KeyboardKey* cSharp = keyboard->GetKey(61);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(cSharp, nullptr);
    EXPECT_EQ(c->getName(), "kb_60");
    EXPECT_EQ(keyboard->GetOriginX(), 0);
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(0, 0, 20, 80));
    EXPECT_EQ(cSharp->getBounds(), juce::Rectangle<int>(14, 0, 12, 80));
}

TEST_F(KeyboardTest, BadFoldersFailTheBuild)
{
    struct Case
    {
        std::string folder;
        std::vector<std::string> extra;
        int nbKeys;
        std::string error;
    };
    std::vector<KeyBitmap> eleven = Octave();
    eleven.pop_back();
    // Each malformed name is checked in two cases, one for the explanation and one for the file
    // name with its location. The second case passes no extra file because the one from the first
    // is still in the folder.
    const std::vector<Case> cases = {
        {"left",
         {"key_left_60_bounds_0_10.png"},
         12,
         "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND "},
        {"left", {}, 12, "key_left_60_bounds_0_10.png(jucevelkarolib/src/widgets/Keyboard:221)"},
        {"keys",
         {"keys_up_60_bounds_0_10.png"},
         12,
         "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND "},
        {"keys", {}, 12, "keys_up_60_bounds_0_10.png(jucevelkarolib/src/widgets/Keyboard:227)"},
        {"eleven",
         {},
         12,
         "Nb keys in xml (12) is different of nb resources files "
         "(11)(jucevelkarolib/src/widgets/Keyboard:94)"},
    };
    for (const Case& c : cases)
    {
        WriteKeyFolder(c.folder, c.folder == "eleven" ? eleven : Octave(), c.extra);
        // Detaches what an earlier build left, so that the title kb can't lead to an older
        // keyboard.
        mRoot->RemoveAllAttachedComponents();
        EXPECT_EQ(BuildKeyboard(c.folder, c.nbKeys), nullptr) << c.folder;
        EXPECT_NE(mLastError.find(c.error), std::string::npos) << mLastError;
    }
    mRoot->RemoveAllAttachedComponents();
    // Here the param attribute is left out, and the message has to name it.
    EXPECT_FALSE(
        Build(R"(<keyboard title="kb" img-path="gui/kbd" midi-first="60" nb-keys="12" x="0" y="0" w="140"
                           h="80"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("param"), std::string::npos) << mBuilder->GetLastError();
}

TEST_F(KeyboardTest, VelocityFollowsTheClickHeightInOneGesturePerWrite)
{
    WriteKeyFolder("kbd", Octave());
    Keyboard* keyboard = BuildKeyboard();
    ASSERT_NE(keyboard, nullptr) << mLastError;
    struct Case
    {
        int note;
        float y;
        float value;
    };
    // The velocity is the click height over the key's height, times 127, rounded down. 79 of 80
    // gives 125.4, so 125. At y 0 it is raised to 1, since a value of 0 means released. Black keys
    // count only 40 pixels: 20 gives 63.5, so 63, and 40 is already full.
    for (const Case& c : {Case{60, 0.0f, 1.0f / 127.0f}, Case{60, 79.0f, 125.0f / 127.0f},
                          Case{60, 80.0f, 1.0f}, Case{61, 40.0f, 1.0f}, Case{61, 20.0f, 63.0f / 127.0f}})
    {
        KeyboardKey* key = keyboard->GetKey(static_cast<std::uint32_t>(c.note));
        ASSERT_NE(key, nullptr);
        mTable.log.clear();
        Press(*key, c.y);
        EXPECT_NEAR(Value(c.note), c.value, 1e-6f) << c.note << " at " << c.y;
        EXPECT_TRUE(key->GetToggleState()) << "any velocity shows the key down";
        Release(*key, c.y);
        EXPECT_FLOAT_EQ(Value(c.note), 0.0f);
        EXPECT_FALSE(key->GetToggleState());
        const std::string id = std::to_string(100 + c.note - 60);
        // Press and release each log begin, set and end, which makes six entries. The gesture is
        // closed with the press and does not stay open while the key is held.
        ASSERT_EQ(mTable.log.size(), 6u);
        EXPECT_EQ(mTable.log[0], "begin " + id);
        EXPECT_EQ(mTable.log[2], "end " + id);
        ExpectBalancedGestures(mTable.log);
    }
}

TEST_F(KeyboardTest, GlissandoMovesTheSoundingNote)
{
    WriteKeyFolder("kbd", Octave());
    Keyboard* keyboard = BuildKeyboard();
    ASSERT_NE(keyboard, nullptr) << mLastError;
    KeyboardKey* c = keyboard->GetKey(60);
    Press(*c, 70);
    // To the middle of D (x 20..40, below the black keys) and back.
    c->mouseDrag(MouseAt(*c, 30, 70, juce::ModifierKeys::leftButtonModifier, 1, {5, 70}));
    EXPECT_FLOAT_EQ(Value(60), 0.0f);
    EXPECT_GT(Value(62), 0.0f);
    c->mouseDrag(MouseAt(*c, 5, 70, juce::ModifierKeys::leftButtonModifier, 1, {5, 70}));
    EXPECT_FLOAT_EQ(Value(62), 0.0f);
    EXPECT_GT(Value(60), 0.0f);
    c->mouseDrag(MouseAt(*c, 30, 70, juce::ModifierKeys::leftButtonModifier, 1, {5, 70}));
    // The release reaches C while D is sounding, so it has to end the note under the pointer and
    // not that of the key receiving the event.
    Release(*c, 70);
    for (int note = 60; note < 72; ++note)
        EXPECT_FLOAT_EQ(Value(note), 0.0f) << note;
    EXPECT_TRUE(keyboard->GetSoundingNotes().empty());
    ExpectBalancedGestures(mTable.log);

    // A second release of the same press writes nothing.
    const std::size_t writes = mTable.log.size();
    keyboard->NoteOffMouse(60);
    EXPECT_EQ(mTable.log.size(), writes);
}

TEST_F(KeyboardTest, NoKeySoundsOnAfterHideOrDestruction)
{
    WriteKeyFolder("kbd", Octave());
    Keyboard* keyboard = BuildKeyboard();
    ASSERT_NE(keyboard, nullptr) << mLastError;
    // Both keys are pressed and get no release, so hiding the keyboard is the only thing that can
    // end their notes. Otherwise they would sound on with no key left to let go.
    Press(*keyboard->GetKey(60), 70);
    Press(*keyboard->GetKey(64), 70);
    keyboard->setVisible(false);
    EXPECT_FLOAT_EQ(Value(60), 0.0f);
    EXPECT_FLOAT_EQ(Value(64), 0.0f);

    keyboard->setVisible(true);
    Press(*keyboard->GetKey(67), 70);
    EXPECT_GT(Value(67), 0.0f);
    // The keyboard pointer must not be used after this; the remaining checks read only mTable.
    mRoot->RemoveAllAttachedComponents();
    EXPECT_FLOAT_EQ(Value(67), 0.0f);
    ExpectBalancedGestures(mTable.log);
}

TEST_F(KeyboardTest, KeysFollowTheirParameter)
{
    WriteKeyFolder("kbd", Octave());
    Keyboard* keyboard = BuildKeyboard();
    ASSERT_NE(keyboard, nullptr) << mLastError;
    // Id 104 is note 64. Any value above 0 shows the key down, here 0.2.
    mBuilder->Change(104, 0.2f);
    EXPECT_TRUE(keyboard->GetKey(64)->GetToggleState());
    mBuilder->Change(104, 0.0f);
    EXPECT_FALSE(keyboard->GetKey(64)->GetToggleState());
    // If a key wrote back what it had just been told, every outside change would come back as an
    // edit by the user.
    EXPECT_TRUE(mTable.log.empty()) << "a key following its parameter writes nothing";
}

TEST_F(KeyboardTest, AdjustSpacingEqualisesWhiteGaps)
{
    // White gaps of 3 (C-D), 1 (D-E) and 2 (E-F) pixels.
    const std::vector<KeyBitmap> keys = {{60, 0}, {61, 15}, {62, 23}, {63, 38}, {64, 44}, {65, 66}};
    WriteKeyFolder("spaced", keys);
    // White gaps of 3, 2 and 2 pixels: the smallest gap is above one.
    WriteKeyFolder("wide", {{60, 0}, {61, 15}, {62, 23}, {63, 38}, {64, 45}, {65, 67}});
    struct Case
    {
        const char* folder;
        int minimal;
        int c;
        int d;
        int e;
    };
    // Each white key's right edge moves until its gap equals the smallest gap, or minimal-spacing
    // if that is larger. In "spaced" the gaps 3, 1, 2 shrink to 1, so the widths grow by 2, 0 and
    // 1. With a minimum of 2, C gains 1 and D loses 1 to open its gap. In "wide" the target is 2,
    // and only C grows.
    for (const Case& s :
         {Case{"spaced", 0, 22, 20, 21}, Case{"spaced", 2, 21, 19, 20}, Case{"wide", 0, 21, 20, 20}})
    {
        mRoot->RemoveAllAttachedComponents();
        for (std::uint32_t id = 100; id < 106; ++id)
            mTable.parameters[id] = WidgetParam{"k"};
        Keyboard* keyboard = BuildKeyboard(
            s.folder, 6, R"(adjust-spacing="1" minimal-spacing=")" + std::to_string(s.minimal) + "\"");
        ASSERT_NE(keyboard, nullptr) << mLastError;
        EXPECT_EQ(keyboard->GetKey(60)->getWidth(), s.c) << s.folder << " " << s.minimal;
        EXPECT_EQ(keyboard->GetKey(62)->getWidth(), s.d) << s.folder << " " << s.minimal;
        EXPECT_EQ(keyboard->GetKey(64)->getWidth(), s.e) << s.folder << " " << s.minimal;
        // F is the last white key and has no gap to its right, so it keeps its bitmap width.
        EXPECT_EQ(keyboard->GetKey(65)->getWidth(), 20) << s.folder << " " << s.minimal;
    }
}

// A bitmap name of five fields (no end position) names a key.
TEST_F(KeyboardTest, ABitmapNameWithoutItsEndPositionNamesAKey)
{
    // Written by hand because WriteKeyFolder always adds the end position. The up and down bitmaps
    // together make one key, which matches nb-keys 1.
    const std::filesystem::path dir = mResources / "gui" / "five";
    std::filesystem::create_directories(dir);
    ToolkitTest::WriteFile(dir / "info.txt", "keys\n");
    WritePng(dir / "key_up_60_bounds_0.png", 20, 80, juce::Colours::white);
    WritePng(dir / "key_down_60_bounds_0.png", 20, 80, juce::Colours::grey);
    Keyboard* keyboard = BuildKeyboard("five", 1);
    ASSERT_NE(keyboard, nullptr) << mLastError;
    EXPECT_NE(keyboard->GetKey(60), nullptr);
}

// Front to back: the lowest key first, or with transparency the key below
// the middle first, down to the lowest, then the upper half upwards.
TEST_F(KeyboardTest, TransparencyPutsTheLowerHalfInFrontFromTheMiddleDown)
{
    WriteKeyFolder("kbd", Octave());
    struct Case
    {
        const char* extra;
        std::vector<int> frontToBack;
    };
    // Six of the twelve keys are below the middle, so with transparency the order starts at 65,
    // falls to 60 and then goes on from 66 upwards.
    const Case cases[] = {
        {"", {60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71}},
        {R"(transparency="1")", {65, 64, 63, 62, 61, 60, 66, 67, 68, 69, 70, 71}},
    };
    for (const Case& c : cases)
    {
        mRoot->RemoveAllAttachedComponents();
        Keyboard* keyboard = BuildKeyboard("kbd", 12, c.extra);
        ASSERT_NE(keyboard, nullptr) << mLastError;
        // In JUCE a higher child index is further to the front. Comparing each neighbouring pair
        // is enough to fix the whole order.
        for (std::size_t i = 1; i < c.frontToBack.size(); ++i)
        {
            const int front = keyboard->getIndexOfChildComponent(
                keyboard->GetKey(static_cast<std::uint32_t>(c.frontToBack[i - 1])));
            const int back = keyboard->getIndexOfChildComponent(
                keyboard->GetKey(static_cast<std::uint32_t>(c.frontToBack[i])));
            EXPECT_GT(front, back) << c.extra << ": " << c.frontToBack[i - 1] << " before "
                                   << c.frontToBack[i];
        }
    }
}

} // namespace
