#pragma once

#include <array>
#include <cstdint>

#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckResult.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// The bounds and codes of instrument 48's checks.
struct DualFilterSynthConstants
{
    static constexpr float kCutoffLow = 0.35f;  // 0x3EB33333
    static constexpr float kCutoffHigh = 0.65f; // 0x3F266666
    // A routing level is "off" up to kRoutingOff and "full" from kRoutingFull
    // (0.745, not 0.75: 0x3F3EB852).
    static constexpr float kRoutingOff = 0.25f;
    static constexpr float kRoutingFull = 0.745f;
    static constexpr int kConnections = 64;
    static constexpr float kConnectionInUse = 0.5f;
    static constexpr double kConnectionScale = 8192.0;
    static constexpr int kSourceShift = 7;
    static constexpr int kSourceMask = 0x7F;
    static constexpr int kWheelSource = 9;
    // The Zephrin controller's axes X, Y, Z (X shares the wheel's number).
    static constexpr std::array<int, 3> kAxisSources = {9, 10, 11};
};

// The style names a preset of instrument 48 may carry, exact bytes.
const std::array<const char*, 20>& DualFilterSynthStyles();

// The source number matrix connection value v decodes to; -1 for an unused
// connection (below 0.5).
int DecodeConnectionSource(float value);
// Whether a present, used connection 0 to 63 decodes to source.
bool ConnectionMapUsesSource(const PresetData& preset, int source);

// The content rules of instrument 48 (nothing for any other instrument).
// Only reports: a parameter the preset lacks skips its check.
void CheckDualFilterSynthPreset(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                                const PresetData& preset, int32_t presetIndex);

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
