#include "dsplib/oscillators/SampleGranularOsc.h"

#include "dsplib/oscillators/GrainEffects.h"

#include "FilterReadback.h"
#include "OscillatorTestRig.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using P = SampleGranularOsc;
using testing::ChannelRig;

constexpr float kSampleGranularOscRate = 44100.0f;
// Frames past a sample's declared end, filled with a value no playback can
// produce: any read beyond the last frame shows up in the output.
constexpr uint32_t kGuardFrames = 64;
constexpr float kGuardValue = 1.0e6f;

std::unique_ptr<SampleBuffer> MakeSine(float frequency, float sampleRate, uint32_t frames,
                                       int32_t channels = 1)
{
    auto sample = std::make_unique<SampleBuffer>();
    sample->mNumChannels = channels;
    sample->mSampleRate = sampleRate;
    sample->mNumFrames = frames;
    for (int32_t c = 0; c < channels; ++c)
    {
        std::vector<float>& data = sample->mChannels[static_cast<size_t>(c)];
        data.assign(frames + kGuardFrames, kGuardValue);
        for (uint32_t i = 0; i < frames; ++i)
            data[i] =
                0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * i / sampleRate));
    }
    return sample;
}

class SampleGranularOscTest : public ::testing::Test
{
protected:
    SampleGranularOscTest() : rig(32, 3, 44)
    {
        NewOsc();
        rig.Block().mTempo = 120.0f;
    }

    // A fresh oscillator with a fixed random sequence, rate set.
    void NewOsc(uint32_t seed = 0x2468ACEu)
    {
        osc = std::make_unique<SampleGranularOsc>();
        osc->SetRandomSeed(seed);
        osc->SetSampleRate(kSampleGranularOscRate);
    }

    void Own(uint32_t own, float normalized) { osc->SetParameter(P::Flat(own), normalized); }
    void OwnPlain(uint32_t own, float plain) { osc->SetParameterPlain(P::Flat(own), plain); }

    // Audible defaults for slot 0: full trim region, 0 dB, centred, root at
    // the sample's own frequency, volume above its silent low end.
    void PlayableSlot(uint32_t slot, float root)
    {
        Own(P::kSlotTrimStop + slot, 1.0f);
        OwnPlain(P::kSlotGain + slot, 0.0f);
        Own(P::kSlotPan + slot, 0.5f);
        OwnPlain(P::kSlotRootNote + slot, root);
        // Every record starts at its low end: -36 and -1 semitones, the
        // filter at its lowest cutoff.
        OwnPlain(P::kSlotTranspose + slot, 0.0f);
        OwnPlain(P::kSlotFine + slot, 0.0f);
        OwnPlain(P::kFine, 0.0f);
        OwnPlain(P::kFilter, 0.0f);
        Own(P::kMainVolume, 1.0f);
        Own(P::kSinglePick, static_cast<float>(slot) / 6.0f + 0.01f);
    }

    // Dense, overlapping grains: 1/256 bar at 120 BPM is one every 7.8 ms.
    void DenseGrains(float sizeMs)
    {
        Own(P::kGranularOn, 1.0f);
        Own(P::kDensityType, 0.3f); // 1: synced, straight
        osc->SetParameterPlain(7 + IGenerator::kRateSynced, 9.0f);
        OwnPlain(P::kGrainSizeAbsolute, sizeMs);
        Own(P::kRandomDirection, 1.0f);
        Own(P::kMaxGrains, 0.95f);
        Own(P::kEnvelope, 3.0f / 8.0f + 0.01f); // Gaussian
        Own(P::kEnvelopeParam, 0.5f);
    }

    struct Rendered
    {
        std::vector<float> left;
        std::vector<float> right;
    };

    Rendered Render(size_t samples)
    {
        Rendered out;
        while (out.left.size() < samples)
        {
            osc->Process(rig.Block());
            out.left.insert(out.left.end(), rig.Out(0), rig.Out(0) + rig.Frames());
            out.right.insert(out.right.end(), rig.Out(1), rig.Out(1) + rig.Frames());
        }
        return out;
    }

    static float PeakAbs(const std::vector<float>& x)
    {
        float peak = 0.0f;
        for (float v : x)
            peak = std::max(peak, std::fabs(v));
        return peak;
    }

    // Power-weighted mean frequency of the bins between lo and hi (Hz).
    static double EnergyCentre(const std::vector<float>& x, double lo, double hi)
    {
        const std::vector<double> power = testing::PowerSpectrum(x);
        const double binHz = kSampleGranularOscRate / static_cast<double>(x.size());
        double weighted = 0.0;
        double total = 0.0;
        for (size_t k = 0; k < power.size(); ++k)
        {
            const double f = static_cast<double>(k) * binHz;
            if (f >= lo && f <= hi)
            {
                weighted += f * power[k];
                total += power[k];
            }
        }
        return total > 0.0 ? weighted / total : 0.0;
    }

    static bool AllFinite(const std::vector<float>& x)
    {
        for (float v : x)
            if (!std::isfinite(v))
                return false;
        return true;
    }

    ChannelRig rig;
    std::unique_ptr<SampleGranularOsc> osc;
};

// -------------------------------------------------------------------------
// Parameters

