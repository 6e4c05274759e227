#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "engine/voices/ModulationsBase.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Velkaro::dsp
{

// The matrix kind with rows of B samples (B = the engine block size) for each
// of V voices, plus one shared set of rows for the global sources and
// destinations (those whose values are the same for every voice).
//
// Sources: the owner writes voice v's source s into GetVoiceSourceRow(v, s)
// (which is the shared row for a global source) or straight into
// GetGlobalSourceRow(s), and marks the sources with MarkSourcesChanged.
// Destinations: voice v's row d (GetVoiceDestination) or, for a global
// destination, the shared row d (GetGlobalDestination); each row's marker
// float (index -1) is kModulatedMarker while the destination is modulated.
// GetValue(d) is the block's first value for the current voice.
//
// Only active voices (StartVoice .. StopVoice) are computed. AudioRate is
// true for this kind: its rows carry a block of samples, except the voice
// rows of the sources and destinations a derived kind declares one-value
// (the protected constructor's masks): those hold their one value in the
// row's first float, a source row in kValueRowFloats floats, a destination
// row in a channel of one frame (its marker in front, as every row's).
template <uint32_t S, uint32_t D, uint32_t V, bool AudioRate>
class PolyModulations : public ModulationsBase<S, D>
{
    static_assert(AudioRate, "the per-voice kind holds a block of samples per row");
    static_assert(V > 0 && V <= 64, "voices are held in a 64-bit mask");

protected:
    using Base = ModulationsBase<S, D>;

public:
    static constexpr uint32_t kNumVoices = V;

    // Rows are sized by the first SetSampleRate, which the owner calls.
    PolyModulations(std::string name, uint64_t changedSources, uint64_t alwaysChangingSources,
                    uint64_t globalSources, uint64_t globalDestinations)
        : PolyModulations(std::move(name), changedSources, alwaysChangingSources, globalSources,
                          globalDestinations, 0, 0)
    {
    }
    ~PolyModulations() override = default;

    // Voice control; a voice index out of range is ignored.
    void StartVoice(uint32_t voice) noexcept;
    void StopVoice(uint32_t voice) noexcept;
    // -1 (or any index out of range) selects no voice.
    void SetCurrentVoice(int32_t voice) noexcept;
    int32_t GetCurrentVoice() const noexcept { return mCurrentVoice; }
    // Source rows of the current voice, the shared rows without one.
    const float* const* GetCurrentSources() const noexcept { return mCurrentSources.data(); }
    float GetValue(uint32_t destination) const noexcept
    {
        return destination < D ? mValues[destination] : 0.0f;
    }

    // Null before the first SetSampleRate and for indices out of range.
    float* GetVoiceSourceRow(uint32_t voice, uint32_t source) noexcept
    {
        return voice < V && source < S ? mVoiceSourceRows[voice][source] : nullptr;
    }
    float* GetGlobalSourceRow(uint32_t source) noexcept
    {
        return source < S ? mGlobalSourceRows[source] : nullptr;
    }
    const float* GetVoiceDestination(uint32_t voice, uint32_t destination) const noexcept
    {
        return voice < V && destination < D ? mVoiceDestinationRows[voice][destination] : nullptr;
    }
    const float* GetGlobalDestination(uint32_t destination) const noexcept
    {
        return destination < D ? mGlobalDestinationBuffer.GetChannel(destination) : nullptr;
    }

    bool IsDestinationModulated(uint32_t destination) const noexcept override
    {
        const float* row = GetGlobalDestination(destination);
        return row != nullptr && row[-1] != 0.0f;
    }

    uint64_t GetActiveVoices() const noexcept { return mActiveVoices; }
    uint64_t GetGlobalSources() const noexcept { return mGlobalSources; }
    uint64_t GetGlobalDestinations() const noexcept { return mGlobalDestinations; }
    uint32_t GetBlockSize() const noexcept { return mBlockSize; }

protected:
    // Floats of a one-value source row: four keep every row after it on the
    // 16-byte boundary a row of whole groups of four starts on.
    static constexpr uint32_t kValueRowFloats = 4;

    // valueSources / valueDestinations: the voice rows that hold one value.
    PolyModulations(std::string name, uint64_t changedSources, uint64_t alwaysChangingSources,
                    uint64_t globalSources, uint64_t globalDestinations, uint64_t valueSources,
                    uint64_t valueDestinations)
        : Base(std::move(name), changedSources, alwaysChangingSources),
          mGlobalSources(globalSources & Base::kAllSources),
          mGlobalDestinations(globalDestinations & Base::kAllDestinations),
          mValueSources(valueSources & Base::kAllSources),
          mValueDestinations(valueDestinations & Base::kAllDestinations)
    {
    }

    // Floats of voice source row s at the block size.
    uint32_t SourceRowFloats(uint32_t source, uint32_t blockSize) const noexcept
    {
        return (mValueSources >> source & 1u) != 0 ? kValueRowFloats : blockSize;
    }
    // Where voice v's source s starts in mVoiceSourceBuffer at the block
    // size; VoiceSourceOffset(V, 0, B) is the buffer's size.
    std::size_t VoiceSourceOffset(uint32_t voice, uint32_t source, uint32_t blockSize) const noexcept
    {
        std::size_t perVoice = 0;
        std::size_t before = 0;
        for (uint32_t s = 0; s < S; ++s)
        {
            if (s == source)
                before = perVoice;
            perVoice += SourceRowFloats(s, blockSize);
        }
        return static_cast<std::size_t>(voice) * perVoice + (source < S ? before : 0);
    }
    uint32_t NumValueDestinations() const noexcept
    {
        return static_cast<uint32_t>(std::popcount(mValueDestinations));
    }
    // The voice destination buffers for the block size, all zero: the rows of
    // a block, then those of one value.
    AudioBuffer MakeVoiceDestinations(uint32_t blockSize) const
    {
        return AudioBuffer(V * (D - NumValueDestinations()), blockSize);
    }
    AudioBuffer MakeVoiceValueDestinations() const { return AudioBuffer(V * NumValueDestinations(), 1); }

    // Sizes the rows for the block size of the rate (when it changed), then
    // re-marks and recomputes every destination of every active voice.
    void SetSampleRateImpl(float rate) override;
    void ComputeDestinations(uint64_t destinations, uint32_t frames) noexcept override;
    void UpdateMarkers(uint64_t destinations) noexcept override;

    // Sizes the four buffers for the new block size, all zero. Runs before
    // the row pointers are re-pointed; on a throw nothing has changed.
    virtual void Allocate(uint32_t oldBlockSize, uint32_t newBlockSize);
    // The destinations of the mask into one voice's rows, sample by sample in
    // groups of four.
    virtual void ComputeVoice(const float* const* sourceRows, float* const* destinationRows,
                              uint64_t destinations, uint32_t frames) noexcept;
    virtual void ComputeGlobal(const float* const* currentSources, const float* const* globalSources,
                               float* const* globalDestinationRows, uint64_t destinations,
                               uint32_t frames) noexcept;

    // Voice v's source s at VoiceSourceOffset(v, s, B); shared source s at
    // s x B.
    simd::AlignedFloatVector mGlobalSourceBuffer;
    simd::AlignedFloatVector mVoiceSourceBuffer;
    AudioBuffer mGlobalDestinationBuffer;     // D + 1 rows; the last one is never written
    AudioBuffer mVoiceDestinationBuffer;      // the rows of a block, voice-major
    AudioBuffer mVoiceValueDestinationBuffer; // the rows of one value, voice-major

private:
    float* const* VoiceDestinationRows(uint32_t voice) noexcept
    {
        return mVoiceDestinationRows[voice].data();
    }
    uint32_t DestinationRowFloats(uint32_t destination) const noexcept
    {
        return (mValueDestinations >> destination & 1u) != 0 ? 1u : mBlockSize;
    }
    void PointRows() noexcept;
    void PointCurrentSources() noexcept;
    void RefreshValues(uint64_t destinations) noexcept;
    bool IsGlobalSource(uint32_t source) const noexcept { return (mGlobalSources >> source & 1u) != 0; }
    bool IsGlobalDestination(uint32_t destination) const noexcept
    {
        return (mGlobalDestinations >> destination & 1u) != 0;
    }

    uint32_t mBlockSize = 0;
    uint64_t mGlobalSources;
    uint64_t mGlobalDestinations;
    uint64_t mValueSources;
    uint64_t mValueDestinations;
    uint64_t mActiveVoices = 0;
    int32_t mCurrentVoice = -1;
    std::array<float, D> mValues{};
    std::array<float*, S> mCurrentSources{};
    std::array<float*, S> mGlobalSourceRows{};
    std::array<std::array<float*, S>, V> mVoiceSourceRows{};
    std::array<std::array<float*, D>, V> mVoiceDestinationRows{};
};

template <uint32_t S, uint32_t D, uint32_t V, bool A>
void PolyModulations<S, D, V, A>::StartVoice(uint32_t voice) noexcept
{
    if (voice >= V)
        return;
    const uint64_t bit = uint64_t{1} << voice;
    const bool wasActive = (mActiveVoices & bit) != 0;
    mActiveVoices |= bit;
    if (wasActive || mBlockSize == 0)
        return;
    ComputeVoice(mVoiceSourceRows[voice].data(), VoiceDestinationRows(voice), Base::kAllDestinations,
                 mBlockSize);
    if (static_cast<int32_t>(voice) == mCurrentVoice)
        RefreshValues(Base::kAllDestinations);
}

template <uint32_t S, uint32_t D, uint32_t V, bool A>
void PolyModulations<S, D, V, A>::StopVoice(uint32_t voice) noexcept
{
    if (voice >= V)
        return;
    const uint64_t bit = uint64_t{1} << voice;
    if ((mActiveVoices & bit) == 0)
        return;
    mActiveVoices &= ~bit;
    if (mBlockSize == 0)
        return;
    for (uint32_t s = 0; s < S; ++s)
        if (!IsGlobalSource(s))
            std::fill_n(mVoiceSourceRows[voice][s], SourceRowFloats(s, mBlockSize), 0.0f);
    float* const* rows = VoiceDestinationRows(voice);
    for (uint32_t d = 0; d < D; ++d)
        if (!IsGlobalDestination(d))
            std::fill_n(rows[d], DestinationRowFloats(d), 0.0f);
}

template <uint32_t S, uint32_t D, uint32_t V, bool A>
void PolyModulations<S, D, V, A>::SetCurrentVoice(int32_t voice) noexcept
{
    if (voice < 0 || voice >= static_cast<int32_t>(V))
        voice = -1;
    if (voice == mCurrentVoice)
        return;
    mCurrentVoice = voice;
    PointCurrentSources();
    if (mBlockSize == 0)
        return;
    ComputeGlobal(mCurrentSources.data(), mGlobalSourceRows.data(), mGlobalDestinationBuffer.GetChannels(),
                  mGlobalDestinations, mBlockSize);
    RefreshValues(Base::kAllDestinations);
}

template <uint32_t S, uint32_t D, uint32_t V, bool A>
void PolyModulations<S, D, V, A>::SetSampleRateImpl(float rate)
{
    const uint32_t blockSize = GetEngineBlockSize(rate);
    if (blockSize != mBlockSize)
    {
        Allocate(mBlockSize, blockSize);
        mBlockSize = blockSize;
        PointRows();
    }
    UpdateMarkers(Base::kAllDestinations);
    ComputeDestinations(Base::kAllDestinations, mBlockSize);
}

template <uint32_t S, uint32_t D, uint32_t V, bool A>
void PolyModulations<S, D, V, A>::ComputeDestinations(uint64_t destinations, uint32_t frames) noexcept
{
    destinations &= Base::kAllDestinations;
    if (destinations == 0 || mBlockSize == 0)
        return;
    // A block longer than the rows would run past them.
    frames = std::min(frames, mBlockSize);
    const uint64_t voiceDestinations = destinations & ~mGlobalDestinations;
    if (voiceDestinations != 0)
        ForEachBit(mActiveVoices,
                   [&](uint32_t v) {
                       ComputeVoice(mVoiceSourceRows[v].data(), VoiceDestinationRows(v), voiceDestinations,
                                    frames);
                   });
    const uint64_t globalDestinations = destinations & mGlobalDestinations;
    if (globalDestinations != 0)
        ComputeGlobal(mCurrentSources.data(), mGlobalSourceRows.data(),
                      mGlobalDestinationBuffer.GetChannels(), globalDestinations, frames);
    RefreshValues(destinations);
}

template <uint32_t S, uint32_t D, uint32_t V, bool A>
void PolyModulations<S, D, V, A>::UpdateMarkers(uint64_t destinations) noexcept
{
    if (mBlockSize == 0)
        return;
    ForEachBit(destinations & Base::kAllDestinations,
               [&](uint32_t d)
               {
                   const float marker = this->MarkerOf(d);
                   mGlobalDestinationBuffer.GetChannel(d)[-1] = marker;
                   for (uint32_t v = 0; v < V; ++v)
                       mVoiceDestinationRows[v][d][-1] = marker;
               });
}

template <uint32_t S, uint32_t D, uint32_t V, bool A>
void PolyModulations<S, D, V, A>::Allocate(uint32_t, uint32_t newBlockSize)
{
    simd::AlignedFloatVector globalSources(static_cast<std::size_t>(S) * newBlockSize, 0.0f);
    simd::AlignedFloatVector voiceSources(VoiceSourceOffset(V, 0, newBlockSize), 0.0f);
    AudioBuffer globalDestinations(D + 1, newBlockSize);
    AudioBuffer voiceDestinations = MakeVoiceDestinations(newBlockSize);
    AudioBuffer voiceValueDestinations = MakeVoiceValueDestinations();
    mGlobalSourceBuffer.swap(globalSources);
    mVoiceSourceBuffer.swap(voiceSources);
    mGlobalDestinationBuffer = std::move(globalDestinations);
    mVoiceDestinationBuffer = std::move(voiceDestinations);
    mVoiceValueDestinationBuffer = std::move(voiceValueDestinations);
}

template <uint32_t S, uint32_t D, uint32_t V, bool A>
void PolyModulations<S, D, V, A>::ComputeVoice(const float* const* sourceRows, float* const* destinationRows,
                                               uint64_t destinations, uint32_t frames) noexcept
{
    destinations &= Base::kAllDestinations;
    if (destinations == 0 || frames <= 3)
        return;
    const uint32_t count = frames & ~3u;
    ForEachBit(destinations,
               [&](uint32_t d)
               {
                   float* row = destinationRows[d];
                   std::fill_n(row, count, 0.0f);
                   this->AccumulateSources(row, d, sourceRows, 0, S, count);
                   ZeroNonFinite(row, count);
               });
}

template <uint32_t S, uint32_t D, uint32_t V, bool A>
void PolyModulations<S, D, V, A>::ComputeGlobal(const float* const*, const float* const* globalSources,
                                                float* const* globalDestinationRows, uint64_t destinations,
                                                uint32_t frames) noexcept
{
    ComputeVoice(globalSources, globalDestinationRows, destinations, frames);
}

template <uint32_t S, uint32_t D, uint32_t V, bool A> void PolyModulations<S, D, V, A>::PointRows() noexcept
{
    for (uint32_t s = 0; s < S; ++s)
        mGlobalSourceRows[s] = mGlobalSourceBuffer.data() + static_cast<std::size_t>(s) * mBlockSize;
    for (uint32_t v = 0; v < V; ++v)
        for (uint32_t s = 0; s < S; ++s)
            mVoiceSourceRows[v][s] = IsGlobalSource(s)
                                         ? mGlobalSourceRows[s]
                                         : mVoiceSourceBuffer.data() + VoiceSourceOffset(v, s, mBlockSize);
    uint32_t blockRow = 0;
    uint32_t valueRow = 0;
    for (uint32_t v = 0; v < V; ++v)
        for (uint32_t d = 0; d < D; ++d)
            mVoiceDestinationRows[v][d] = (mValueDestinations >> d & 1u) != 0
                                              ? mVoiceValueDestinationBuffer.GetChannel(valueRow++)
                                              : mVoiceDestinationBuffer.GetChannel(blockRow++);
    PointCurrentSources();
}

template <uint32_t S, uint32_t D, uint32_t V, bool A>
void PolyModulations<S, D, V, A>::PointCurrentSources() noexcept
{
    mCurrentSources =
        mCurrentVoice < 0 ? mGlobalSourceRows : mVoiceSourceRows[static_cast<uint32_t>(mCurrentVoice)];
}

template <uint32_t S, uint32_t D, uint32_t V, bool A>
void PolyModulations<S, D, V, A>::RefreshValues(uint64_t destinations) noexcept
{
    if (mBlockSize == 0)
        return;
    ForEachBit(destinations & Base::kAllDestinations,
               [&](uint32_t d)
               {
                   if (IsGlobalDestination(d))
                       mValues[d] = mGlobalDestinationBuffer.GetChannel(d)[0];
                   else if (mCurrentVoice >= 0)
                       mValues[d] = mVoiceDestinationRows[static_cast<uint32_t>(mCurrentVoice)][d][0];
                   else
                       mValues[d] = FiniteOrZero(this->SumFirstValues(d, mCurrentSources.data(), 0, S));
               });
}

extern template class PolyModulations<14, 20, 32, true>;

} // namespace Velkaro::dsp
