#pragma once

// Drivers and measures shared by the tests of the concrete effect slots and
// of the global chain: a stereo test signal run block by block through a
// module, with everything it wrote kept, and access to any record of a
// slot's types by type-local index.

#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/Module.h"
#include "dsplib/framework/ModuleParameter.h"
#include "dsplib/framework/ProcessBlock.h"
#include "engine/fx/FXVariant.h"
#include "engine/fx/KeyboardZoneFX.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace Velkaro::Testing
{

// Left: 220 Hz + 1800 Hz; right: 330 Hz + 2500 Hz, each pair at amplitude
// `amplitude` in all. Rich enough that filters, delays and pans all change it.
inline float TestSignal(uint32_t channel, uint64_t frame, float rate, float amplitude = 0.5f) noexcept
{
    const double t = static_cast<double>(frame) / rate;
    const double low = channel == 0 ? 220.0 : 330.0;
    const double high = channel == 0 ? 1800.0 : 2500.0;
    const double v =
        0.7 * std::sin(2.0 * std::numbers::pi * low * t) + 0.3 * std::sin(2.0 * std::numbers::pi * high * t);
    return amplitude * static_cast<float>(v);
}

// A 100 Hz sine of amplitude 0.5: its own largest step per sample at
// 44.1 kHz is 2 pi 100 / 44100 x 0.5 = 0.0071, so a click stands out.
inline float SmoothSignal(uint32_t channel, uint64_t frame, float rate) noexcept
{
    const double t = static_cast<double>(frame) / rate;
    return 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 100.0 * t + 0.3 * channel));
}

using SignalFunction = std::function<float(uint32_t channel, uint64_t frame, float rate)>;

// Runs a module with `numInputs` inputs (0 and 1 audio, the rest absent
// unless a test connects them) on engine blocks. Before each block both
// outputs are filled with NaN, so a sample the module left unwritten shows.
struct BlockDriver
{
    dsp::Module& mModule;
    float mRate;
    uint32_t mFrames;
    uint32_t mNumInputs;
    dsp::AudioBuffer mInputs;
    dsp::AudioBuffer mOutputs;
    std::vector<float*> mInputTable;
    uint64_t mFrame = 0;
    std::vector<float> mIn[2];
    std::vector<float> mOut[2];
    SignalFunction mSignal = [](uint32_t c, uint64_t i, float rate) { return TestSignal(c, i, rate); };
    bool mPoisonOutputs = true;

    BlockDriver(dsp::Module& module, uint32_t numInputs, float rate)
        : mModule(module), mRate(rate), mFrames(dsp::GetEngineBlockSize(rate)), mNumInputs(numInputs),
          mInputs(numInputs, mFrames), mOutputs(2, mFrames), mInputTable(numInputs, nullptr)
    {
        mInputTable[0] = mInputs.GetChannel(0);
        mInputTable[1] = mInputs.GetChannel(1);
    }

    // Connects input channel c with a constant modulation value.
    void Connect(uint32_t channel, float value)
    {
        mInputs.SetConnected(channel, true);
        std::fill(mInputs.GetChannel(channel), mInputs.GetChannel(channel) + mFrames, value);
        mInputTable[channel] = mInputs.GetChannel(channel);
    }