TEST_F(SampleGranularOscTest, NamesMembersThenOwnParametersAtTheBoundaries)
{
    EXPECT_EQ(osc->GetParameterCount(), 180u);
    struct Case
    {
        uint32_t index;
        const char* name;
    };
    const Case cases[] = {
        {0, "SampleGranularOsc_Unison_Mode"},
        {6, "SampleGranularOsc_Unison_On"},
        {7, "SampleGranularOsc_GranularPhaseHelper_Mode"},
        {19, "SampleGranularOsc_GranularPhaseHelper_Swing"},
        {20, "SampleGranularOsc_Start"},
        {26, "SampleGranularOsc_Fine"},
        {27, "SampleGranularOsc_Filter"},
        {28, "SampleGranularOsc_Slot1_Transpose"},
        {33, "SampleGranularOsc_Slot6_Transpose"},
        {34, "SampleGranularOsc_Slot1_Fine"},
        {105, "SampleGranularOsc_Slot6_CrossFade"},
        {106, "SampleGranularOsc_SampleMode"},
        {155, "SampleGranularOsc_FMAmount"},
        {156, "SampleGranularOsc_"},
        {157, "SampleGranularOsc_Width"},
        {158, "SampleGranularOsc_KeyTrack"},
        {159, "SampleGranularOsc_"},
        {179, "SampleGranularOsc_"},
        {180, "SampleGranularOsc_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(osc->GetParameterName(c.index), c.name) << c.index;
}

TEST_F(SampleGranularOscTest, RoutesFlatIndicesToMembersAndOwnRecords)
{
    EXPECT_TRUE(osc->SetParameter(6, 1.0f));
    EXPECT_FLOAT_EQ(osc->GetMember<0>().GetParameter(Unison::kOn), 1.0f);
    EXPECT_TRUE(osc->SetParameter(19, 0.3f));
    EXPECT_FLOAT_EQ(osc->GetMember<1>().GetParameter(IGenerator::kSwing), 0.3f);
    EXPECT_TRUE(osc->SetParameter(26, 0.75f));
    EXPECT_FLOAT_EQ(osc->GetOwnParameterRecord(P::kFine).GetPlainValue(), 0.5f);
    EXPECT_FALSE(osc->SetParameter(180, 0.5f));
    EXPECT_FLOAT_EQ(osc->GetParameter(180), 0.0f);
    // "MasterTuneFactor" starts at plain 1, the middle of 0..2.
    EXPECT_FLOAT_EQ(osc->GetParameter(P::Flat(P::kMasterTuneFactor)), 0.5f);
    // The constructor made the helper a retriggered loop over the grain rates.
    EXPECT_FLOAT_EQ(osc->GetMember<1>().GetParamValue(IGenerator::kMode), 1.0f);
    EXPECT_EQ(osc->GetMember<1>().GetSyncTable().size(), 10u);
}

TEST_F(SampleGranularOscTest, DerivesBlockTimesFromTheSampleRate)
{
    EXPECT_EQ(osc->GetBlockSize(), 44u);
    EXPECT_NEAR(osc->GetReleaseFadeStep(), 0.0056689f, 1e-6f);
    EXPECT_NEAR(osc->GetAttackLength(), 22.05f, 1e-4f);
    EXPECT_EQ(osc->GetActivityHold(), 882);
    EXPECT_EQ(osc->GetTrackingInterval(), 2205);
}

// -------------------------------------------------------------------------
// Slot selection

TEST_F(SampleGranularOscTest, KeyMapGivesEachLoadedSlotItsNotes)
{
    struct Case
    {
        std::vector<uint32_t> loaded;
        float keyMap; // plain octave offset
        int32_t note;
        int32_t expected;
    };
    const Case cases[] = {
        {{0, 2}, 2, 47, 0}, {{0, 2}, 2, 48, 2}, {{0, 2}, 2, 0, 0},
        {{0, 3}, 0, 35, 0}, {{0, 3}, 0, 36, 3}, {{0, 3}, 0, 127, 3},
    };
    auto sample = MakeSine(440.0f, kSampleGranularOscRate, 4000);
    for (const Case& c : cases)
    {
        SampleGranularOsc o;
        o.SetSampleRate(kSampleGranularOscRate);
        o.SetParameterPlain(P::Flat(P::kKeyMap), c.keyMap);
        for (uint32_t slot : c.loaded)
            o.SetSample(sample.get(), slot);
        o.SetParameterPlain(P::Flat(P::kSampleMode), 1.0f);
        o.SetParameterPlain(P::Flat(P::kMidiNote), static_cast<float>(c.note));
        o.Process(rig.Block());
        EXPECT_EQ(o.GetSelectedSlot(), c.expected) << "note " << c.note;
        if (c.loaded.size() == 2 && c.loaded[1] == 2)
            EXPECT_EQ(o.GetKeyMapBound(1), -1);
    }
}

TEST_F(SampleGranularOscTest, KeyVelocityMapBoundsTheUpperRow)
{
    auto sample = MakeSine(440.0f, kSampleGranularOscRate, 4000);
    osc->SetSample(sample.get(), 3);
    osc->SetSample(sample.get(), 5);
    EXPECT_EQ(osc->GetUpperRowBound(0), 24);
    EXPECT_EQ(osc->GetUpperRowBound(2), 128);
    OwnPlain(P::kSampleMode, 2.0f);
    OwnPlain(P::kMidiNote, 30.0f);
    OwnPlain(P::kVelocity, 100.0f);
    OwnPlain(P::kKVVeloMap, 64.0f);
    osc->Process(rig.Block());
    EXPECT_EQ(osc->GetSelectedSlot(), 5);
}

TEST_F(SampleGranularOscTest, SamplePickAndRoundRobinChooseAmongLoadedSlots)
{
    struct Case
    {
        float mode;
        uint32_t own;
        float plain;
        int32_t expected;
    };
    const Case cases[] = {
        {3, P::kSamplePick, 1.0f, 4},
        {3, P::kSamplePick, 0.0f, 1},
        {4, P::kRoundRobinCounter, 1.0f, 2},
        {4, P::kRoundRobinCounter, 5.0f, 4}, // (5 + 0) mod 3 = 2
    };
    auto sample = MakeSine(440.0f, kSampleGranularOscRate, 4000);
    for (const Case& c : cases)
    {
        SampleGranularOsc o;
        o.SetSampleRate(kSampleGranularOscRate);
        for (uint32_t slot : {4u, 1u, 2u})
            o.SetSample(sample.get(), slot);
        EXPECT_EQ(o.GetLoadedSlotCount(), 3u);
        o.SetParameterPlain(P::Flat(P::kSampleMode), c.mode);
        o.SetParameterPlain(P::Flat(c.own), c.plain);
        o.Process(rig.Block());
        EXPECT_EQ(o.GetSelectedSlot(), c.expected);
    }
}

// In granular mode the round-robin counter steps before every grain, so
// with two loaded slots successive grains alternate between them; the
// random mode picks only loaded slots and, over many grains, each of them.
TEST_F(SampleGranularOscTest, GranularSlotModesPickASlotPerGrain)
{
    const struct
    {
        float mode;
        bool alternates;
    } cases[] = {{4.0f, true}, {5.0f, false}};
    auto sample = MakeSine(440.0f, kSampleGranularOscRate, 20000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
        NewOsc();
        for (uint32_t slot : {0u, 3u})
        {
            osc->SetSample(sample.get(), slot);
            PlayableSlot(slot, 440.0f);
        }
        DenseGrains(50.0f);
        OwnPlain(P::kSampleMode, c.mode);
        osc->Reset(false);
        std::vector<uint32_t> slots;
        const Grain* last = nullptr;
        for (int block = 0; block < 800; ++block)
        {
            osc->Process(rig.Block());
            const Grain* grain = osc->GetNewestGrain(0);
            if (grain != nullptr && grain != last)
                slots.push_back(grain->mSlot);
            last = grain;
        }
        ASSERT_GT(slots.size(), 20u);
        uint32_t changes = 0;
        for (size_t i = 0; i < slots.size(); ++i)
        {
            ASSERT_TRUE(slots[i] == 0u || slots[i] == 3u) << slots[i];
            if (i > 0 && slots[i] != slots[i - 1])
                ++changes;
        }
        if (c.alternates)
            EXPECT_EQ(changes, slots.size() - 1);
        else
        {
            EXPECT_GT(changes, 0u);
            EXPECT_LT(changes, slots.size() - 1);
        }
    }
}

// -------------------------------------------------------------------------
// Playback set-up

TEST_F(SampleGranularOscTest, TrimRegionKeepsTheMinimumLengthInsideTheSample)
{
    struct Case
    {
        float trimStart;
        float trimStop;
        uint32_t start;
        uint32_t stop;
    };
    const Case cases[] = {{0.5f, 0.4f, 4999, 5047}, {1.0f, 1.0f, 9950, 9998}, {0.0f, 1.0f, 0, 9998}};
    auto sample = MakeSine(440.0f, 48000.0f, 10000);
    for (const Case& c : cases)
    {
        osc->SetSample(sample.get(), 0);
        Own(P::kSlotTrimStart, c.trimStart);
        Own(P::kSlotTrimStop, c.trimStop);
        osc->Reset(false);
        osc->Process(rig.Block());
        EXPECT_EQ(osc->GetTrimStart(), c.start);
        EXPECT_EQ(osc->GetTrimStop(), c.stop);
    }
}

TEST_F(SampleGranularOscTest, PlaybackRateFollowsRatesAndIsHeldAt256)
{
    struct Case
    {
        float sampleRate;
        float root;
        float transpose;
        float expected;
    };
    const Case cases[] = {
        {22050.0f, 261.62558f, 0.0f, 0.5f},
        {44100.0f, 261.62558f, 12.0f, 2.0f},
        {44100.0f, 0.01f, 0.0f, 256.0f},
        {44100.0f, 40000.0f, -36.0f, 1.0f / 256.0f},
    };
    for (const Case& c : cases)
    {
        auto sample = MakeSine(440.0f, c.sampleRate, 20000);
        osc->SetSample(sample.get(), 0);
        PlayableSlot(0, c.root);
        OwnPlain(P::kSlotTranspose, c.transpose);
        osc->Reset(false);
        osc->Process(rig.Block());
        EXPECT_NEAR(osc->GetPlaybackRate(), c.expected, c.expected * 1e-4f);
        osc->SetSample(nullptr, 0);
    }
}

TEST_F(SampleGranularOscTest, OutputFilterSweepsLowPassDownAndHighPassUp)
{
    struct Case
    {
        float filter; // plain, -1..1
        float low;
        float high;
    };
    const Case cases[] = {{0.0f, 20000.0f, 20.0f}, {-0.5f, 625.0f, 20.0f}, {0.5f, 20000.0f, 640.0f}};
    auto sample = MakeSine(440.0f, kSampleGranularOscRate, 4000);
    osc->SetSample(sample.get(), 0);
    // The resonators' pre-filters take the same cutoffs.
    Own(P::kFXOn, 1.0f);
    OwnPlain(P::kFXType, static_cast<float>(P::kFxResonator));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "filter " << c.filter);
        OwnPlain(P::kFilter, c.filter);
        osc->Reset(false);
        osc->Process(rig.Block());
        EXPECT_NEAR(osc->GetLowPassCutoff(), c.low, c.low * 1e-4f);
        EXPECT_NEAR(osc->GetHighPassCutoff(), c.high, c.high * 1e-4f);
        // Output filters with damping 1.4142071, pre-filters with 0.7072136;
        // high-pass mix (1, -k, -1).
        struct Filter
        {
            const StateVariableFilter& filter;
            double cutoff;
            double damping;
            bool highPass;
        };
        const Resonator& resonator = osc->GetResonator(4);
        const Filter filters[] = {
            {osc->GetOutputLowPass(), c.low, 1.4142071, false},
            {osc->GetOutputHighPass(), c.high, 1.4142071, true},
            {resonator.mLowPass, c.low, 0.7072136, false},
            {resonator.mHighPass, c.high, 0.7072136, true},
        };
        for (const Filter& f : filters)
        {
            EXPECT_NEAR(testing::CutoffOf(f.filter, kSampleGranularOscRate), f.cutoff, f.cutoff * 1e-4);
            // At 20 Hz the float coefficients hold too little of k to read
            // it back; the high-pass mix still shows it.
            if (f.cutoff > 100.0)
                EXPECT_NEAR(testing::DampingOf(f.filter), f.damping, 1e-5);
            EXPECT_EQ(f.filter.mM0, f.highPass ? 1.0f : 0.0f);
            EXPECT_NEAR(f.filter.mM1, f.highPass ? -f.damping : 0.0, 1e-7);
            EXPECT_EQ(f.filter.mM2, f.highPass ? -1.0f : 1.0f);
        }
    }
}

