#pragma once

#include "wrapperlib/src/midi/ControllerAction.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velkaro::WrapperLib
{

// One hardware controller of the controllers file: its MIDI ports, the
// actions that mirror parameters on it, its init actions and its flags.
struct ControllerDescription
{
    static constexpr std::uint64_t kDisplayValues = 1;
    static constexpr std::uint64_t kCanSelectFilteringMode = 2;
    static constexpr std::uint64_t kFixBrowsingParams = 4;
    // Models whose browse encoder sends many steps per detent: five steps
    // make one.
    static constexpr std::uint64_t kSlowBrowseEncoder = 8;
    // Models whose buttons send only presses under some hosts: each press
    // toggles the button's value.
    static constexpr std::uint64_t kEmulateToggleButtons = 16;

    std::string mName;
    // Output port names, or parts of them when mSubstr is set.
    std::vector<std::string> mOutputNames;
    // As many as mOutputNames.
    std::vector<std::string> mInputNames;
    // At most one action per parameter.
    std::unordered_map<std::uint32_t, ControllerAction> mParamActions;
    std::vector<ControllerAction> mInitActions;
    bool mOpenOutput = true;
    bool mSynth = false;
    bool mMidiForward = false;
    bool mSubstr = false;
    std::uint64_t mFlags = 0;
};

} // namespace Velkaro::WrapperLib