    bool RunBlock()
    {
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < mFrames; ++i)
                mInputs.GetChannel(c)[i] = mSignal(c, mFrame + i, mRate);
        if (mPoisonOutputs)
            for (uint32_t c = 0; c < 2; ++c)
                std::fill(mOutputs.GetChannel(c), mOutputs.GetChannel(c) + mFrames,
                          std::numeric_limits<float>::quiet_NaN());
        dsp::ProcessBlock block;
        block.mInputs = mInputTable.data();
        block.mNumInputs = mNumInputs;
        block.mOutputs = mOutputs.GetChannels();
        block.mNumOutputs = 2;
        block.mNumFrames = mFrames;
        const bool result = mModule.Process(block);
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < mFrames; ++i)
            {
                mIn[c].push_back(mInputs.GetChannel(c)[i]);
                mOut[c].push_back(mOutputs.GetChannel(c)[i]);
            }
        mFrame += mFrames;
        return result;
    }

    void RunSeconds(double seconds)
    {
        const uint64_t end = mFrame + static_cast<uint64_t>(seconds * mRate);
        while (mFrame < end)
            RunBlock();
    }

    std::size_t Size() const noexcept { return mOut[0].size(); }

    // RMS of (output - input) over both channels from frame `from`,
    // relative to the input's RMS there.
    double RelativeDifference(std::size_t from) const
    {
        double diff = 0.0;
        double ref = 0.0;
        for (uint32_t c = 0; c < 2; ++c)
            for (std::size_t i = from; i < mOut[c].size(); ++i)
            {
                const double d = static_cast<double>(mOut[c][i]) - mIn[c][i];
                diff += d * d;
                ref += static_cast<double>(mIn[c][i]) * mIn[c][i];
            }
        return ref > 0.0 ? std::sqrt(diff / ref) : 0.0;
    }

    double Rms(std::size_t from, std::size_t to) const
    {
        double sum = 0.0;
        std::size_t count = 0;
        for (uint32_t c = 0; c < 2; ++c)
            for (std::size_t i = from; i < std::min(to, mOut[c].size()); ++i, ++count)
                sum += static_cast<double>(mOut[c][i]) * mOut[c][i];
        return count > 0 ? std::sqrt(sum / count) : 0.0;
    }

    // Largest step between neighbouring output samples in [from, to).
    float LargestJump(std::size_t from, std::size_t to) const
    {
        float largest = 0.0f;
        for (uint32_t c = 0; c < 2; ++c)
            for (std::size_t i = std::max<std::size_t>(from, 1); i < std::min(to, mOut[c].size()); ++i)
                largest = std::max(largest, std::fabs(mOut[c][i] - mOut[c][i - 1]));
        return largest;
    }

    // True when every output sample is a finite number of magnitude at most
    // `limit`.
    bool AllFiniteWithin(float limit) const
    {
        for (uint32_t c = 0; c < 2; ++c)
            for (const float v : mOut[c])
                if (!std::isfinite(v) || std::fabs(v) > limit)
                    return false;
        return true;
    }
};

// The record of a type's local index, reached through the type's own
// structure (unit module, inner module or container record).
inline dsp::ModuleParameter& RecordOf(dsp::UnitModule& module, uint32_t local)
{
    return module.GetParameterRecord(local);
}
inline dsp::ModuleParameter& RecordOf(dsp::Reverb& reverb, uint32_t local)
{
    return local < dsp::Reverb::kMemberParameterCount
               ? reverb.GetCore().GetParameterRecord(local)
               : reverb.GetOwnParameterRecord(local - dsp::Reverb::kMemberParameterCount);
}
inline dsp::ModuleParameter& RecordOf(dsp::Phaser& phaser, uint32_t local)
{
    return local < dsp::Phaser::kFirstOwn ? phaser.GetLFO().GetParameterRecord(local)
                                          : phaser.GetOwnParameterRecord(local - dsp::Phaser::kFirstOwn);
}
inline dsp::ModuleParameter& RecordOf(dsp::Flanger& flanger, uint32_t local)
{
    return local < dsp::Flanger::kMinDelay ? flanger.GetChorus().GetParameterRecord(local)
                                           : flanger.GetOwnParameterRecord(local - dsp::Flanger::kMinDelay);
}
inline dsp::ModuleParameter& RecordOf(engine::StereoPanWithDryWet& wrapper, uint32_t local)
{
    if (local == engine::StereoPanWithDryWet::kDryWetIndex)
        return wrapper.GetOwnParameterRecord(0);
    dsp::StereoPan& pan = wrapper.GetWrapped();
    if (local < dsp::StereoPan::kSplitterOffset)
        return pan.GetLfo().GetParameterRecord(local);
    if (local < dsp::StereoPan::kOwnOffset)
        return pan.GetSplitter().GetParameterRecord(local - dsp::StereoPan::kSplitterOffset);
    return pan.GetOwnParameterRecord(local - dsp::StereoPan::kOwnOffset);
}

// The record behind a slot's flat index in a type band.
template <class Slot> dsp::ModuleParameter& SlotRecord(Slot& slot, uint32_t flat)
{
    dsp::ModuleParameter* record = nullptr;
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        (void)((flat >= Slot::kMemberOffsets[I] && flat < Slot::kMemberOffsets[I + 1]
                    ? (record = &RecordOf(slot.template GetMember<I>(), flat - Slot::kMemberOffsets[I]), true)
                    : false) ||
               ...);
    }
    (std::make_index_sequence<Slot::kNumTypes>{});
    return *record;
}

// The normalised "ModuleType" value in the middle of type t's step.
template <class Slot> float TypeValue(uint32_t type) noexcept
{
    return (static_cast<float>(type) + 0.5f) / static_cast<float>(Slot::kNumTypes);
}

} // namespace Velkaro::Testing

#include "tests/support/AllocationCounter.h"

