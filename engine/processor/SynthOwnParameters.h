#pragma once

// The synth's own records: the host records that follow the members in the
// flat parameter index (own index j is flat 12529 + j). Their order and
// names are a contract with the plug-in, which matches its parameter
// descriptors against the names the engine reports.

#include "dsplib/framework/ModuleParameter.h"

#include <cstdint>
#include <vector>

namespace Velkaro::Processor::SynthOwnParameters
{

enum Own : uint32_t
{
    kPitchBend = 0,     // "VST3_PitchBend", -1..1
    kModWheel = 1,      // "VST3_CtrlModWheel"
    kSustain = 2,       // "VST3_CtrlSustainOnOff"
    kAllNotesOff = 3,   // "VST3_CtrlAllNotesOff"
    kAfterTouch = 4,    // "VST3_AfterTouch"
    kPanic = 5,         // "Panic"
    kPresetLoading = 6, // "PresetLoading"
    kGuiVisible = 7,    // "GUI Visible"
    kMpeEnabled = 8,
    kMpePitchRange = 9,
    kMpeSlideMode = 10,
    kMpeGlobalBrightness = 11,
    kMtsHasMaster = 12,       // "MTS_HasMaster"
    kMtsRetuningMode = 13,    // "MTS_Retuning_Mode", linked to every zone's "MTS_ContinuousUpdate"
    kFirstChannelRecord = 14, // "MPE_PitchBend_0" .. "MPE_Brightness_15"
    kChannelCount = 16,
    kFirstProductRecord = 62,
    kArpSeqMode = 62,      // "ArpSeq_ArpSeqMode"
    kArpOctaveRepeat = 63, // "ArpSeq_OctaveRepeat"
    kArpMode = 64,         // "ArpSeq_ArpMode"
    kPitchWheelAmount = 65,
    kMasterVolume = 66, // dB, -60..0
    kMasterTune = 67,
    kMasterTranspose = 68,
    kFirstControlAmount = 69, // velocity, keyboard, aftertouch, pitch wheel, mod wheel
    kFirstControlEnable = 74, // 8 zones per source, source-major
    kFirstControlDest = 114,  // one per source, 0..16
    kSelectedZone = 119,
    kOpenMode = 120,
    kOwnCount = 121,
};

// The five performance controls, in the order every table uses.
inline constexpr uint32_t kControlSourceCount = 5;
inline constexpr uint32_t kZoneCount = 8;

constexpr uint32_t ControlAmount(uint32_t source) noexcept
{
    return kFirstControlAmount + source;
}
constexpr uint32_t ControlEnable(uint32_t source, uint32_t zone) noexcept
{
    return kFirstControlEnable + kZoneCount * source + zone;
}
constexpr uint32_t ControlDest(uint32_t source) noexcept
{
    return kFirstControlDest + source;
}

// Own records 0..13, in order.
std::vector<dsp::ModuleParameter> MakeBaseRecords();
// The 48 per-channel records (14..61): pitch bend, aftertouch, brightness,
// each for channels 0..15.
std::vector<dsp::ModuleParameter> MakeChannelRecords();
// Own records 62..120, in order.
std::vector<dsp::ModuleParameter> MakeProductRecords();

} // namespace Velkaro::Processor::SynthOwnParameters
