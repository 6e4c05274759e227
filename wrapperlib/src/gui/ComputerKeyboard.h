#pragma once

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

namespace Velkaro::WrapperLib
{

class IEditorHost;
class ComputerKeyboard;

// Hears every focus change of the desktop for the keyboard's whole life. A
// popup menu, a dialog or another program that takes the focus also takes
// the key releases with it, so the keys held then are let go (under the
// keyboard's own conditions: on, no modifier held).
class GlobalMouseHandler : public juce::FocusChangeListener
{
public:
    explicit GlobalMouseHandler(ComputerKeyboard& keyboard) : mKeyboard(keyboard) {}
    void globalFocusChanged(juce::Component* focused) override;

private:
    ComputerKeyboard& mKeyboard;
};

// Plays notes from the letter keys of the computer keyboard in the
// standalone application: the middle letter row and the keys above it form
// one and a quarter octaves from note 48 (on a US keyboard A plays 48, W 49,
// ... L 62); Z and X move the octave shift within -3..+2. Keys are known by
// their position, not their letter (Platform::VirtualKeyCodeOfKey), so every
// keyboard layout plays the same notes from the same keys. A key sounds from its press until
// the toolkit no longer sees it down, which a release, a lost focus or
// (while a modal window takes the key events away) a 50 ms check notices.
// Keys pressed with a modifier are not notes. GUI message thread only.
class ComputerKeyboard : private juce::Timer
{
public:
    static constexpr int kLowestOctave = -3;
    static constexpr int kHighestOctave = 2;
    static constexpr int kModalCheckMs = 50;

    // enabled: the host is the standalone application; active: the product
    // is an instrument. Either false makes every operation do nothing.
    ComputerKeyboard(IEditorHost& controller, bool enabled, bool active);
    ~ComputerKeyboard() override;

    ComputerKeyboard(const ComputerKeyboard&) = delete;
    ComputerKeyboard& operator=(const ComputerKeyboard&) = delete;

    // A key press: true when it played a note (or was one already held) or
    // moved the octave; false for any other key, a modifier held or the
    // keyboard off, so the caller's other keys get it.
    bool KeyPressed(const juce::KeyPress& key);
    // The same for the key at the position of virtualKeyCode (-1: unknown,
    // which plays nothing).
    bool KeyPressed(const juce::KeyPress& key, int virtualKeyCode);
    // Releases every held key the toolkit no longer sees down.
    void ReleaseKeysNotDown();
    // Releases every held key (the editor lost the focus).
    void ReleaseAll();

    // The component whose keys the keyboard plays: a focus moving inside it
    // keeps the notes; without one every focus change ends them.
    void SetOwner(juce::Component* owner) { mOwner = owner; }
    GlobalMouseHandler& GetFocusHandler() { return mFocusHandler; }

    int GetOctave() const { return mOctave; }
    // Whether the key of the letter's US position is held.
    bool IsHeld(char letter) const;
    // The note the key at a position plays at octave shift 0, -1 for others.
    static int NoteOfKey(int virtualKeyCode);

private:
    struct ComputerKeyboardKey
    {
        int virtualKeyCode;
        int note;
        bool pressed;
        int pressedKeyCode;
    };

    bool IsOn() const;
    void Release(ComputerKeyboardKey& key);
    void timerCallback() override;

    IEditorHost& mController;
    bool mEnabled;
    bool mActive;
    int mOctave{0};
    std::array<ComputerKeyboardKey, 15> mKeys{};
    juce::Component::SafePointer<juce::Component> mOwner;
    GlobalMouseHandler mFocusHandler{*this};

    friend class GlobalMouseHandler;
};

} // namespace Velkaro::WrapperLib