// Period = v x 2.2675737e-5 x the sample's rate (v = "BitCrushDecimate", 1
// and below giving 1); following the pitch, v x 130.81279 / the target
// frequency x 2.2675737e-5 x the sample's rate.
TEST_F(SampleGranularOscTest, DecimationPeriodFollowsTheSampleRateAndThePitch)
{
    struct Case
    {
        bool pitchFollow;
        float decimate;
        float sampleRate;
        float target; // Hz
        float period;
    };
    const Case cases[] = {
        {false, 1.0f, 44100.0f, 440.0f, 1.0f},    {false, 2.0f, 44100.0f, 440.0f, 2.0f},
        {false, 2.0f, 88200.0f, 440.0f, 4.0f},    {false, 40.0f, 22050.0f, 440.0f, 20.0f},
        {true, 4.0f, 44100.0f, 261.62558f, 2.0f}, {true, 4.0f, 88200.0f, 130.81279f, 8.0f},
        {true, 1.0f, 44100.0f, 1046.5023f, 1.0f}, // 1/8 is held at 1
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "v " << c.decimate << " at " << c.sampleRate << " Hz, follow "
                                          << c.pitchFollow << ", " << c.target << " Hz");
        NewOsc();
        auto sample = MakeSine(440.0f, c.sampleRate, 20000);
        osc->SetSample(sample.get(), 0);
        PlayableSlot(0, 440.0f);
        Own(P::kKeyTrack, 1.0f);
        OwnPlain(P::kFreq, c.target);
        Own(P::kFXOn, 1.0f);
        OwnPlain(P::kFXType, static_cast<float>(P::kFxBitCrusher));
        Own(P::kBitCrushPitchFollow, c.pitchFollow ? 1.0f : 0.0f);
        OwnPlain(P::kBitCrushDecimate, c.decimate);
        osc->Reset(false);
        osc->Process(rig.Block());
        EXPECT_NEAR(osc->GetDecimationPeriod(), c.period, c.period * 1e-5f);
    }
}

TEST_F(SampleGranularOscTest, BitDepthSetsQuantiserStepAndGate)
{
    // Scale 0.5 x 2^d, step 2^-d, double step 2 x 2^-d; the gate 2^-d above
    // 8 bits, else 2^-8.
    struct Case
    {
        float depth;
        float scale;
        float step;
        float gate;
    };
    const Case cases[] = {
        {12.0f, 2048.0f, 1.0f / 4096, 1.0f / 4096},
        {6.0f, 32.0f, 1.0f / 64, 1.0f / 256},
        {1.5f, 1.4142135f, 0.35355339f, 1.0f / 256},
    };
    auto sample = MakeSine(440.0f, kSampleGranularOscRate, 4000);
    osc->SetSample(sample.get(), 0);
    for (const Case& c : cases)
    {
        OwnPlain(P::kBitCrushBitDepth, c.depth);
        osc->Process(rig.Block());
        const BitCrusherSettings& s = osc->GetBitCrusherSettings();
        EXPECT_NEAR(s.mScale, c.scale, c.scale * 1e-4f) << c.depth;
        EXPECT_NEAR(s.mStep, c.step, c.step * 1e-4f) << c.depth;
        EXPECT_NEAR(s.mDoubleStep, 2.0f * c.step, c.step * 2e-4f) << c.depth;
        EXPECT_NEAR(s.mGate, c.gate, c.gate * 1e-4f) << c.depth;
    }
}

// Following the pitch, each grain's period is taken at its own pitch: the
// target frequency times the grain's random pitch ratio.
TEST_F(SampleGranularOscTest, GrainDecimationFollowsEachGrainsPitch)
{
    auto sample = MakeSine(440.0f, kSampleGranularOscRate, 44100);
    osc->SetSample(sample.get(), 0);
    PlayableSlot(0, 440.0f);
    Own(P::kKeyTrack, 1.0f);
    OwnPlain(P::kFreq, 440.0f);
    DenseGrains(50.0f);
    Own(P::kRandomPitch, 1.0f);
    Own(P::kFXOn, 1.0f);
    OwnPlain(P::kFXType, static_cast<float>(P::kFxBitCrusher));
    Own(P::kBitCrushPitchFollow, 1.0f);
    OwnPlain(P::kBitCrushDecimate, 8.0f);
    osc->Reset(false);
    uint32_t checked = 0;
    uint32_t transposed = 0;
    const Grain* last = nullptr;
    for (int block = 0; block < 400; ++block)
    {
        osc->Process(rig.Block());
        const Grain* grain = osc->GetNewestGrain(0);
        if (grain == nullptr || grain == last)
            continue;
        last = grain;
        const double ratio = std::fabs(grain->mStep) / osc->GetPlaybackRate();
        const double period = 8.0 * 130.81279 / (440.0 * ratio) * 2.2675737e-5 * 44100.0;
        if (period <= 1.0)
            continue;
        EXPECT_NEAR(grain->mCrusher.mPeriod, period, period * 1e-4) << "pitch ratio " << ratio;
        ++checked;
        if (std::fabs(ratio - 1.0) > 0.01)
            ++transposed;
    }
    EXPECT_GT(checked, 5u);
    EXPECT_GT(transposed, 2u);
}

