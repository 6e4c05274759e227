// ctest-labels: tsan
#include "engine/voices/KeyboardZoneImpl.h"

#include "tests/engine/voices/SampleFileFixtures.h"
#include "tests/engine/voices/ZoneEffectStandIn.h"
#include "tests/support/AllocationCounter.h"

#include <fcntl.h>
#include <fftw3.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace Tables = Velkaro::Processor::KeyboardZoneTables;
using Zone = Velkaro::Processor::KeyboardZoneT<voices_test::ZoneEffectStandIn>;
using Velkaro::dsp::AudioBuffer;
using Velkaro::dsp::EngineEvent;
using Velkaro::dsp::EngineEventQueue;
using Velkaro::dsp::ProcessBlock;
using Velkaro::dsp::VoiceKiller;

constexpr double kSineHz = 440.0;
constexpr float kSineAmplitude = 0.5f;

// A zone playing a sine sample written into a private TAVORIN_ROOT folder
// and loaded through the zone's own sample manager, rendered block by block
// the way the synth drives it.
template <typename TZone> class ZonePlaybackT
{
public:
    explicit ZonePlaybackT(float rate, float dacMode = 1.0f, double seconds = 2.0)
        : mRate(rate), mZone(std::make_unique<TZone>("KeyboardZone1"))
    {
        mZone->SetSampleRate(rate);
        mBlockSize = Velkaro::dsp::GetEngineBlockSize(rate);
        mOutput.Resize(2, mBlockSize);
        mOutputs[0] = mOutput.GetChannel(0);
        mOutputs[1] = mOutput.GetChannel(1);

        Own(Tables::kHighNote, 127.0f);
        Own(Tables::kHighVel, 127.0f);
        Own(Tables::kRootNote, 69.0f);
        Own(Tables::kDACMode, dacMode);
        Own(Tables::kPolyphony, 10.0f);
        // Sustain full, fast attack and release, filter wide open, amplifier
        // at 0 dB: the stages then pass the sample at its own level.
        mZone->SetParameter(8, 1.0f);        // Owned "VCAEnvS"
        mZone->SetParameter(0, 1.0f);        // Owned "FilterFreq": 20 kHz
        mZone->SetParameter(4, 1.0f);        // Owned "FilterEnvS"
        mZone->SetParameterPlain(101, 0.0f); // amplifier "Amp", dB
        mZone->SetParameter(102, 0.5f);      // amplifier "Pan", centred

        const std::string path = mRoot.File("sine.wav");
        voices_test::WriteSineWav(path, kSineHz, kSineAmplitude, seconds);
        voices_test::SendSamplePath(*mZone, path);
    }

    // The host preparing again: the zone at a new rate, the output sized
    // for its block.
    void PrepareAgain(float rate)
    {
        mRate = rate;
        mZone->SetSampleRate(rate);
        mBlockSize = Velkaro::dsp::GetEngineBlockSize(rate);
        mOutput.Resize(2, mBlockSize);
        mOutputs[0] = mOutput.GetChannel(0);
        mOutputs[1] = mOutput.GetChannel(1);
    }

    // Blocks until the zone has taken its sample.
    bool WaitForSample()
    {
        return voices_test::WaitUntilSampleTaken(*mZone, [this] { Block(); });
    }

    void Own(uint32_t own, float plain) { mZone->SetParameterPlain(TZone::OwnIndex(own), plain); }

    // An event at `frame` of the next block.
    void Event(uint8_t status, uint8_t data1, uint8_t data2, uint8_t frame = 0)
    {
        mEvents.Push(EngineEvent{Velkaro::dsp::kEngineEventMidi, 0, status, data1, data2, frame});
    }
    void NoteOn(uint8_t note, uint8_t velocity = 127) { Event(0x90, note, velocity); }
    void NoteOff(uint8_t note) { Event(0x80, note, 0); }

    // One engine block; its left and right output appended to the captures.
    void Block()
    {
        Start();
        Finish();
    }
    // A block whose voice filters wait in a batch that other zones share,
    // as the synth runs its zones: Start gives the block to the zone, and
    // once the batch is flushed Finish lets it end.
    void Start(Velkaro::dsp::ZamVCF::Batch* shared = nullptr)
    {
        ProcessBlock block;
        block.mOutputs = mOutputs;
        block.mNumOutputs = 2;
        block.mNumFrames = mBlockSize;
        block.mEventsIn = &mEvents;
        if (shared != nullptr)
            mZone->ShareFilterBatch(shared);
        mZone->Process(block);
        mEvents.Clear();
    }
    void Finish()
    {
        mZone->FinishBlock();
        if (mCapture)
        {
            mLeft.insert(mLeft.end(), mOutputs[0], mOutputs[0] + mBlockSize);
            mRight.insert(mRight.end(), mOutputs[1], mOutputs[1] + mBlockSize);
        }
    }
    void Blocks(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            Block();
    }
    uint32_t BlocksFor(double seconds) const
    {
        return static_cast<uint32_t>(seconds * mRate / mBlockSize) + 1;
    }

    void Capture(bool on)
    {
        mCapture = on;
        if (on)
        {
            mLeft.clear();
            mRight.clear();
            mLeft.reserve(1 << 18);
            mRight.reserve(1 << 18);
        }
    }

    voices_test::ScopedTestRoot mRoot;
    float mRate;
    uint32_t mBlockSize = 0;
    std::unique_ptr<TZone> mZone;
    AudioBuffer mOutput;
    float* mOutputs[2] = {};
    EngineEventQueue mEvents;
    bool mCapture = false;
    std::vector<float> mLeft;
    std::vector<float> mRight;
};

using ZonePlayback = ZonePlaybackT<Zone>;

// Peak frequency of a signal by FFTW (Hann window, parabolic interpolation
// on the log magnitude) and the RMS of the signal.
struct Spectrum
{
    double peakHz = 0.0;
    double rms = 0.0;
};

Spectrum Analyse(const std::vector<float>& x, double rate)
{
    const int n = static_cast<int>(x.size());
    std::vector<float> in(static_cast<size_t>(n));
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (n - 1));
        in[static_cast<size_t>(i)] = static_cast<float>(x[static_cast<size_t>(i)] * w);
        sum += static_cast<double>(x[static_cast<size_t>(i)]) * x[static_cast<size_t>(i)];
    }
    std::vector<fftwf_complex> out(static_cast<size_t>(n / 2 + 1));
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in.data(), out.data(), FFTW_ESTIMATE);
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
    std::vector<double> magnitude(out.size());
    for (size_t k = 0; k < out.size(); ++k)
        magnitude[k] = std::hypot(out[k][0], out[k][1]) + 1e-30;
    size_t best = 1;
    for (size_t k = 1; k + 1 < magnitude.size(); ++k)
        if (magnitude[k] > magnitude[best])
            best = k;
    const double a = std::log(magnitude[best - 1]);
    const double b = std::log(magnitude[best]);
    const double c = std::log(magnitude[best + 1]);
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    Spectrum s;
    s.peakHz = (static_cast<double>(best) + offset) * rate / n;
    s.rms = std::sqrt(sum / n);
    return s;
}

