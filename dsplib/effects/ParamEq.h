#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/framework/UnitModule.h"

#include <array>
#include <cstdint>
#include <string>

namespace Velkaro::dsp
{

// Stereo equaliser of twelve second-order sections in a fixed order: low
// shelf, eight peaking bands, high shelf, low-pass, high-pass, each with its
// own switch. "Scale" multiplies every shelf and peak gain in dB, so one
// control flattens or deepens the whole curve. Shelf and peak settings either
// take new values at once or, in smoothing mode, glide towards them at a
// limited slope (one step per engine block).
//
// Sections are designed with the bilinear-transform cookbook formulas and
// run as direct form I in single precision. Inputs: 0 left, 1 right (may be
// absent: the left result is copied to a present right output), 2
// modulation of "Scale". Outputs: 0 left, 1 right (may be absent).
//
// Audio thread only. The work buffer is sized for the engine block in
// SetSampleRateImpl; Prepare and ProcessImpl allocate nothing.
class ParamEq : public UnitModule
{
public:
    static constexpr uint32_t kPeakCount = 8;

    enum Parameter : uint32_t
    {
        kScale = 0, // linear 0..1: factor on every shelf and peak gain in dB
        kLPOn,      // normalised > 0.5
        kLPCutoff,  // Hz
        kLPQ,
        kHPOn,
        kHPCutoff,
        kHPQ,
        kLFShelvOn,
        kLFShelvCutoff,                            // Hz, linear 0..20000
        kLFShelvGain,                              // dB, linear -20..20
        kLFShelvQ,                                 // linear 0.1..20
        kPeakOn1,                                  // .. kPeakOn1 + 7, stepped 0/1
        kPeakCutoff1 = kPeakOn1 + kPeakCount,      // Hz
        kPeakGain1 = kPeakCutoff1 + kPeakCount,    // dB
        kPeakBandwidth1 = kPeakGain1 + kPeakCount, // used as the band's Q
        kHFShelvOn = kPeakBandwidth1 + kPeakCount,
        kHFShelvCutoff,
        kHFShelvGain,
        kHFShelvQ,
        kSmoothOn,     // plain >= 0.5: smoothing mode
        kSmoothTimeMs, // milliseconds
        kParamsNb,     // count marker, drives nothing
        kParameterCount,
    };
    // The owners address the records before the count marker only.
    static constexpr uint32_t kAddressedParameterCount = kParamsNb;

    enum Input : uint32_t
    {
        kLeftInput = 0,
        kRightInput,
        kScaleInput,
        kNumInputs,
    };

    static constexpr uint32_t kNumOutputs = 2;

    // Sections in the order of the on flags; the chain runs low shelf, peaks,
    // high shelf, low-pass, high-pass.
    enum Section : uint32_t
    {
        kLowShelf = 0,
        kHighShelf,
        kFirstPeak,
        kLowPass = kFirstPeak + kPeakCount,
        kHighPass,
        kSectionCount,
    };

    explicit ParamEq(const std::string& name);
    ~ParamEq() override;

    // Working values, for inspection.
    bool IsSmoothing() const noexcept { return mSmoothing; }
    bool IsSectionOn(uint32_t section) const noexcept { return mOn[section]; }
    float GetSectionFrequency(uint32_t section) const noexcept { return mSections[section].mFrequency; }
    float GetSectionGain(uint32_t section) const noexcept { return mSections[section].mGainDb; }
    // A shelf's, pass filter's or peak's Q (a peak's bandwidth).
    float GetSectionQ(uint32_t section) const noexcept { return mSections[section].mQ; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    struct Biquad
    {
        float mFrequency = 0.0f;
        float mGainDb = 0.0f; // already multiplied by "Scale"
        float mQ = 0.0f;
        float mShape = 0.0f; // 1/Q, for a peak 0.5 / bandwidth
        float mB0 = 1.0f, mB1 = 0.0f, mB2 = 0.0f, mA1 = 0.0f, mA2 = 0.0f;
        std::array<std::array<float, 4>, 2> mState{}; // per channel: x1, x2, y1, y2
    };

    // Frequency, gain and Q (shelves) or bandwidth (peaks) of one band.
    struct BandSmoothers
    {
        SmootherSRL mFrequency{0.1, 1.0};
        SmootherSRL mGain{0.1, 1.0};
        SmootherSRL mShape{0.1, 1.0};
    };

    // Shelves and peaks: sections kLowShelf .. kFirstPeak + 7.
    static constexpr uint32_t kGainBandCount = kLowPass;

    // Signal order: low shelf, peaks 1..8, high shelf, low-pass, high-pass.
    static constexpr std::array<uint32_t, kSectionCount> kChain = {
        kLowShelf,      kFirstPeak,     kFirstPeak + 1, kFirstPeak + 2, kFirstPeak + 3, kFirstPeak + 4,
        kFirstPeak + 5, kFirstPeak + 6, kFirstPeak + 7, kHighShelf,     kLowPass,       kHighPass};

    struct BandParameters
    {
        uint32_t mOn;
        uint32_t mCutoff;
        uint32_t mGain;
        uint32_t mShape;
    };
    static BandParameters ParametersOf(uint32_t band) noexcept;

    void ReadSmootherRanges() noexcept;
    void UpdateBand(uint32_t band) noexcept;
    void SetBandShape(uint32_t band, float value) noexcept;
    void ComputeCoefficients(uint32_t section) noexcept;
    void RenderBlock(ProcessBlock& block) noexcept;
    static void Filter(const Biquad& section, std::array<float, 4>& state, const float* in, float* out,
                       uint32_t frames) noexcept;
    bool IsSwitchOn(uint32_t index) noexcept { return GetParameter(index) > 0.5f; }

    float mSampleRate = 44100.0f;
    float mAngularFactor = 6.2831855f / 44100.0f;
    uint32_t mBlockSize = 44;

    std::array<Biquad, kSectionCount> mSections{};
    std::array<bool, kSectionCount> mOn{};
    std::array<bool, kSectionCount> mRecompute{};

    bool mSmoothing = false;
    double mSmoothingTime = 0.1;
    std::array<BandSmoothers, kGainBandCount> mSmoothers{};
    float mLastScale = 0.0f;

    simd::AlignedFloatVector mWork; // left n frames, then right n frames
};

} // namespace Velkaro::dsp