#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace Velkaro::Testing
{

// A flat index of a slot, the name it carries and whether a record owns it.
struct IndexCase
{
    uint32_t index;
    const char* name;
    bool reaches;
};

// Setting an owned index reaches its record at both ends of the range; an
// index outside every band is refused and reads 0.
template <class Slot> void ExpectNamesAndReaches(Slot& slot, const IndexCase& c)
{
    EXPECT_EQ(slot.GetParameterName(c.index), c.name);
    EXPECT_EQ(slot.SetParameter(c.index, 0.0f), c.reaches);
    EXPECT_EQ(slot.SetParameter(c.index, 1.0f), c.reaches);
    EXPECT_FLOAT_EQ(slot.GetParameter(c.index), c.reaches ? 1.0f : 0.0f);
}

// The member indices whose value moved when `index` was set to `value`.
template <class Slot> std::vector<uint32_t> MemberIndicesChangedBy(Slot& slot, uint32_t index, float value)
{
    std::vector<float> before;
    for (uint32_t i = 0; i < Slot::kMemberParameterCount; ++i)
        before.push_back(slot.GetParameter(i));
    EXPECT_TRUE(slot.SetParameter(index, value));
    std::vector<uint32_t> changed;
    for (uint32_t i = 0; i < Slot::kMemberParameterCount; ++i)
        if (slot.GetParameter(i) != before[i])
            changed.push_back(i);
    return changed;
}

struct Setting
{
    uint32_t index;
    float normalized;
};

// One effect type of a slot and the settings that make it clearly audible.
struct TypeCase
{
    const char* label;
    uint32_t type;
    std::vector<Setting> settings;
};

inline std::string TypeCaseName(const ::testing::TestParamInfo<TypeCase>& info)
{
    return info.param.label;
}

template <class Slot>
std::unique_ptr<Slot> MakeSlot(const char* name, float rate, const std::vector<Setting>& settings = {})
{
    auto slot = std::make_unique<Slot>(name);
    slot->SetSampleRate(rate);
    for (const Setting& s : settings)
        slot->SetParameter(s.index, s.normalized);
    return slot;
}

template <class Slot> void SelectType(Slot& slot, uint32_t type)
{
    slot.SetParameter(Slot::OwnIndex(Slot::kModuleType), TypeValue<Slot>(type));
}

// A new slot, no type selected, hands its input on untouched.
template <class Slot> void ExpectNewSlotPassesItsInputThrough(const char* name)
{
    auto slot = MakeSlot<Slot>(name, 44100.0f);
    BlockDriver driver(*slot, Slot::kNumInputs, 44100.0f);
    driver.RunSeconds(0.05);
    for (uint32_t c = 0; c < 2; ++c)
        EXPECT_EQ(driver.mOut[c], driver.mIn[c]);
}

// Whether a new slot accepts a block carrying `numInputs` inputs.
template <class Slot> bool AcceptsABlockWithInputs(const char* name, uint32_t numInputs)
{
    auto slot = MakeSlot<Slot>(name, 44100.0f);
    BlockDriver driver(*slot, numInputs, 44100.0f);
    return driver.RunBlock();
}

// Relative RMS difference between output and input once the type has run
// for 0.1 s; every output sample is also checked to be written and finite.
template <class Slot> double TypeDifferenceFromDry(const TypeCase& c, const char* name)
{
    constexpr float kRate = 44100.0f;
    auto slot = MakeSlot<Slot>(name, kRate, c.settings);
    SelectType(*slot, c.type);
    BlockDriver driver(*slot, Slot::kNumInputs, kRate);
    driver.RunSeconds(0.5);
    EXPECT_EQ(slot->GetActiveType(), c.type);
    EXPECT_TRUE(driver.AllFiniteWithin(100.0f));
    return driver.RelativeDifference(static_cast<std::size_t>(0.1 * kRate));
}

// A type played for 0.3 s, then silence until the slot rests (at most 40
// s), a second of rest, then the signal again for 0.2 s. Beside it run a
// twin that never rests, and a slot that never rests either but is reset
// where the first one came to rest and then hears nothing until the second
// phrase: what resting is to equal.
struct RestMeasure
{
    bool rested = false;
    // First output sample at which the resting slot and its twin differ
    // (the whole first phrase and its silence when they never do), and the
    // sample the slot came to rest at.
    std::size_t firstDifference = 0;
    std::size_t restFrame = 0;
    // The twin's loudest sample from the rest to the second phrase (what
    // resting left out), and in the last second of the wait.
    float leftOut = 0.0f;
    float lastSecond = 0.0f;
    // The rested slot wrote exact silence while it rested.
    bool silentWhileResting = true;
    // First sample of the second phrase at which the rested slot and the
    // slot reset at the rest differ (the phrase's length when none does).
    std::size_t wakeFirstDifference = 0;
    bool WakeMatches() const noexcept
    {
        return wakeFirstDifference == static_cast<std::size_t>(0.2 * 44100.0);
    }
};

template <class Slot> RestMeasure MeasureRest(const TypeCase& c, const char* name)
{
    constexpr float kRate = 44100.0f;
    constexpr double kPhrase = 0.3;
    constexpr double kLongestWait = 40.0;
    const SignalFunction silence = [](uint32_t, uint64_t, float) { return 0.0f; };

    auto resting = MakeSlot<Slot>(name, kRate, c.settings);
    auto twin = MakeSlot<Slot>(name, kRate, c.settings);
    auto reset = MakeSlot<Slot>(name, kRate, c.settings);
    twin->SetRestAllowed(false);
    reset->SetRestAllowed(false);
    SelectType(*resting, c.type);
    SelectType(*twin, c.type);
    SelectType(*reset, c.type);
    BlockDriver a(*resting, Slot::kNumInputs, kRate);
    BlockDriver b(*twin, Slot::kNumInputs, kRate);
    BlockDriver r(*reset, Slot::kNumInputs, kRate);
    const SignalFunction phrase = a.mSignal;

    RestMeasure m;
    a.RunSeconds(kPhrase);
    b.RunSeconds(kPhrase);
    r.RunSeconds(kPhrase);
    a.mSignal = silence;
    b.mSignal = silence;
    r.mSignal = silence;
    const uint64_t waitEnd = a.mFrame + static_cast<uint64_t>(kLongestWait * kRate);
    while (a.mFrame < waitEnd && !resting->IsAtRest())
    {
        a.RunBlock();
        b.RunBlock();
        r.RunBlock();
    }
    m.rested = resting->IsAtRest();
    for (uint32_t ch = 0; ch < 2; ++ch)
        for (std::size_t i = b.Size() - static_cast<std::size_t>(kRate); i < b.Size(); ++i)
            m.lastSecond = std::max(m.lastSecond, std::fabs(b.mOut[ch][i]));
    m.restFrame = a.Size();
    reset->Reset(true);

    const std::size_t restStart = a.Size();
    a.RunSeconds(1.0);
    b.RunSeconds(1.0);
    for (uint32_t ch = 0; ch < 2; ++ch)
        for (std::size_t i = restStart; i < a.Size(); ++i)
            m.silentWhileResting = m.silentWhileResting && a.mOut[ch][i] == 0.0f;
    m.firstDifference = a.Size();
    for (uint32_t ch = 0; ch < 2; ++ch)
        for (std::size_t i = 0; i < a.Size(); ++i)
            if (a.mOut[ch][i] != b.mOut[ch][i])
            {
                m.firstDifference = std::min(m.firstDifference, i);
                break;
            }
    for (uint32_t ch = 0; ch < 2; ++ch)
        for (std::size_t i = m.restFrame; i < b.Size(); ++i)
            m.leftOut = std::max(m.leftOut, std::fabs(b.mOut[ch][i]));

    const std::size_t wake = a.Size();
    const std::size_t resetWake = r.Size();
    a.mSignal = phrase;
    r.mSignal = phrase;
    r.mFrame = a.mFrame;
    a.RunSeconds(0.2);
    r.RunSeconds(0.2);
    const std::size_t length = static_cast<std::size_t>(0.2 * kRate);
    m.wakeFirstDifference = length;
    for (uint32_t ch = 0; ch < 2; ++ch)
        for (std::size_t i = 0; i < length; ++i)
            if (a.mOut[ch][wake + i] != r.mOut[ch][resetWake + i])
            {
                m.wakeFirstDifference = std::min(m.wakeFirstDifference, i);
                break;
            }
    return m;
}

// Two slots of one type reset alike: one hears `silence` seconds of
// silence first (shorter than the rest hold), the other nothing; then both
// play the same phrase for 0.3 s. The first sample of the phrase at which
// they differ; kNoDifference when none does.
inline constexpr std::size_t kNoDifference = static_cast<std::size_t>(-1);

template <class Slot>
std::size_t FirstDifferenceAfterSilenceFromReset(const TypeCase& c, const char* name, double silence)
{
    constexpr float kRate = 44100.0f;
    const SignalFunction quiet = [](uint32_t, uint64_t, float) { return 0.0f; };
    auto waited = MakeSlot<Slot>(name, kRate, c.settings);
    auto prompt = MakeSlot<Slot>(name, kRate, c.settings);
    SelectType(*waited, c.type);
    SelectType(*prompt, c.type);
    BlockDriver a(*waited, Slot::kNumInputs, kRate);
    BlockDriver b(*prompt, Slot::kNumInputs, kRate);
    const SignalFunction phrase = a.mSignal;
    a.mSignal = quiet;
    b.mSignal = quiet;
    a.RunSeconds(0.05);
    b.RunSeconds(0.05);
    waited->Reset(true);
    prompt->Reset(true);
    a.RunSeconds(silence);
    const std::size_t startA = a.Size();
    const std::size_t startB = b.Size();
    a.mSignal = phrase;
    b.mSignal = phrase;
    b.mFrame = a.mFrame;
    a.RunSeconds(0.3);
    b.RunSeconds(0.3);
    const std::size_t length = std::min(a.Size() - startA, b.Size() - startB);
    std::size_t first = kNoDifference;
    for (uint32_t ch = 0; ch < 2; ++ch)
        for (std::size_t i = 0; i < length; ++i)
            if (a.mOut[ch][startA + i] != b.mOut[ch][startB + i])
            {
                first = std::min(first, i);
                break;
            }
    return first;
}

// Largest sample-to-sample step of the settled output (either side of a
// change), of the type's own start from a cleared state (a delay line that
// fills starts its echo at once, whatever the slot does) and during the
// changes themselves. A click-free slot keeps the last within the others.
struct ClickMeasure
{
    float steady = 0.0f;
    float onset = 0.0f;
    float transition = 0.0f;

    float Bound() const noexcept { return 1.5f * std::max(steady, onset) + 0.002f; }
};

// Mode 0: type changes with "FadeOnModuleChange" on, from no effect to the
// type and back. Mode 1: "Bypass" on and off with "CrossfadeOnBypass" on.
template <class Slot> ClickMeasure MeasureClicks(const TypeCase& c, const char* name, bool bypass)
{
    constexpr float kRate = 44100.0f;
    // Both fades with a block to spare: 2 x 0.025 s for a type change,
    // 0.05 s for a bypass crossfade.
    constexpr std::size_t kWindow = static_cast<std::size_t>(0.06 * kRate);
    constexpr std::size_t kTail = static_cast<std::size_t>(0.1 * kRate);
    auto slot = MakeSlot<Slot>(name, kRate, c.settings);
    slot->SetParameter(Slot::OwnIndex(Slot::kFadeOnModuleChange), 1.0f);
    slot->SetParameter(Slot::OwnIndex(Slot::kCrossfadeOnBypass), 1.0f);
    if (bypass)
        SelectType(*slot, c.type);
    BlockDriver driver(*slot, Slot::kNumInputs, kRate);
    driver.mSignal = [](uint32_t ch, uint64_t i, float rate) { return SmoothSignal(ch, i, rate); };

    ClickMeasure m;
    driver.RunSeconds(0.3);
    m.steady = driver.LargestJump(driver.Size() - kTail, driver.Size());

    std::size_t start = driver.Size();
    if (bypass)
        slot->SetParameter(Slot::OwnIndex(Slot::kBypass), 1.0f);
    else
        SelectType(*slot, c.type);
    driver.RunSeconds(0.3);
    m.transition = driver.LargestJump(start, start + kWindow);
    m.steady = std::max(m.steady, driver.LargestJump(driver.Size() - kTail, driver.Size()));

    start = driver.Size();
    if (bypass)
        slot->SetParameter(Slot::OwnIndex(Slot::kBypass), 0.0f);
    else
        SelectType(*slot, 0);
    driver.RunSeconds(0.2);
    m.transition = std::max(m.transition, driver.LargestJump(start, start + kWindow));
    m.steady = std::max(m.steady, driver.LargestJump(driver.Size() - kTail, driver.Size()));
    EXPECT_TRUE(driver.AllFiniteWithin(100.0f));

    // The type's own start, at eight phases of the input: an echo that
    // begins abruptly jumps by as much as the signal holds at that moment.
    for (uint64_t phase = 0; phase < 8; ++phase)
    {
        auto reference = MakeSlot<Slot>(name, kRate, c.settings);
        SelectType(*reference, c.type);
        BlockDriver started(*reference, Slot::kNumInputs, kRate);
        started.mSignal = driver.mSignal;
        started.mFrame = phase * 55;
        started.RunSeconds(0.12);
        m.onset = std::max(m.onset, started.LargestJump(0, started.Size()));
    }
    return m;
}

// Every parameter of the type's band at its normalised end: 0, 1, or
// alternating 0 and 1 by index. The bound is far above any level a stable
// type reaches (the equaliser with its eight bands stacked at +15 dB at the
// top of the audio band lifts that narrow band by 120 dB) and far below
// where a type that runs away ends within the run.
enum class RangeEnds
{
    kAllLow,
    kAllHigh,
    kAlternating,
};

template <class Slot>
bool StaysFiniteAtRangeEnds(uint32_t type, RangeEnds ends, const char* name, float limit)
{
    constexpr float kRate = 44100.0f;
    auto slot = MakeSlot<Slot>(name, kRate);
    for (uint32_t i = Slot::kMemberOffsets[type]; i < Slot::kMemberOffsets[type + 1]; ++i)
    {
        const float v = ends == RangeEnds::kAllLow    ? 0.0f
                        : ends == RangeEnds::kAllHigh ? 1.0f
                                                      : static_cast<float>(i % 2);
        slot->SetParameter(i, v);
    }
    slot->SetParameter(Slot::OwnIndex(Slot::kModuleType), TypeValue<Slot>(type));
    BlockDriver driver(*slot, Slot::kNumInputs, kRate);
    driver.mSignal = [](uint32_t ch, uint64_t i, float rate) { return TestSignal(ch, i, rate, 1.0f); };
    driver.RunSeconds(0.3);
    return slot->GetActiveType() == type && driver.AllFiniteWithin(limit);
}

// Heap allocations while a slot cycles through every type with and without
// fades and is bypassed with and without a crossfade.
template <class Slot> std::size_t AllocationsAcrossTypeChanges(const char* name, float rate)
{
    auto slot = MakeSlot<Slot>(name, rate);
    BlockDriver driver(*slot, Slot::kNumInputs, rate);
    // The recording vectors grow; keep them out of the count.
    driver.mIn[0].reserve(1 << 22);
    driver.mIn[1].reserve(1 << 22);
    driver.mOut[0].reserve(1 << 22);
    driver.mOut[1].reserve(1 << 22);
    driver.RunBlock();

    ScopedAllocationCount count;
    for (uint32_t fade = 0; fade < 2; ++fade)
    {
        slot->SetParameter(Slot::OwnIndex(Slot::kFadeOnModuleChange), static_cast<float>(fade));
        slot->SetParameter(Slot::OwnIndex(Slot::kCrossfadeOnBypass), static_cast<float>(fade));
        for (uint32_t type = 0; type < Slot::kNumTypes; ++type)
        {
            SelectType(*slot, type);
            for (uint32_t b = 0; b < 40; ++b)
                driver.RunBlock();
            slot->SetParameter(Slot::OwnIndex(Slot::kBypass), 1.0f);
            for (uint32_t b = 0; b < 30; ++b)
                driver.RunBlock();
            slot->SetParameter(Slot::OwnIndex(Slot::kBypass), 0.0f);
            for (uint32_t b = 0; b < 10; ++b)
                driver.RunBlock();
        }
    }
    return count.GetCount();
}

// A mapped or discrete record as a slot set it up.
struct RecordCase
{
    uint32_t index;
    uint32_t kind; // ModuleParameter kind, or kAnyKind when the slot keeps the type's own
    float low;
    float high;
    float normalized; // kAny: not checked
    float plain;      // kAny: not checked
};
inline constexpr uint32_t kAnyKind = 0xFFFFFFFFu;
inline constexpr float kAny = -12345.0f;

template <class Slot> void ExpectRecord(Slot& slot, const RecordCase& c)
{
    dsp::ModuleParameter& record = SlotRecord(slot, c.index);
    const auto close = [](float a, float b)
    { return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(b)); };
    if (c.kind != kAnyKind)
    {
        EXPECT_EQ(record.GetKind(), c.kind);
        EXPECT_TRUE(close(record.GetLow(), c.low)) << record.GetLow();
        EXPECT_TRUE(close(record.GetHigh(), c.high)) << record.GetHigh();
        EXPECT_FALSE(record.IsInverted());
    }
    const float normalized = record.GetNormalizedValue();
    const float plain = record.GetPlainValue();
    if (c.normalized != kAny)
        EXPECT_TRUE(close(normalized, c.normalized)) << normalized;
    if (c.plain != kAny)
        EXPECT_TRUE(close(plain, c.plain)) << plain;
    // The plain value is the one the normalised value gives: what the host
    // shows is what the effect plays.
    EXPECT_TRUE(close(record.NormalizedToPlain(normalized), plain))
        << record.NormalizedToPlain(normalized) << " vs " << plain;
}

