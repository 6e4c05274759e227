#pragma once

#include "basictools/math/mapping/ParamMapping.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/framework/Module.h"
#include "dsplib/framework/ModuleParameter.h"
#include "dsplib/framework/ProcessBlock.h"
#include "engine/voices/IModulationListener.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <xmmintrin.h>

namespace Velkaro::dsp
{

// Written into the marker float in front of a destination row while the
// destination is modulated; 0 while it is not. Readers only test for non-zero.
inline constexpr float kModulatedMarker = 1.23456f;

// Non-finite values become 0, so an overflowing or NaN source never reaches
// a modulated module (which would turn it into a NaN parameter or sample).
inline float FiniteOrZero(float value) noexcept
{
    return std::isfinite(value) ? value : 0.0f;
}

inline void ZeroNonFinite(float* row, uint32_t count) noexcept
{
    for (uint32_t i = 0; i < count; ++i)
        row[i] = FiniteOrZero(row[i]);
}

// Calls f(index) for every set bit of mask, lowest first.
template <class F> inline void ForEachBit(uint64_t mask, F&& f) noexcept
{
    while (mask != 0)
    {
        const uint32_t index = static_cast<uint32_t>(std::countr_zero(mask));
        mask &= mask - 1;
        f(index);
    }
}

// A modulation matrix of S sources by D destinations: the entry settings, the
// bookkeeping of which source reaches which destination, the per-block update
// and the parameter face. Entry e = d x S + s joins destination d and source
// s; it has an amount (plain, -1..1), an on/off switch and an optional side
// chain: another source whose first value of the block scales the entry by
// F = 1 - c + c y (side-chain amount c > 0) or 1 + c y (c < 0).
//
// Parameters, 4 x S x D in four blocks of S x D, parameter e of each block
// addressing entry e: amounts, switches, side-chain steps (0 none, k source
// k - 1) and side-chain amounts.
//
// The kinds (mono and per-voice) own the value rows; this base decides which
// destinations are dirty and leaves the sums to ComputeDestinations.
//
// Threading: no locks; parameter changes, source writes and blocks all come
// from the audio thread, one after the other. Allocation only in the
// constructor and SetSampleRate; everything else is noexcept and
// allocation-free. Not copyable: the kinds keep pointers into their rows.
template <uint32_t S, uint32_t D> class ModulationsBase : public Module
{
    static_assert(S > 0 && S < 64 && D > 0 && D < 64, "sources and destinations are held in 64-bit masks");

public:
    static constexpr uint32_t kNumSources = S;
    static constexpr uint32_t kNumDestinations = D;
    static constexpr uint32_t kNumEntries = S * D;
    static constexpr uint32_t kParameterCount = 4 * kNumEntries;

    // First local index of each parameter block.
    static constexpr uint32_t kAmountOffset = 0;
    static constexpr uint32_t kActivatedOffset = kNumEntries;
    static constexpr uint32_t kSideChainOffset = 2 * kNumEntries;
    static constexpr uint32_t kSideChainAmountOffset = 3 * kNumEntries;

    // The stored side-chain source of an entry without side chain.
    static constexpr uint32_t kNoSideChain = S;

    static constexpr uint64_t kAllSources = (uint64_t{1} << S) - 1;
    static constexpr uint64_t kAllDestinations = (uint64_t{1} << D) - 1;

    static constexpr uint32_t EntryIndex(uint32_t destination, uint32_t source) noexcept
    {
        return destination * S + source;
    }
    // The bits of sources first..last-1 (last at most S).
    static constexpr uint64_t SourceRange(uint32_t first, uint32_t last) noexcept
    {
        return ((uint64_t{1} << last) - 1) & ~((uint64_t{1} << first) - 1);
    }

    // Every entry switched on with amount 0 and no side chain. The two masks
    // give the sources to treat as changed before the first block and those
    // that change every block.
    ModulationsBase(std::string name, uint64_t changedSources, uint64_t alwaysChangingSources);
    ~ModulationsBase() override = default;

    ModulationsBase(const ModulationsBase&) = delete;
    ModulationsBase& operator=(const ModulationsBase&) = delete;
    ModulationsBase(ModulationsBase&&) = delete;
    ModulationsBase& operator=(ModulationsBase&&) = delete;

    // Normalised set: amounts and side-chain amounts through their linear
    // mappings, switches on above 0.5, side-chain step int(n x (S + 1))
    // clamped to 0..S. NaN and indices beyond the blocks are ignored; always
    // true.
    bool SetParameter(uint32_t index, float normalized) noexcept override;
    // Plain set, block by block: amount, switch (on above 0.5), side-chain
    // step (truncated toward zero), side-chain amount. NaN is ignored.
    bool SetParameterPlain(uint32_t index, float plain) noexcept override;
    // Amounts mapped back, switches 1 or 0, side-chain (0 or source + 1) / S;
    // 0 beyond the blocks.
    float GetParameter(uint32_t index) noexcept override;
    // Module name and "_" (when the name is not empty), destination name,
    // "_", source name, then "_Amount", "_Activated", "_SideChain" or
    // "_SideChainAmount"; empty beyond the blocks.
    std::string GetParameterName(uint32_t index) const override;
    uint32_t GetParameterCount() const noexcept override { return kParameterCount; }
    // The cells keep plain arrays, not records: one shared record per block
    // describes every cell of it (for what lists the parameter table).
    const ModuleParameter* FindParameterRecord(uint32_t index) const noexcept override
    {
        return index < kParameterCount ? &BlockRecords()[index / kNumEntries] : nullptr;
    }

    // The direct setters. Each takes entry e (0..S x D - 1) or, equally, the
    // local parameter index of its own block (block offset + e); anything
    // else is ignored, as is a NaN. Amounts are kept within -1..1.
    void SetAmount(uint32_t entry, float amount) noexcept;
    void SetActivated(uint32_t entry, bool on) noexcept;
    // step 0: no side chain; step k in 1..S: source k - 1. A step outside
    // 0..S means no side chain as well (it never reaches a table index).
    void SetSideChain(uint32_t entry, int32_t step) noexcept;
    void SetSideChainAmount(uint32_t entry, float amount) noexcept;

    float GetAmount(uint32_t entry) const noexcept { return entry < kNumEntries ? mAmounts[entry] : 0.0f; }
    float GetEffectiveAmount(uint32_t entry) const noexcept
    {
        return entry < kNumEntries ? mEffectiveAmounts[entry] : 0.0f;
    }
    bool IsActivated(uint32_t entry) const noexcept
    {
        return entry < kNumEntries && (mActivated[entry % S] >> (entry / S) & 1u) != 0;
    }
    // The side-chain source of an entry, kNoSideChain when it has none.
    uint32_t GetSideChainSource(uint32_t entry) const noexcept
    {
        return entry < kNumEntries ? static_cast<uint32_t>(mSideChainSource[entry]) : kNoSideChain;
    }
    float GetSideChainAmount(uint32_t entry) const noexcept
    {
        return entry < kNumEntries ? mSideChainAmounts[entry] : 0.0f;
    }
    // A cell's plain value as stored: amount, switch as 1 or 0, side-chain
    // source + 1 (0 for none), side-chain amount. Beyond the blocks out is
    // left as it is.
    void GetPlainValueByIndex(uint32_t index, float& out) const noexcept;
    // How many contributing entries of destination d take source s as their
    // side chain.
    int32_t GetSideChainUses(uint32_t destination, uint32_t source) const noexcept
    {
        return destination < D && source < S ? mSideChainUses[EntryIndex(destination, source)] : 0;
    }
    // Bit d: source s reaches destination d, directly or as a side chain.
    uint64_t GetUsedBy(uint32_t source) const noexcept { return source < S ? mUsedBy[source] : 0; }
    // A destination is active while some source reaches it. The marker of its
    // row follows at the next block (IsDestinationModulated).
    bool IsDestinationActive(uint32_t destination) const noexcept;
    virtual bool IsDestinationModulated(uint32_t destination) const noexcept = 0;

    // The owner marks the sources it wrote since the last block.
    void MarkSourcesChanged(uint64_t sources) noexcept { mChangedSources |= sources & kAllSources; }
    uint64_t GetChangedSources() const noexcept { return mChangedSources; }
    uint64_t GetAlwaysChangingSources() const noexcept { return mAlwaysChangingSources; }
    uint64_t GetDirtyDestinations() const noexcept { return mDirtyDestinations; }

    // Destinations whose sums a block leaves for ProcessLate: an owner whose
    // modules write some sources between the two calls (a voice's envelopes
    // and LFO) has the destinations read after them summed from the values
    // just written. None by default: Process sums every dirty destination.
    void SetLateDestinations(uint64_t destinations) noexcept
    {
        mLateDestinations = destinations & kAllDestinations;
    }
    uint64_t GetLateDestinations() const noexcept { return mLateDestinations; }
    // Sums the late destinations the last Process found dirty, from the
    // sources as they now stand; once per block, after Process.
    void ProcessLate() noexcept
    {
        const uint64_t late = mPendingLate;
        mPendingLate = 0;
        if (late != 0)
            ComputeDestinations(late, mLastFrames);
    }

    // One listener per destination (null for none; not owned), told whenever
    // the destination's active state flips.
    void SetDestinationListener(uint32_t destination, IModulationListener* listener) noexcept
    {
        if (destination < D)
            mListeners[destination] = listener;
    }

    // "Src" / "Dst" followed by the index counted from 1.
    virtual std::string GetSourceName(uint32_t source) const;
    virtual std::string GetDestinationName(uint32_t destination) const;

protected:
    // Entry settings and rows survive a reset.
    void ResetImpl(bool) noexcept override {}
    // Markers of the entries changed since the last block, then the sums of
    // every destination touched by a changed entry, a changed source or a new
    // frame count.
    bool ProcessImpl(ProcessBlock& block) noexcept override;

    virtual void OnSourcesChanged(uint64_t) noexcept {}
    virtual void ComputeDestinations(uint64_t destinations, uint32_t frames) noexcept = 0;
    virtual void UpdateMarkers(uint64_t destinations) noexcept = 0;

    float MarkerOf(uint32_t destination) const noexcept
    {
        return IsDestinationActive(destination) ? kModulatedMarker : 0.0f;
    }

    // The factor F of entry e from the first values of the given source rows
    // (one pointer per source): 1 without a side chain.
    float SideChainFactor(uint32_t entry, const float* const* sourceRows) const noexcept;

    // Sum over sources first..last-1 of x_s[0] x a x F for destination d:
    // the block value of a destination fed by one value per source.
    float SumFirstValues(uint32_t destination, const float* const* sourceRows, uint32_t first,
                         uint32_t last) const noexcept;

    // Adds x_s[i] x a x F of sources first..last-1 to row for destination d,
    // over count samples (a multiple of 4): the audio-rate sum.
    void AccumulateSources(float* row, uint32_t destination, const float* const* sourceRows, uint32_t first,
                           uint32_t last, uint32_t count) const noexcept;

private:
    static uint32_t ToEntry(uint32_t index, uint32_t blockOffset) noexcept;
    static bool SameValue(float a, float b) noexcept { return a == b || (std::isnan(a) && std::isnan(b)); }
    static float ClampAmount(float amount) noexcept
    {
        return amount < -1.0f ? -1.0f : (amount > 1.0f ? 1.0f : amount);
    }
    static int32_t PlainToStep(float plain) noexcept;

    void RefreshUsedBy(uint32_t destination, uint32_t source) noexcept;
    // Counts one side-chain use of entry e up (now contributing) or down.
    void CountSideChainUse(uint32_t entry, bool contributing) noexcept;
    // After an entry of the destination changed: effective amount from the
    // switch, used-by bit, side-chain use count.
    void ApplyEffectiveAmount(uint32_t entry) noexcept;
    void FinishChange(uint32_t destination, bool wasActive) noexcept;

    uint32_t mLastFrames = 0;
    uint64_t mChangedSources;
    uint64_t mAlwaysChangingSources;
    uint64_t mDirtyDestinations = 0;      // low D bits: destinations to recompute
    uint64_t mLateDestinations = 0;       // summed by ProcessLate
    uint64_t mPendingLate = 0;            // late destinations the last block found dirty
    std::array<uint64_t, S> mActivated{}; // per source, bit d: entry (d, s) on
    std::array<uint64_t, S> mUsedBy{};    // per source, bit d: s reaches d
    // Per destination, bit s: the effective amount of entry (d, s) is not 0,
    // so the sums visit only the sources that can add something.
    std::array<uint64_t, D> mAmountSources{};
    static const std::array<ModuleParameter, 4>& BlockRecords();

    MappingTools::ParamMapping mAmountMapping;
    MappingTools::ParamMapping mSideChainAmountMapping;
    std::vector<float> mAmounts;
    // The amounts' normalised values, kept with every set: the host's
    // read-back of thousands of cells stays a table read.
    std::vector<float> mNormalizedAmounts;
    std::vector<float> mEffectiveAmounts;
    std::vector<int32_t> mSideChainSource;
    std::vector<float> mSideChainAmounts;
    std::vector<int32_t> mSideChainUses;
    std::array<IModulationListener*, D> mListeners{};
};

template <uint32_t S, uint32_t D> const std::array<ModuleParameter, 4>& ModulationsBase<S, D>::BlockRecords()
{
    static const std::array<ModuleParameter, 4> records = {
        ModuleParameter("Amount", ModuleParameter::kLinear, false, -1.0f, 1.0f, 1.0f, 0.5f),
        ModuleParameter("Activated", 2u, 0.0f, 1.0f),
        ModuleParameter("SideChain", S + 1, 0.0f, 1.0f),
        ModuleParameter("SideChainAmount", ModuleParameter::kLinear, false, -1.0f, 1.0f, 1.0f, 0.5f),
    };
    return records;
}

template <uint32_t S, uint32_t D>
ModulationsBase<S, D>::ModulationsBase(std::string name, uint64_t changedSources,
                                       uint64_t alwaysChangingSources)
    : Module(std::move(name), 0, 0), mChangedSources(changedSources & kAllSources),
      mAlwaysChangingSources(alwaysChangingSources & kAllSources), mAmounts(kNumEntries, 0.0f),
      mEffectiveAmounts(kNumEntries, 0.0f), mSideChainSource(kNumEntries, static_cast<int32_t>(kNoSideChain)),
      mSideChainAmounts(kNumEntries, 0.0f), mSideChainUses(kNumEntries, 0)
{
    mActivated.fill(kAllDestinations);
    MappingTools::PotardMappingUtils::SetupMapping(mAmountMapping, MappingTools::PotardMappingType::Linear,
                                                   -1, -1.0f, 1.0f, 1.0f, 0.5f);
    MappingTools::PotardMappingUtils::SetupMapping(
        mSideChainAmountMapping, MappingTools::PotardMappingType::Linear, -1, -1.0f, 1.0f, 1.0f, 0.5f);
    mNormalizedAmounts.assign(kNumEntries, mAmountMapping.PlainToNormalized(0.0f));
}

template <uint32_t S, uint32_t D>
bool ModulationsBase<S, D>::SetParameter(uint32_t index, float normalized) noexcept
{
    if (std::isnan(normalized) || index >= kParameterCount)
        return true;
    const uint32_t entry = index % kNumEntries;
    switch (index / kNumEntries)
    {
    case 0:
        SetAmount(entry, mAmountMapping.NormalizedToPlain(normalized));
        break;
    case 1:
        SetActivated(entry, normalized > 0.5f);
        break;
    case 2:
    {
        const float n = MappingTools::ParamMapping::ClampUnit(normalized);
        const int32_t step = static_cast<int32_t>(n * static_cast<float>(S + 1));
        SetSideChain(entry, step > static_cast<int32_t>(S) ? static_cast<int32_t>(S) : step);
        break;
    }
    default:
        SetSideChainAmount(entry, mSideChainAmountMapping.NormalizedToPlain(normalized));
        break;
    }
    return true;
}

template <uint32_t S, uint32_t D>
bool ModulationsBase<S, D>::SetParameterPlain(uint32_t index, float plain) noexcept
{
    if (std::isnan(plain) || index >= kParameterCount)
        return true;
    const uint32_t entry = index % kNumEntries;
    switch (index / kNumEntries)
    {
    case 0:
        SetAmount(entry, plain);
        break;
    case 1:
        SetActivated(entry, plain > 0.5f);
        break;
    case 2:
        SetSideChain(entry, PlainToStep(plain));
        break;
    default:
        SetSideChainAmount(entry, plain);
        break;
    }
    return true;
}

template <uint32_t S, uint32_t D> float ModulationsBase<S, D>::GetParameter(uint32_t index) noexcept
{
    if (index >= kParameterCount)
        return 0.0f;
    const uint32_t entry = index % kNumEntries;
    switch (index / kNumEntries)
    {
    case 0:
        return mNormalizedAmounts[entry];
    case 1:
        return IsActivated(entry) ? 1.0f : 0.0f;
    case 2:
    {
        const uint32_t source = static_cast<uint32_t>(mSideChainSource[entry]);
        return source == kNoSideChain ? 0.0f : static_cast<float>(source + 1) / static_cast<float>(S);
    }
    default:
        return mSideChainAmountMapping.PlainToNormalized(mSideChainAmounts[entry]);
    }
}

template <uint32_t S, uint32_t D>
void ModulationsBase<S, D>::GetPlainValueByIndex(uint32_t index, float& out) const noexcept
{
    if (index >= kParameterCount)
        return;
    const uint32_t entry = index % kNumEntries;
    switch (index / kNumEntries)
    {
    case 0:
        out = mAmounts[entry];
        break;
    case 1:
        out = IsActivated(entry) ? 1.0f : 0.0f;
        break;
    case 2:
    {
        const uint32_t source = static_cast<uint32_t>(mSideChainSource[entry]);
        out = source >= kNoSideChain ? 0.0f : static_cast<float>(source + 1);
        break;
    }
    default:
        out = mSideChainAmounts[entry];
        break;
    }
}

template <uint32_t S, uint32_t D> std::string ModulationsBase<S, D>::GetParameterName(uint32_t index) const
{
    if (index >= kParameterCount)
        return {};
    static constexpr const char* kSuffixes[4] = {"_Amount", "_Activated", "_SideChain", "_SideChainAmount"};
    const uint32_t entry = index % kNumEntries;
    std::string name = GetName();
    if (!name.empty())
        name += '_';
    name += GetDestinationName(entry / S);
    name += '_';
    name += GetSourceName(entry % S);
    name += kSuffixes[index / kNumEntries];
    return name;
}

template <uint32_t S, uint32_t D> void ModulationsBase<S, D>::SetAmount(uint32_t index, float amount) noexcept
{
    const uint32_t entry = ToEntry(index, kAmountOffset);
    if (entry >= kNumEntries || std::isnan(amount))
        return;
    amount = ClampAmount(amount);
    if (SameValue(mAmounts[entry], amount))
        return;
    const uint32_t destination = entry / S;
    const bool wasActive = IsDestinationActive(destination);
    mAmounts[entry] = amount;
    mNormalizedAmounts[entry] = mAmountMapping.PlainToNormalized(amount);
    ApplyEffectiveAmount(entry);
    FinishChange(destination, wasActive);
}

template <uint32_t S, uint32_t D> void ModulationsBase<S, D>::SetActivated(uint32_t index, bool on) noexcept
{
    const uint32_t entry = ToEntry(index, kActivatedOffset);
    if (entry >= kNumEntries || IsActivated(entry) == on)
        return;
    const uint32_t destination = entry / S;
    const bool wasActive = IsDestinationActive(destination);
    mActivated[entry % S] ^= uint64_t{1} << destination;
    ApplyEffectiveAmount(entry);
    FinishChange(destination, wasActive);
}

template <uint32_t S, uint32_t D>
void ModulationsBase<S, D>::SetSideChain(uint32_t index, int32_t step) noexcept
{
    const uint32_t entry = ToEntry(index, kSideChainOffset);
    if (entry >= kNumEntries)
        return;
    // An out-of-range step would otherwise index past the use-count table.
    const int32_t source =
        step >= 1 && step <= static_cast<int32_t>(S) ? step - 1 : static_cast<int32_t>(kNoSideChain);
    if (mSideChainSource[entry] == source)
        return;
    const uint32_t destination = entry / S;
    const bool wasActive = IsDestinationActive(destination);
    const bool contributing = mEffectiveAmounts[entry] != 0.0f && mSideChainAmounts[entry] != 0.0f;
    if (contributing)
        CountSideChainUse(entry, false);
    mSideChainSource[entry] = source;
    if (contributing)
        CountSideChainUse(entry, true);
    FinishChange(destination, wasActive);
}

template <uint32_t S, uint32_t D>
void ModulationsBase<S, D>::SetSideChainAmount(uint32_t index, float amount) noexcept
{
    const uint32_t entry = ToEntry(index, kSideChainAmountOffset);
    if (entry >= kNumEntries || std::isnan(amount))
        return;
    amount = ClampAmount(amount);
    if (SameValue(mSideChainAmounts[entry], amount))
        return;
    const uint32_t destination = entry / S;
    const bool wasActive = IsDestinationActive(destination);
    const bool wasNonZero = mSideChainAmounts[entry] != 0.0f;
    mSideChainAmounts[entry] = amount;
    if (wasNonZero != (amount != 0.0f) && mEffectiveAmounts[entry] != 0.0f)
        CountSideChainUse(entry, amount != 0.0f);
    FinishChange(destination, wasActive);
}

template <uint32_t S, uint32_t D>
bool ModulationsBase<S, D>::IsDestinationActive(uint32_t destination) const noexcept
{
    if (destination >= D)
        return false;
    uint64_t any = 0;
    for (uint32_t s = 0; s < S; ++s)
        any |= mUsedBy[s];
    return (any >> destination & 1u) != 0;
}

template <uint32_t S, uint32_t D> std::string ModulationsBase<S, D>::GetSourceName(uint32_t source) const
{
    return "Src" + std::to_string(source + 1);
}

template <uint32_t S, uint32_t D>
std::string ModulationsBase<S, D>::GetDestinationName(uint32_t destination) const
{
    return "Dst" + std::to_string(destination + 1);
}

template <uint32_t S, uint32_t D> bool ModulationsBase<S, D>::ProcessImpl(ProcessBlock& block) noexcept
{
    const uint64_t changedEntries = mDirtyDestinations & kAllDestinations;
    if (changedEntries != 0)
        UpdateMarkers(changedEntries);
    uint64_t dirty = changedEntries;
    ForEachBit(mChangedSources & kAllSources, [&](uint32_t s) { dirty |= mUsedBy[s]; });
    OnSourcesChanged(mChangedSources);
    mChangedSources = mAlwaysChangingSources;
    mDirtyDestinations &= ~kAllDestinations;
    if (block.mNumFrames != mLastFrames)
        dirty = kAllDestinations;
    // A late destination not summed since stays pending.
    dirty |= mPendingLate;
    mPendingLate = dirty & mLateDestinations;
    ComputeDestinations(dirty & ~mLateDestinations, block.mNumFrames);
    mLastFrames = block.mNumFrames;
    return true;
}

template <uint32_t S, uint32_t D>
float ModulationsBase<S, D>::SideChainFactor(uint32_t entry, const float* const* sourceRows) const noexcept
{
    const float c = mSideChainAmounts[entry];
    const int32_t source = mSideChainSource[entry];
    if (c == 0.0f || source >= static_cast<int32_t>(S) || source < 0 || sourceRows[source] == nullptr)
        return 1.0f;
    const float y = sourceRows[source][0];
    return c > 0.0f ? 1.0f - c + c * y : 1.0f + c * y;
}

template <uint32_t S, uint32_t D>
float ModulationsBase<S, D>::SumFirstValues(uint32_t destination, const float* const* sourceRows,
                                            uint32_t first, uint32_t last) const noexcept
{
    float sum = 0.0f;
    ForEachBit(mAmountSources[destination] & SourceRange(first, last),
               [&](uint32_t s)
               {
                   const uint32_t entry = EntryIndex(destination, s);
                   if (sourceRows[s] != nullptr)
                       sum +=
                           sourceRows[s][0] * mEffectiveAmounts[entry] * SideChainFactor(entry, sourceRows);
               });
    return sum;
}

template <uint32_t S, uint32_t D>
void ModulationsBase<S, D>::AccumulateSources(float* row, uint32_t destination,
                                              const float* const* sourceRows, uint32_t first, uint32_t last,
                                              uint32_t count) const noexcept
{
    ForEachBit(mAmountSources[destination] & SourceRange(first, last),
               [&](uint32_t s)
               {
                   const uint32_t entry = EntryIndex(destination, s);
                   const float gain = mEffectiveAmounts[entry] * SideChainFactor(entry, sourceRows);
                   const float* x = sourceRows[s];
                   // Four samples at a time, each with the scalar multiply and add.
                   const __m128 g = _mm_set1_ps(gain);
                   for (uint32_t i = 0; i < count; i += 4)
                       _mm_storeu_ps(row + i,
                                     _mm_add_ps(_mm_loadu_ps(row + i), _mm_mul_ps(_mm_loadu_ps(x + i), g)));
               });
}

template <uint32_t S, uint32_t D>
uint32_t ModulationsBase<S, D>::ToEntry(uint32_t index, uint32_t blockOffset) noexcept
{
    if (index < kNumEntries)
        return index;
    if (index >= blockOffset && index - blockOffset < kNumEntries)
        return index - blockOffset;
    return kNumEntries;
}

template <uint32_t S, uint32_t D> int32_t ModulationsBase<S, D>::PlainToStep(float plain) noexcept
{
    // Values beyond the step range (and infinities) convert to "no side
    // chain" before the float-to-int conversion, which would be undefined.
    if (!(plain > -1.0f && plain < static_cast<float>(S + 1)))
        return 0;
    return static_cast<int32_t>(plain);
}

template <uint32_t S, uint32_t D>
void ModulationsBase<S, D>::RefreshUsedBy(uint32_t destination, uint32_t source) noexcept
{
    const uint32_t entry = EntryIndex(destination, source);
    const uint64_t bit = uint64_t{1} << destination;
    if (mEffectiveAmounts[entry] != 0.0f || mSideChainUses[entry] != 0)
        mUsedBy[source] |= bit;
    else
        mUsedBy[source] &= ~bit;
}

template <uint32_t S, uint32_t D>
void ModulationsBase<S, D>::CountSideChainUse(uint32_t entry, bool contributing) noexcept
{
    const int32_t source = mSideChainSource[entry];
    if (source < 0 || source >= static_cast<int32_t>(S))
        return;
    const uint32_t destination = entry / S;
    mSideChainUses[EntryIndex(destination, static_cast<uint32_t>(source))] += contributing ? 1 : -1;
    RefreshUsedBy(destination, static_cast<uint32_t>(source));
}

template <uint32_t S, uint32_t D> void ModulationsBase<S, D>::ApplyEffectiveAmount(uint32_t entry) noexcept
{
    const bool wasContributing = mEffectiveAmounts[entry] != 0.0f;
    mEffectiveAmounts[entry] = IsActivated(entry) ? mAmounts[entry] : 0.0f;
    const bool contributing = mEffectiveAmounts[entry] != 0.0f;
    const uint64_t sourceBit = uint64_t{1} << (entry % S);
    if (contributing)
        mAmountSources[entry / S] |= sourceBit;
    else
        mAmountSources[entry / S] &= ~sourceBit;
    RefreshUsedBy(entry / S, entry % S);
    if (wasContributing != contributing && mSideChainAmounts[entry] != 0.0f)
        CountSideChainUse(entry, contributing);
}

template <uint32_t S, uint32_t D>
void ModulationsBase<S, D>::FinishChange(uint32_t destination, bool wasActive) noexcept
{
    mDirtyDestinations |= uint64_t{1} << destination;
    const bool active = IsDestinationActive(destination);
    // Told last, with the tables consistent, so a listener that reads or
    // changes the matrix from inside the call sees a settled state.
    IModulationListener* listener = mListeners[destination];
    if (active != wasActive && listener != nullptr)
        listener->OnDestinationActiveChanged(destination, active);
}

extern template class ModulationsBase<5, 6>;
extern template class ModulationsBase<14, 20>;

} // namespace Velkaro::dsp