// Each new grain's pitch-following decimation takes the block's modulated
// "BitCrushDecimate", as the sampler's does: a setting modulated up by input
// 29 sounds exactly like the same setting made on the parameter.
TEST_F(SampleGranularOscTest, GrainDecimationFollowsItsModulationInput)
{
    auto sample = MakeSine(440.0f, kSampleGranularOscRate, 44100);
    auto render = [&](float normalized, bool modulated)
    {
        NewOsc();
        osc->SetSample(sample.get(), 0);
        PlayableSlot(0, 440.0f);
        DenseGrains(50.0f);
        Own(P::kFXOn, 1.0f);
        OwnPlain(P::kFXType, static_cast<float>(P::kFxBitCrusher));
        Own(P::kBitCrushPitchFollow, 1.0f);
        OwnPlain(P::kBitCrushBitDepth, 16.0f);
        Own(P::kBitCrushDecimate, normalized);
        if (modulated)
            rig.Modulate(P::kInDecimate, 0.5f);
        else
            rig.Inputs().SetConnected(P::kInDecimate, false);
        osc->Reset(false);
        return Render(8800);
    };
    const Rendered low = render(0.25f, false);
    const Rendered raised = render(0.25f, true);
    const Rendered high = render(0.75f, false);
    ASSERT_GT(PeakAbs(high.left), 0.05f);
    ASSERT_NE(low.left, high.left) << "the decimation setting must be audible here";
    EXPECT_EQ(raised.left, high.left);
    EXPECT_EQ(raised.right, high.right);
}

// -------------------------------------------------------------------------
// Sound

TEST_F(SampleGranularOscTest, PlaysTheSampleAtTheNotePitch)
{
    struct Case
    {
        bool granular;
        float sampleRate;
        float noteFrequency;
    };
    const Case cases[] = {
        {false, 44100.0f, 660.0f},
        {false, 48000.0f, 330.0f},
        {true, 48000.0f, 660.0f},
        {true, 44100.0f, 880.0f},
    };
    for (const Case& c : cases)
    {
        NewOsc(0x1357u);
        auto sample = MakeSine(440.0f, c.sampleRate, 96000);
        osc->SetSample(sample.get(), 0);
        PlayableSlot(0, 440.0f);
        Own(P::kKeyTrack, 1.0f);
        OwnPlain(P::kFreq, c.noteFrequency);
        if (c.granular)
        {
            DenseGrains(200.0f);
            // Random start points: identical grains at a fixed period would
            // form a line spectrum at multiples of the grain rate instead.
            Own(P::kRandomStart, 1.0f);
            OwnPlain(P::kRandomStartArrow, 2.0f);
        }
        osc->Reset(false);
        const Rendered out = Render(4096 + 16384);
        const std::vector<float> tail(out.left.begin() + 4096, out.left.end());
        ASSERT_GT(PeakAbs(tail), 0.05f) << "granular " << c.granular;
        EXPECT_LT(PeakAbs(tail), 10.0f);
        // Overlapping grains of random phase make a speckled line; its
        // strongest bin lies near the note and its energy centre on it (over
        // many seeds within +-5 Hz; a quarter tone is 19 Hz here).
        EXPECT_NEAR(testing::PeakFrequency(tail, kSampleGranularOscRate), c.noteFrequency,
                    c.granular ? 10.0 : 2.0)
            << "granular " << c.granular << " at " << c.sampleRate;
        EXPECT_NEAR(EnergyCentre(tail, c.noteFrequency - 100.0, c.noteFrequency + 100.0), c.noteFrequency,
                    c.granular ? 6.0 : 1.0)
            << "granular " << c.granular << " at " << c.sampleRate;
    }
}

TEST_F(SampleGranularOscTest, MonoSampleCentredGivesEqualChannelsAndReportsMono)
{
    auto sample = MakeSine(440.0f, kSampleGranularOscRate, 20000);
    osc->SetSample(sample.get(), 0);
    PlayableSlot(0, 440.0f);
    osc->Reset(false);
    const Rendered out = Render(4400);
    ASSERT_GT(PeakAbs(out.left), 0.05f);
    for (size_t i = 0; i < out.left.size(); ++i)
        ASSERT_EQ(out.left[i], out.right[i]) << i;
    EXPECT_FLOAT_EQ(osc->GetParameter(P::Flat(P::kIsStereo)), 0.0f);
}

// With the ring modulator at full amount the output is the plain output
// times 1.41253754 times the first modulation oscillator (output 2).
TEST_F(SampleGranularOscTest, RingModulationMultipliesTheOutputByTheOscillator)
{
    auto sample = MakeSine(440.0f, kSampleGranularOscRate, 96000);
    auto render = [&](bool ring)
    {
        NewOsc();
        osc->SetSample(sample.get(), 0);
        PlayableSlot(0, 440.0f);
        Own(P::kModOscVolume, 0.0f); // no oscillator layer
        OwnPlain(P::kModOscTuningMode, 2.0f);
        OwnPlain(P::kModOscFreq, 50.0f);
        if (ring)
        {
            Own(P::kFXOn, 1.0f);
            OwnPlain(P::kFXType, static_cast<float>(P::kFxModulation));
            Own(P::kRingModAmount, 1.0f);
        }
        osc->Reset(false);
        std::vector<float> left;
        std::vector<float> modulator;
        while (left.size() < 88200)
        {
            osc->Process(rig.Block());
            left.insert(left.end(), rig.Out(0), rig.Out(0) + rig.Frames());
            modulator.insert(modulator.end(), rig.Out(2), rig.Out(2) + rig.Frames());
        }
        return std::make_pair(left, modulator);
    };
    const auto [plain, plainModulator] = render(false);
    const auto [ringed, modulator] = render(true);
    ASSERT_GT(PeakAbs(plain), 0.05f);
    ASSERT_GT(PeakAbs(modulator), 0.5f);
    // The amount's smoother has settled after the first second.
    for (size_t i = 44100; i < plain.size(); ++i)
        ASSERT_NEAR(ringed[i], plain[i] * 1.41253754f * modulator[i], 1e-4f) << i;
}

// The modulation oscillators' base frequency by "ModOscTuningMode": 1 the
// note (or middle C without key tracking), 2 "ModOscFreq", 0 the note moved
// by the slot's transpose and fine tune. The first oscillator is output 2.
TEST_F(SampleGranularOscTest, ModulationOscillatorsFollowTheirTuningMode)
{
    struct Case
    {
        float mode;
        bool keyTrack;
        float transpose; // semitones of the slot
        double expected; // Hz
    };
    const Case cases[] = {
        {1.0f, true, 7.0f, 300.0},
        {1.0f, false, 7.0f, 261.62558},
        {2.0f, true, 7.0f, 500.0},
        {0.0f, true, 7.0f, 300.0 * std::pow(2.0, 7.0 / 12.0)},
        {0.0f, true, -5.0f, 300.0 * std::pow(2.0, -5.0 / 12.0)},
    };
    auto sample = MakeSine(440.0f, kSampleGranularOscRate, 96000);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << c.mode << ", key track " << c.keyTrack << ", transpose " << c.transpose);
        NewOsc();
        osc->SetSample(sample.get(), 0);
        PlayableSlot(0, 440.0f);
        Own(P::kKeyTrack, c.keyTrack ? 1.0f : 0.0f);
        OwnPlain(P::kFreq, 300.0f);
        OwnPlain(P::kSlotTranspose, c.transpose);
        OwnPlain(P::kModOscTuningMode, c.mode);
        OwnPlain(P::kModOscFreq, 500.0f);
        // The oscillators' own coarse and fine tune start at their low ends:
        // the middle of each is 0 semitones.
        Own(P::kModOscCoarse, 0.5f);
        Own(P::kModOscFine, 0.5f);
        osc->Reset(false);
        std::vector<float> modulator;
        while (modulator.size() < 4410 + 16384)
        {
            osc->Process(rig.Block());
            modulator.insert(modulator.end(), rig.Out(2), rig.Out(2) + rig.Frames());
        }
        const std::vector<float> tail(modulator.begin() + 4410, modulator.begin() + 4410 + 16384);
        ASSERT_GT(PeakAbs(tail), 0.5f);
        EXPECT_NEAR(testing::PeakFrequency(tail, kSampleGranularOscRate), c.expected, 0.5);
    }
}