// An exponential curve of the slot, as its Part of the chain gives it: halfway
// along the knob a curve of shape s over low..high stands at
// low + (high - low) * (e^(s/2) - 1) / (e^s - 1).
struct CurveCase
{
    uint32_t index;
    float low;
    float high;
    double shape;
};

template <class Slot> void ExpectHalfwayOnCurve(Slot& slot, const CurveCase& c)
{
    const double expected = c.low + (c.high - c.low) * std::expm1(c.shape / 2.0) / std::expm1(c.shape);
    const float plain = SlotRecord(slot, c.index).NormalizedToPlain(0.5f);
    EXPECT_NEAR(plain, expected, 1e-4 * std::max(1.0, std::fabs(expected))) << "local index " << c.index;
}

// The equaliser's low and high cuts, each alone, at the ends and the middle
// of their knobs: a sine at the frequency the knob shows comes out 3 dB down
// (a flat corner), two octaves into the stop band about 24 dB down, two
// octaves into the pass band unchanged.
template <class Slot>
void ExpectEqualiserCutsAtTheKnobsFrequency(const char* name, uint32_t eqType,
                                            const std::vector<Setting>& mix)
{
    struct CutCase
    {
        const char* label;
        bool highCut;
        float knob; // normalised
        double hz;  // the frequency the knob shows
    };
    const CutCase cases[] = {
        {"low cut at its bottom", false, 0.0f, 20.0},  {"low cut in the middle", false, 0.5f, 967.6},
        {"low cut at its top", false, 1.0f, 20000.0},  {"high cut at its bottom", true, 0.0f, 20.0},
        {"high cut in the middle", true, 0.5f, 967.6}, {"high cut at its top", true, 1.0f, 20000.0},
    };
    constexpr float kRate = 48000.0f;
    const uint32_t eq = Slot::TypeOffset(static_cast<typename Slot::Type>(eqType));
    for (const CutCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        const auto levelAt = [&](double hz)
        {
            auto slot = MakeSlot<Slot>(name, kRate, mix);
            SelectType(*slot, eqType);
            slot->SetParameter(eq + dsp::ParamEq::kLFShelvOn, 0.0f);
            slot->SetParameter(eq + dsp::ParamEq::kHFShelvOn, 0.0f);
            for (uint32_t peak = 0; peak < dsp::ParamEq::kPeakCount; ++peak)
                slot->SetParameter(eq + dsp::ParamEq::kPeakOn1 + peak, 0.0f);
            slot->SetParameter(eq + (c.highCut ? dsp::ParamEq::kLPOn : dsp::ParamEq::kHPOn), 1.0f);
            slot->SetParameter(eq + (c.highCut ? dsp::ParamEq::kLPCutoff : dsp::ParamEq::kHPCutoff), c.knob);
            BlockDriver driver(*slot, Slot::kNumInputs, kRate);
            driver.mSignal = [hz](uint32_t, uint64_t i, float rate) {
                return 0.5f * static_cast<float>(
                                  std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
            };
            driver.RunSeconds(1.0);
            const std::size_t from = driver.Size() / 2;
            return 20.0 * std::log10(driver.Rms(from, driver.Size()) / (0.5 / std::sqrt(2.0)));
        };
        EXPECT_NEAR(levelAt(c.hz), -3.0, 0.3) << "at the corner, " << c.hz << " Hz";
        const double stop = c.highCut ? c.hz * 4.0 : c.hz / 4.0;
        const double pass = c.highCut ? c.hz / 4.0 : c.hz * 4.0;
        if (stop > 5.0 && stop < 0.45 * kRate)
            EXPECT_LT(levelAt(stop), -20.0) << "two octaves into the stop band, " << stop << " Hz";
        if (pass > 5.0 && pass < 0.45 * kRate)
            EXPECT_NEAR(levelAt(pass), 0.0, 0.5) << "two octaves into the pass band, " << pass << " Hz";
    }
}

} // namespace Velkaro::Testing

