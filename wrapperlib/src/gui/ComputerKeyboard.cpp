/*
 * Turns presses of fifteen key positions into note calls on the editor host and keeps track of
 * which keys are held. KeyPressed marks an entry of mKeys as pressed and sends the note; Release
 * clears the entry and sends the note's end, reached from a focus change, the modal check or an
 * octave move. Press and release both compute the note from mOctave, so the octave may change only
 * after the held keys have been released. The public key and release operations first check that
 * the keyboard is on and that no modifier is held.
 */
#include "wrapperlib/src/gui/ComputerKeyboard.h"

#include "wrapperlib/src/gui/IEditorHost.h"

#include "platform/display/KeyPositions.h"

#include <utility>

namespace Velkaro::WrapperLib
{
namespace
{

// Reads the modifiers as they are now, not those stored in the key press. In JUCE the command key
// is Ctrl outside macOS, so the last test adds a key of its own only there.
bool AnyModifierHeld()
{
    const auto modifiers = juce::ModifierKeys::currentModifiers;
    return modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown() ||
           modifiers.isCommandDown();
}

// The positions of a US keyboard's middle letter row and the keys above it
// (A, W, S, E, D, F, T, G, Y, H, U, J, K, O, L), with the notes they play at
// octave shift 0.
constexpr std::array<std::pair<int, int>, 15> kKeyNotes{{{0, 48},
                                                         {13, 49},
                                                         {1, 50},
                                                         {14, 51},
                                                         {2, 52},
                                                         {3, 53},
                                                         {17, 54},
                                                         {5, 55},
                                                         {16, 56},
                                                         {4, 57},
                                                         {32, 58},
                                                         {38, 59},
                                                         {40, 60},
                                                         {31, 61},
                                                         {37, 62}}};
// The positions of Z and X.
constexpr int kOctaveDownKey = 6;
constexpr int kOctaveUpKey = 7;

} // namespace

ComputerKeyboard::ComputerKeyboard(IEditorHost& controller, bool enabled, bool active)
    : mController(controller), mEnabled(enabled), mActive(active)
{
    // mKeys and kKeyNotes are indexed together and must keep the same length, fifteen; a key added
    // to one needs room in the other.
    for (std::size_t i = 0; i < mKeys.size(); ++i)
        mKeys[i] = {kKeyNotes[i].first, kKeyNotes[i].second, false, -1};
    // Nothing in the class changes the two flags later, so a keyboard that starts off never needs
    // the timer.
    if (IsOn())
        startTimer(kModalCheckMs);
    juce::Desktop::getInstance().addFocusChangeListener(&mFocusHandler);
}

ComputerKeyboard::~ComputerKeyboard()
{
    // The desktop keeps only a pointer to the handler, so it must be taken off the list before the
    // member is destroyed.
    juce::Desktop::getInstance().removeFocusChangeListener(&mFocusHandler);
    stopTimer();
}

void GlobalMouseHandler::globalFocusChanged(juce::Component* focused)
{
    // A toolkit callback: nothing may leave it.
    try
    {
        const juce::Component* owner = mKeyboard.mOwner.getComponent();
        // The owner itself and any component nested in it count as inside. No focus at all counts
        // as outside, and so does an owner that was deleted, because the SafePointer then reads
        // null.
        const bool inside =
            owner != nullptr && focused != nullptr && (focused == owner || owner->isParentOf(focused));
        if (!inside)
            mKeyboard.ReleaseAll();
    }
    catch (...)
    {
    }
}

// Searches the note table only: position 38 gives 59, while the octave keys 6 and 7 are not in it
// and give -1.
int ComputerKeyboard::NoteOfKey(int virtualKeyCode)
{
    for (const auto& [key, note] : kKeyNotes)
        if (key == virtualKeyCode)
            return note;
    return -1;
}

bool ComputerKeyboard::IsOn() const
{
    return mEnabled && mActive;
}

bool ComputerKeyboard::IsHeld(char letter) const
{
    const int position = Platform::VirtualKeyCodeOfUsLetter(letter);
    for (const ComputerKeyboardKey& key : mKeys)
        if (key.virtualKeyCode == position)
            return key.pressed;
    return false;
}

void ComputerKeyboard::Release(ComputerKeyboardKey& key)
{
    if (!key.pressed)
        return;
    // The entry is cleared before the host is called, so a release that came back in during the
    // call would find nothing left to do.
    key.pressed = false;
    key.pressedKeyCode = -1;
    // The note of the octave in force now, always sent.
    const int note = mOctave * 12 + key.note;
    // With the present table and octave limits the note runs from 12 (-3 * 12 + 48) to 86 (2 * 12
    // + 62); the test matters if either is widened.
    if (note >= 0 && note <= 127)
        mController.SendKeyboardNote(static_cast<std::uint32_t>(note), false, true);
}

void ComputerKeyboard::ReleaseAll()
{
    // With a modifier held nothing is released: the entries stay marked as pressed and a later
    // call has to end them.
    if (!IsOn() || AnyModifierHeld())
        return;
    for (ComputerKeyboardKey& key : mKeys)
        Release(key);
}

void ComputerKeyboard::ReleaseKeysNotDown()
{
    if (!IsOn() || AnyModifierHeld())
        return;
    // The toolkit is asked with its own key code, kept from the press, because virtualKeyCode is a
    // position and means nothing to isKeyCurrentlyDown.
    for (ComputerKeyboardKey& key : mKeys)
        if (key.pressed && !juce::KeyPress::isKeyCurrentlyDown(key.pressedKeyCode))
            Release(key);
}

bool ComputerKeyboard::KeyPressed(const juce::KeyPress& key)
{
    if (!IsOn() || AnyModifierHeld())
        return false;
    return KeyPressed(key, Platform::VirtualKeyCodeOfKey(key.getKeyCode()));
}

bool ComputerKeyboard::KeyPressed(const juce::KeyPress& key, int virtualKeyCode)
{
    if (!IsOn() || AnyModifierHeld() || virtualKeyCode == -1)
        return false;
    // At the highest octave this branch is skipped; the key is in no entry of mKeys either, so the
    // call ends in false and the caller may use the key. The lowest octave works the same way
    // below.
    if (virtualKeyCode == kOctaveUpKey && mOctave < kHighestOctave)
    {
        // Must come before the octave moves. A held at shift 0 started note 48; released after the
        // step it would end note 60 and leave 48 sounding.
        for (ComputerKeyboardKey& held : mKeys)
            Release(held);
        ++mOctave;
        return true;
    }
    if (virtualKeyCode == kOctaveDownKey && mOctave > kLowestOctave)
    {
        for (ComputerKeyboardKey& held : mKeys)
            Release(held);
        --mOctave;
        return true;
    }
    for (ComputerKeyboardKey& entry : mKeys)
    {
        if (entry.virtualKeyCode != virtualKeyCode)
            continue;
        // Key repeat delivers further presses of a held key. They send no second note but still
        // return true, so the caller does not act on them.
        if (!entry.pressed)
        {
            entry.pressed = true;
            entry.pressedKeyCode = key.getKeyCode();
            mController.SendKeyboardNote(static_cast<std::uint32_t>(mOctave * 12 + entry.note), true, false);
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
