// ctest-labels: tsan
// The standalone application's computer keyboard: which letters play which
// notes, the octave keys, and the releases that end held notes.

#include "tests/wrapperlib/PluginMessageThread.h"
#include "tests/wrapperlib/vst3/ControllerFixture.h"

#include "wrapperlib/src/gui/ComputerKeyboard.h"
#include "wrapperlib/src/params/ReservedParamNames.h"

#include "platform/display/KeyPositions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>

namespace Velkaro::Testing
{
namespace
{

using WrapperLib::ComputerKeyboard;

class ComputerKeyboardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            mPlugin->GetReservedParamId(WrapperLib::ReservedParamNames::kKeyboardNote1, &mFirstNote, 0));
    }
    float Note(int note) { return mPlugin->GetParamValue(static_cast<std::uint32_t>(mFirstNote + note)); }
    static juce::KeyPress Key(char letter) { return juce::KeyPress(letter); }

    ControllerHandle mPlugin{true};
    std::int32_t mFirstNote = -1;
};

TEST_F(ComputerKeyboardTest, LettersPlayTheirNotesAndTheOctaveKeysShiftThem)
{
    RunOnMessageThread(
        [&]
        {
            ComputerKeyboard keyboard(mPlugin->GetEditorHost(), true, true);
            const struct
            {
                char letter;
                int note;
            } cases[] = {{'a', 48}, {'w', 49}, {'l', 62}, {'K', 60}};
            for (const auto& c : cases)
            {
                EXPECT_TRUE(keyboard.KeyPressed(Key(c.letter))) << c.letter;
                EXPECT_FLOAT_EQ(Note(c.note), WrapperLib::BaseController::kKeyboardPressVelocity) << c.letter;
            }
            EXPECT_FALSE(keyboard.KeyPressed(Key('q'))) << "not a note: the zoom keys and others get it";

            // The octave keys end what sounds, then shift; they stop at the limits.
            EXPECT_TRUE(keyboard.KeyPressed(Key('x')));
            EXPECT_EQ(Note(48), 0.0f);
            EXPECT_EQ(keyboard.GetOctave(), 1);
            EXPECT_TRUE(keyboard.KeyPressed(Key('a')));
            EXPECT_FLOAT_EQ(Note(60), WrapperLib::BaseController::kKeyboardPressVelocity);
            EXPECT_TRUE(keyboard.KeyPressed(Key('x')));
            EXPECT_FALSE(keyboard.KeyPressed(Key('x'))) << "beyond +2";
            EXPECT_EQ(keyboard.GetOctave(), ComputerKeyboard::kHighestOctave);
            for (int step = 0; step < 5; ++step)
                EXPECT_TRUE(keyboard.KeyPressed(Key('z')));
            EXPECT_FALSE(keyboard.KeyPressed(Key('z'))) << "below -3";
            EXPECT_EQ(keyboard.GetOctave(), ComputerKeyboard::kLowestOctave);
        });
}

TEST_F(ComputerKeyboardTest, AKeyNoLongerDownOrALostFocusEndsItsNote)
{
    RunOnMessageThread(
        [&]
        {
            ComputerKeyboard keyboard(mPlugin->GetEditorHost(), true, true);
            ASSERT_TRUE(keyboard.KeyPressed(Key('a')));
            EXPECT_TRUE(keyboard.KeyPressed(Key('a'))) << "a repeat of a held key";
            EXPECT_TRUE(keyboard.IsHeld('a'));
            // No key is physically down here: the check releases it.
            keyboard.ReleaseKeysNotDown();
            EXPECT_FALSE(keyboard.IsHeld('a'));
            EXPECT_EQ(Note(48), 0.0f);

            ASSERT_TRUE(keyboard.KeyPressed(Key('s')));
            keyboard.ReleaseAll();
            EXPECT_EQ(Note(50), 0.0f);
        });
}

// A letter typed with a modifier is a shortcut, never a note; and while a
// modifier is held, the release paths leave a sounding note alone.
TEST_F(ComputerKeyboardTest, AHeldModifierPlaysNoNoteAndEndsNone)
{
    RunOnMessageThread(
        [&]
        {
            ComputerKeyboard keyboard(mPlugin->GetEditorHost(), true, true);
            const juce::ModifierKeys before = juce::ModifierKeys::currentModifiers;
            const struct
            {
                const char* name;
                int flag;
            } modifiers[] = {{"shift", juce::ModifierKeys::shiftModifier},
                             {"ctrl", juce::ModifierKeys::ctrlModifier},
                             {"alt", juce::ModifierKeys::altModifier},
                             {"command", juce::ModifierKeys::commandModifier}};
            ASSERT_TRUE(keyboard.KeyPressed(Key('a')));
            for (const auto& m : modifiers)
            {
                juce::ModifierKeys::currentModifiers = juce::ModifierKeys(m.flag);
                EXPECT_FALSE(keyboard.KeyPressed(Key('s'))) << m.name;
                EXPECT_FALSE(keyboard.KeyPressed(Key('s'), Platform::VirtualKeyCodeOfUsLetter('s')))
                    << m.name;
                EXPECT_EQ(Note(50), 0.0f) << m.name;
                EXPECT_FALSE(keyboard.KeyPressed(Key('x'))) << m.name;
                EXPECT_EQ(keyboard.GetOctave(), 0) << m.name;
                keyboard.ReleaseAll();
                keyboard.ReleaseKeysNotDown();
                EXPECT_TRUE(keyboard.IsHeld('a')) << m.name;
            }
            juce::ModifierKeys::currentModifiers = before;
            keyboard.ReleaseAll();
            EXPECT_FALSE(keyboard.IsHeld('a'));
        });
}

