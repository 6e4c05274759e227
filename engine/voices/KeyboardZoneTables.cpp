/*
 * Holds the rules a keyboard zone consults to build its own parameters, turn notes and steps into
 * values, route a sample path and weigh a start by pitch and velocity. A constant row table is
 * turned into parameter records once per zone, while the other functions work only from their
 * arguments and constant tables, keeping no state between calls. Out-of-range and NaN inputs are
 * clamped before they can index an array or reach a gain. The two crossfade overloads without a
 * key range fill one in from the zone's notes and forward to those that take it.
 */
#include "engine/voices/KeyboardZoneTables.h"

#include "basictools/math/mapping/PotardMappingUtils.h"

#include <cmath>
#include <cstring>

namespace Velkaro::Processor::KeyboardZoneTables
{

namespace
{

enum class RecordKind
{
    kPlain,   // plain = normalised, 0..1
    kStepped, // mCount values from mMin in steps of 1
    kLinear,  // linear mapping mMin..mMax
};

// One line of the parameter table. For kPlain rows the minimum and maximum are not read.
struct OwnRow
{
    const char* mName;
    RecordKind mKind;
    float mMin;
    float mMax;        // kStepped: the value count
    bool mStartAtZero; // start at plain 0 (or the tuning reference) rather than at the range's low end
};

// The order must match OwnParameter, because records are added in row order and looked up by that
// enum. A row left out at the end would still compile, leaving a null name, and one inserted in
// the middle shifts every later parameter.
constexpr OwnRow kOwnRows[kOwnParameterCount] = {
    {"Link", RecordKind::kStepped, 0.0f, 2.0f, false},
    {"SamplePath", RecordKind::kPlain, 0.0f, 1.0f, false},
    {"LowNote", RecordKind::kStepped, 0.0f, 128.0f, false},
    {"HighNote", RecordKind::kStepped, 0.0f, 128.0f, false},
    {"LowFadeNote", RecordKind::kStepped, 0.0f, 128.0f, false},
    {"HighFadeNote", RecordKind::kStepped, 0.0f, 128.0f, false},
    {"LowVel", RecordKind::kStepped, 0.0f, 128.0f, false},
    {"HighVel", RecordKind::kStepped, 0.0f, 128.0f, false},
    {"LowFadeVel", RecordKind::kStepped, 0.0f, 128.0f, false},
    {"HighFadeVel", RecordKind::kStepped, 0.0f, 128.0f, false},
    {"RootNote", RecordKind::kStepped, 0.0f, 128.0f, false},
    {"Loop", RecordKind::kStepped, 0.0f, 2.0f, false},
    {"LoopInRelease", RecordKind::kStepped, 0.0f, 2.0f, false},
    {"Solo", RecordKind::kStepped, 0.0f, 2.0f, false},
    {"Mute", RecordKind::kStepped, 0.0f, 2.0f, false},
    {"DACMode", RecordKind::kStepped, 0.0f, 2.0f, false},
    {"Polyphony", RecordKind::kStepped, 0.0f, 11.0f, false},
    {"SampleBalance", RecordKind::kLinear, -1.0f, 1.0f, true},
    {"PlayDirection", RecordKind::kStepped, 0.0f, 4.0f, false},
    {"VelFilterQAmt", RecordKind::kPlain, 0.0f, 1.0f, false},
    {"VelFilterEnvAttackAmt", RecordKind::kLinear, -1.0f, 1.0f, true},
    {"AlternateVCAPanAmt", RecordKind::kLinear, -1.0f, 1.0f, true},
    {"VelVCAEnvAttackAmt", RecordKind::kLinear, -1.0f, 1.0f, true},
    {"MasterTune", RecordKind::kStepped, 400.0f, 81.0f, true},
    {"MasterTranspose", RecordKind::kStepped, -24.0f, 49.0f, true},
    {"PitchBend", RecordKind::kLinear, -1.0f, 1.0f, true},
    {"ModWheel", RecordKind::kLinear, 0.0f, 1.0f, false},
    {"Aftertouch", RecordKind::kLinear, 0.0f, 1.0f, false},
    {"PitchWheelAmount", RecordKind::kStepped, 0.0f, 25.0f, false},
    {"VelocityControlAmount", RecordKind::kLinear, -1.0f, 1.0f, true},
    {"KeyboardContolAmount", RecordKind::kLinear, -1.0f, 1.0f, true},
    {"AftertouchControlAmount", RecordKind::kLinear, -1.0f, 1.0f, true},
    {"PitchwheelControlAmount", RecordKind::kLinear, -1.0f, 1.0f, true},
    {"ModwheelControlAmount", RecordKind::kLinear, -1.0f, 1.0f, true},
    {"VelocityControlDest", RecordKind::kStepped, 0.0f, 17.0f, false},
    {"KeyboardControlDest", RecordKind::kStepped, 0.0f, 17.0f, false},
    {"AftertouchControlDest", RecordKind::kStepped, 0.0f, 17.0f, false},
    {"PitchWheelControlDest", RecordKind::kStepped, 0.0f, 17.0f, false},
    {"ModWheelControlDest", RecordKind::kStepped, 0.0f, 17.0f, false},
    {"PlayheadPosition", RecordKind::kPlain, 0.0f, 1.0f, false},
    {"Vu_Output", RecordKind::kPlain, 0.0f, 1.0f, false},
    {"MTS_ContinuousUpdate", RecordKind::kStepped, 0.0f, 2.0f, false},
};

constexpr char kRawExtension[] = ".joxwav";
// sizeof counts the terminating zero, so one is taken off to leave the 7 visible characters.
constexpr std::size_t kRawExtensionLength = sizeof(kRawExtension) - 1;

// Indexed by polyphony step: steps 0 and 1 both give one voice, step 9 gives 16 and step 10 gives
// 32, which equals kNumVoices.
constexpr uint32_t kPolyphonyVoices[11] = {1, 1, 2, 3, 4, 5, 6, 7, 8, 16, 32};

struct NoteTable
{
    std::array<float, 128> mHz{};
    NoteTable()
    {
        // Dividing by 12.0 keeps the fraction of an octave; integer division would give whole
        // octaves only. Note 57 gives 440 x 2^-1 = 220 Hz.
        for (int32_t n = 0; n < 128; ++n)
            mHz[static_cast<std::size_t>(n)] = static_cast<float>(440.0 * std::exp2((n - 69) / 12.0));
    }
};

const NoteTable& Notes() noexcept
{
    // Built on the first call and only read afterwards, so later lookups cost no exp2.
    static const NoteTable table;
    return table;
}

// Gain of a fade that rises from 0 at `edge` to 1 at `edge + width` (or
// falls towards an upper edge, with distance measured downwards).
float FadeGain(float distance, float width) noexcept
{
    // The negated comparisons also catch NaN, so an unusable width or distance means full gain and
    // never a division by zero.
    if (!(width > 0.0f) || !(distance < width))
        return 1.0f;
    // A distance of 3 over a width of 12 gives 0.25; a negative distance, beyond the edge, is held
    // at 0.
    return ClampFinite(distance / width, 0.0f, 1.0f);
}

} // namespace

std::vector<dsp::ModuleParameter> MakeZoneOwnParameters()
{
    std::vector<dsp::ModuleParameter> records;
    records.reserve(kOwnParameterCount);
    for (const OwnRow& row : kOwnRows)
    {
        switch (row.mKind)
        {
        case RecordKind::kPlain:
            records.emplace_back(row.mName);
            break;
        case RecordKind::kStepped:
            // For stepped rows mMax is a count, not an upper bound: MasterTranspose starts at -24
            // with 49 values and so ends at 24.
            records.emplace_back(row.mName, static_cast<uint32_t>(row.mMax), row.mMin, 1.0f);
            break;
        case RecordKind::kLinear:
            records.emplace_back(row.mName, MappingTools::PotardMappingType::Linear, false, row.mMin,
                                 row.mMax);
            break;
        }
        if (row.mStartAtZero)
        {
            dsp::ModuleParameter& record = records.back();
            // MasterTune covers 400 to 480, which has no 0, so it needs its own start value. The
            // address test works because the loop binds each row by reference rather than copying
            // it.
            const float start = (&row == &kOwnRows[kMasterTune]) ? kDefaultMasterTune : 0.0f;
            record.SetNormalizedValue(record.PlainToNormalized(start));
            record.GetPlainValue();
        }
    }
    return records;
}

float NoteFrequency(int32_t note) noexcept
{
    // Clamped before the cast to size_t, where a negative note would become a huge index.
    const int32_t n = note < 0 ? 0 : (note > 127 ? 127 : note);
    return Notes().mHz[static_cast<std::size_t>(n)];
}

uint32_t PolyphonyVoices(int32_t step) noexcept
{
    const int32_t p = step < 0 ? 0 : (step > 10 ? 10 : step);
    return kPolyphonyVoices[p];
}

int32_t PolyphonyStep(float plain) noexcept
{
    return ClampStep(plain, 0, 10);
}

bool IsRawSamplePath(const char* path, std::size_t length) noexcept
{
    if (path == nullptr)
        return false;
    // The plug-in may hand the path over as a C string, terminator included:
    // the name ends at the first zero byte.
    if (const void* end = std::memchr(path, '\0', length))
        length = static_cast<std::size_t>(static_cast<const char*>(end) - path);
    // Requires at least one character before the extension, so ".joxwav" alone is refused. It also
    // keeps the subtraction below from wrapping on short paths.
    if (length < kRawExtensionLength + 1)
        return false;
    return std::memcmp(path + length - kRawExtensionLength, kRawExtension, kRawExtensionLength) == 0;
}

SampleRoute ChooseSampleRoute(const char* path, std::size_t length, float dacModePlain) noexcept
{
    // The extension is tested first, so a raw file takes the raw route whatever the DAC mode. For
    // other paths, only a plain value of exactly 1 selects kPlain.
    if (IsRawSamplePath(path, length))
        return SampleRoute::kRaw;
    return dacModePlain == 1.0f ? SampleRoute::kPlain : SampleRoute::kEmulated;
}

float ClampIntoKeyRange(const CrossfadeRanges& ranges, float pitch) noexcept
{
    return ClampIntoKeyRange(KeyRange{ranges.mLowNote, ranges.mHighNote}, pitch);
}

float ClampIntoKeyRange(const KeyRange& keys, float pitch) noexcept
{
    // Puts reversed edges in order: a low of 72 and a high of 48 clamp the pitch to 48..72. A NaN
    // pitch lands on the lower one.
    const float lo = keys.mLow < keys.mHigh ? keys.mLow : keys.mHigh;
    const float hi = keys.mLow < keys.mHigh ? keys.mHigh : keys.mLow;
    return ClampFinite(pitch, lo, hi);
}

float CrossfadeGain(const CrossfadeRanges& ranges, float pitch, float velocity) noexcept
{
    return CrossfadeGain(ranges, KeyRange{ranges.mLowNote, ranges.mHighNote}, pitch, velocity);
}

float CrossfadeGain(const CrossfadeRanges& ranges, const KeyRange& keys, float pitch, float velocity) noexcept
{
    const float pc = ClampIntoKeyRange(keys, pitch);
    float keyGain = 1.0f;
    // The keys decide whether the pitch lies in a fade, but the gain counts from the zone's own
    // notes. With LowNote 48, a fade of 12 and unwidened keys, pitch 54 gives 6 / 12 = 0.5. Where
    // the two fades overlap, the low one wins.
    if (pc < keys.mLow + ranges.mLowFadeNote)
        keyGain = FadeGain(pc - ranges.mLowNote, ranges.mLowFadeNote);
    else if (pc > keys.mHigh - ranges.mHighFadeNote)
        keyGain = FadeGain(ranges.mHighNote - pc, ranges.mHighFadeNote);

    const float lo = ranges.mLowVel < ranges.mHighVel ? ranges.mLowVel : ranges.mHighVel;
    const float hi = ranges.mLowVel < ranges.mHighVel ? ranges.mHighVel : ranges.mLowVel;
    const float u = ClampFinite(velocity, lo, hi);
    float velocityGain = 1.0f;
    // Same scheme for velocity, without a separate widened range. With LowVel 20 and a fade of 40,
    // velocity 30 gives 10 / 40 = 0.25; together with a key gain of 0.5 the start plays at 0.125.
    if (u < ranges.mLowVel + ranges.mLowFadeVel)
        velocityGain = FadeGain(u - ranges.mLowVel, ranges.mLowFadeVel);
    else if (u > ranges.mHighVel - ranges.mHighFadeVel)
        velocityGain = FadeGain(ranges.mHighVel - u, ranges.mHighFadeVel);

    return ClampFinite(keyGain * velocityGain, 0.0f, 1.0f);
}

} // namespace Velkaro::Processor::KeyboardZoneTables
