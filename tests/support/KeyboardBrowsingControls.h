#pragma once

// A controller keyboard's browsing controls as a musician's MIDI
// configuration assigns them to the instrument's reserved browsing
// parameters, and the gestures a host passes on: an encoder turned, a button
// pressed, a button held past a second. The cases give `Send`, which sends a
// control's controller once with a data byte the way their host does.

#include <chrono>
#include <cstdlib>
#include <string>

#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

namespace Velkaro::Testing
{

// A relative encoder rests at 64: 65 is one step on, 63 one step back.
constexpr int kEncoderRest = 64;
// A press held this long is a long one (the instrument counts a second).
constexpr std::chrono::milliseconds kHeld{1100};

enum class EControl
{
    kPresetEncoder,
    kPresetPush,
    kFilterEncoder,
    kFilterPush,
    kPresetMode,
    kClearFilters,
    kNext,
    kPrevious,
    kTimedEncoder,
    kBrowseBack,
    kFilterCategory,
    kMultiFilter,
    kFilterSnapshot,
    kSendValues,
};

// The keyboard's controls, each on a controller of its own, and the
// browsing parameter (by its host title) the configuration assigns it to.
// None is on a controller the instrument takes for itself whatever the
// configuration says: the bank select's two (0 and 32) and the registered
// and non-registered parameter numbers' (6, 38 and 98 to 101).
struct SControl
{
    EControl mControl;
    Steinberg::Vst::CtrlNumber mController;
    const char* mTitle;
};
constexpr SControl kControls[] = {
    {EControl::kPresetEncoder, 20, "Navigate through presets"},
    {EControl::kPresetPush, 21, "Select Preset"},
    {EControl::kFilterEncoder, 22, "Navigate through filters"},
    {EControl::kFilterPush, 23, "Add/Remove selected filter"},
    {EControl::kPresetMode, 24, "Active Filter Preset"},
    {EControl::kClearFilters, 25, "Clear Filters"},
    {EControl::kNext, 26, "Next Preset"},
    {EControl::kPrevious, 27, "Previous Preset"},
    {EControl::kTimedEncoder, 28, "Select Preset Timeout"},
    {EControl::kBrowseBack, 29, "Browse Back"},
    {EControl::kFilterCategory, 30, "Active Filter Category"},
    {EControl::kMultiFilter, 31, "Select Multi Filter"},
    {EControl::kFilterSnapshot, 34, "Select MyrvanMk2 Filter"},
    {EControl::kSendValues, 33, "SendValuesToMIDIController"},
};

// The configuration's assignments of every control, each to the host
// parameter `idOfTitle` gives for its title.
template <typename IdOfTitle> std::string KeyboardAssignments(IdOfTitle&& idOfTitle)
{
    std::string assignments;
    for (const SControl& control : kControls)
        assignments += "<assignment controller=\"" + std::to_string(control.mController) +
                       "\" channel=\"0\" paramid=\"" + std::to_string(idOfTitle(control.mTitle)) + "\"/>";
    return assignments;
}

// An encoder turned by `steps` detents, one controller message each.
template <typename Send> void TurnEncoder(Send&& send, EControl encoder, int steps)
{
    for (int i = 0; i < std::abs(steps); ++i)
        send(encoder, kEncoderRest + (steps > 0 ? 1 : -1));
}

// A button pressed and released.
template <typename Send> void PressButton(Send&& send, EControl button)
{
    send(button, 127);
    send(button, 0);
}

// A button held down until more than a second has gone by, then let go.
template <typename Send> void HoldButton(Send&& send, EControl button)
{
    send(button, 127);
    const auto pressed = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitUntil([&] { return std::chrono::steady_clock::now() - pressed > kHeld; }));
    send(button, 0);
}

} // namespace Velkaro::Testing