// Frequency modulation moves the read position by o x 4000 x amount / root
// frequency per sample, o the first modulation oscillator (output 2): a sine
// recorded at the slot's root and played at that note sounds at
// root + 4000 x amount x o, whatever the root.
TEST_F(SampleGranularOscTest, FrequencyModulationDeviatesTheNoteBy4000HzTimesTheAmount)
{
    constexpr float kAmount = 0.01f; // +-40 Hz at the oscillator's peaks
    struct Case
    {
        float root;
        bool looping; // over the whole sample, whose end the render does not reach
    };
    for (const Case& c : {Case{440.0f, false}, Case{880.0f, false}, Case{880.0f, true}})
    {
        SCOPED_TRACE(::testing::Message() << "root " << c.root << (c.looping ? ", looping" : ""));
        const float root = c.root;
        NewOsc();
        auto sample = MakeSine(root, kSampleGranularOscRate, 96000);
        osc->SetSample(sample.get(), 0);
        PlayableSlot(0, root);
        if (c.looping)
        {
            Own(P::kSlotLoopOn, 1.0f);
            Own(P::kSlotLoopStart, 0.0f);
            Own(P::kSlotLoopStop, 1.0f);
        }
        Own(P::kKeyTrack, 1.0f);
        OwnPlain(P::kFreq, root);
        Own(P::kModOscVolume, 0.0f); // no oscillator layer
        OwnPlain(P::kModOscTuningMode, 2.0f);
        OwnPlain(P::kModOscFreq, 20.0f);
        Own(P::kFXOn, 1.0f);
        OwnPlain(P::kFXType, static_cast<float>(P::kFxModulation));
        Own(P::kRingModAmount, 0.0f);
        OwnPlain(P::kFMAmount, kAmount);
        osc->Reset(false);
        std::vector<float> left;
        std::vector<float> modulator;
        while (left.size() < 66150)
        {
            osc->Process(rig.Block());
            left.insert(left.end(), rig.Out(0), rig.Out(0) + rig.Frames());
            modulator.insert(modulator.end(), rig.Out(2), rig.Out(2) + rig.Frames());
        }

        // Each period between rising zero crossings against the mean of the
        // oscillator over it.
        std::vector<double> crossings;
        for (size_t i = 22050; i < left.size(); ++i)
            if (left[i - 1] < 0.0f && left[i] >= 0.0f)
                crossings.push_back(static_cast<double>(i - 1) +
                                    static_cast<double>(left[i - 1] / (left[i - 1] - left[i])));
        ASSERT_GT(crossings.size(), 100u);
        double widest = 0.0;
        for (size_t k = 0; k + 1 < crossings.size(); ++k)
        {
            const double measured = kSampleGranularOscRate / (crossings[k + 1] - crossings[k]);
            const auto from = static_cast<size_t>(std::ceil(crossings[k]));
            const auto to = static_cast<size_t>(std::floor(crossings[k + 1]));
            double mean = 0.0;
            for (size_t i = from; i <= to; ++i)
                mean += static_cast<double>(modulator[i]);
            mean /= static_cast<double>(to - from + 1);
            const double expected = root + 4000.0 * kAmount * mean;
            ASSERT_NEAR(measured, expected, 1.0) << "period " << k;
            widest = std::max(widest, std::fabs(measured - root));
        }
        EXPECT_GT(widest, 30.0);
    }
}

// Fully wet in sampler mode, the resonator replaces the output by
// h x sum(band gain x band output) / 6, h = 1 for harmonic bands: the same
// six bands run over the dry output give it.
TEST_F(SampleGranularOscTest, WetResonatorGivesItsBandsSumOverSix)
{
    constexpr float kQ = 10.0f;
    auto sample = MakeSine(440.0f, kSampleGranularOscRate, 96000);
    auto render = [&](bool resonator)
    {
        NewOsc();
        osc->SetSample(sample.get(), 0);
        PlayableSlot(0, 440.0f);
        Own(P::kKeyTrack, 1.0f);
        OwnPlain(P::kFreq, 440.0f);
        Own(P::kModOscVolume, 0.0f);
        if (resonator)
        {
            Own(P::kFXOn, 1.0f);
            OwnPlain(P::kFXType, static_cast<float>(P::kFxResonator));
            Own(P::kResonatorDryWet, 1.0f);
            OwnPlain(P::kResonatorFcCoarse, 0.0f);
            OwnPlain(P::kResonatorQ, kQ);
            OwnPlain(P::kResonatorInharmonicity, 0.0f);
        }
        osc->Reset(false);
        return Render(66150).left;
    };
    const std::vector<float> dry = render(false);
    const std::vector<float> wet = render(true);
    ASSERT_GT(PeakAbs(dry), 0.05f);

    Resonator reference;
    reference.TuneResonator(kQ, 440.0f, kSampleGranularOscRate, 1.0f, 1.0f);
    std::vector<float> expected(dry.size());
    for (size_t i = 0; i < dry.size(); ++i)
        expected[i] = reference.RunBands(dry[i], 0) / 6.0f;
    // Gains and the dry/wet amount have settled after the first second.
    const std::vector<float> tail(expected.begin() + 44100, expected.end());
    const float tolerance = 1e-3f * PeakAbs(tail);
    for (size_t i = 44100; i < wet.size(); ++i)
        ASSERT_NEAR(wet[i], expected[i], tolerance) << i;
}

