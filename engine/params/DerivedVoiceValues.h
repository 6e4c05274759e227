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

// A linear record's plain value of its normalised one (clamped to 0..1),
// and its normalised value of a plain one (clamped to the range), as the
// engine's records work them out.
inline float LinearPlain(float min, float max, float normalized) noexcept
{
    const float n = normalized >= 0.0f ? (normalized <= 1.0f ? normalized : 1.0f) : 0.0f;
    return min + (max - min) * n;
}
inline float LinearNormalized(float min, float max, float plain) noexcept
{
    const float lower = min < max ? min : max;
    const float upper = min < max ? max : min;
    const float x = plain > lower ? (plain < upper ? plain : upper) : lower;
    const float n = max == min ? 0.0f : (x - min) / (max - min);
    return n >= 0.0f ? (n <= 1.0f ? n : 1.0f) : 0.0f;
}

// The amount (plain, -1..1) a zone takes of a performance control's shared
// amount: all of it where the zone is enabled for the control, none where not.
inline float ZoneControlAmount(bool enabled, float sharedAmountPlain) noexcept
{
    return enabled ? sharedAmountPlain : 0.0f;
}

} // namespace Velkaro::Processor::DerivedVoiceValues