// The DAC stage's published response: the audio-cookbook high shelf of
// +2 dB at 600 Hz, Q 1.3, evaluated at f (dB).
double ShelfGainDb(double f, double rate)
{
    const double a = std::pow(10.0, 2.0 / 40.0);
    const double w0 = 2.0 * std::numbers::pi * 600.0 / rate;
    const double alpha = std::sin(w0) / (2.0 * 1.3);
    const double c = std::cos(w0);
    const double sa = 2.0 * std::sqrt(a) * alpha;
    const double b0 = a * ((a + 1) + (a - 1) * c + sa);
    const double b1 = -2.0 * a * ((a - 1) + (a + 1) * c);
    const double b2 = a * ((a + 1) + (a - 1) * c - sa);
    const double a0 = (a + 1) - (a - 1) * c + sa;
    const double a1 = 2.0 * ((a - 1) - (a + 1) * c);
    const double a2 = (a + 1) - (a - 1) * c - sa;
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * f / rate);
    return 20.0 * std::log10(std::abs((b0 + b1 * z + b2 * z * z) / (a0 + a1 * z + a2 * z * z)));
}

bool AllFinite(const std::vector<float>& x)
{
    for (float v : x)
        if (!std::isfinite(v))
            return false;
    return true;
}

struct PitchCase
{
    float rate;
    uint8_t note;
    float transpose;
    float dacMode;
    float tune = 440.0f; // MasterTune, Hz
    float bend = 0.0f;   // PitchBend, -1..1
    float wheel = 0.0f;  // PitchWheelAmount, semitones at full bend
};

class ZonePitch : public ::testing::TestWithParam<PitchCase>
{
};

// The note's frequency relative to the root note (69 = the sample's 440 Hz),
// at every host rate and through both the plain and the emulated sample
// path, at the sample's level within the tone of the modelled stages (DAC
// shelf up to +2 dB, emulated converter).
TEST_P(ZonePitch, SamplePlaysAtTheNotesPitchAndLevel)
{
    const PitchCase& c = GetParam();
    ZonePlayback rig(c.rate, c.dacMode);
    rig.Own(Tables::kMasterTranspose, c.transpose);
    rig.Own(Tables::kMasterTune, c.tune);
    rig.Own(Tables::kPitchBend, c.bend);
    rig.Own(Tables::kPitchWheelAmount, c.wheel);
    ASSERT_TRUE(rig.WaitForSample());
    rig.NoteOn(c.note, 127);
    rig.Blocks(rig.BlocksFor(0.15));
    rig.Capture(true);
    rig.Blocks(rig.BlocksFor(0.5));

    const double expected =
        kSineHz * c.tune / 440.0 * std::exp2((c.note + c.transpose + c.bend * c.wheel - 69.0) / 12.0);
    const Spectrum left = Analyse(rig.mLeft, c.rate);
    const Spectrum right = Analyse(rig.mRight, c.rate);
    EXPECT_NEAR(left.peakHz, expected, expected * 0.003);
    EXPECT_NEAR(right.peakHz, expected, expected * 0.003);
    const double sineRms = kSineAmplitude / std::sqrt(2.0);
    const double levelDb = 20.0 * std::log10(left.rms / sineRms);
    // Within 1 dB of the DAC stage's shelf at that frequency: the other
    // stages, wide open, add well under that.
    EXPECT_NEAR(levelDb, ShelfGainDb(expected, c.rate), 1.0);
    EXPECT_NEAR(left.rms, right.rms, 0.01 * left.rms) << "a centred voice";
    EXPECT_TRUE(AllFinite(rig.mLeft));
}

INSTANTIATE_TEST_SUITE_P(
    KeyboardZonePlayback, ZonePitch,
    ::testing::Values(PitchCase{44100.0f, 69, 0.0f, 1.0f}, PitchCase{44100.0f, 81, 0.0f, 1.0f},
                      PitchCase{48000.0f, 64, 0.0f, 1.0f}, PitchCase{96000.0f, 57, 0.0f, 1.0f},
                      PitchCase{44100.0f, 69, 5.0f, 1.0f}, PitchCase{44100.0f, 72, 0.0f, 0.0f},
                      PitchCase{44100.0f, 69, 0.0f, 1.0f, 466.0f},
                      PitchCase{44100.0f, 69, 0.0f, 1.0f, 440.0f, 0.5f, 4.0f},
                      PitchCase{44100.0f, 76, 0.0f, 1.0f, 440.0f, -1.0f, 12.0f}));

TEST(KeyboardZonePlayback, ProductZoneWithItsOwnEffectSlotPlaysTheSampleInTune)
{
    // The zone the synth holds, with its real effect slot on its first type
    // (no effect): the sample comes out at the note's pitch.
    ZonePlaybackT<Velkaro::Processor::KeyboardZone> rig(48000.0f);
    ASSERT_TRUE(rig.WaitForSample());
    rig.NoteOn(69, 127);
    rig.Blocks(rig.BlocksFor(0.15));
    rig.Capture(true);
    rig.Blocks(rig.BlocksFor(0.5));
    const Spectrum left = Analyse(rig.mLeft, 48000.0f);
    EXPECT_NEAR(left.peakHz, kSineHz, kSineHz * 0.003);
    EXPECT_GT(left.rms, 0.1);
    EXPECT_TRUE(AllFinite(rig.mLeft));
    EXPECT_TRUE(AllFinite(rig.mRight));
}

TEST(KeyboardZonePlayback, ZoneWithoutSampleIsSilentAndReportsNoPlayhead)
{
    auto zone = std::make_unique<Zone>("KeyboardZone1");
    zone->SetSampleRate(44100.0f);
    AudioBuffer out(2, 44);
    float* outputs[2] = {out.GetChannel(0), out.GetChannel(1)};
    for (uint32_t i = 0; i < 44; ++i)
        outputs[0][i] = outputs[1][i] = 0.7f; // whatever the synth left
    EngineEventQueue events;
    events.Push(EngineEvent{1, 0, 0x90, 60, 100, 0});
    ProcessBlock block;
    block.mOutputs = outputs;
    block.mNumOutputs = 2;
    block.mNumFrames = 44;
    block.mEventsIn = &events;
    EXPECT_TRUE(zone->Process(block));
    for (uint32_t i = 0; i < 44; ++i)
        ASSERT_EQ(outputs[0][i] + outputs[1][i], 0.0f);
    EXPECT_EQ(zone->GetNormalized(Tables::kPlayheadPosition), 0.0f);
}

