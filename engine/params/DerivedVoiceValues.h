#pragma once

// Values a keyboard zone derives from others: the engine sets them before a
// block, and the plug-in shows (and so saves) the same values as soon as
// their inputs change, before the engine has run with them. Pure,
// allocation-free functions that both call, so the two cannot drift apart.

namespace Velkaro::Processor::DerivedVoiceValues
{

// The plain value (linear, -1..1) of a zone's offset against a shared voice
// setting, from its normalised value.
inline float OffsetPlain(float normalized) noexcept
{
    return -1.0f + 2.0f * normalized;
}

// A voice setting of the filter, the envelopes, the LFO's rate and delay or
// the zone effect's mix as the zone plays it, normalised: a linked zone
// moves the shared setting by its offset, an unlinked one plays its own.
// NaN gives 0; the result is within 0..1.
inline float ZoneVoiceValue(bool linked, float sharedNormalized, float offsetPlain,
                            float ownedNormalized) noexcept
{
    const float value = linked ? sharedNormalized + offsetPlain : ownedNormalized;
    if (!(value >= 0.0f))
        return 0.0f;
    return value <= 1.0f ? value : 1.0f;
}

} // namespace Velkaro::Processor::DerivedVoiceValues
