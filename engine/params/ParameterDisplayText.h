#pragma once

#include <cstddef>
#include <cstdint>

namespace Velkaro::Processor
{

class VoiceParams;

// What a keyboard zone's LFO shows in a tooltip: its sync switch, its synced
// division (an index into the bar-division names) and its free rate in Hz.
struct ZoneLfoDisplay
{
    bool mSynced = false;
    float mSyncedDivision = 0.0f; // plain 0..12
    float mFreeRate = 0.0f;       // Hz
};

// The values a tooltip reads. The synth implements it over its own records
// and members; every call only reads parameter records.
class IDisplayTextSource
{
public:
    // The host record "Open Mode" is on (normalised value above 0.5).
    virtual bool IsOpenMode() noexcept = 0;
    // Plain value of the host record "SelectedZone" (0 to 8).
    virtual float GetSelectedZone() noexcept = 0;
    // The synth-level "GlobalParams".
    virtual VoiceParams& GetGlobalVoiceParams() noexcept = 0;

    // ZONE HOOK: answered by the keyboard zones once the synth holds them.
    // The "Offsets" voice parameters of zone 0..7 (zone-local 20 to 39), or
    // null when the zone is not there, in which case every offset reads 0.
    virtual VoiceParams* GetZoneOffsets(uint32_t zone) noexcept = 0;
    // ZONE HOOK: zone 0..7's LFO, read from its zone-local records 107
    // ("MidiSync", normalised above 0.5 = synced), 109 ("RateSynced", plain)
    // and 119 ("URateZAM", plain Hz).
    virtual ZoneLfoDisplay GetZoneLfo(uint32_t zone) noexcept = 0;

protected:
    ~IDisplayTextSource() = default;
};

// The tooltip texts of engine parameters: the twenty synth-level voice
// parameters (flat 0 to 19; only the LFO rate outside open mode) and each
// zone's own LFO rate. Every other index gets the empty text.
//
// Runs on the audio thread between blocks: no allocation, no locks.
namespace ParameterDisplayText
{

inline constexpr uint32_t kBarDivisionCount = 13;
inline constexpr uint32_t kZoneCount = 8;
inline constexpr uint32_t kFirstZoneIndex = 39;       // flat index of zone 1's local 0
inline constexpr uint32_t kZoneParameterCount = 1462; // flat indices per zone
inline constexpr uint32_t kZoneOwnedLfoRate = 10;     // the "Owned" "LFORate", zone-local

// "4 bars" .. "1/32 bar"; an index outside 0..12 is clamped.
const char* GetBarDivisionName(int32_t index) noexcept;
// The division a normalised value selects: n x 13 truncated, clamped to 0..12.
const char* GetDivisionName(float normalized) noexcept;
// The zone 0..7 that a "SelectedZone" plain value shows: values 0 and 1
// both show the first zone.
uint32_t GetShownZone(float selectedZone) noexcept;
// True when index is a zone's "Owned" "LFORate"; zone receives 0..7.
bool IsZoneLfoRateIndex(uint32_t index, uint32_t& zone) noexcept;

// Writes the NUL-terminated tooltip text of the flat index into buffer, cut
// at capacity - 1 characters; nothing is written when capacity is 0.
void Format(uint32_t index, IDisplayTextSource& source, std::size_t capacity, char* buffer) noexcept;

} // namespace ParameterDisplayText

} // namespace Velkaro::Processor
