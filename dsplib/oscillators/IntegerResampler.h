#pragma once

#include "basictools/AlignedAllocator.h"
#include "platform/ipp/PolyphaseResampler.h"

#include <array>
#include <cstdint>

namespace Velkaro::dsp
{

// Changes the rate of a mono float signal by an integer factor F: Upsample
// turns each input sample into F (anti-imaging low-pass), Downsample each
// group of F into one (anti-aliasing low-pass, keeping the filtered value at
// the group's first sample). The two directions keep separate filter states,
// so one object takes a channel down to a working rate and brings the result
// back up.
//
// Filter kinds:
//   0 second-order sections, numerator (1, 2, 1), for F = 2, 4, 6, 8 (16 and
//     32 are silent);
//   1 eight sections with zeros on the unit circle (a 16th-order inverse
//     Chebyshev low-pass, stop band from the low rate's Nyquist frequency);
//   2 linear-phase FIR (Kaiser-windowed sinc, cut-off at 0.947 of the low
//     rate's Nyquist frequency, unity gain at DC);
//   3 the kind-2 responses through the platform's polyphase resampler;
//   4 the kind-2 taps loaded but unused: Upsample inserts zeros and scales,
//     Downsample outputs silence.
// Kinds 1 to 4 know F = 2, 4, 6, 8, 16 and 32. Any other factor or kind
// outputs silence.
//
// Construction computes the tables and allocates; Upsample, Downsample and
// Reset are noexcept and allocation-free for the audio thread. Not
// thread-safe; owned by value.
class IntegerResampler
{
public:
    enum Kind : uint32_t
    {
        kSections = 0,
        kZeroSections = 1,
        kFir = 2,
        kPolyphase = 3,
        kUnfiltered = 4,
    };

    static constexpr uint32_t kMaxSections = 8;
    static constexpr uint32_t kMaxTaps = 1431;

    IntegerResampler(uint32_t factor, uint32_t kind, uint32_t maxBlockLength);

    IntegerResampler(const IntegerResampler&) = delete;
    IntegerResampler& operator=(const IntegerResampler&) = delete;

    // Reads n samples, writes n x F samples (output must not overlap input).
    void Upsample(const float* input, float* output, uint32_t n) noexcept;
    // Reads n x F samples, writes n samples; output may be input.
    void Downsample(const float* input, float* output, uint32_t n) noexcept;
    // Clears the section states and the FIR delay lines of both directions
    // (the platform resampler keeps its history).
    void Reset() noexcept;

    uint32_t GetFactor() const noexcept { return mFactor; }
    uint32_t GetKind() const noexcept { return mKind; }
    uint32_t GetSectionCount() const noexcept { return mSectionCount; }
    uint32_t GetTapCount() const noexcept { return mTapCount; }
    float GetInputGain() const noexcept { return mGain; }
    const float* GetTaps() const noexcept { return mTaps.data(); }

    // One section of kinds 0 and 1: numerator (1, b1, 1), denominator
    // (1, a1, a2).
    struct Section
    {
        float mB1;
        float mA1;
        float mA2;
    };
    const Section& GetSection(uint32_t index) const noexcept { return mSections[index]; }

    // The FIR tap count of kinds 2 to 4 for a factor; 0 when there is no table.
    static uint32_t TapCountFor(uint32_t factor) noexcept;

private:
    struct SectionState
    {
        float mS1 = 0.0f;
        float mS2 = 0.0f;
    };
    struct FirLine
    {
        std::array<float, kMaxTaps> mLine{};
        uint32_t mPosition = 0;
    };

    void LoadSections() noexcept;
    void LoadZeroSections() noexcept;
    void LoadTaps() noexcept;
    bool IsSilent() const noexcept;
    float FilterSections(float x, std::array<SectionState, kMaxSections>& state) const noexcept;
    float FilterFir(float x, FirLine& line) const noexcept;

    uint32_t mFactor;
    uint32_t mKind;
    [[maybe_unused]] uint32_t mMaxBlockLength;
    simd::AlignedFloatVector mWork; // F floats: one group's filtered values

    uint32_t mSectionCount = 1;
    std::array<Section, kMaxSections> mSections{};
    std::array<SectionState, kMaxSections> mUpSections{};
    std::array<SectionState, kMaxSections> mDownSections{};
    float mGain = 0.0f;
    float mUpGain = 0.0f; // F x g

    uint32_t mTapCount = 0;
    std::array<float, kMaxTaps> mTaps{};
    FirLine mUpLine;
    FirLine mDownLine;

    Platform::PolyphaseResampler mPolyUp;
    Platform::PolyphaseResampler mPolyDown;
};

} // namespace Velkaro::dsp