TEST(KeyboardZonePlayback, KeyAndVelocityRangesDecideWhichNotesSound)
{
    ZonePlayback rig(44100.0f);
    rig.Own(Tables::kLowNote, 60.0f);
    rig.Own(Tables::kHighNote, 72.0f);
    rig.Own(Tables::kLowVel, 20.0f);
    rig.Own(Tables::kLowFadeNote, 6.0f);
    rig.Own(Tables::kHighFadeVel, 27.0f);
    ASSERT_TRUE(rig.WaitForSample());

    struct Case
    {
        uint8_t note;
        uint8_t velocity;
        bool starts;
        float fade;
    };
    const Case cases[] = {{59, 100, false, 0.0f},         {73, 100, false, 0.0f}, {66, 10, false, 0.0f},
                          {60, 100, true, 0.0f},          {63, 100, true, 0.5f},  {66, 127, true, 0.0f},
                          {66, 101, true, 26.0f / 27.0f}, {70, 100, true, 1.0f},  {66, 20, true, 1.0f},
                          {66, 19, false, 0.0f}};
    for (const Case& c : cases)
    {
        rig.NoteOn(c.note, c.velocity);
        rig.Block();
        const uint32_t active = rig.mZone->GetActiveCount();
        ASSERT_EQ(active, c.starts ? 1u : 0u) << int(c.note) << " " << int(c.velocity);
        if (c.starts)
        {
            const uint32_t v = rig.mZone->GetActiveVoice(0);
            EXPECT_NEAR(rig.mZone->Get<Zone::kAmplifier>().GetClone(v).GetParameter(
                            Velkaro::Processor::ZamVCA::kFade),
                        c.fade, 1e-6f);
        }
        // A note-off is taken whatever the ranges: the voice is released.
        rig.NoteOff(c.note);
        rig.Blocks(rig.BlocksFor(0.1));
        ASSERT_EQ(rig.mZone->GetActiveCount(), 0u) << int(c.note);
    }
}

TEST(KeyboardZonePlayback, VelocityZeroNoteOnReleasesTheNote)
{
    ZonePlayback rig(44100.0f);
    ASSERT_TRUE(rig.WaitForSample());
    rig.NoteOn(64, 100);
    rig.Block();
    ASSERT_EQ(rig.mZone->GetActiveCount(), 1u);
    rig.Event(0x90, 64, 0);
    rig.Block();
    EXPECT_NE(rig.mZone->GetVoiceInfo(rig.mZone->GetActiveVoice(0)).mReleased, 0);
}

// A note sounds from its own frame of the block on, so where the zone's
// blocks fall is no part of the sound: the same events at the same frames of
// the zone's stream render the same samples when the stream begins a few
// frames earlier. Three voices: a chord on one frame, a note that steals the
// oldest voice and is let go before it could start, a key struck again
// while it releases (its voice fades and then takes the new note).
TEST(KeyboardZonePlayback, NotesSoundFromTheirOwnFramesWhereverTheBlocksFall)
{
    struct Timed
    {
        uint32_t mAt;
        uint8_t mStatus;
        uint8_t mNote;
        uint8_t mVelocity;
    };
    const Timed script[] = {{440, 0x90, 69, 100},  {1000, 0x90, 72, 90}, {1000, 0x90, 76, 80},
                            {1301, 0x90, 64, 100}, {1310, 0x80, 64, 0},  {2000, 0x90, 60, 70},
                            {3000, 0x80, 72, 0},   {3017, 0x90, 72, 60}, {4000, 0x80, 76, 0},
                            {4500, 0x80, 60, 0},   {5000, 0x80, 72, 0}};
    constexpr uint32_t kFrames = 7000;
    const auto render = [&](uint32_t lead)
    {
        ZonePlayback rig(44100.0f);
        rig.Own(Tables::kPolyphony, 3.0f); // three voices
        rig.mZone->SetParameter(9, 0.3f);  // Owned "VCAEnvR": a release that lasts
        EXPECT_TRUE(rig.WaitForSample());
        rig.Capture(true);
        const uint32_t b = rig.mBlockSize;
        std::size_t next = 0;
        for (uint32_t start = 0; start < lead + kFrames; start += b)
        {
            for (; next < std::size(script) && lead + script[next].mAt < start + b; ++next)
                rig.Event(script[next].mStatus, script[next].mNote, script[next].mVelocity,
                          static_cast<uint8_t>(lead + script[next].mAt - start));
            rig.Block();
        }
        std::vector<float> out(rig.mLeft.begin() + lead, rig.mLeft.begin() + lead + kFrames);
        out.insert(out.end(), rig.mRight.begin() + lead, rig.mRight.begin() + lead + kFrames);
        return out;
    };
    const std::vector<float> reference = render(0);
    ASSERT_EQ(reference.size(), 2u * kFrames);
    // The first note is heard from its own frame on: the envelope's first
    // frame is its start from silence, the second the first heard.
    const auto heard = std::find_if(reference.begin(), reference.end(), [](float x) { return x != 0.0f; });
    EXPECT_EQ(heard - reference.begin(), 440 + 1);
    for (const uint32_t lead : {1u, 5u, 22u, 43u, 61u})
    {
        SCOPED_TRACE("stream begun " + std::to_string(lead) + " frames earlier");
        const std::vector<float> shifted = render(lead);
        ASSERT_EQ(shifted.size(), reference.size());
        std::size_t differing = 0;
        std::size_t first = 0;
        for (std::size_t i = 0; i < shifted.size(); ++i)
            if (shifted[i] != reference[i] && differing++ == 0)
                first = i;
        EXPECT_EQ(differing, 0u) << "first difference at frame " << first % kFrames << ": " << shifted[first]
                                 << " against " << reference[first];
    }
}

// A reset (a state's or a preset's load, a panic) leaves nothing of the
// voices sounding before it: a held note struck inside a block owes the
// next block the frames of its own block that fell past the end, and those,
// rendered at the levels before the reset, are not heard after it.
TEST(KeyboardZonePlayback, NothingRenderedBeforeAResetIsHeardAfterIt)
{
    for (const bool full : {false, true})
    {
        SCOPED_TRACE(full ? "full reset" : "soft reset");
        ZonePlayback rig(44100.0f);
        ASSERT_TRUE(rig.WaitForSample());
        rig.Capture(true);
        rig.Event(0x90, 69, 127, 17);
        rig.Blocks(4);
        const auto last = rig.mLeft.end() - rig.mBlockSize;
        ASSERT_GT(*std::max_element(last, rig.mLeft.end()), 0.1f) << "the note does not sound";
        rig.mZone->Reset(full);
        const std::size_t before = rig.mLeft.size();
        rig.Block();
        const auto heard = std::find_if(rig.mLeft.begin() + static_cast<std::ptrdiff_t>(before),
                                        rig.mLeft.end(), [](float x) { return x != 0.0f; });
        EXPECT_EQ(heard, rig.mLeft.end())
            << "heard after the reset at frame " << heard - rig.mLeft.begin() - before;
    }
}

