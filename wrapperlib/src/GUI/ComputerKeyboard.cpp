/*
 * Plays notes from the computer keyboard: KeyPressed turns a letter into a note-on through the
 * controller, and Release sends the note-off. mKeys remembers which letters are down and the key
 * code that pressed them, while mOctave shifts the notes by twelve per step. Held notes end on an
 * octave change, when the focus leaves the owner, or through the timer, which looks for lifted
 * keys while a modal window is open. A held modifier key blocks new notes and also the releases by
 * focus and timer.
 */
#include "wrapperlib/src/GUI/ComputerKeyboard.h"

#include "wrapperlib/src/VST3/BaseController.h"

#include <cctype>
#include <utility>

namespace Velkaro::WrapperLib
{
namespace
{

bool AnyModifierHeld()
{
    const auto modifiers = juce::ModifierKeys::currentModifiers;
    return modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown() ||
           modifiers.isCommandDown();
}

// Codes outside 0 to 127 give a zero, which matches no entry; the codes of A and a both give a.
char LetterOf(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code < 0 || code > 127)
        return '\0';
    return static_cast<char>(std::tolower(code));
}

// The letters of a US keyboard's middle row and the keys above it, with the
// notes they play at octave shift 0.
constexpr std::array<std::pair<char, int>, 15> kLetterNotes{{{'a', 48},
                                                             {'w', 49},
                                                             {'s', 50},
                                                             {'e', 51},
                                                             {'d', 52},
                                                             {'f', 53},
                                                             {'t', 54},
                                                             {'g', 55},
                                                             {'y', 56},
                                                             {'h', 57},
                                                             {'u', 58},
                                                             {'j', 59},
                                                             {'k', 60},
                                                             {'o', 61},
                                                             {'l', 62}}};

} // namespace

ComputerKeyboard::ComputerKeyboard(BaseController& controller, bool enabled, bool active)
    : mController(controller), mEnabled(enabled), mActive(active)
{
    for (std::size_t i = 0; i < mKeys.size(); ++i)
        mKeys[i] = {kLetterNotes[i].first, kLetterNotes[i].second, false, -1};
    if (IsOn())
        startTimer(kModalCheckMs);
    juce::Desktop::getInstance().addFocusChangeListener(&mFocusHandler);
}

ComputerKeyboard::~ComputerKeyboard()
{
    // The desktop keeps a plain pointer to the handler, so it must be taken off before
    // mFocusHandler goes away.
    juce::Desktop::getInstance().removeFocusChangeListener(&mFocusHandler);
    stopTimer();
}

void GlobalMouseHandler::globalFocusChanged(juce::Component* focused)
{
    // A toolkit callback: nothing may leave it.
    try
    {
        // With the owner gone or no component focused, the focus counts as outside and the held
        // keys are released.
        const juce::Component* owner = mKeyboard.mOwner.getComponent();
        const bool inside =
            owner != nullptr && focused != nullptr && (focused == owner || owner->isParentOf(focused));
        if (!inside)
            mKeyboard.ReleaseAll();
    }
    catch (...)
    {
    }
}

int ComputerKeyboard::NoteOfLetter(char letter)
{
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    for (const auto& [key, note] : kLetterNotes)
        if (key == lower)
            return note;
    return -1;
}

bool ComputerKeyboard::IsOn() const
{
    return mEnabled && mActive;
}

// The table holds lower-case letters and this compares the letter as given, unlike NoteOfLetter,
// which lowers it first.
bool ComputerKeyboard::IsHeld(char letter) const
{
    for (const Key& key : mKeys)
        if (key.mLetter == letter)
            return key.mPressed;
    return false;
}

void ComputerKeyboard::Release(Key& key)
{
    if (!key.mPressed)
        return;
    key.mPressed = false;
    key.mPressedKeyCode = -1;
    // The note of the octave in force now, always sent.
    const int note = mOctave * 12 + key.mNote;
    if (note >= 0 && note <= 127)
        mController.SendKeyboardNote(static_cast<std::uint32_t>(note), false, true);
}

void ComputerKeyboard::ReleaseAll()
{
    if (!IsOn() || AnyModifierHeld())
        return;
    for (Key& key : mKeys)
        Release(key);
}

void ComputerKeyboard::ReleaseKeysNotDown()
{
    if (!IsOn() || AnyModifierHeld())
        return;
    // The toolkit is asked with the code stored at the press, since the letter in the table is
    // lowered and may differ from it.
    for (Key& key : mKeys)
        if (key.mPressed && !juce::KeyPress::isKeyCurrentlyDown(key.mPressedKeyCode))
            Release(key);
}

bool ComputerKeyboard::KeyPressed(const juce::KeyPress& key)
{
    if (!IsOn() || AnyModifierHeld())
        return false;
    const char letter = LetterOf(key);
    // At the highest octave x matches nothing here or in the table, and the key is left unhandled.
    if (letter == 'x' && mOctave < kHighestOctave)
    {
        // Held notes end before the octave moves, since Release works out its note from mOctave:
        // with a held from octave 0, a release after the step would end 60 instead of 48.
        for (Key& held : mKeys)
            Release(held);
        ++mOctave;
        return true;
    }
    if (letter == 'z' && mOctave > kLowestOctave)
    {
        for (Key& held : mKeys)
            Release(held);
        --mOctave;
        return true;
    }
    for (Key& entry : mKeys)
    {
        if (entry.mLetter != letter)
            continue;
        // A repeated press of a held key sends no second note but still counts as handled.
        if (!entry.mPressed)
        {
            entry.mPressed = true;
            entry.mPressedKeyCode = key.getKeyCode();
            mController.SendKeyboardNote(static_cast<std::uint32_t>(mOctave * 12 + entry.mNote), true, false);
        }
        return true;
    }
    return false;
}

void ComputerKeyboard::timerCallback()
{
    // A modal window takes the key events away from the editor: held keys
    // end when the toolkit no longer sees them down.
    if (juce::Component::getNumCurrentlyModalComponents() > 0)
        ReleaseKeysNotDown();
}

} // namespace Velkaro::WrapperLib