// The sound checks every effect slot passes, for a slot class `SlotClass`
// named `slotName`: each of `typeCases` (a std::vector<TypeCase>) alters the
// sound and changes type and bypass without a click, every type stays finite
// and written at its range ends, and type changes and bypass allocate
// nothing. The suites are <Prefix>Type, <Prefix>RangeEnds and <Prefix>.
#define TAVORIN_EFFECT_SLOT_SOUND_TESTS(Prefix, SlotClass, slotName, typeCases)                              \
    class Prefix##Type : public ::testing::TestWithParam<::Velkaro::Testing::TypeCase>                       \
    {                                                                                                        \
    };                                                                                                       \
                                                                                                             \
    TEST_P(Prefix##Type, SelectedTypeAltersTheSound)                                                         \
    {                                                                                                        \
        EXPECT_GT(::Velkaro::Testing::TypeDifferenceFromDry<SlotClass>(GetParam(), slotName), 0.1);          \
    }                                                                                                        \
                                                                                                             \
    TEST_P(Prefix##Type, TypeChangeWithFadeDoesNotClick)                                                     \
    {                                                                                                        \
        const ::Velkaro::Testing::ClickMeasure m =                                                           \
            ::Velkaro::Testing::MeasureClicks<SlotClass>(GetParam(), slotName, false);                       \
        EXPECT_LE(m.transition, m.Bound()) << "steady " << m.steady << ", onset " << m.onset;                \
    }                                                                                                        \
                                                                                                             \
    TEST_P(Prefix##Type, BypassCrossfadeDoesNotClick)                                                        \
    {                                                                                                        \
        const ::Velkaro::Testing::ClickMeasure m =                                                           \
            ::Velkaro::Testing::MeasureClicks<SlotClass>(GetParam(), slotName, true);                        \
        EXPECT_LE(m.transition, m.Bound()) << "steady " << m.steady << ", onset " << m.onset;                \
    }                                                                                                        \
                                                                                                             \
    /* The tail rings out bit for bit as in a slot that never rests, what                                    \
       resting leaves out is below -120 dBFS, and the next phrase sounds as                                  \
       from a slot reset where the tail ended. */                                                            \
    TEST_P(Prefix##Type, RestsOnlyOnceItsTailHasRungOutAndWakesAsIfResetThere)                               \
    {                                                                                                        \
        const ::Velkaro::Testing::RestMeasure m =                                                            \
            ::Velkaro::Testing::MeasureRest<SlotClass>(GetParam(), slotName);                                \
        ASSERT_TRUE(m.rested) << "last second's peak " << m.lastSecond;                                      \
        EXPECT_GE(m.firstDifference, m.restFrame) << "resting at " << m.restFrame;                           \
        EXPECT_LT(m.leftOut, 1.0e-6f);                                                                       \
        EXPECT_TRUE(m.silentWhileResting);                                                                   \
        EXPECT_TRUE(m.WakeMatches()) << "first difference at " << m.wakeFirstDifference;                     \
    }                                                                                                        \
                                                                                                             \
    /* A reset slot rests until sound reaches it: silence a host plays after                                 \
       the reset (a session sitting open before its export) moves none of its                                \
       modulation, so the first phrase sounds the same however long it came. */                              \
    TEST_P(Prefix##Type, SilenceAfterAResetLeavesTheFirstPhraseAsItWas)                                      \
    {                                                                                                        \
        for (const double silence : {0.5, 3.0})                                                              \
            EXPECT_EQ(::Velkaro::Testing::FirstDifferenceAfterSilenceFromReset<SlotClass>(                   \
                          GetParam(), slotName, silence),                                                    \
                      ::Velkaro::Testing::kNoDifference)                                                     \
                << silence << " s of silence first";                                                         \
    }                                                                                                        \
                                                                                                             \
    INSTANTIATE_TEST_SUITE_P(EveryEffect, Prefix##Type, ::testing::ValuesIn(typeCases),                      \
                             ::Velkaro::Testing::TypeCaseName);                                              \
                                                                                                             \
    class Prefix##RangeEnds                                                                                  \
        : public ::testing::TestWithParam<std::tuple<uint32_t, ::Velkaro::Testing::RangeEnds>>               \
    {                                                                                                        \
    };                                                                                                       \
                                                                                                             \
    TEST_P(Prefix##RangeEnds, StaysFiniteAndWritesBothOutputs)                                               \
    {                                                                                                        \
        const auto [type, ends] = GetParam();                                                                \
        EXPECT_TRUE(::Velkaro::Testing::StaysFiniteAtRangeEnds<SlotClass>(type, ends, slotName, 1.0e6f));    \
    }                                                                                                        \
                                                                                                             \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        EveryType, Prefix##RangeEnds,                                                                        \
        ::testing::Combine(::testing::Range(0u, SlotClass::kNumTypes),                                       \
                           ::testing::Values(::Velkaro::Testing::RangeEnds::kAllLow,                         \
                                             ::Velkaro::Testing::RangeEnds::kAllHigh,                        \
                                             ::Velkaro::Testing::RangeEnds::kAlternating)));                 \
                                                                                                             \
    TEST(Prefix, TypeChangesAndBypassAllocateNothing)                                                        \
    {                                                                                                        \
        for (const float rate : {44100.0f, 192000.0f})                                                       \
            EXPECT_EQ(::Velkaro::Testing::AllocationsAcrossTypeChanges<SlotClass>(slotName, rate), 0u)       \
                << rate;                                                                                     \
    }