// A voice follows its envelope to the end of its release: the block in
// which the envelope falls silent is heard up to the frame it reaches 0 and
// silent from there, not cut a block short nor left a block behind. Notes
// released early in their attack, in their decay and while sustained.
TEST(KeyboardZonePlayback, ReleasedVoiceIsHeardUntilItsEnvelopeEnds)
{
    for (const uint32_t heldBlocks : {1u, 3u, 40u})
    {
        SCOPED_TRACE("released after " + std::to_string(heldBlocks) + " blocks");
        ZonePlayback rig(44100.0f);
        rig.mZone->SetParameter(6, 0.2f);  // Owned "VCAEnvA"
        rig.mZone->SetParameter(7, 0.2f);  // Owned "VCAEnvD"
        rig.mZone->SetParameter(8, 0.6f);  // Owned "VCAEnvS"
        rig.mZone->SetParameter(9, 0.25f); // Owned "VCAEnvR": ends inside a block
        ASSERT_TRUE(rig.WaitForSample());
        rig.Capture(true);
        rig.NoteOn(69);
        rig.Block();
        ASSERT_EQ(rig.mZone->GetActiveCount(), 1u);
        const uint32_t v = rig.mZone->GetActiveVoice(0);
        rig.Blocks(heldBlocks - 1);
        rig.NoteOff(69);
        const Velkaro::dsp::ADSR& envelope = rig.mZone->Get<Zone::kAmplifierEnvelope>().GetClone(v);
        const float* level =
            rig.mZone->Get<Zone::kModulations>().GetVoiceSourceRow(v, Tables::kSourceAmplifierEnvelope);
        std::size_t end = 0;
        for (uint32_t block = 0; block < rig.BlocksFor(2.0) && end == 0; ++block)
        {
            rig.Block();
            if (envelope.GetStage() == Velkaro::dsp::ADSR::kIdle)
            {
                const uint32_t zero =
                    static_cast<uint32_t>(std::find(level, level + rig.mBlockSize, 0.0f) - level);
                end = rig.mLeft.size() - rig.mBlockSize + zero;
            }
        }
        ASSERT_NE(end, 0u) << "the release never ended";
        rig.Blocks(2);
        EXPECT_NE(rig.mLeft[end - 1], 0.0f) << "the envelope's last frames are not heard";
        for (std::size_t i = end; i < rig.mLeft.size(); ++i)
            ASSERT_EQ(rig.mLeft[i], 0.0f) << "heard after the envelope ended, frame " << i - end;
    }
}

TEST(KeyboardZonePlayback, ThirtyTwoVoicesSoundAndTheThirtyThirdStealsTheOldest)
{
    ZonePlayback rig(44100.0f);
    ASSERT_TRUE(rig.WaitForSample());
    for (uint8_t n = 0; n < 32; ++n)
    {
        rig.NoteOn(static_cast<uint8_t>(40 + n));
        rig.Block();
    }
    EXPECT_EQ(rig.mZone->GetActiveCount(), 32u);
    EXPECT_EQ(rig.mZone->GetSoundingCount(), 32u);

    rig.NoteOn(100);
    rig.Block();
    // The oldest voice (the first note) is cut and queued for the new note.
    uint32_t oldest = 32;
    for (uint32_t v = 0; v < 32; ++v)
        if (rig.mZone->GetVoiceInfo(v).mNote == 40)
            oldest = v;
    ASSERT_LT(oldest, 32u);
    EXPECT_NE(rig.mZone->Get<Zone::kKiller>().GetClone(oldest).GetState(), VoiceKiller::kPassThrough);
    rig.Blocks(rig.BlocksFor(0.05));
    EXPECT_EQ(rig.mZone->GetVoiceInfo(oldest).mNote, 100);
    EXPECT_EQ(rig.mZone->Get<Zone::kKiller>().GetClone(oldest).GetState(), VoiceKiller::kPassThrough);
    EXPECT_EQ(rig.mZone->GetActiveCount(), 32u);
    EXPECT_EQ(rig.mZone->GetSoundingCount(), 32u);

    // Every note-off reaches its voice: nothing keeps sounding.
    for (uint8_t n = 1; n < 32; ++n)
        rig.NoteOff(static_cast<uint8_t>(40 + n));
    rig.NoteOff(100);
    rig.Blocks(rig.BlocksFor(0.2));
    EXPECT_EQ(rig.mZone->GetActiveCount(), 0u);
}

// Zones whose voice filters share one batch, flushed after every zone's
// Process and before each finishes its block, sound bit for bit as the same
// zones each with its own; a zone with no note among them (a silent block
// that ends in Process) as well. Each block ends with the zone's own change
// flags clear, those of its meter reading too, as a block of its own leaves
// them.
TEST(KeyboardZonePlayback, ZonesSharingTheirFiltersBatchSoundAsEachAlone)
{
    constexpr uint32_t kZones = 3;
    const uint8_t notes[kZones][2] = {{45, 52}, {64, 0}, {0, 0}};
    std::vector<std::unique_ptr<ZonePlayback>> alone;
    std::vector<std::unique_ptr<ZonePlayback>> sharing;
    for (auto* set : {&alone, &sharing})
        for (uint32_t z = 0; z < kZones; ++z)
        {
            set->push_back(std::make_unique<ZonePlayback>(48000.0f));
            ZonePlayback& rig = *set->back();
            ASSERT_TRUE(rig.WaitForSample());
            rig.mZone->SetParameter(1, 0.3f * static_cast<float>(z)); // Owned "FilterRes"
            rig.Capture(true);
            for (const uint8_t note : notes[z])
                if (note != 0)
                    rig.NoteOn(note, static_cast<uint8_t>(90 + 10 * z));
        }
    Velkaro::dsp::ZamVCF::Batch batch;
    const uint32_t blocks = alone[0]->BlocksFor(0.3);
    for (uint32_t b = 0; b < blocks; ++b)
    {
        if (b == blocks / 2)
            for (auto* set : {&alone, &sharing})
                (*set)[0]->NoteOff(45);
        for (auto& rig : alone)
            rig->Block();
        for (auto& rig : sharing)
            rig->Start(&batch);
        batch.Flush();
        for (auto& rig : sharing)
        {
            rig->Finish();
            ASSERT_FALSE(rig->mZone->IsAnyOwnParameterChanged()) << "block " << b;
        }
    }
    for (uint32_t z = 0; z < kZones; ++z)
    {
        const ZonePlayback& a = *alone[z];
        const ZonePlayback& s = *sharing[z];
        ASSERT_EQ(a.mLeft.size(), s.mLeft.size());
        for (size_t i = 0; i < a.mLeft.size(); ++i)
        {
            ASSERT_EQ(std::bit_cast<uint32_t>(a.mLeft[i]), std::bit_cast<uint32_t>(s.mLeft[i]))
                << "zone " << z << " left at " << i;
            ASSERT_EQ(std::bit_cast<uint32_t>(a.mRight[i]), std::bit_cast<uint32_t>(s.mRight[i]))
                << "zone " << z << " right at " << i;
        }
    }
    EXPECT_GT(*std::max_element(sharing[0]->mLeft.begin(), sharing[0]->mLeft.end()), 0.01f);
}