// In granular mode the five resonators, tuned alike when the grains carry
// no random pitch, sum to one resonator over all the grains: fully wet, the
// output is the bands' sum over six of the dry output run through the
// pre-filters. (A resonator no grain feeds holds its pre-filters, so the
// match is close rather than exact: about 5 % here.)
TEST_F(SampleGranularOscTest, WetGranularResonatorsGiveTheirBandsSumOverSix)
{
    constexpr float kQ = 10.0f;
    auto sample = MakeSine(440.0f, kSampleGranularOscRate, 96000);
    auto render = [&](float dryWet)
    {
        NewOsc(0x1357u);
        osc->SetSample(sample.get(), 0);
        PlayableSlot(0, 440.0f);
        Own(P::kKeyTrack, 1.0f);
        OwnPlain(P::kFreq, 440.0f);
        Own(P::kModOscVolume, 0.0f);
        // Grains of 4 ms every 7.8 ms: each resonator rings out alone most
        // of the time.
        DenseGrains(4.0f);
        Own(P::kFXOn, 1.0f);
        OwnPlain(P::kFXType, static_cast<float>(P::kFxResonator));
        Own(P::kResonatorDryWet, dryWet);
        OwnPlain(P::kResonatorFcCoarse, 0.0f);
        OwnPlain(P::kResonatorQ, kQ);
        OwnPlain(P::kResonatorInharmonicity, 0.0f);
        osc->Reset(false);
        return Render(88200).left;
    };
    const std::vector<float> dry = render(0.0f);
    const std::vector<float> wet = render(1.0f);
    ASSERT_GT(PeakAbs(dry), 0.05f);

    Resonator reference;
    reference.TuneResonator(kQ, 440.0f, kSampleGranularOscRate, 1.0f, 1.0f);
    reference.SetPreFilters(20000.0f, 20.0f, kSampleGranularOscRate);
    double wetEnergy = 0.0;
    double expectedEnergy = 0.0;
    double errorEnergy = 0.0;
    for (size_t i = 0; i < dry.size(); ++i)
    {
        const float filtered = reference.mHighPass.Run(reference.mLowPass.Run(dry[i], 0), 0);
        const float expected = reference.RunBands(filtered, 0) / 6.0f;
        if (i < 44100)
            continue;
        wetEnergy += static_cast<double>(wet[i]) * wet[i];
        expectedEnergy += static_cast<double>(expected) * expected;
        errorEnergy += static_cast<double>(wet[i] - expected) * (wet[i] - expected);
    }
    ASSERT_GT(expectedEnergy, 0.0);
    EXPECT_NEAR(std::sqrt(wetEnergy / expectedEnergy), 1.0, 0.08);
    EXPECT_LT(std::sqrt(errorEnergy / expectedEnergy), 0.12);
}

// Every way of reading the sample (loops with the largest crossfades,
// reversal, frequency modulation, random start and pitch, every envelope)
// stays inside the declared frames: the guard frames behind them would show.
TEST_F(SampleGranularOscTest, ReadsOnlyInsideTheSample)
{
    struct Case
    {
        const char* what;
        bool granular;
        bool reverse;
        float loopType; // < 0: no loop
        bool fm;
        uint32_t frames;
    };
    const Case cases[] = {
        {"forward loop", false, false, 0.0f, false, 3000},
        {"alternating loop", false, false, 1.0f, false, 3000},
        {"reversed alternating loop", false, true, 1.0f, false, 3000},
        {"reversed forward loop", false, true, 0.0f, false, 3000},
        {"one shot with FM", false, false, -1.0f, true, 3000},
        {"reversed one shot", false, true, -1.0f, false, 3000},
        {"grains", true, false, -1.0f, false, 3000},
        {"reversed grains with FM", true, true, -1.0f, true, 3000},
        {"shortest playable sample", true, false, -1.0f, true, 46},
        {"shortest sample looped", false, true, 1.0f, true, 46},
    };
    for (const Case& c : cases)
    {
        for (uint32_t envelope = 0; envelope < (c.granular ? 8u : 1u); ++envelope)
        {
            NewOsc();
            auto sample = MakeSine(3000.0f, kSampleGranularOscRate, c.frames);
            osc->SetSample(sample.get(), 0);
            PlayableSlot(0, 261.62558f);
            OwnPlain(P::kSlotTranspose, 36.0f);
            Own(P::kSlotReverse, c.reverse ? 1.0f : 0.0f);
            Own(P::kSlotTrimStart, 0.0f);
            if (c.loopType >= 0.0f)
            {
                Own(P::kSlotLoopOn, 1.0f);
                OwnPlain(P::kSlotLoopType, c.loopType);
                Own(P::kSlotLoopStart, 0.3f);
                Own(P::kSlotLoopStop, 0.6f);
                Own(P::kSlotCrossFade, 1.0f);
            }
            if (c.fm)
            {
                Own(P::kFXOn, 1.0f);
                OwnPlain(P::kFXType, 4.0f);
                Own(P::kFMAmount, 1.0f);
                Own(P::kModOscFreq, 0.2f);
            }
            if (c.granular)
            {
                DenseGrains(1000.0f);
                Own(P::kEnvelope, static_cast<float>(envelope) / 8.0f + 0.01f);
                Own(P::kRandomStart, 1.0f);
                OwnPlain(P::kRandomStartArrow, 2.0f);
                Own(P::kRandomPitch, 1.0f);
                OwnPlain(P::kRandomPitchArrow, 2.0f);
                Own(P::kRandomDirection, 0.5f);
                Own(P::kRandomSize, 1.0f);
            }
            osc->Reset(false);
            const Rendered out = Render(22050);
            EXPECT_TRUE(AllFinite(out.left)) << c.what;
            EXPECT_LT(PeakAbs(out.left), 100.0f) << c.what << " envelope " << envelope;
            EXPECT_LT(PeakAbs(out.right), 100.0f) << c.what << " envelope " << envelope;
        }
    }
}

