// The computer keyboard's keys, found by where they sit in the display's
// keyboard layout.
// Xlib's macros (None...) would name parts of the test framework.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/display/KeyPositions.h"
#include "tests/support/IgnoreXErrors.h"

#include <memory>

namespace
{

using Velkaro::Platform::VirtualKeyCodeOfKey;

// The server's layout says which key gives a letter: with a US layout (the
// test server's), A is at A's place whatever case the toolkit reports.
TEST(KeyPositions, TheDisplaysLayoutSaysWhereALetterIs)
{
    Velkaro::Testing::IgnoreXErrors();
    const auto toolkit = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        GTEST_SKIP() << "no X display";
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        if (juce::X11Symbols::getInstance()->xKeysymToKeycode(display, static_cast<KeySym>('a')) != 38)
            GTEST_SKIP() << "the display's layout is not a US one";
    }
    const struct
    {
        int keyCode;
        int position;
    } keys[] = {{'a', 0}, {'A', 0}, {'w', 13}, {'Z', 6}, {'x', 7}, {'l', 37}, {'1', -1}, {0x263A, -1}};
    for (const auto& k : keys)
        EXPECT_EQ(VirtualKeyCodeOfKey(k.keyCode), k.position) << k.keyCode;
}

} // namespace