TEST(KeyboardZonePlayback, LoweringPolyphonyKillsTheVoicesAboveTheNewLimit)
{
    ZonePlayback rig(44100.0f);
    ASSERT_TRUE(rig.WaitForSample());
    for (uint8_t n = 0; n < 10; ++n)
        rig.NoteOn(static_cast<uint8_t>(50 + n));
    rig.Block();
    ASSERT_EQ(rig.mZone->GetActiveCount(), 10u);
    rig.Own(Tables::kPolyphony, 4.0f); // four voices
    rig.Block();
    for (uint32_t v = 0; v < 10; ++v)
        EXPECT_EQ(rig.mZone->Get<Zone::kKiller>().GetClone(v).GetState() != VoiceKiller::kPassThrough, v >= 4)
            << v;
    rig.Blocks(rig.BlocksFor(0.05));
    EXPECT_EQ(rig.mZone->GetActiveCount(), 4u);
}

TEST(KeyboardZonePlayback, EveryNoteOffOfAFullEventListIsTaken)
{
    ZonePlayback rig(44100.0f);
    ASSERT_TRUE(rig.WaitForSample());
    for (uint8_t n = 0; n < 8; ++n)
        rig.NoteOn(static_cast<uint8_t>(60 + n));
    rig.Block();
    ASSERT_EQ(rig.mZone->GetActiveCount(), 8u);
    // A list filled to its storage's end with note events, the note-offs of
    // the sounding keys last: none of them may be left behind.
    const uint32_t capacity = EngineEventQueue::kCapacity;
    for (uint32_t i = 0; i < capacity - 8; ++i)
        rig.mEvents.mEvents[i] = EngineEvent{Velkaro::dsp::kEngineEventMidi, 0, 0x80, 5, 0, 0};
    for (uint32_t n = 0; n < 8; ++n)
        rig.mEvents.mEvents[capacity - 8 + n] =
            EngineEvent{Velkaro::dsp::kEngineEventMidi, 0, 0x80, static_cast<uint8_t>(60 + n), 0, 0};
    rig.mEvents.mCount = capacity;
    rig.Block();
    for (uint32_t i = 0; i < rig.mZone->GetActiveCount(); ++i)
        EXPECT_NE(rig.mZone->GetVoiceInfo(rig.mZone->GetActiveVoice(i)).mReleased, 0);
    rig.Blocks(rig.BlocksFor(0.1));
    EXPECT_EQ(rig.mZone->GetActiveCount(), 0u);
}

TEST(KeyboardZonePlayback, RecordWithoutFramesNeverReachesThePlayers)
{
    ZonePlayback rig(44100.0f, 1.0f, 0.5);
    ASSERT_TRUE(rig.WaitForSample());
    rig.NoteOn(69);
    rig.Blocks(4);
    ASSERT_EQ(rig.mZone->GetSoundingCount(), 1u);

    // A record that claims a channel but holds no frame arrives.
    auto empty = std::make_shared<Velkaro::dsp::SampleData>(Velkaro::simd::AlignedFloatVector{},
                                                            Velkaro::dsp::SampleDescription{}, 44100.0f);
    ASSERT_EQ(empty->mNumFrames, 0u);
    rig.mZone->GetPlainManager().SetData(0, empty);
    rig.Capture(true);
    rig.Blocks(2);
    for (uint32_t v = 0; v < 32; ++v)
        EXPECT_EQ(rig.mZone->Get<Zone::kSampler>().GetClone(v).GetSlotData(0), nullptr) << v;
    EXPECT_TRUE(rig.mZone->IsSilent());
    EXPECT_EQ(rig.mZone->GetActiveCount(), 0u) << "a new record drops every voice";
    EXPECT_EQ(Analyse(rig.mLeft, 44100.0).rms, 0.0);
}

