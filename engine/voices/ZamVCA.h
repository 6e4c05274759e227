#pragma once

#include "dsplib/framework/Smoother.h"
#include "dsplib/framework/UnitModule.h"
#include "dsplib/framework/WorkArea.h"

#include <cstdint>
#include <string>

namespace Velkaro::Processor
{

// The emulated machine's voltage-controlled amplifier, one per voice: the
// voice's stereo signal times the amplitude envelope, placed by a balance law,
// scaled by the voice level and a fixed fade level. A window on a control
// channel (the zone feeds velocity) can narrow the envelope, which gives the
// velocity crossfade between layers: the control range VCAMinMod..VCAMaxMod
// maps onto 0..1.
//
// Channels: inputs 0/1 the signal, 2 the envelope (one value per frame), 3
// the window control (first sample per block), 4 pan modulation (first
// sample, a normalised offset); outputs 0/1. Inputs 3 and 4 count only when
// connected. A block without the signal or the envelope writes silence.
//
// Audio thread only; the work buffers are sized by the sample rate and the
// block path allocates nothing.
class ZamVCA : public dsp::UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kAmp = 0,       // dB, -80..12
        kPan = 1,       // 0..1, 0.5 centre (plain = normalised)
        kFade = 2,      // dB, -34..0
        kVCAMinMod = 3, // control units, -10..10: window's lower edge
        kVCAMaxMod = 4, // control units, -10..10: window's upper edge
        kParameterCount = 5,
    };

    enum Channel : uint32_t
    {
        kLeftInput = 0,
        kRightInput = 1,
        kEnvelopeInput = 2,
        kWindowInput = 3,
        kPanInput = 4,
        kNumInputs = 5,
        kNumOutputs = 2,
    };

    // The window of one block: factor = clamp((c - lo) / width + offset, 0, 1)
    // with the division taken as a product with the reciprocal.
    struct Window
    {
        float lower = -10.0f;
        float inverseWidth = 1.0f;
        float offset = 0.0f;
    };

    explicit ZamVCA(const std::string& name);
    ~ZamVCA() override;

    // The block kernels, four frames at a time with a scalar twin of the same
    // arithmetic order (the twins agree bit for bit). Any alignment, any frame
    // count; the engine's buffers are aligned and hold multiples of 4.
    static void ApplyWindow(float* envelope, const float* control, const Window& window,
                            uint32_t frames) noexcept;
    static void ApplyWindowScalar(float* envelope, const float* control, const Window& window,
                                  uint32_t frames) noexcept;
    // out = gain x in x envelope x fade per channel; out may be in.
    static void ApplyGains(float* outLeft, float* outRight, const float* inLeft, const float* inRight,
                           const float* gainLeft, const float* gainRight, const float* envelope, float fade,
                           uint32_t frames) noexcept;
    static void ApplyGainsScalar(float* outLeft, float* outRight, const float* inLeft, const float* inRight,
                                 const float* gainLeft, const float* gainRight, const float* envelope,
                                 float fade, uint32_t frames) noexcept;
    // ApplyGains for gains that hold over the block (settled smoothers), the
    // same products in the same order: equal to it with every gain frame at
    // the value, bit for bit.
    static void ApplyHeldGains(float* outLeft, float* outRight, const float* inLeft, const float* inRight,
                               float gainLeft, float gainRight, const float* envelope, float fade,
                               uint32_t frames) noexcept;

    // The window that the edges give, whatever their values: the edges are
    // clamped to -10..10 first, so the width is always 1 to 20 and the
    // reciprocal always finite.
    static Window MakeWindow(float lower, float upper) noexcept;

    // The per-frame gains and window are filled and read within one
    // Process: the voices of a zone share one area, lent by their cloner.
    void BorrowWork(dsp::WorkArea& lender) { mWork.Borrow(lender); }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(dsp::ProcessBlock& block) noexcept override;
    bool ProcessImpl(dsp::ProcessBlock& block) noexcept override;

private:
    static void Silence(dsp::ProcessBlock& block) noexcept;

    dsp::SmootherLPF mLeftGain;
    dsp::SmootherLPF mRightGain;
    dsp::SmootherLPF mWindowControl;
    dsp::WorkArea mWork; // 4 x block size: left gain, right gain, control, envelope
    uint32_t mBlockSize = 0;

    float mPan = 0.0f;       // 0..1
    float mVoiceGain = 0.0f; // linear
    float mFadeGain = 0.0f;  // linear
    Window mWindow;
    bool mWindowActive = false;
};

} // namespace Velkaro::Processor