// A popup or another window taking the focus takes the key releases with
// it: the note would sound on. A focus moving inside the editor keeps it.
TEST_F(ComputerKeyboardTest, AFocusLeavingTheEditorEndsHeldNotesAndOneInsideKeepsThem)
{
    RunOnMessageThread(
        [&]
        {
            juce::Component editor;
            juce::Component field;
            juce::Component popup;
            editor.addChildComponent(field);
            ComputerKeyboard keyboard(mPlugin->GetEditorHost(), true, true);
            keyboard.SetOwner(&editor);
            const struct
            {
                const char* what;
                juce::Component* focused;
                bool keeps;
            } cases[] = {{"the editor", &editor, true},
                         {"a field of the editor", &field, true},
                         {"a popup", &popup, false},
                         {"no component (another program)", nullptr, false}};
            for (const auto& c : cases)
            {
                ASSERT_TRUE(keyboard.KeyPressed(Key('a')));
                keyboard.GetFocusHandler().globalFocusChanged(c.focused);
                EXPECT_EQ(keyboard.IsHeld('a'), c.keeps) << c.what;
                EXPECT_EQ(Note(48) != 0.0f, c.keeps) << c.what;
                keyboard.ReleaseAll();
            }
        });
}

// Another layout puts other letters on the same keys: the key at A's place
// plays 48 whether it reads "q" (as on a French keyboard) or "a".
TEST_F(ComputerKeyboardTest, KeysPlayByTheirPositionNotTheirLetter)
{
    RunOnMessageThread(
        [&]
        {
            ComputerKeyboard keyboard(mPlugin->GetEditorHost(), true, true);
            const int positionOfA = Platform::VirtualKeyCodeOfUsLetter('a');
            const int positionOfQ = Platform::VirtualKeyCodeOfUsLetter('q');
            const int positionOfW = Platform::VirtualKeyCodeOfUsLetter('w');
            EXPECT_TRUE(keyboard.KeyPressed(Key('q'), positionOfA)) << "q where A is";
            EXPECT_FLOAT_EQ(Note(48), WrapperLib::BaseController::kKeyboardPressVelocity);
            EXPECT_FALSE(keyboard.KeyPressed(Key('a'), positionOfQ)) << "a where Q is plays nothing";
            EXPECT_TRUE(keyboard.KeyPressed(Key('z'), positionOfW)) << "z where W is";
            EXPECT_FLOAT_EQ(Note(49), WrapperLib::BaseController::kKeyboardPressVelocity);
            EXPECT_EQ(keyboard.GetOctave(), 0) << "z was no octave key there";
            EXPECT_TRUE(keyboard.KeyPressed(Key('w'), Platform::VirtualKeyCodeOfUsLetter('z')));
            EXPECT_EQ(keyboard.GetOctave(), -1) << "w where Z is lowers the octave";
            EXPECT_FALSE(keyboard.KeyPressed(Key('a'), -1)) << "an unknown position";
        });
}

// The server's key codes of the letter rows name the same positions as the
// system's virtual key codes.
TEST(ComputerKeyPositions, XKeyCodesAndUsLettersNameTheSamePositions)
{
    const struct
    {
        int xKeyCode;
        char usLetter;
        int virtualKeyCode;
    } keys[] = {{38, 'a', 0},  {25, 'w', 13}, {39, 's', 1},  {26, 'e', 14}, {40, 'd', 2},  {41, 'f', 3},
                {28, 't', 17}, {42, 'g', 5},  {29, 'y', 16}, {43, 'h', 4},  {30, 'u', 32}, {44, 'j', 38},
                {45, 'k', 40}, {32, 'o', 31}, {46, 'l', 37}, {52, 'z', 6},  {53, 'x', 7},  {24, 'q', 12}};
    for (const auto& k : keys)
    {
        EXPECT_EQ(Platform::VirtualKeyCodeOfXKeyCode(k.xKeyCode), k.virtualKeyCode) << k.usLetter;
        EXPECT_EQ(Platform::VirtualKeyCodeOfUsLetter(k.usLetter), k.virtualKeyCode) << k.usLetter;
        EXPECT_EQ(Platform::VirtualKeyCodeOfUsLetter(std::toupper(k.usLetter)), k.virtualKeyCode)
            << k.usLetter;
    }
    EXPECT_EQ(Platform::VirtualKeyCodeOfXKeyCode(9), -1) << "Escape is no letter position";
    EXPECT_EQ(Platform::VirtualKeyCodeOfUsLetter('1'), -1);
}

TEST_F(ComputerKeyboardTest, OutsideTheStandaloneApplicationLettersAreNotNotes)
{
    RunOnMessageThread(
        [&]
        {
            for (const bool active : {true, false})
            {
                ComputerKeyboard keyboard(mPlugin->GetEditorHost(), !active, active);
                EXPECT_FALSE(keyboard.KeyPressed(Key('a')));
                EXPECT_EQ(Note(48), 0.0f);
            }
        });
}

} // namespace
} // namespace Velkaro::Testing