// A zone playing a sample, then asked for a file that gives nothing to play
// (the path a loaded sound names): it falls silent rather than go on playing
// the sample it had, and a playable file asked for afterwards plays again.
TEST(KeyboardZonePlayback, AFileThatGivesNothingToPlaySilencesTheZone)
{
    struct Case
    {
        const char* name;
        voices_test::WavSpec spec; // no frames: no file at all
    };
    voices_test::WavSpec fourChannels{4, 44100, false, {}};
    fourChannels.interleaved.assign(4 * 4410, 0.25f);
    voices_test::WavSpec tooShort{1, 44100, false, {}};
    tooShort.interleaved.assign(20, 0.25f);
    const Case cases[] = {{"four channels", fourChannels}, {"shorter than 1 ms", tooShort}, {"missing", {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZonePlayback rig(44100.0f, 1.0f, 0.5);
        ASSERT_TRUE(rig.WaitForSample());
        const std::string refused = rig.mRoot.File("refused.wav");
        if (!c.spec.interleaved.empty())
            voices_test::WriteWav(refused, c.spec);
        ASSERT_TRUE(voices_test::SendSamplePath(*rig.mZone, refused));
        ASSERT_TRUE(Velkaro::Testing::WaitUntil(
            [&]
            {
                rig.Block();
                return rig.mZone->IsContentLoaded();
            }));
        rig.NoteOn(69);
        rig.Capture(true);
        rig.Blocks(rig.BlocksFor(0.2));
        EXPECT_TRUE(rig.mZone->IsSilent());
        EXPECT_EQ(Analyse(rig.mLeft, 44100.0).rms, 0.0) << "the zone plays the sample it had";
        rig.NoteOff(69);
        rig.Blocks(rig.BlocksFor(0.1));

        const std::string again = rig.mRoot.File("again.wav");
        voices_test::WriteSineWav(again, kSineHz, kSineAmplitude, 0.5);
        ASSERT_TRUE(voices_test::SendSamplePath(*rig.mZone, again));
        ASSERT_TRUE(rig.WaitForSample()) << "a playable file after the refused one stays silent";
    }
}

TEST(KeyboardZonePlayback, SustainHoldsReleasedKeysUntilThePedalIsLifted)
{
    ZonePlayback rig(44100.0f);
    ASSERT_TRUE(rig.WaitForSample());
    rig.Event(0xB0, 64, 127);
    rig.NoteOn(60);
    rig.NoteOn(64);
    rig.Block();
    rig.NoteOff(60);
    rig.NoteOff(64);
    rig.Blocks(rig.BlocksFor(0.1));
    ASSERT_EQ(rig.mZone->GetActiveCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(rig.mZone->GetVoiceInfo(rig.mZone->GetActiveVoice(i)).mReleased, 0);

    // A key struck again under the pedal gets a second voice; lifting the
    // pedal releases both, and the key still held keeps sounding.
    rig.NoteOn(60);
    rig.NoteOn(67);
    rig.Block();
    rig.NoteOff(60);
    rig.Block();
    ASSERT_EQ(rig.mZone->GetActiveCount(), 4u);
    rig.Event(0xB0, 64, 0);
    rig.Blocks(rig.BlocksFor(0.1));
    ASSERT_EQ(rig.mZone->GetActiveCount(), 1u);
    EXPECT_EQ(rig.mZone->GetVoiceInfo(rig.mZone->GetActiveVoice(0)).mNote, 67);
    rig.NoteOff(67);
    rig.Blocks(rig.BlocksFor(0.1));
    EXPECT_EQ(rig.mZone->GetActiveCount(), 0u);
}

TEST(KeyboardZonePlayback, PedalValueSixtyFourAlreadyHolds)
{
    // The pedal is down from the middle of its range on, 63 is still up.
    for (const uint8_t value : {uint8_t{64}, uint8_t{63}})
    {
        ZonePlayback rig(44100.0f);
        ASSERT_TRUE(rig.WaitForSample());
        rig.Event(0xB0, 64, value);
        rig.NoteOn(60);
        rig.Block();
        rig.NoteOff(60);
        rig.Block();
        ASSERT_EQ(rig.mZone->GetActiveCount(), 1u) << int(value);
        EXPECT_EQ(rig.mZone->GetVoiceInfo(rig.mZone->GetActiveVoice(0)).mReleased, value >= 64 ? 0 : 1)
            << int(value);
    }
}

TEST(KeyboardZonePlayback, MuteSilencesTheZoneUnlessSoloed)
{
    struct Case
    {
        float mute;
        float solo;
        bool sounds;
    };
    const Case cases[] = {{0, 0, true}, {1, 0, false}, {1, 1, true}, {0, 1, true}};
    for (const Case& c : cases)
    {
        ZonePlayback rig(44100.0f, 1.0f, 0.5);
        rig.Own(Tables::kMute, c.mute);
        rig.Own(Tables::kSolo, c.solo);
        ASSERT_TRUE(rig.WaitForSample());
        rig.NoteOn(69);
        rig.Blocks(rig.BlocksFor(0.05));
        rig.Capture(true);
        rig.Blocks(4);
        EXPECT_EQ(Analyse(rig.mLeft, 44100.0).rms > 0.05, c.sounds) << c.mute << " " << c.solo;
        EXPECT_GT(rig.mZone->GetNormalized(Tables::kPlayheadPosition), 0.0f);
    }
}

TEST(KeyboardZonePlayback, ExtremeSettingsNeverPutANaNOnTheOutput)
{
    for (const float rate : {22050.0f, 44100.0f, 96000.0f, 192000.0f})
    {
        ZonePlayback rig(rate, 1.0f, 0.5);
        // Everything at its end: filter cutoff top with the keyboard pushing
        // it further, resonance full, bend and transpose at their limits.
        rig.mZone->SetParameter(1, 1.0f);  // Owned "FilterRes"
        rig.mZone->SetParameter(17, 1.0f); // Owned "KeyboardFilterAmt"
        rig.Own(Tables::kKeyboardControlDest, 3.0f);
        rig.Own(Tables::kKeyboardContolAmount, 1.0f);
        rig.Own(Tables::kPitchWheelAmount, 24.0f);
        rig.Own(Tables::kPitchBend, 1.0f);
        rig.Own(Tables::kMasterTranspose, 24.0f);
        rig.Own(Tables::kLowFadeVel, 0.0f);
        rig.Own(Tables::kHighFadeVel, 0.0f);
        ASSERT_TRUE(rig.WaitForSample()) << rate;
        rig.Capture(true);
        rig.NoteOn(127, 127);
        rig.NoteOn(0, 1);
        rig.Blocks(rig.BlocksFor(0.2));
        // A non-finite plain value sent by a host stays away from the sound.
        rig.mZone->SetParameterPlain(Zone::OwnIndex(Tables::kPitchBend), NAN);
        rig.mZone->SetParameterPlain(Zone::OwnIndex(Tables::kMasterTune), INFINITY);
        rig.NoteOn(64, 127);
        rig.Blocks(rig.BlocksFor(0.2));
        EXPECT_TRUE(AllFinite(rig.mLeft)) << rate;
        EXPECT_TRUE(AllFinite(rig.mRight)) << rate;
        float peak = 0.0f;
        for (float v : rig.mLeft)
            peak = std::max(peak, std::fabs(v));
        EXPECT_LT(peak, 16.0f) << rate;
    }
}

TEST(KeyboardZonePlayback, BlockProcessingWithNotesAllocatesNothingAfterWarmUp)
{
    ZonePlayback rig(44100.0f);
    ASSERT_TRUE(rig.WaitForSample());
    rig.Own(Tables::kModWheelControlDest, 14.0f);
    rig.Own(Tables::kModwheelControlAmount, 0.5f);
    rig.NoteOn(60);
    rig.Blocks(8);
    rig.NoteOff(60);
    rig.Blocks(rig.BlocksFor(0.1));

    Velkaro::Testing::ScopedThreadAllocationCount count;
    for (uint32_t round = 0; round < 3; ++round)
    {
        for (uint8_t n = 0; n < 40; ++n)
            rig.NoteOn(static_cast<uint8_t>(30 + n), static_cast<uint8_t>(20 + n));
        rig.Own(Tables::kModWheel, 0.1f * static_cast<float>(round + 1));
        rig.Own(Tables::kPitchBend, 0.2f);
        rig.Event(0xB0, 64, 127);
        rig.Blocks(20);
        for (uint8_t n = 0; n < 40; ++n)
            rig.NoteOff(static_cast<uint8_t>(30 + n));
        rig.Event(0xB0, 64, 0);
        rig.Own(Tables::kPolyphony, round == 1 ? 5.0f : 10.0f);
        rig.Blocks(rig.BlocksFor(0.1));
    }
    EXPECT_EQ(count.GetCount(), 0u);
}

// Routes from the LFO switched on and off at random, block by block, while
// the host prepares the zone again at other rates and block sizes: the LFOs
// that nobody read before a new rate must not write their last wave into
// the buffers the new rate replaced (the sanitizer pass catches a write
// into freed memory), and the output stays finite throughout.
TEST(KeyboardZonePlayback, LfoRoutesSwitchingAcrossNewSampleRatesWriteOnlyLiveBuffers)
{
    using Mods = Velkaro::Processor::ZoneMods;
    const uint32_t destinations[] = {Tables::kDestCutoff, Tables::kDestPan, Tables::kDestFine,
                                     Tables::kDestResonance};
    const float rates[] = {96000.0f, 48000.0f, 44100.0f, 192000.0f, 22050.0f, 96000.0f};

    ZonePlayback rig(44100.0f);
    ASSERT_TRUE(rig.WaitForSample());
    std::mt19937 random(52);
    auto route = [&rig](uint32_t destination, float amount)
    {
        rig.mZone->SetParameterPlain(Zone::MemberOffset(Tables::kModulations) +
                                         Mods::EntryIndex(destination, Tables::kSourceLfo),
                                     amount);
    };
    auto routesOff = [&]
    {
        for (uint32_t d : destinations)
            route(d, 0.0f);
    };
    // About 32 samples a step at these rates: one engine block or less.
    auto automate = [&](uint32_t blocks)
    {
        for (uint32_t b = 0; b < blocks; ++b)
        {
            for (uint32_t d : destinations)
                if (random() % 2 == 0)
                    route(d, random() % 3 == 0 ? 0.0f : static_cast<float>(random() % 200) / 100.0f - 1.0f);
            if (random() % 16 == 0)
                rig.NoteOn(static_cast<uint8_t>(40 + random() % 40), 100);
            if (random() % 16 == 0)
                rig.NoteOff(static_cast<uint8_t>(40 + random() % 40));
            rig.Block();
        }
    };

    rig.Capture(true);
    for (uint8_t n = 0; n < 12; ++n)
        rig.NoteOn(static_cast<uint8_t>(48 + n), 100);
    rig.Blocks(4);
    automate(rig.BlocksFor(0.1));
    for (const float rate : rates)
    {
        SCOPED_TRACE(::testing::Message() << "prepared again at " << rate << " Hz");
        // Nobody reads the LFOs for a while before the new rate...
        routesOff();
        rig.Blocks(3);
        rig.PrepareAgain(rate);
        // ...and a route appears with the first block after it.
        route(Tables::kDestCutoff, 0.8f);
        for (uint8_t n = 0; n < 12; ++n)
            rig.NoteOn(static_cast<uint8_t>(48 + n), 100);
        rig.Block();
        automate(rig.BlocksFor(0.05));
    }
    EXPECT_TRUE(AllFinite(rig.mLeft));
    EXPECT_TRUE(AllFinite(rig.mRight));
}

// The offline wait's clock: each sleep moves it on by its time and is
// counted, so the test sees the bound without waiting for it.
struct CountedWaitClock
{
    static inline std::chrono::steady_clock::time_point now{};
    static inline uint64_t sleeps = 0;

    static std::chrono::steady_clock::time_point Now() noexcept { return now; }
    static void Sleep(std::chrono::milliseconds time) noexcept
    {
        now += time;
        ++sleeps;
    }
};

// Eight zones whose sample is a named pipe no one writes: their loaders
// stay inside the open (one, the others behind it on the shared record of
// that file) until the test lets them go. Offline blocks wait
// for the loads out of one budget for the whole block, real-time blocks do
// not wait at all, and a load a block gave up on is not waited for again.
TEST(KeyboardZoneOffline, ZonesLoadingAtOnceShareOneBlocksWait)
{
    using Velkaro::engine::OfflineWaitBudget;
    constexpr uint32_t kZones = 8;
    voices_test::ScopedTestRoot root;
    OfflineWaitBudget budget;
    budget.SetTimeSource(&CountedWaitClock::Now, &CountedWaitClock::Sleep);
    CountedWaitClock::sleeps = 0;
    std::vector<std::unique_ptr<Zone>> zones;
    const std::string path = root.File("pipe.wav");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    for (uint32_t z = 0; z < kZones; ++z)
    {
        zones.push_back(std::make_unique<Zone>("KeyboardZone" + std::to_string(z + 1)));
        zones.back()->SetSampleRate(44100.0f);
        zones.back()->SetOfflineWaitBudget(&budget);
        zones.back()->SetParameterPlain(Zone::OwnIndex(Tables::kDACMode), 1.0f);
        voices_test::SendSamplePath(*zones.back(), path);
    }
    EngineEventQueue events;
    auto block = [&](bool offline)
    {
        budget.BeginBlock();
        for (auto& zone : zones)
        {
            ProcessBlock bare;
            bare.mNumFrames = 44;
            bare.mEventsIn = &events;
            bare.mOffline = offline ? 1 : 0;
            zone->Process(bare);
        }
    };

    block(false);
    block(false);
    EXPECT_EQ(CountedWaitClock::sleeps, 0u) << "a real-time block waited";
    const auto started = CountedWaitClock::now;
    block(true);
    EXPECT_LE(CountedWaitClock::now - started, OfflineWaitBudget::kBlockBudget);
    EXPECT_EQ(CountedWaitClock::sleeps,
              static_cast<uint64_t>(OfflineWaitBudget::kBlockBudget / OfflineWaitBudget::kWaitStep))
        << "the block did not wait out its budget once, shared by the zones";
    for (auto& zone : zones)
        EXPECT_TRUE(zone->GetPlainManager().IsLoading());
    const uint64_t afterFirst = CountedWaitClock::sleeps;
    block(true);
    EXPECT_EQ(CountedWaitClock::sleeps, afterFirst) << "a load given up on was waited for again";

    // Let the loaders out one after the other: a writer that comes and goes
    // ends the open of the one inside it.
    for (uint32_t z = 0; z < kZones; ++z)
        EXPECT_TRUE(Velkaro::Testing::WaitUntil(
            [&]
            {
                const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    close(fd);
                return !zones[z]->GetPlainManager().IsLoading();
            }));
}

// A Loop change stops the loop of every voice already sounding, whatever its
// new value; a note started afterwards takes the new value. A LoopInRelease
// change reaches only the released voices that still loop.
TEST(KeyboardZonePlayback, LoopChangesReachTheSoundingVoicesTheyConcern)
{
    using Sampler = Velkaro::Processor::ZoneSampler;
    const uint32_t loopOn = Sampler::SlotParameterIndex(0, Sampler::kSlotLoopOn);
    ZonePlayback rig(44100.0f, 1.0f, 0.5);
    rig.mZone->SetParameter(9, 0.6f); // Owned "VCAEnvR": the released note stays
    rig.Own(Tables::kLoop, 1.0f);
    rig.Own(Tables::kLoopInRelease, 1.0f);
    ASSERT_TRUE(rig.WaitForSample());
    const auto looping = [&rig, loopOn](uint8_t note)
    {
        for (uint32_t i = 0; i < rig.mZone->GetActiveCount(); ++i)
        {
            const uint32_t v = rig.mZone->GetActiveVoice(i);
            if (rig.mZone->GetVoiceInfo(v).mNote == note)
                return rig.mZone->Get<Zone::kSampler>().GetClone(v).GetParameter(loopOn) > 0.5f ? 1 : 0;
        }
        return -1; // no voice plays the note
    };

    struct Step
    {
        const char* what;
        std::function<void()> act;
        int held;     // note 62, held throughout
        int released; // note 60, released in the first step
        int late;     // note 64, started in the last step
    };
    const Step steps[] = {
        {"release 60 with LoopInRelease on", [&] { rig.NoteOff(60); }, 1, 1, -1},
        {"LoopInRelease off", [&] { rig.Own(Tables::kLoopInRelease, 0.0f); }, 1, 0, -1},
        {"LoopInRelease on again", [&] { rig.Own(Tables::kLoopInRelease, 1.0f); }, 1, 0, -1},
        {"Loop off", [&] { rig.Own(Tables::kLoop, 0.0f); }, 0, 0, -1},
        {"Loop on with a new note",
         [&]
         {
             rig.Own(Tables::kLoop, 1.0f);
             rig.NoteOn(64);
         },
         0, 0, 1},
    };
    rig.NoteOn(60);
    rig.NoteOn(62);
    rig.Block();
    ASSERT_EQ(looping(60), 1);
    ASSERT_EQ(looping(62), 1);
    for (const Step& step : steps)
    {
        step.act();
        rig.Block();
        EXPECT_EQ(looping(62), step.held) << step.what;
        EXPECT_EQ(looping(60), step.released) << step.what;
        EXPECT_EQ(looping(64), step.late) << step.what;
    }
}

// A voice whose trigger delay is active waits, silent, for its delay to
// elapse; with the delay inactive it sounds from its note's frame.
TEST(KeyboardZonePlayback, ActiveTriggerDelayHoldsTheVoiceBackUntilItElapses)
{
    using Velkaro::Processor::SimplePhaseGenerator;
    struct Case
    {
        float active;
        float seconds;
    };
    const Case cases[] = {{0.0f, 0.1f}, {1.0f, 0.1f}, {1.0f, 0.25f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("active " + std::to_string(c.active) + ", " + std::to_string(c.seconds) + " s");
        ZonePlayback rig(44100.0f, 1.0f, 1.0);
        const uint32_t delay = Zone::MemberOffset(Zone::kTriggerDelay);
        rig.mZone->SetParameterPlain(delay + SimplePhaseGenerator::kDelayTrigUnSynced, c.seconds);
        rig.mZone->SetParameterPlain(delay + SimplePhaseGenerator::kActive, c.active);
        ASSERT_TRUE(rig.WaitForSample());
        rig.Capture(true);
        rig.NoteOn(69);
        rig.Blocks(rig.BlocksFor(c.seconds + 0.1));
        const auto loud =
            std::find_if(rig.mLeft.begin(), rig.mLeft.end(), [](float x) { return std::fabs(x) > 1e-3f; });
        ASSERT_NE(loud, rig.mLeft.end()) << "the voice never sounded";
        const double onset = static_cast<double>(loud - rig.mLeft.begin()) / 44100.0;
        if (c.active < 0.5f)
        {
            EXPECT_LT(onset, 0.005);
        }
        else
        {
            EXPECT_GT(onset, c.seconds - 0.005);
            EXPECT_LT(onset, c.seconds + 0.01);
        }
    }
}

// The zone's output level is the mean of its two meters: a voice panned
// hard to one side reads half that side's level.
TEST(KeyboardZonePlayback, OutputLevelIsTheMeanOfBothSidesMeters)
{
    using Velkaro::dsp::VuMeter;
    ZonePlayback rig(44100.0f, 1.0f, 1.0);
    rig.mZone->SetParameter(102, 0.0f); // amplifier "Pan": hard left
    ASSERT_TRUE(rig.WaitForSample());
    rig.NoteOn(69);
    rig.Blocks(rig.BlocksFor(0.5));
    const float left = rig.mZone->Get<Zone::kMeterLeft>().GetParameter(VuMeter::kOutput);
    const float right = rig.mZone->Get<Zone::kMeterRight>().GetParameter(VuMeter::kOutput);
    ASSERT_GT(left, right + 0.2f) << "the voice is not panned to the left";
    EXPECT_NEAR(rig.mZone->GetNormalized(Tables::kVu_Output), 0.5f * (left + right), 1e-6f);
}

TEST(KeyboardZonePlayback, SampleBalanceWeighsTheForwardAndBackwardPasses)
{
    struct Case
    {
        float direction;
        float balance;
        float firstPassGain; // the note starts forward (2) or reversed (3)
    };
    const Case cases[] = {{0, 1.0f, 1.0f}, {1, -1.0f, 1.0f}, {2, 1.0f, 0.0f}, {2, -1.0f, 1.0f},
                          {2, 0.5f, 0.5f}, {3, 0.5f, 1.0f},  {3, -1.0f, 0.0f}};
    for (const Case& c : cases)
    {
        ZonePlayback rig(44100.0f, 1.0f, 0.5);
        rig.Own(Tables::kPlayDirection, c.direction);
        rig.Own(Tables::kSampleBalance, c.balance);
        ASSERT_TRUE(rig.WaitForSample());
        rig.NoteOn(69);
        rig.Blocks(rig.BlocksFor(0.05));
        const uint32_t v = rig.mZone->GetActiveVoice(0);
        rig.Capture(true);
        rig.Blocks(4);
        const double rms = Analyse(rig.mLeft, 44100.0).rms;
        const double full = kSineAmplitude / std::sqrt(2.0);
        EXPECT_NEAR(rms / full, c.firstPassGain, 0.25) << c.direction << " " << c.balance << " voice " << v;
    }
}

} // namespace
