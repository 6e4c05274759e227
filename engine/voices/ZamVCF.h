#pragma once

#include "dsplib/framework/Smoother.h"
#include "dsplib/framework/UnitModule.h"
#include "engine/voices/VoiceBatch.h"
#include "engine/voices/WidePassVectors.h"

#include <cstdint>

namespace Velkaro::dsp
{

// The emulated machine's voltage-controlled filter, one per voice: a stereo
// resonant low-pass of two cascaded second-order sections whose outputs feed
// a saturating loop back into the first section's input. It steps several
// times per frame (four at 44.1/48 kHz, twice at 88.2/96 kHz, see
// OversamplingFor): each input frame is held for the steps and the steps are
// averaged back.
//
// Controls are computed once per block from three smoothed values (cutoff
// Hz, resonance factor, sample gain as a linear factor); the per-step loop
// runs both channels at once in two vector lanes, or, for filters attached
// to a Batch, the channels of several voices at once.
//
// Channels: inputs 0/1 the signal, 2 cutoff and 3 resonance modulation
// (normalised offsets, first sample, only when connected), 4 exponential
// frequency control (first sample v multiplies the cutoff by 2^(5 v); read
// whenever the block has it, 0 otherwise); outputs 0/1. A block may process
// in place.
//
// Audio thread only, held once per voice; nothing allocates.
class ZamVCF : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kCutoff = 0,         // Hz, 65..20000
        kResonance = 1,      // factor, 0..4
        kUpsamplingType = 2, // stepped 0/1; carried for the owner, the step rate follows the sample rate
        kSampleGain = 3,     // dB, -80..24
        kParameterCount = 4,
    };

    enum Channel : uint32_t
    {
        kLeftInput = 0,
        kRightInput = 1,
        kCutoffModInput = 2,
        kResonanceModInput = 3,
        kFrequencyInput = 4,
        kNumInputs = 5,
        kNumOutputs = 2,
    };

    // The control values of one block. The stage-1 b0 is stored with the
    // model's input-term factor (-0.95) applied: it weighs the saturated
    // input, while b1 and b2 weigh the history of the scaled input.
    struct Coefficients
    {
        float inputGain = 0.0f; // v
        float feedback = 0.0f;  // k
        float omega1 = 0.0f;    // stage corners, radians per step
        float omega2 = 0.0f;
        float b0 = 0.0f; // stage 1
        float b1 = 0.0f;
        float b2 = 0.0f;
        float a1 = 0.0f;
        float a2 = 0.0f;
        float c0 = 0.0f; // stage 2
        float c1 = 0.0f;
        float c2 = 0.0f;
        float d1 = 0.0f;
        float d2 = 0.0f;
    };

    // One channel's memory. y1 and q1 are also the last outputs of the two
    // stages that the resonance loop reads.
    struct ChannelState
    {
        float x1 = 0.0f; // stage 1: scaled-input history
        float x2 = 0.0f;
        float y1 = 0.0f; // stage 1: output history
        float y2 = 0.0f;
        float p1 = 0.0f; // stage 2: input history
        float p2 = 0.0f;
        float q1 = 0.0f; // stage 2: output history
        float q2 = 0.0f;
    };

    // The model is stable (its resonance loop never oscillates on its own)
    // at step rates of 176.4 kHz and above, which the four common rates reach
    // by oversampling. Every other rate is stepped fast enough to reach it as
    // well: run once per frame at 22.05, 32 or 64 kHz the stage corners of a
    // high cutoff pass Nyquist (sin(omega) < 0 can cancel the damping term)
    // and the loop screams at Nyquist from moderate resonance on.
    static constexpr float kModelStepRate = 176400.0f;
    static constexpr uint32_t kMaxOversampling = 16;
    // Below 11025 Hz even 16 steps fall short of the model's step rate; there
    // the corners are computed as if at that rate (lower in Hz, but inside the
    // stable region). And a cutoff that the frequency control drives towards
    // 0 keeps its corners at kMinOmega or above, so that their poles cannot
    // round onto or past z = 1 in single precision.
    static constexpr float kMinOmega = 1.0e-3f;

    ZamVCF();
    ~ZamVCF() override;

    // Steps per frame at a host rate: 4 when its integer part is 44100 or
    // 48000, 2 for 88200 or 96000, otherwise the fewest that reach the model's
    // step rate (1 at 176.4 kHz and above), at most kMaxOversampling.
    static uint32_t OversamplingFor(float rate) noexcept;

    // The control values from the smoothed cutoff (Hz), resonance, linear
    // gain, the unsmoothed gain in dB and the step rate (Hz).
    static Coefficients ComputeCoefficients(float cutoff, float resonance, float gain, float gainDb,
                                            float stepRate) noexcept;

    // frames input frames, each held for `oversampling` steps, into frames
    // outputs. FilterStereo runs both channels in two lanes; its scalar twin
    // runs one channel with the same arithmetic order, so the two agree bit
    // for bit. out may be in.
    static void FilterStereo(const Coefficients& k, ChannelState& left, ChannelState& right,
                             const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                             uint32_t frames, uint32_t oversampling) noexcept;
    static void FilterChannelScalar(const Coefficients& k, ChannelState& state, const float* in, float* out,
                                    uint32_t frames, uint32_t oversampling) noexcept;

    // One voice's share of a multi-voice pass: the coefficients of its block,
    // the memory of its two channels and its signal (out may be in).
    struct VoiceJob
    {
        const Coefficients* coefficients = nullptr;
        ChannelState* left = nullptr;
        ChannelState* right = nullptr;
        const float* inLeft = nullptr;
        const float* inRight = nullptr;
        float* outLeft = nullptr;
        float* outRight = nullptr;
    };

    // Voices stepped together: two to a vector (left and right lanes of each),
    // four vectors interleaved. One voice's step chain is a long run of
    // dependent operations (two divisions among them); independent voices
    // fill the pipeline while it waits.
    static constexpr uint32_t kVoicesPerPass = 8;

    // Every job over the same frames and step count, kVoicesPerPass at a
    // time. Each lane runs FilterChannelScalar's arithmetic in its order, so
    // every channel's output equals the scalar twin's bit for bit, whatever
    // the other lanes hold, for memory as the filter leaves it (stage-2 input
    // history equal to the stage-1 output history, which the pass relies
    // on). No job may share its memory with another.
    static void FilterVoices(const VoiceJob* jobs, uint32_t count, uint32_t frames,
                             uint32_t oversampling) noexcept;
    // The ways FilterVoices runs, each equal to the scalar twin bit for
    // bit: the baseline pass in 128-bit vectors, and the same arithmetic in
    // 256-bit or 512-bit vectors (sixty-four channels a pass, one lane
    // each), which FilterVoices takes when the processor has AVX2, the wider
    // one when it has AVX-512 as well. A wide pass steps a voice whose
    // channels hold the same memory and input (IsMonoJob) in one lane and
    // copies the result to its right channel. FilterVoicesWide takes the
    // widest vectors the processor has, or the given width; it returns
    // false, filtering nothing, on a processor without them.
    using WideVectors = lanes::WideVectors;
    static void FilterVoicesNarrow(const VoiceJob* jobs, uint32_t count, uint32_t frames,
                                   uint32_t oversampling) noexcept;
    static bool FilterVoicesWide(const VoiceJob* jobs, uint32_t count, uint32_t frames,
                                 uint32_t oversampling) noexcept;
    static bool FilterVoicesWide(const VoiceJob* jobs, uint32_t count, uint32_t frames, uint32_t oversampling,
                                 WideVectors width) noexcept;
    static bool HasWidePath(WideVectors width) noexcept;

    // Lets an owner that runs many filters in a row (the zone, one per
    // sounding voice, or the synth, every zone's) have their signal filtered
    // together (VoiceBatch). An attached filter's Process computes the
    // block's controls as usual and leaves the signal to the batch. A batch
    // holds every zone's voices: a wide pass of two zones' voices waits on
    // its step chain's divisions little longer than one of a zone's alone.
    struct BatchWaiting
    {
        VoiceJob mJobs[kZonesVoiceBatchCapacity];
    };
    using Batch = VoiceBatch<ZamVCF, BatchWaiting, kZonesVoiceBatchCapacity>;

    uint32_t GetOversampling() const noexcept { return mOversampling; }
    uint32_t GetBlockSize() const noexcept { return mBlockSize; }
    // Of the last processed block.
    const Coefficients& GetCoefficients() const noexcept { return mCoefficients; }
    float GetSmoothedCutoff() const noexcept { return mCutoff; }
    float GetSmoothedResonance() const noexcept { return mResonance; }
    float GetSmoothedGain() const noexcept { return mGain; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    // One channel of a wide pass: its voice's coefficients, its memory and
    // its signal (out may be in). Without initialisers: a pass fills the
    // lanes it uses, and an array of them costs no stores.
    struct WideLane
    {
        const Coefficients* coefficients;
        ChannelState* state;
        const float* in;
        float* out;
    };
    static constexpr uint32_t kWideLanes = 64;
    // Up to kWideLanes channels stepped side by side, each in a lane of its
    // own; in its own file, the one compiled for its vectors, called only
    // once the processor is known to have them.
    using WideLanePass = void (*)(const WideLane* channels, uint32_t count, uint32_t frames,
                                  uint32_t oversampling) noexcept;
    static void FilterLanesAvx2(const WideLane* channels, uint32_t count, uint32_t frames,
                                uint32_t oversampling) noexcept;
    static void FilterLanesAvx512(const WideLane* channels, uint32_t count, uint32_t frames,
                                  uint32_t oversampling) noexcept;
    // The voices' channels gathered into lanes, kWideLanes to a pass.
    static void FilterVoicesInLanes(const VoiceJob* jobs, uint32_t count, uint32_t frames,
                                    uint32_t oversampling, WideLanePass pass) noexcept;
    // Whether the job's two channels hold the same bits in their memory and
    // in the block's input frames, so that they would step alike.
    static bool IsMonoJob(const VoiceJob& job, uint32_t frames) noexcept;
    void UpdateControls(const ProcessBlock& block) noexcept;
    void ClearMemory() noexcept;

    float mSampleRate = 0.0f;
    uint32_t mBlockSize = 0;
    uint32_t mOversampling = 1;
    SmootherLPF mCutoffSmoother;
    SmootherLPF mResonanceSmoother;
    SmootherLPF mGainSmoother;
    float mCutoff = 0.0f;
    float mResonance = 0.0f;
    float mGain = 0.0f;
    Coefficients mCoefficients;
    // The bits of the last inputs of mCoefficients (smoothed cutoff,
    // resonance and gain, gain in dB, step rate) and of the last gain in dB
    // with its linear factor: a held voice's controls stay the same from
    // block to block, and the same bits give the same values.
    uint32_t mCoefficientKey[5] = {};
    bool mCoefficientsValid = false;
    uint32_t mGainDbKey = 0;
    float mGainFactor = 0.0f;
    bool mGainFactorValid = false;
    ChannelState mChannels[kNumOutputs];
    friend Batch;
    static void KeepDeferred(BatchWaiting& waiting, uint32_t slot, ZamVCF& filter,
                             const VoiceJob& job) noexcept;
    // Runs of equal frame and step counts go together (in a zone, all of them).
    static void RunDeferred(BatchWaiting& waiting, ZamVCF* const* filters, const uint32_t* frames,
                            uint32_t count) noexcept;

    Batch* mBatch = nullptr;
    bool mDeferred = false; // a block of this filter waits in mBatch
};

} // namespace Velkaro::dsp
