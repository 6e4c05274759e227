// The toolkit's X declarations come with its GUI module only when asked for;
// nothing else in this file may have included the module before.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/display/KeyPositions.h"

#include <array>
#include <utility>

namespace Velkaro::Platform
{
namespace
{

// (X key code, virtual key code) of the letter rows and the keys beside them.
constexpr std::array<std::pair<int, int>, 30> kPositions{{
    {24, 12}, {25, 13}, {26, 14}, {27, 15}, {28, 17}, {29, 16}, {30, 32}, {31, 34}, {32, 31}, {33, 35},
    {38, 0},  {39, 1},  {40, 2},  {41, 3},  {42, 5},  {43, 4},  {44, 38}, {45, 40}, {46, 37}, {47, 41},
    {52, 6},  {53, 7},  {54, 8},  {55, 9},  {56, 11}, {57, 45}, {58, 46}, {34, 33}, {35, 30}, {48, 39},
}};

// The X key codes of the letters a to z on a US keyboard.
constexpr std::array<int, 26> kUsLetterXKeyCodes{38, 56, 54, 40, 26, 41, 42, 43, 31, 44, 45, 46, 58,
                                                 57, 32, 33, 24, 27, 39, 28, 30, 55, 25, 53, 29, 52};

} // namespace

int VirtualKeyCodeOfXKeyCode(int xKeyCode) noexcept
{
    for (const auto& [x, code] : kPositions)
        if (x == xKeyCode)
            return code;
    return -1;
}

int VirtualKeyCodeOfUsLetter(int character) noexcept
{
    if (character >= 'A' && character <= 'Z')
        character += 'a' - 'A';
    if (character < 'a' || character > 'z')
        return -1;
    return VirtualKeyCodeOfXKeyCode(kUsLetterXKeyCodes[static_cast<std::size_t>(character - 'a')]);
}

int VirtualKeyCodeOfKey(int keyCode)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return VirtualKeyCodeOfUsLetter(keyCode);
    if (keyCode <= 0 || keyCode > 0x10FFFF)
        return -1;
    // Latin-1 characters are their own key symbols, the others their
    // Unicode symbols; a letter's lower case is what the layout lists first.
    int symbol = keyCode >= 'A' && keyCode <= 'Z' ? keyCode + ('a' - 'A') : keyCode;
    if (symbol > 0xFF)
        symbol |= 0x01000000;
    int xKeyCode = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        xKeyCode = juce::X11Symbols::getInstance()->xKeysymToKeycode(display, static_cast<KeySym>(symbol));
    }
    return xKeyCode == 0 ? -1 : VirtualKeyCodeOfXKeyCode(xKeyCode);
}

} // namespace Velkaro::Platform
