#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace Velkaro::WrapperLib
{

// What a controller action sends: a control's value, a light, a light
// colour, the display text, the current values of every bound control, or
// an RPN or NRPN value.
enum class ControllerActionType : std::uint64_t
{
    SetValue = 0,
    SetLed = 1,
    SetLedColor = 2,
    Lcd = 3,
    SendCurrentValues = 4,
    Rpn = 5,
    Nrpn = 6
};

inline constexpr std::size_t kControllerActionTypeCount = 7;

// The "type" texts of the controllers file, by type.
inline constexpr std::array<const char*, kControllerActionTypeCount> kControllerActionTypeNames = {
    "set_value", "set_led", "set_led_color", "lcd", "send_current_values", "rpn", "nrpn"};

// One message a hardware controller is sent: bound to a parameter (sent when
// it changes) or an init action (sent when the controller becomes current).
struct ControllerAction
{
    std::uint64_t mType = 0;
    // Protocol version, 1 or 2.
    std::uint64_t mVersion = 0;
    // Full parameter id; -1 for an init action.
    std::int32_t mParamId = -1;
    // The hardware item; 0 when the action uses mItems (or needs no item).
    std::int32_t mItemId = 0;
    // Items of a list; an entry 0 stands for "all other items off".
    std::vector<std::int32_t> mItems;
    // 0..127; -1 when the file gives none.
    std::int32_t mOnValue = -1;
    // 0 always sent, 1 "transmitfromcc", 2 "onlyfromcc".
    std::int32_t mFromCCMode = 0;
    // Steady-clock nanoseconds of the last value that came in from the
    // controller for this parameter (its echo is held back for a while).
    std::int64_t mLastInputTime = 0;
};

} // namespace Velkaro::WrapperLib