TEST_F(SampleGranularOscTest, StartsNoGrainWithoutAPlayableSample)
{
    struct Case
    {
        const char* what;
        int32_t channels;
        uint32_t frames;
        uint32_t declared;
        float sampleRate;
    };
    const Case cases[] = {
        {"no sample", -1, 0, 0, kSampleGranularOscRate},
        {"shorter than the minimum length", 1, 45, 45, kSampleGranularOscRate},
        {"declares more frames than it holds", 1, 10, 5000, kSampleGranularOscRate},
        {"three channels", 3, 5000, 5000, kSampleGranularOscRate},
        {"rate of zero", 1, 5000, 5000, 0.0f},
        {"rate not a number", 1, 5000, 5000, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const Case& c : cases)
    {
        NewOsc();
        SampleBuffer sample;
        if (c.channels > 0)
        {
            sample.mNumChannels = c.channels;
            sample.mSampleRate = c.sampleRate;
            sample.mNumFrames = c.declared;
            sample.mChannels[0].assign(c.frames, 0.5f);
            sample.mChannels[1].assign(c.frames, 0.5f);
            osc->SetSample(&sample, 0);
        }
        PlayableSlot(0, 261.62558f);
        DenseGrains(50.0f);
        osc->Reset(false);
        std::fill_n(rig.Out(0), rig.Frames(), 7.0f);
        const Rendered out = Render(8820);
        EXPECT_EQ(osc->GetLiveGrainCount(0), 0u) << c.what;
        EXPECT_EQ(PeakAbs(out.left), 0.0f) << c.what;
        EXPECT_EQ(PeakAbs(out.right), 0.0f) << c.what;
    }
}

TEST_F(SampleGranularOscTest, EmptyingTheSlotStopsTheGrainsAtOnce)
{
    auto sample = MakeSine(440.0f, kSampleGranularOscRate, 44100);
    osc->SetSample(sample.get(), 0);
    PlayableSlot(0, 440.0f);
    DenseGrains(200.0f);
    osc->Reset(false);
    Render(4410);
    ASSERT_GT(osc->GetLiveGrainCount(0), 0u);
    osc->SetSample(nullptr, 0);
    sample.reset(); // the caller may free the record once the slot lets go
    EXPECT_EQ(osc->GetLiveGrainCount(0), 0u);
    const Rendered out = Render(4410);
    EXPECT_EQ(PeakAbs(out.left), 0.0f);
    EXPECT_EQ(osc->GetLiveGrainCount(0), 0u);
}

// Each grain's random pitch: two draws x1, x2 give r = (x1 + x2) x 50,
// -(x1 + x2) x 50 or (x1 - x2) x 100 by the arrow mode, and "RandomPitch" 1
// turns 37 r, held to +-3600, into hundredths of semitones: 0..36, -36..0 or
// -36..36. The grain's step over the block's rate is its pitch ratio.
TEST_F(SampleGranularOscTest, RandomPitchSpansItsArrowsRange)
{
    const struct
    {
        float arrow;
        double lowest, highest; // the semitone range of the arrow mode
    } cases[] = {{0.0f, 0.0, 36.0}, {1.0f, -36.0, 0.0}, {2.0f, -36.0, 36.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "arrow " << c.arrow);
        NewOsc(0x5EEDu);
        auto sample = MakeSine(440.0f, kSampleGranularOscRate, 96000);
        osc->SetSample(sample.get(), 0);
        PlayableSlot(0, 440.0f);
        DenseGrains(20.0f);
        Own(P::kRandomPitch, 1.0f);
        OwnPlain(P::kRandomPitchArrow, c.arrow);
        osc->Reset(false);
        double lowest = 1e9;
        double highest = -1e9;
        for (int block = 0; block < 3000; ++block)
        {
            osc->Process(rig.Block());
            const Grain* grain = osc->GetNewestGrain(0);
            if (grain == nullptr)
                continue;
            const double semitones = 12.0 * std::log2(std::fabs(grain->mStep) /
                                                      std::fabs(static_cast<double>(osc->GetPlaybackRate())));
            lowest = std::min(lowest, semitones);
            highest = std::max(highest, semitones);
        }
        EXPECT_GE(lowest, c.lowest - 1e-3);
        EXPECT_LE(highest, c.highest + 1e-3);
        // The draws reach across most of the range.
        EXPECT_LT(lowest, c.lowest + 0.2 * (c.highest - c.lowest));
        EXPECT_GT(highest, c.highest - 0.2 * (c.highest - c.lowest));
    }
}

// "RandomDirection" is the share of grains that play in the slot's
// direction: 1 plays every grain forward, 0 every grain backward (its step
// negated), for a reversed slot too.
TEST_F(SampleGranularOscTest, RandomDirectionSetsTheShareOfForwardGrains)
{
    const struct
    {
        float direction;
        float reverse;
        bool forward;
    } cases[] = {{1.0f, 0.0f, true}, {0.0f, 0.0f, false}, {1.0f, 1.0f, true}, {0.0f, 1.0f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "direction " << c.direction << ", reverse " << c.reverse);
        NewOsc(0xD1CEu);
        auto sample = MakeSine(440.0f, kSampleGranularOscRate, 96000);
        osc->SetSample(sample.get(), 0);
        PlayableSlot(0, 440.0f);
        DenseGrains(20.0f);
        Own(P::kRandomDirection, c.direction);
        Own(P::kSlotReverse, c.reverse);
        Own(P::kStart, 0.5f);
        osc->Reset(false);
        int grains = 0;
        for (int block = 0; block < 400; ++block)
        {
            osc->Process(rig.Block());
            const Grain* grain = osc->GetNewestGrain(0);
            if (grain == nullptr)
                continue;
            ++grains;
            ASSERT_EQ(grain->mForward, c.forward);
            // A forward grain steps the way the slot plays (the rate's sign).
            ASSERT_EQ(grain->mStep * osc->GetPlaybackRate() > 0.0, c.forward);
        }
        EXPECT_GT(grains, 0);
    }
}

// The eight grain envelopes as published, with b the "EnvelopeParam" and
// b' = 0.999 b + 0.001, in exact arithmetic; x runs 0..1 over the grain and
// t is the distance travelled (for the percussive shape's attack).
double ExactEnvelope(int32_t shape, double b, double x, double t, double length, double attack)
{
    const double bp = 0.999 * b + 0.001;
    const double twoPi = 2.0 * std::numbers::pi;
    switch (shape)
    {
    case 0:
    {
        const double a = 0.998 * b + 0.001;
        return x <= a ? x / a : (x - 1.0) / (a - 1.0);
    }
    case 1:
    {
        const double a = bp / 2.0;
        return x < a ? x / a : (x > 1.0 - a ? (1.0 - x) / a : 1.0);
    }
    case 2:
    {
        const double a = bp / 2.0;
        if (x < a)
            return 0.5 + 0.5 * std::sin(twoPi * (x / bp + 0.75));
        if (x > 1.0 - a)
            return 0.5 + 0.5 * std::sin(twoPi * ((1.0 - x) / bp + 0.75));
        return 1.0;
    }
    case 3:
        return std::exp2(-0.7213475 * (16.0 / (bp * bp)) * (x - 0.5) * (x - 0.5));
    case 4:
    {
        const double y = (x - 0.5) * 31.415928 * (0.9 * b + 0.1);
        double w = 1.0;
        if (x < 0.1)
            w = 0.5 + 0.5 * std::sin(twoPi * (5.0 * x + 0.75));
        else if (x > 0.9)
            w = 0.5 + 0.5 * std::sin(twoPi * (5.0 * (1.0 - x) + 0.75));
        return y == 0.0 ? 1.0 : w * std::sin(y) / y;
    }
    case 5:
        return (std::exp(10.0 * bp * x) - 1.0) / (std::exp(10.0 * bp) - 1.0);
    case 6:
        return (std::exp(10.0 * bp * (1.0 - x)) - 1.0) / (std::exp(10.0 * bp) - 1.0);
    default:
    {
        if (t < attack)
            return t / attack;
        if (t >= length)
            return 0.0;
        const double y = (t - attack) / (length - attack);
        return 1.0 + (1.0 - std::exp(-10.0 * bp * y)) / (std::exp(-10.0 * bp) - 1.0);
    }
    }
}

// Every grain follows the envelope its trigger chose, read block by block
// from the newest grain (its last value and where in the grain it was
// taken), within the error of the engine's fast exponential and sine.
TEST_F(SampleGranularOscTest, GrainsFollowTheirEnvelopeShape)
{
    // The fast sine's slope at 0 is 0.987: the sinc is 1.3 % low at its
    // centre.
    const struct
    {
        int32_t shape;
        float b;
        double tolerance;
    } cases[] = {{0, 0.3f, 4e-3},   {0, 0.8f, 4e-3}, {1, 0.4f, 4e-3}, {2, 0.6f, 4e-3}, {3, 0.5f, 4e-3},
                 {4, 0.5f, 1.5e-2}, {5, 0.3f, 4e-3}, {6, 0.3f, 4e-3}, {7, 0.5f, 4e-3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "envelope " << c.shape << ", b " << c.b);
        NewOsc(0xE11Eu);
        auto sample = MakeSine(440.0f, kSampleGranularOscRate, 96000);
        osc->SetSample(sample.get(), 0);
        PlayableSlot(0, 440.0f);
        // Grains of 6 ms, one every 7.8 ms: the newest grain lives out its
        // whole envelope before the next one starts.
        DenseGrains(6.0f);
        Own(P::kEnvelope, static_cast<float>(c.shape) / 8.0f + 0.01f);
        OwnPlain(P::kEnvelopeParam, c.b);
        osc->Reset(false);
        int early = 0;
        int late = 0;
        for (int block = 0; block < 600; ++block)
        {
            osc->Process(rig.Block());
            const Grain* grain = osc->GetNewestGrain(0);
            if (grain == nullptr || grain->mRelease)
                continue;
            // The value was taken one step before the envelope position.
            const double t = grain->mEnvelopePosition - grain->mStep - grain->mFirstPosition;
            const double length = grain->mLength;
            const double expected = ExactEnvelope(c.shape, c.b, std::clamp(t / length, 0.0, 1.0), t, length,
                                                  osc->GetAttackLength());
            ASSERT_NEAR(grain->mEnvelopeValue, expected, c.tolerance) << "x " << t / length;
            ++(t < 0.5 * length ? early : late);
        }
        // Both halves of the grains were looked at.
        EXPECT_GT(early, 50);
        EXPECT_GT(late, 50);
    }
}

TEST_F(SampleGranularOscTest, SmallestGrainCountHoldsAtMostFourGrains)
{
    auto sample = MakeSine(440.0f, kSampleGranularOscRate, 44100);
    osc->SetSample(sample.get(), 0);
    PlayableSlot(0, 440.0f);
    DenseGrains(500.0f);
    Own(P::kMaxGrains, 0.0f);
    // Trapezoid: a released grain is still loud and fades over several blocks.
    Own(P::kEnvelope, 1.0f / 8.0f + 0.01f);
    Own(P::kEnvelopeParam, 0.0f);
    osc->Reset(false);
    uint32_t most = 0;
    for (int block = 0; block < 400; ++block)
    {
        osc->Process(rig.Block());
        most = std::max(most, osc->GetLiveGrainCount(0));
        if (osc->GetLiveGrainCount(0) == 4u)
            EXPECT_GE(osc->GetReleasingGrainCount(0), 1u);
        ASSERT_LE(osc->GetLiveGrainCount(0), 4u);
    }
    EXPECT_EQ(osc->GetGrainLimit(), 4u);
    EXPECT_EQ(most, 4u);
}

// The largest "MaxGrains" (256, a limit of 257): a trigger below the limit
// starts one grain, or a left and a right grain in pan mode 1, so a pool
// reaches 257 grains, or 258 (its capacity) in pan mode 1, and never more.
TEST_F(SampleGranularOscTest, LargestGrainCountFillsThePoolToItsCapacityInPanModeOne)
{
    const struct
    {
        float panMode;
        uint32_t most;
    } cases[] = {{0.0f, 257u}, {1.0f, 258u}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "pan mode " << c.panMode);
        NewOsc();
        auto sample = MakeSine(440.0f, kSampleGranularOscRate, 96000);
        osc->SetSample(sample.get(), 0);
        PlayableSlot(0, 440.0f);
        DenseGrains(2000.0f);
        OwnPlain(P::kMaxGrains, 9.0f);
        OwnPlain(P::kPanMode, c.panMode);
        // Four times the tempo: a trigger every 3.9 ms, far more than the
        // pool holds within a grain's 2 s.
        rig.Block().mTempo = 480.0f;
        osc->Reset(false);
        uint32_t most = 0;
        for (int block = 0; block < 2600 && most < c.most; ++block)
        {
            osc->Process(rig.Block());
            most = std::max(most, osc->GetLiveGrainCount(0));
            ASSERT_LE(osc->GetLiveGrainCount(0), c.most);
        }
        EXPECT_EQ(osc->GetGrainLimit(), 257u);
        EXPECT_EQ(most, c.most);
    }
}

// Every own parameter at both ends of its range, and at plain values no
// mapping can produce, with each effect and both playback modes: the output
// stays finite (and the sanitizer build sees no bad index or conversion).
TEST_F(SampleGranularOscTest, StaysFiniteWithEveryParameterAtItsEnds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float extremes[] = {0.0f, 1.0f};
    const float plains[] = {-1.0e30f, 1.0e30f, nan};
    auto sample = MakeSine(440.0f, kSampleGranularOscRate, 20000, 2);
    for (uint32_t fx = 0; fx < 5; ++fx)
        for (bool granular : {false, true})
        {
            auto check = [&](const char* what, float value, bool plain)
            {
                NewOsc();
                osc->SetSample(sample.get(), 0);
                for (uint32_t own = 0; own < P::kOwnParameterCount; ++own)
                {
                    if (plain)
                        OwnPlain(own, value);
                    else
                        Own(own, value);
                }
                // Keep a slot selected and the chosen mode and effect.
                OwnPlain(P::kSampleMode, 0.0f);
                OwnPlain(P::kSinglePick, 0.0f);
                OwnPlain(P::kGranularOn, granular ? 1.0f : 0.0f);
                OwnPlain(P::kFXOn, 1.0f);
                OwnPlain(P::kFXType, static_cast<float>(fx));
                OwnPlain(P::kMainVolume, 1.0f);
                if (granular)
                {
                    OwnPlain(P::kDensityType, 1.0f);
                    osc->SetParameterPlain(7 + IGenerator::kRateSynced, 9.0f);
                }
                osc->Reset(false);
                const Rendered out = Render(8820);
                EXPECT_TRUE(AllFinite(out.left))
                    << what << " " << value << " fx " << fx << " granular " << granular;
                EXPECT_TRUE(AllFinite(out.right))
                    << what << " " << value << " fx " << fx << " granular " << granular;
                EXPECT_LT(PeakAbs(out.left), 1.0e4f) << what << " " << value << " fx " << fx;
            };
            for (float v : extremes)
                check("normalised", v, false);
            for (float v : plains)
                check("plain", v, true);
        }
}

TEST_F(SampleGranularOscTest, DecaysToZeroWithoutSubnormals)
{
    struct Case
    {
        bool granular;
        float fxType;
    };
    const Case cases[] = {{false, 0}, {false, 2}, {false, 3}, {true, 0}, {true, 2}};
    for (const Case& c : cases)
    {
        NewOsc();
        auto sample = MakeSine(440.0f, kSampleGranularOscRate, 4410);
        osc->SetSample(sample.get(), 0);
        PlayableSlot(0, 440.0f);
        Own(P::kFXOn, 1.0f);
        OwnPlain(P::kFXType, c.fxType);
        Own(P::kResonatorDryWet, 1.0f);
        if (c.granular)
        {
            DenseGrains(20.0f);
            Own(P::kMaxGrains, 0.0f);
        }
        osc->Reset(false);
        Render(4410);
        if (c.granular)
            osc->SetParameterPlain(7 + IGenerator::kRateSynced, 0.0f); // 2 bars: no further trigger for 4 s
        const Rendered out = Render(44100 * 3);
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            ASSERT_NE(std::fpclassify(out.left[i]), FP_SUBNORMAL) << i << " fx " << c.fxType;
            ASSERT_NE(std::fpclassify(out.right[i]), FP_SUBNORMAL) << i << " fx " << c.fxType;
        }
    }
}

TEST_F(SampleGranularOscTest, BlockPathAllocatesNothing)
{
    auto sample = MakeSine(440.0f, kSampleGranularOscRate, 44100, 2);
    for (uint32_t fx = 0; fx < 5; ++fx)
    {
        NewOsc();
        osc->SetSample(sample.get(), 0);
        osc->SetSample(sample.get(), 3);
        PlayableSlot(0, 440.0f);
        DenseGrains(300.0f);
        Own(P::kFXOn, 1.0f);
        OwnPlain(P::kFXType, static_cast<float>(fx));
        OwnPlain(P::kPanMode, fx % 2 == 0 ? 1.0f : 0.0f);
        Own(P::kWidth, 0.5f);
        OwnPlain(P::kSampleMode, 4.0f);
        Own(P::kBitCrushPitchFollow, 1.0f);
        osc->SetParameterPlain(Unison::kVoices, 8.0f);
        osc->Process(rig.Block());
        Velkaro::Testing::ScopedAllocationCount count;
        for (int note = 0; note < 3; ++note)
        {
            osc->Reset(false);
            for (int block = 0; block < 300; ++block)
                osc->Process(rig.Block());
            Own(P::kGranularOn, note % 2 == 0 ? 0.0f : 1.0f);
            osc->SetSample(sample.get(), 3);
        }
        EXPECT_EQ(count.GetCount(), 0u) << "fx " << fx;
    }
}

} // namespace
} // namespace Velkaro::dsp
