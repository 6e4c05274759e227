#include "engine/voices/Arpeggiator.h"

#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/EngineEventQueue.h"
#include "dsplib/framework/ProcessBlock.h"
#include "dsplib/framework/RandomGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::engine
{
namespace
{

using dsp::EngineEvent;
using dsp::EngineEventQueue;

constexpr float kRate = 48000.0f; // engine block of 48 frames
constexpr uint8_t kC4 = 60;
constexpr uint8_t kE4 = 64;
constexpr uint8_t kG4 = 67;

// The synth's table of step lengths in bars.
const std::vector<float> kArpTable = {1.0f,         0.5f,    1.0f / 3.0f,  0.25f,    1.0f / 6.0f,  0.125f,
                                      1.0f / 12.0f, 0.0625f, 1.0f / 24.0f, 0.03125f, 1.0f / 48.0f, 0.015625f};

// One event the arpeggiator sent, with the block it came in.
struct Sent
{
    uint64_t mBlock;
    uint8_t mStatus;
    uint8_t mNote;
    uint8_t mVelocity;
    uint8_t mFrame = 0; // in the block

    bool IsNoteOn() const { return (mStatus & 0xF0) == 0x90 && mVelocity > 0; }
    bool IsNoteOff() const
    {
        return (mStatus & 0xF0) == 0x80 || ((mStatus & 0xF0) == 0x90 && mVelocity == 0);
    }
};

// Keys (channel and note) the zones would leave sounding: a note-on opens
// the key, its note-off closes it however often it was struck.
class NoteBalance
{
public:
    void Add(const Sent& sent)
    {
        const int key = (sent.mStatus & 0x0F) * 128 + sent.mNote;
        // A zone's note-off ends every voice its key started.
        if (sent.IsNoteOn())
            ++mOpen[key];
        else if (sent.IsNoteOff())
            mOpen[key] = 0;
    }
    // Channel-and-key pairs still sounding, as "channel:note".
    std::vector<std::string> Sounding() const
    {
        std::vector<std::string> open;
        for (const auto& [key, count] : mOpen)
            if (count > 0)
                open.push_back(std::to_string(key / 128) + ":" + std::to_string(key % 128) + " x" +
                               std::to_string(count));
        return open;
    }

private:
    std::map<int, int> mOpen;
};

// Drives an arpeggiator block by block as the synth does: one null input,
// no outputs, an incoming and an outgoing event list, host transport.
class ArpRig
{
public:
    explicit ArpRig(float rate = kRate) : mArp(std::make_unique<Arpeggiator>("ArpSeq")), mRate(rate)
    {
        mArp->SetSampleRate(rate);
        mFrames = dsp::GetEngineBlockSize(rate);
        mBlock.mInputs = mInputs;
        mBlock.mNumInputs = 1;
        mBlock.mNumOutputs = 0;
        mBlock.mEventsIn = &mIn;
        mBlock.mEventsOut = &mOut;
        mBlock.mTempo = 120.0f;
        mBlock.mNumFrames = mFrames;
    }
    // The block points into the rig.
    ArpRig(const ArpRig&) = delete;
    ArpRig& operator=(const ArpRig&) = delete;

    Arpeggiator& Arp() { return *mArp; }
    uint32_t Frames() const { return mFrames; }
    uint64_t BlockCount() const { return mBlockIndex; }
    dsp::ProcessBlock& Block() { return mBlock; }

    void Plain(uint32_t index, float value) { mArp->SetParameterPlain(index, value); }
    void Normalized(uint32_t index, float value) { mArp->SetParameter(index, value); }

    // On, synced to the host tempo with the synth's step table.
    void SetUpSynced(int32_t pattern, float tableIndex, float tempo = 120.0f)
    {
        mArp->SetSyncTable(kArpTable);
        Plain(Arpeggiator::kMidiSync, 1.0f);
        Plain(Arpeggiator::kRateSynced, tableIndex);
        Plain(Arpeggiator::kOffOn, 1.0f);
        Plain(Arpeggiator::kPattern, static_cast<float>(pattern));
        Plain(Arpeggiator::kOctaveRange, 1.0f);
        mBlock.mTempo = tempo;
    }

    void Midi(uint8_t status, uint8_t data1, uint8_t data2, uint8_t frame = 0)
    {
        EngineEvent event{};
        event.mKind = dsp::kEngineEventMidi;
        event.mStatus = status;
        event.mData1 = data1;
        event.mData2 = data2;
        event.mFrame = frame;
        mIn.Push(event);
    }
    void NoteOn(uint8_t note, uint8_t velocity = 100, uint8_t channel = 0)
    {
        Midi(static_cast<uint8_t>(0x90 | channel), note, velocity);
    }
    void NoteOnAt(uint8_t frame, uint8_t note) { Midi(0x90, note, 100, frame); }
    void NoteOff(uint8_t note, uint8_t channel = 0) { Midi(static_cast<uint8_t>(0x80 | channel), note, 0); }

    void SetTransport(float tempo, bool playing, float songPosition)
    {
        mBlock.mTempo = tempo;
        mBlock.mPlaying = playing;
        mBlock.mSongPosition = songPosition;
    }

    // Events already in the outgoing list when the next block runs (another
    // writer's), which the arpeggiator must leave room for or work around.
    void PrefillNext(uint32_t count) { mPrefill = count; }

    // Runs blocks, returning what the arpeggiator sent in them.
    std::vector<Sent> Run(uint64_t blocks = 1)
    {
        std::vector<Sent> sent;
        for (uint64_t b = 0; b < blocks; ++b)
        {
            mOut.Clear();
            for (uint32_t i = 0; i < mPrefill; ++i)
            {
                EngineEvent filler{};
                filler.mKind = dsp::kEngineEventMidi;
                filler.mStatus = 0xB0;
                mOut.Push(filler);
            }
            const uint32_t first = mOut.mCount;
            mPrefill = 0;
            mArp->Process(mBlock);
            EXPECT_LE(mOut.mCount, EngineEventQueue::kMaxBlockEvents);
            for (uint32_t i = first; i < mOut.mCount; ++i)
            {
                const EngineEvent& e = mOut.mEvents[i];
                EXPECT_EQ(e.mKind, dsp::kEngineEventMidi);
                EXPECT_EQ(e.mWord, Arpeggiator::kEventWord);
                sent.push_back(Sent{mBlockIndex, e.mStatus, e.mData1, e.mData2, e.mFrame});
            }
            mIn.Clear();
            // The host's position moves on even when its tempo field is
            // unusable; then at 120 BPM.
            if (mBlock.mPlaying)
            {
                const float tempo =
                    std::isfinite(mBlock.mTempo) && mBlock.mTempo >= 0.0f ? mBlock.mTempo : 120.0f;
                mBlock.mSongPosition += static_cast<float>(mBlock.mNumFrames) * tempo / (60.0f * mRate);
            }
            ++mBlockIndex;
        }
        return sent;
    }

    // Runs until `count` note-ons were sent or `maxBlocks` ran.
    std::vector<Sent> RunNoteOns(size_t count, uint64_t maxBlocks)
    {
        std::vector<Sent> all;
        size_t ons = 0;
        for (uint64_t b = 0; b < maxBlocks && ons < count; ++b)
            for (const Sent& s : Run())
            {
                all.push_back(s);
                ons += s.IsNoteOn() ? 1 : 0;
            }
        return all;
    }

private:
    std::unique_ptr<Arpeggiator> mArp;
    float mRate;
    uint32_t mFrames = 0;
    float* mInputs[1] = {nullptr};
    EngineEventQueue mIn;
    EngineEventQueue mOut;
    dsp::ProcessBlock mBlock;
    uint32_t mPrefill = 0;
    uint64_t mBlockIndex = 0;
};

std::vector<uint8_t> NoteOnNotes(const std::vector<Sent>& sent)
{
    std::vector<uint8_t> notes;
    for (const Sent& s : sent)
        if (s.IsNoteOn())
            notes.push_back(s.mNote);
    return notes;
}

std::vector<Sent> NoteOns(const std::vector<Sent>& sent)
{
    std::vector<Sent> ons;
    for (const Sent& s : sent)
        if (s.IsNoteOn())
            ons.push_back(s);
    return ons;
}

// The reference xorshift (13, 17, 5) on 32 bits.
uint32_t XorShift(uint32_t& x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// --- Patterns ---------------------------------------------------------------------

struct KeyPress
{
    uint64_t mBlock;
    uint8_t mNote;
};

struct PatternCase
{
    const char* mName;
    int32_t mPattern;
    std::vector<KeyPress> mPresses;
    std::vector<uint8_t> mExpected;
};

class ArpeggiatorPatterns : public ::testing::TestWithParam<PatternCase>
{
};

// Keys E4, C4, G4 (in that order of arrival) in one block unless a case
// spreads them; one step per 1/16 bar at 120 BPM (125 blocks).
TEST_P(ArpeggiatorPatterns, StepsThroughTheHeldKeysInPatternOrder)
{
    const PatternCase& c = GetParam();
    ArpRig rig;
    rig.SetUpSynced(c.mPattern, 7.0f);
    std::vector<Sent> sent;
    for (uint64_t block = 0; block < 125 * c.mExpected.size() + 5; ++block)
    {
        for (const KeyPress& press : c.mPresses)
            if (press.mBlock == block)
                rig.NoteOn(press.mNote);
        for (const Sent& s : rig.Run())
            sent.push_back(s);
    }
    std::vector<uint8_t> played = NoteOnNotes(sent);
    played.resize(std::min(played.size(), c.mExpected.size()));
    EXPECT_EQ(played, c.mExpected);
}

const std::vector<KeyPress> kChord = {{0, kE4}, {0, kC4}, {0, kG4}};

INSTANTIATE_TEST_SUITE_P(
    Chord, ArpeggiatorPatterns,
    ::testing::Values(
        PatternCase{"Up", 0, kChord, {60, 64, 67, 60, 64, 67, 60, 64}},
        PatternCase{"Down", 1, kChord, {67, 64, 60, 67, 64, 60, 67, 64}},
        PatternCase{"AsPlayed", 2, kChord, {64, 60, 67, 64, 60, 67, 64, 60}},
        PatternCase{"AsPlayedReversed", 3, kChord, {67, 60, 64, 67, 60, 64, 67, 60}},
        // The second key of a chord clears the first-note mark, so the bottom
        // note repeats from the start.
        PatternCase{"UpDownRepeatChord", 4, kChord, {60, 60, 64, 67, 67, 64, 60, 60, 64, 67}},
        PatternCase{"UpDownRepeatFromOneKey",
                    4,
                    {{0, kC4}, {1, kE4}, {1, kG4}},
                    {60, 64, 67, 67, 64, 60, 60, 64, 67, 67}},
        PatternCase{"UpDown", 5, kChord, {60, 64, 67, 64, 60, 64, 67, 64}},
        PatternCase{"SingleKeyUpDown", 5, {{0, kC4}}, {60, 60, 60, 60}},
        // A key added mid-run joins at its sorted place, after the note
        // sounding now.
        PatternCase{"KeyJoinsRunningUp", 0, {{0, kC4}, {0, kG4}, {130, kE4}}, {60, 67, 60, 64, 67, 60}}),
    [](const ::testing::TestParamInfo<PatternCase>& info) { return std::string(info.param.mName); });

// A key released mid-run: the run goes on from where the sounding note
// stands in the new sequence, not from the old step index.
struct KeyReleaseCase
{
    const char* mName;
    uint8_t mReleased;
    std::vector<uint8_t> mNext; // note-ons after the release
};

class ArpeggiatorKeyRelease : public ::testing::TestWithParam<KeyReleaseCase>
{
};

TEST_P(ArpeggiatorKeyRelease, RunContinuesFromTheSoundingNote)
{
    const KeyReleaseCase& c = GetParam();
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
    rig.NoteOn(kC4);
    rig.NoteOn(kE4);
    rig.NoteOn(kG4);
    // C4, then E4 sounds.
    ASSERT_EQ(NoteOnNotes(rig.RunNoteOns(2, 400)), (std::vector<uint8_t>{kC4, kE4}));
    rig.NoteOff(c.mReleased);
    std::vector<uint8_t> next = NoteOnNotes(rig.RunNoteOns(c.mNext.size(), 600));
    EXPECT_EQ(next, c.mNext);
}

INSTANTIATE_TEST_SUITE_P(ChordUp, ArpeggiatorKeyRelease,
                         ::testing::Values(
                             // The sounding note's own key: on from the note before it.
                             KeyReleaseCase{"SoundingKey", kE4, {kG4, kC4, kG4}},
                             KeyReleaseCase{"KeyBelow", kC4, {kG4, kE4, kG4}},
                             KeyReleaseCase{"KeyAbove", kG4, {kC4, kE4, kC4}}),
                         [](const ::testing::TestParamInfo<KeyReleaseCase>& info)
                         { return std::string(info.param.mName); });

TEST(ArpeggiatorRandomPattern, PicksEntriesFromTheXorshiftSequence)
{
    constexpr uint32_t kSeed = 0x1234567u;
    dsp::RandomGenerator::SetClockSeedOverride(kSeed);
    ArpRig rig;
    dsp::RandomGenerator::SetClockSeedOverride(0);
    rig.SetUpSynced(Arpeggiator::kRandom, 7.0f);
    rig.NoteOn(kC4);
    rig.NoteOn(kE4);
    rig.NoteOn(kG4);
    const std::vector<uint8_t> played = NoteOnNotes(rig.RunNoteOns(24, 125 * 30));
    ASSERT_EQ(played.size(), 24u);

    const uint8_t sorted[] = {kC4, kE4, kG4};
    uint32_t x = kSeed;
    std::vector<uint8_t> expected;
    for (int i = 0; i < 24; ++i)
    {
        const double position = 2.0 * static_cast<double>(XorShift(x)) / 4294967296.0;
        expected.push_back(sorted[static_cast<int>(std::lround(position))]);
    }
    EXPECT_EQ(played, expected);
}

// --- Timing against the host tempo --------------------------------------------------

struct TimingCase
{
    const char* mName;
    bool mSynced;
    float mRate;     // table index when synced, Hz when free
    float mSyncType; // 0 straight, 1 x 2/3, 2 x 1.5
    float mTempo;
    int32_t mPattern;
    double mStepBars; // synced: the step's length in bars; free: 0
    std::vector<uint8_t> mNotes;
    float mSampleRate = kRate;
    uint8_t mKeyFrame = 0; // the chord's frame in its block
    uint64_t mKeyBlock = 0;
};

class ArpeggiatorTiming : public ::testing::TestWithParam<TimingCase>
{
};

// Each step's note-on (and the note-off of the step before) comes at the
// first frame at or after the step's exact instant, counted from the frame
// the chord was struck at, whatever the engine block size: the step lands
// inside its block, not at the block's start. The first step sounds at the
// chord's own frame.
TEST_P(ArpeggiatorTiming, EachStepStartsAtTheFrameItsTimeGives)
{
    const TimingCase& c = GetParam();
    ArpRig rig(c.mSampleRate);
    rig.SetUpSynced(c.mPattern, c.mSynced ? c.mRate : 0.0f, c.mTempo);
    if (!c.mSynced)
    {
        rig.Plain(Arpeggiator::kMidiSync, 0.0f);
        rig.Plain(Arpeggiator::kRateUnSynced, c.mRate);
    }
    rig.Plain(Arpeggiator::kRateSyncedType, c.mSyncType);
    rig.Run(c.mKeyBlock);
    rig.NoteOnAt(c.mKeyFrame, kE4);
    rig.NoteOnAt(c.mKeyFrame, kC4);
    rig.NoteOnAt(c.mKeyFrame, kG4);

    // Independent of the clock: bars x 4 beats x 60 / tempo seconds, or 1 / Hz.
    const double rate = c.mSampleRate;
    const double stepSamples =
        c.mSynced ? c.mStepBars * 4.0 * 60.0 / c.mTempo * rate : rate / static_cast<double>(c.mRate);
    const double frames = rig.Frames();
    const double struck = static_cast<double>(c.mKeyBlock) * frames + c.mKeyFrame;
    const size_t steps = c.mNotes.size();
    const auto maxBlocks = static_cast<uint64_t>(stepSamples * static_cast<double>(steps + 1) / frames) + 10;
    const std::vector<Sent> sent = rig.RunNoteOns(steps, maxBlocks);
    const std::vector<Sent> ons = NoteOns(sent);
    ASSERT_EQ(ons.size(), steps);
    for (size_t j = 0; j < steps; ++j)
    {
        const double onset = static_cast<double>(ons[j].mBlock) * frames + ons[j].mFrame;
        const double exact = struck + static_cast<double>(j) * stepSamples;
        // An instant on a frame may be reached a rounding early or late.
        EXPECT_GE(onset, std::ceil(exact - 1e-6)) << "step " << j << " at " << exact;
        EXPECT_LE(onset, std::ceil(exact + 1e-6)) << "step " << j << " at " << exact;
        EXPECT_EQ(ons[j].mNote, c.mNotes[j]) << "step " << j;
    }
    // The step before ends where the next begins.
    for (size_t i = 1; i < sent.size(); ++i)
        if (sent[i].IsNoteOn() && sent[i - 1].IsNoteOff())
        {
            EXPECT_EQ(sent[i - 1].mBlock, sent[i].mBlock);
            EXPECT_EQ(sent[i - 1].mFrame, sent[i].mFrame);
        }
}

INSTANTIATE_TEST_SUITE_P(
    HostTempo, ArpeggiatorTiming,
    ::testing::Values(
        TimingCase{"Sixteenths120Up", true, 7, 0, 120, 0, 1.0 / 16, {60, 64, 67, 60, 64, 67}},
        TimingCase{"Eighths97Down", true, 5, 0, 97, 1, 1.0 / 8, {67, 64, 60, 67, 64}, kRate, 17, 3},
        TimingCase{"Quarters140AsPlayed", true, 3, 0, 140, 2, 1.0 / 4, {64, 60, 67, 64}, 44100.0f, 43, 1},
        TimingCase{"TwelfthsAt60UpDown", true, 6, 0, 60, 5, 1.0 / 12, {60, 64, 67, 64, 60}, 96000.0f, 95},
        TimingCase{"SixtyFourthsAt180",
                   true,
                   11,
                   0,
                   180,
                   0,
                   1.0 / 64,
                   {60, 64, 67, 60, 64, 67, 60, 64, 67},
                   44100.0f,
                   5},
        TimingCase{
            "SixteenthTriplets123", true, 7, 1, 123, 0, 1.0 / 16 * 2.0 / 3.0, {60, 64, 67, 60, 64, 67}},
        TimingCase{"DottedEighths133", true, 5, 2, 133, 3, 1.0 / 8 * 1.5, {67, 60, 64, 67}, 96000.0f, 30, 2},
        TimingCase{"WholeBar200", true, 0, 0, 200, 0, 1.0, {60, 64, 67}, kRate, 47},
        TimingCase{"FreeFourHertz", false, 4.0f, 0, 120, 0, 0.0, {60, 64, 67, 60, 64}},
        TimingCase{"FreeSevenHertzIgnoresTempo", false, 7.0f, 0, 45, 1, 0.0, {67, 64, 60, 67}, 44100.0f, 21},
        TimingCase{
            "FreeThirteenHertz", false, 13.0f, 0, 120, 5, 0.0, {60, 64, 67, 64, 60, 64, 67}, 96000.0f, 77, 5},
        TimingCase{"FreeTwentyFiveHertz",
                   false,
                   25.0f,
                   0,
                   120,
                   2,
                   0.0,
                   {64, 60, 67, 64, 60, 67, 64, 60},
                   44100.0f,
                   1}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.mName); });

// A playing host's position comes in single precision: the song's start,
// a hair off where the frames lead, lies a hair before or after the frame
// that holds it. The chord held from the song's start steps on its own
// frame either way, and the next step on the frame its time gives.
TEST(ArpeggiatorSongPosition, ASongsStartRoundedEitherWayStepsOnTheChordsFrame)
{
    struct Case
    {
        float mSampleRate;
        uint8_t mKeyFrame; // the frame of its block the song starts at
        int mUlps;         // how far the positions given are rounded off, in float steps
    };
    const Case cases[] = {
        {44100.0f, 20, -1}, {44100.0f, 20, 0},  {44100.0f, 20, 1},  {48000.0f, 47, -1}, {48000.0f, 47, 1},
        {48000.0f, 1, -2},  {96000.0f, 95, -1}, {96000.0f, 60, -2}, {96000.0f, 60, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mSampleRate)) + " Hz, the song's start at frame " +
                     std::to_string(c.mKeyFrame) + ", positions " + std::to_string(c.mUlps) +
                     " float steps off");
        ArpRig rig(c.mSampleRate);
        rig.SetUpSynced(Arpeggiator::kUp, 5); // eighths of a bar
        rig.NoteOnAt(c.mKeyFrame, kC4);
        rig.NoteOnAt(c.mKeyFrame, kG4);
        const double quartersPerFrame = 120.0 / (60.0 * static_cast<double>(c.mSampleRate));
        const auto frames = static_cast<int64_t>(rig.Frames());
        const auto stepFrames = static_cast<int64_t>(0.5 / quartersPerFrame);
        std::vector<int64_t> onsets;
        for (int64_t block = 0; block * frames < stepFrames + 4 * frames; ++block)
        {
            float position =
                static_cast<float>(static_cast<double>(block * frames - c.mKeyFrame) * quartersPerFrame);
            for (int u = 0; u < std::abs(c.mUlps); ++u)
                position = std::nextafter(position, c.mUlps < 0 ? -1.0f : 1.0f);
            rig.SetTransport(120.0f, true, position);
            for (const Sent& s : rig.Run())
                if (s.IsNoteOn())
                    onsets.push_back(block * frames + s.mFrame - c.mKeyFrame);
        }
        EXPECT_EQ(onsets, (std::vector<int64_t>{0, stepFrames})) << "the steps' frames from the song's start";
    }
}

constexpr double SyncedStep(double bars, double tempo)
{
    return bars * 4.0 * 60.0 / tempo * 48000.0;
}

// --- Swing and gate lengths -------------------------------------------------------

struct SwingCase
{
    const char* mName;
    bool mSynced;
    float mSwing; // percent, plain value
};

class ArpeggiatorSwing : public ::testing::TestWithParam<SwingCase>
{
};

// A pair of steps keeps its length; the first takes swing percent of it. Each
// note lasts until the next step: its note-off comes at the frame of the next
// note-on, ahead of it, so the gate equals the step it started.
TEST_P(ArpeggiatorSwing, SwingShiftsOddStepsAndGatesLastUntilTheNextStep)
{
    const SwingCase& c = GetParam();
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f, 120.0f); // 6000 samples per step
    double step = SyncedStep(1.0 / 16, 120);
    if (!c.mSynced)
    {
        rig.Plain(Arpeggiator::kMidiSync, 0.0f);
        rig.Plain(Arpeggiator::kRateUnSynced, 10.0f);
        step = 4800.0;
    }
    rig.Plain(Arpeggiator::kSwing, c.mSwing);
    rig.NoteOn(kC4);
    rig.NoteOn(kE4);

    constexpr size_t kSteps = 8;
    const std::vector<Sent> sent = rig.RunNoteOns(kSteps, 2000);
    const std::vector<Sent> ons = NoteOns(sent);
    ASSERT_EQ(ons.size(), kSteps);
    const double frames = rig.Frames();
    const double swing = c.mSwing * 0.01;
    for (size_t j = 0; j < kSteps; ++j)
    {
        const double pair = static_cast<double>(j / 2) * 2.0 * step;
        const double exact = pair + (j % 2 == 1 ? 2.0 * swing * step : 0.0);
        const double onset = static_cast<double>(ons[j].mBlock) * frames + ons[j].mFrame;
        EXPECT_GE(onset, std::ceil(exact - 1e-6)) << "step " << j;
        EXPECT_LE(onset, std::ceil(exact + 1e-6)) << "step " << j;
    }

    // Gates: the note-off of step j precedes the note-on of step j + 1 at
    // its frame.
    for (size_t i = 0, j = 0; i < sent.size(); ++i)
    {
        if (!sent[i].IsNoteOn())
            continue;
        if (j > 0)
        {
            ASSERT_GT(i, 0u);
            EXPECT_TRUE(sent[i - 1].IsNoteOff()) << "step " << j;
            EXPECT_EQ(sent[i - 1].mNote, ons[j - 1].mNote) << "step " << j;
            EXPECT_EQ(sent[i - 1].mBlock, sent[i].mBlock) << "step " << j;
            EXPECT_EQ(sent[i - 1].mFrame, sent[i].mFrame) << "step " << j;
        }
        ++j;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, ArpeggiatorSwing,
    ::testing::Values(SwingCase{"SyncedEven", true, 50.0f}, SwingCase{"Synced60", true, 60.0f},
                      SwingCase{"Synced75", true, 75.0f}, SwingCase{"FreeEven", false, 50.0f},
                      SwingCase{"Free66", false, 66.0f}),
    [](const ::testing::TestParamInfo<SwingCase>& info) { return std::string(info.param.mName); });

// --- Octave range -----------------------------------------------------------------

struct OctaveCase
{
    const char* mName;
    float mRange; // plain value set
    float mStart;
    std::vector<uint8_t> mKeys;
    std::vector<uint8_t> mSequence;
};

class ArpeggiatorOctaves : public ::testing::TestWithParam<OctaveCase>
{
};

TEST_P(ArpeggiatorOctaves, SequenceSpansTheOctaveRange)
{
    const OctaveCase& c = GetParam();
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
    rig.Plain(Arpeggiator::kOctaveRange, c.mRange);
    rig.Plain(Arpeggiator::kOctaveRangeStart, c.mStart);
    for (uint8_t key : c.mKeys)
        rig.NoteOn(key);
    const std::vector<uint8_t> played = NoteOnNotes(rig.RunNoteOns(c.mSequence.size(), 125 * 20));

    const Arpeggiator::NoteList& sequence = rig.Arp().GetSequence();
    std::vector<uint8_t> notes;
    for (uint32_t i = 0; i < sequence.mCount; ++i)
        notes.push_back(sequence.mEntries[i].mNote);
    EXPECT_EQ(notes, c.mSequence);
    EXPECT_EQ(played, c.mSequence);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ArpeggiatorOctaves,
    ::testing::Values(OctaveCase{"OneOctave", 1, 0, {kC4, kE4, kG4}, {60, 64, 67}},
                      OctaveCase{"TwoAscending", 2, 0, {kC4, kE4, kG4}, {60, 64, 67, 72, 76, 79}},
                      OctaveCase{"TwoFromTheTop", 2, 1, {kC4, kE4, kG4}, {72, 76, 79, 60, 64, 67}},
                      OctaveCase{"FourAscending", 4, 0, {kC4}, {60, 72, 84, 96}},
                      OctaveCase{"ThreeFromTheTop", 3, 1, {kC4, kG4}, {84, 91, 72, 79, 60, 67}},
                      OctaveCase{"ClampsAtNote127", 2, 0, {120}, {120, 127}},
                      OctaveCase{"ClampsEveryOctaveAbove", 4, 1, {118}, {127, 127, 127, 118}},
                      // Plain values beyond the record's 1..4 are clamped to it.
                      OctaveCase{"RangeAboveTheRecordClamps", 9, 0, {kC4}, {60, 72, 84, 96}},
                      OctaveCase{"RangeBelowTheRecordClamps", -3, 0, {kC4, kE4}, {60, 64}},
                      OctaveCase{"RangeNaNClamps", std::numeric_limits<float>::quiet_NaN(), 0, {kC4}, {60}},
                      OctaveCase{"StartOutOfRangeClamps", 2, 7, {kC4}, {72, 60}}),
    [](const ::testing::TestParamInfo<OctaveCase>& info) { return std::string(info.param.mName); });

TEST(ArpeggiatorOctaveRecord, OwnerWidenedRangeReachesFiveOctaves)
{
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
    rig.Arp().SetParameterDiscrete(Arpeggiator::kOctaveRange, 5u, 1.0f, 1.0f);
    rig.Plain(Arpeggiator::kOctaveRange, 5.0f);
    rig.NoteOn(36);
    rig.Run();
    EXPECT_EQ(rig.Arp().GetSequence().mCount, 5u);
    EXPECT_EQ(rig.Arp().GetSequence().mEntries[4].mNote, 84);
}

// --- Latched notes and duplicates --------------------------------------------------

struct DuplicateCase
{
    const char* mName;
    float mAllow; // normalised
    size_t mLatched;
    std::vector<uint8_t> mVelocities; // of the latched entries
};

class ArpeggiatorDuplicates : public ::testing::TestWithParam<DuplicateCase>
{
};

TEST_P(ArpeggiatorDuplicates, SameKeyTwiceLatchesOnceUnlessDuplicatesAreAllowed)
{
    const DuplicateCase& c = GetParam();
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
    rig.Normalized(Arpeggiator::kAllowDuplicatedNotes, c.mAllow);
    rig.NoteOn(kC4, 40);
    rig.NoteOn(kC4, 90);
    rig.Run();
    const Arpeggiator::NoteList& latched = rig.Arp().GetLatchedNotes();
    ASSERT_EQ(latched.mCount, c.mLatched);
    for (size_t i = 0; i < c.mLatched; ++i)
        EXPECT_EQ(latched.mEntries[i].mVelocity, c.mVelocities[i]);
    EXPECT_EQ(rig.Arp().GetSequence().mCount, c.mLatched);
}

INSTANTIATE_TEST_SUITE_P(Modes, ArpeggiatorDuplicates,
                         ::testing::Values(DuplicateCase{"Off", 0.0f, 1, {90}},
                                           DuplicateCase{"Half", 0.5f, 1, {90}}, // on only above one half
                                           DuplicateCase{"On", 1.0f, 2, {40, 90}}),
                         [](const ::testing::TestParamInfo<DuplicateCase>& info)
                         { return std::string(info.param.mName); });

TEST(ArpeggiatorHold, ReleasedKeysKeepPlayingAndANewChordReplacesThem)
{
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
    rig.Plain(Arpeggiator::kHold, 1.0f);
    rig.NoteOn(kC4);
    rig.NoteOn(kE4);
    rig.Run(10);
    rig.NoteOff(kC4);
    rig.NoteOff(kE4);
    const std::vector<uint8_t> latched = NoteOnNotes(rig.Run(500));
    EXPECT_EQ(latched, (std::vector<uint8_t>{64, 60, 64, 60}));

    // All keys are up: the next key starts a new latched chord.
    rig.NoteOn(72);
    rig.NoteOn(74);
    rig.Run();
    EXPECT_EQ(rig.Arp().GetLatchedNotes().mCount, 2u);
    EXPECT_EQ(rig.Arp().GetLatchedNotes().mEntries[0].mNote, 72);
    const std::vector<uint8_t> replaced = NoteOnNotes(rig.Run(500));
    ASSERT_FALSE(replaced.empty());
    for (uint8_t note : replaced)
        EXPECT_TRUE(note == 72 || note == 74) << int(note);
}

// Hold is on only above one half of its range: at one half released keys
// leave the latched list.
TEST(ArpeggiatorHold, HoldAtOneHalfLatchesNothing)
{
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
    rig.Normalized(Arpeggiator::kHold, 0.5f);
    rig.NoteOn(kC4);
    rig.NoteOn(kE4);
    rig.Run(10);
    ASSERT_EQ(rig.Arp().GetLatchedNotes().mCount, 2u);
    rig.NoteOff(kC4);
    rig.NoteOff(kE4);
    rig.Run(10);
    EXPECT_EQ(rig.Arp().GetLatchedNotes().mCount, 0u);
}

TEST(ArpeggiatorHold, ANewChordUnderTheDescendingNoteStepsBackToItsTop)
{
    // Up and down over C E G, stopped on the way down at E; a new latched
    // chord E A B puts the sounding E first, and the step back from the
    // first entry lands on the last one.
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUpDown, 7.0f);
    rig.Plain(Arpeggiator::kHold, 1.0f);
    rig.NoteOn(kC4);
    rig.NoteOn(kE4);
    rig.NoteOn(kG4);
    std::vector<uint8_t> played;
    for (int step = 0;
         step < 8 && !(played.size() >= 2 && played[played.size() - 2] == kG4 && played.back() == kE4);
         ++step)
        for (const uint8_t note : NoteOnNotes(rig.RunNoteOns(1, 1000)))
            played.push_back(note);
    ASSERT_GE(played.size(), 2u);
    ASSERT_EQ(played.back(), kE4);
    rig.NoteOff(kC4);
    rig.NoteOff(kE4);
    rig.NoteOff(kG4);
    rig.Run();
    rig.NoteOn(kE4);
    rig.NoteOn(69);
    rig.NoteOn(71);
    const std::vector<uint8_t> next = NoteOnNotes(rig.RunNoteOns(3, 3000));
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next.front(), 71);
    for (const uint8_t note : next)
        EXPECT_TRUE(note == kE4 || note == 69 || note == 71) << int(note);
}

TEST(ArpeggiatorHold, HoldOffStopsTheLatchedRunWithItsNoteOff)
{
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
    rig.Plain(Arpeggiator::kHold, 1.0f);
    rig.NoteOn(kC4);
    NoteBalance balance;
    for (const Sent& s : rig.Run(5))
        balance.Add(s);
    rig.NoteOff(kC4);
    for (const Sent& s : rig.Run(300))
        balance.Add(s);
    ASSERT_FALSE(balance.Sounding().empty());

    rig.Plain(Arpeggiator::kHold, 0.0f);
    const std::vector<Sent> after = rig.Run(400);
    for (const Sent& s : after)
        balance.Add(s);
    EXPECT_TRUE(NoteOnNotes(after).empty());
    EXPECT_TRUE(balance.Sounding().empty());
}

// --- Switching on and off ---------------------------------------------------------

TEST(ArpeggiatorSwitch, OffPassesNotesThroughUnchanged)
{
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
    rig.Plain(Arpeggiator::kOffOn, 0.0f);
    rig.NoteOn(kC4, 33, 2);
    rig.NoteOn(kE4, 44, 2);
    rig.Midi(0xB0, 1, 64); // not a note: not passed
    std::vector<Sent> sent = rig.Run();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].mStatus, 0x92);
    EXPECT_EQ(sent[0].mNote, kC4);
    EXPECT_EQ(sent[0].mVelocity, 33);
    EXPECT_EQ(sent[1].mNote, kE4);
    EXPECT_TRUE(rig.Run(300).empty()) << "no steps while off";
    EXPECT_EQ(rig.Arp().GetLatchedNotes().mCount, 2u) << "keys are still tracked";

    rig.Midi(0x92, kC4, 0); // a note-on of velocity 0 is a note-off
    sent = rig.Run();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mStatus, 0x82);
    EXPECT_EQ(sent[0].mNote, kC4);
    EXPECT_EQ(sent[0].mVelocity, 0);
}

TEST(ArpeggiatorSwitch, OnWhileKeysAreHeldEndsTheirNotesAndArpeggiatesThem)
{
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
    rig.Plain(Arpeggiator::kOffOn, 0.0f);
    rig.NoteOn(kG4);
    rig.NoteOn(kC4);
    rig.Run(3);
    rig.Plain(Arpeggiator::kOffOn, 1.0f);
    const std::vector<Sent> sent = rig.Run(130);
    ASSERT_GE(sent.size(), 3u);
    EXPECT_TRUE(sent[0].IsNoteOff());
    EXPECT_EQ(sent[0].mNote, kG4);
    EXPECT_TRUE(sent[1].IsNoteOff());
    EXPECT_EQ(sent[1].mNote, kC4);
    EXPECT_EQ(NoteOnNotes(sent), (std::vector<uint8_t>{60, 67}));
    EXPECT_EQ(sent[2].mBlock, sent[0].mBlock) << "step 0 starts in the switching block";
}

TEST(ArpeggiatorSwitch, OffMidNoteSendsItsNoteOffInTheNextBlock)
{
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
    rig.NoteOn(kC4);
    rig.NoteOn(kE4);
    rig.Run(60);
    rig.Plain(Arpeggiator::kOffOn, 0.0f);
    const std::vector<Sent> sent = rig.Run();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].IsNoteOff());
    EXPECT_EQ(sent[0].mNote, kC4);
    EXPECT_TRUE(rig.Run(300).empty());
}

// Switching off (or a reset) asks for the sounding note's note-off at the
// end of the block; a fresh key in that same block must not make it forget
// the note.
TEST(ArpeggiatorSwitch, OffAndANewKeyInOneBlockStillEndTheSoundingNote)
{
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
    rig.NoteOn(kC4);
    rig.Run(10);
    rig.NoteOff(kC4);
    rig.Plain(Arpeggiator::kHold, 1.0f); // keeps C4 sounding after the release
    rig.Run();
    rig.Plain(Arpeggiator::kOffOn, 0.0f);
    rig.NoteOn(kE4);
    const std::vector<Sent> sent = rig.Run();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].IsNoteOff());
    EXPECT_EQ(sent[0].mNote, kC4);
    EXPECT_TRUE(sent[1].IsNoteOn());
    EXPECT_EQ(sent[1].mNote, kE4);
}

TEST(ArpeggiatorSwitch, ResetWithANoteSoundingEndsItInTheNextBlock)
{
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
    rig.NoteOn(kC4);
    rig.Run(10);
    rig.Arp().Reset(false);
    rig.NoteOn(kG4); // a fresh start in the same block
    const std::vector<Sent> sent = rig.Run();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].IsNoteOff());
    EXPECT_EQ(sent[0].mNote, kC4);
    EXPECT_TRUE(sent[1].IsNoteOn());
    EXPECT_EQ(sent[1].mNote, kG4);
}

// While off, Hold sustains released keys; a key struck again starts a
// second note in the zones, and Hold off must end both.
TEST(ArpeggiatorSwitch, HoldWhileOffSustainsAndReleasesEveryStrike)
{
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
    rig.Plain(Arpeggiator::kOffOn, 0.0f);
    rig.Plain(Arpeggiator::kHold, 1.0f);
    NoteBalance balance;
    auto run = [&](uint64_t blocks)
    {
        std::vector<Sent> sent = rig.Run(blocks);
        for (const Sent& s : sent)
            balance.Add(s);
        return sent;
    };
    rig.NoteOn(kC4);
    run(1);
    rig.NoteOff(kC4);
    EXPECT_TRUE(run(1).empty()) << "the release is held";
    rig.NoteOn(kC4);
    run(1);
    rig.NoteOff(kC4);
    run(1);
    rig.NoteOn(kE4);
    run(1);
    EXPECT_EQ(balance.Sounding().size(), 2u);

    rig.Plain(Arpeggiator::kHold, 0.0f);
    run(1);
    // E4 is still down: only C4 (twice) ends.
    EXPECT_EQ(balance.Sounding(), (std::vector<std::string>{"0:64 x1"}));
    rig.NoteOff(kE4);
    run(1);
    EXPECT_TRUE(balance.Sounding().empty());
}

// Notes passed through while off and held by Hold: whatever releases them
// (Hold off, switching on, a reset of the module tree) ends every one,
// including those beyond the 128 entries the latched list keeps.
enum class Release
{
    kHoldOff,
    kSwitchOn,
    kReset,
    kSampleRate,
};

struct ReleaseCase
{
    const char* mName;
    Release mRelease;
    std::vector<std::string> mSounding; // afterwards
};

class ArpeggiatorPassThroughRelease : public ::testing::TestWithParam<ReleaseCase>
{
};

TEST_P(ArpeggiatorPassThroughRelease, EndsEveryNotePassedThroughWhileOff)
{
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
    rig.Plain(Arpeggiator::kOffOn, 0.0f);
    rig.Plain(Arpeggiator::kHold, 1.0f);
    NoteBalance balance;
    auto run = [&](uint64_t blocks)
    {
        for (const Sent& s : rig.Run(blocks))
            balance.Add(s);
    };
    // 128 keys fill the latched list; two more keys find it full.
    for (uint8_t note = 0; note < 128; ++note)
        rig.NoteOn(note, 90, 0);
    run(1);
    for (uint8_t note = 0; note < 128; ++note)
        rig.NoteOff(note, 0);
    run(1);
    rig.NoteOn(kC4, 90, 1);
    rig.NoteOn(kE4, 90, 1);
    run(1);
    rig.NoteOff(kC4, 1);
    rig.NoteOff(kE4, 1);
    run(1);
    ASSERT_EQ(balance.Sounding().size(), 130u);
    ASSERT_EQ(rig.Arp().GetLatchedNotes().mCount, Arpeggiator::NoteList::kCapacity);

    switch (GetParam().mRelease)
    {
    case Release::kHoldOff:
        rig.Plain(Arpeggiator::kHold, 0.0f);
        break;
    case Release::kSwitchOn:
        rig.Plain(Arpeggiator::kOffOn, 1.0f);
        break;
    case Release::kReset:
        rig.Arp().Reset(false);
        break;
    case Release::kSampleRate:
        rig.Arp().SetSampleRate(kRate);
        break;
    }
    run(2);
    EXPECT_EQ(balance.Sounding(), GetParam().mSounding);
}

INSTANTIATE_TEST_SUITE_P(Releases, ArpeggiatorPassThroughRelease,
                         ::testing::Values(ReleaseCase{"HoldOff", Release::kHoldOff, {}},
                                           // Switched on, it arpeggiates the latched keys from the lowest.
                                           ReleaseCase{"SwitchOn", Release::kSwitchOn, {"0:0 x1"}},
                                           ReleaseCase{"Reset", Release::kReset, {}},
                                           ReleaseCase{"SampleRate", Release::kSampleRate, {}}),
                         [](const ::testing::TestParamInfo<ReleaseCase>& info)
                         { return std::string(info.param.mName); });

// --- A full outgoing list --------------------------------------------------------------

TEST(ArpeggiatorFullList, FullBlockEmitsNoStepButTheStepCountsAndTheNoteOffFollows)
{
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
    rig.NoteOn(kC4);
    rig.NoteOn(kE4);
    rig.NoteOn(kG4);
    NoteBalance balance;
    std::vector<Sent> sent = rig.Run(125); // C4 at block 0
    for (const Sent& s : sent)
        balance.Add(s);
    ASSERT_EQ(NoteOnNotes(sent), (std::vector<uint8_t>{60}));

    rig.PrefillNext(EngineEventQueue::kMaxBlockEvents);
    EXPECT_TRUE(rig.Run().empty()) << "the step of block 125 finds the list full";
    EXPECT_EQ(rig.Arp().GetCarriedNoteOffCount(), 1u);

    sent = rig.Run();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].IsNoteOff());
    EXPECT_EQ(sent[0].mNote, kC4) << "C4 still gets its note-off";
    balance.Add(sent[0]);

    sent = rig.Run(125);
    for (const Sent& s : sent)
        balance.Add(s);
    EXPECT_EQ(NoteOnNotes(sent), (std::vector<uint8_t>{67})) << "E4 was played, unheard";
    EXPECT_EQ(balance.Sounding(), (std::vector<std::string>{"0:67 x1"}));
}

TEST(ArpeggiatorFullList, NoteOffsBeyondTheListWaitForTheNextBlocks)
{
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
    rig.Plain(Arpeggiator::kOffOn, 0.0f);
    NoteBalance balance;
    for (uint8_t n = 0; n < 128; ++n)
        rig.NoteOn(n, 100, 0);
    for (uint8_t n = 0; n < 126; ++n)
        rig.NoteOn(n, 100, 1);
    for (const Sent& s : rig.Run())
        balance.Add(s);
    EXPECT_EQ(balance.Sounding().size(), 254u);

    // Every pass-through note ends, but a block has room for 254 events and
    // some are taken already.
    rig.PrefillNext(200);
    rig.Plain(Arpeggiator::kOffOn, 1.0f);
    for (const Sent& s : rig.Run())
        balance.Add(s);
    EXPECT_GT(rig.Arp().GetCarriedNoteOffCount(), 0u);
    for (const Sent& s : rig.Run(3))
        balance.Add(s);
    EXPECT_EQ(rig.Arp().GetCarriedNoteOffCount(), 0u);
    rig.Plain(Arpeggiator::kOffOn, 0.0f);
    for (const Sent& s : rig.Run(3))
        balance.Add(s);
    EXPECT_TRUE(balance.Sounding().empty());
}

TEST(ArpeggiatorFullList, NoteOffsOwedWithoutAnOutgoingListAreDeliveredLater)
{
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
    rig.NoteOn(kC4);
    rig.Run(3);
    rig.Block().mEventsOut = nullptr;
    rig.Plain(Arpeggiator::kOffOn, 0.0f);
    rig.Arp().Process(rig.Block());
    EXPECT_EQ(rig.Arp().GetCarriedNoteOffCount(), 1u);

    EngineEventQueue out;
    rig.Block().mEventsOut = &out;
    rig.Arp().Process(rig.Block());
    ASSERT_EQ(out.mCount, 1u);
    EXPECT_EQ(out.mEvents[0].mStatus, 0x80);
    EXPECT_EQ(out.mEvents[0].mData1, kC4);
    EXPECT_EQ(rig.Arp().GetCarriedNoteOffCount(), 0u);
}

// A key struck twice while off sounds twice; when the arpeggiator comes on
// and its releases find the list full, each of them waits and arrives, in
// the order they were sent.
TEST(ArpeggiatorFullList, EveryCarriedNoteOffOfAStackedKeyArrives)
{
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
    rig.Plain(Arpeggiator::kOffOn, 0.0f);
    NoteBalance balance;
    rig.NoteOn(kC4, 100, 3);
    rig.NoteOn(kC4, 100, 3);
    rig.NoteOn(kE4, 100, 5);
    for (const Sent& s : rig.Run())
        balance.Add(s);
    EXPECT_EQ(balance.Sounding(), (std::vector<std::string>{"3:60 x2", "5:64 x1"}));

    rig.PrefillNext(EngineEventQueue::kMaxBlockEvents);
    rig.Plain(Arpeggiator::kOffOn, 1.0f);
    EXPECT_TRUE(rig.Run().empty());
    EXPECT_EQ(rig.Arp().GetCarriedNoteOffCount(), 3u);

    std::vector<Sent> sent = rig.Run();
    std::string order;
    for (const Sent& s : sent)
    {
        EXPECT_TRUE(s.IsNoteOff());
        order += std::to_string(s.mStatus & 0x0F) + ":" + std::to_string(s.mNote) + " ";
        balance.Add(s);
    }
    EXPECT_EQ(order, "3:60 3:60 5:64 ");
    EXPECT_EQ(rig.Arp().GetCarriedNoteOffCount(), 0u);
    EXPECT_TRUE(balance.Sounding().empty());
}

// --- Transport and song position ------------------------------------------------------

// With "SppHardFollow" on (the default) a chord struck while the host plays
// waits for the next grid line counted from song position 0, and each step
// starts at the first frame at or after its grid line.
TEST(ArpeggiatorTransport, StepsLockToTheSongPositionGridWhilePlaying)
{
    constexpr double kBeatsPerFrame = 120.0 / (60.0 * 48000.0);
    struct Case
    {
        float mStart; // quarter notes
        float mTableIndex;
        double mGridBeats;
    };
    const Case cases[] = {{3.9f, 7.0f, 0.25}, {10.1f, 5.0f, 0.5}, {0.3f, 3.0f, 1.0}, {17.0f, 7.0f, 0.25}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mStart);
        ArpRig rig;
        rig.SetUpSynced(Arpeggiator::kUp, c.mTableIndex);
        rig.SetTransport(120.0f, true, c.mStart);
        rig.Run(2); // the transport start is seen
        rig.NoteOn(kC4);
        rig.NoteOn(kE4);
        const double firstPosition = rig.Block().mSongPosition;
        std::vector<double> positions;
        for (int b = 0; b < 3000 && positions.size() < 5; ++b)
        {
            const double position = rig.Block().mSongPosition;
            for (const Sent& s : NoteOns(rig.Run()))
                positions.push_back(position + s.mFrame * kBeatsPerFrame);
        }
        ASSERT_EQ(positions.size(), 5u);
        double grid = std::ceil(firstPosition / c.mGridBeats - 1e-9) * c.mGridBeats;
        for (double position : positions)
        {
            // The song position is a float: a few frames' worth at beat 20.
            EXPECT_GE(position, grid - 1e-4);
            EXPECT_LT(position, grid + kBeatsPerFrame + 1e-4);
            grid += c.mGridBeats;
        }
    }
}

// Starting or stopping the host keeps the step spacing: no step is doubled
// or lost at the change, and notes keep ending at the next step.
TEST(ArpeggiatorTransport, StartAndStopKeepTheStepSpacing)
{
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f); // 125 blocks per step
    rig.NoteOn(kC4);
    rig.NoteOn(kE4);
    NoteBalance balance;
    std::vector<uint64_t> onsets;
    for (int b = 0; b < 1600; ++b)
    {
        if (b == 300)
            rig.SetTransport(120.0f, true, 7.3f);
        if (b == 900)
            rig.Block().mPlaying = false;
        for (const Sent& s : rig.Run())
        {
            balance.Add(s);
            if (s.IsNoteOn())
                onsets.push_back(s.mBlock);
        }
    }
    ASSERT_GE(onsets.size(), 10u);
    for (size_t i = 1; i < onsets.size(); ++i)
    {
        const uint64_t gap = onsets[i] - onsets[i - 1];
        // One step is 125 blocks; the block grid may round one either way.
        EXPECT_GE(gap, 124u) << i;
        EXPECT_LE(gap, 126u) << i;
    }
    EXPECT_EQ(balance.Sounding().size(), 1u) << "one note at a time";
    rig.NoteOff(kC4);
    rig.NoteOff(kE4);
    for (const Sent& s : rig.Run())
        balance.Add(s);
    EXPECT_TRUE(balance.Sounding().empty());
}

TEST(ArpeggiatorTransport, JumpBackWhilePlayingKeepsTheStepsGoing)
{
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
    rig.SetTransport(120.0f, true, 0.0f);
    rig.NoteOn(kC4);
    rig.NoteOn(kE4);
    size_t before = NoteOnNotes(rig.Run(600)).size();
    EXPECT_GE(before, 4u);
    rig.Block().mSongPosition = 1.0f; // loop back
    const size_t after = NoteOnNotes(rig.Run(600)).size();
    EXPECT_GE(after, 4u);
    EXPECT_LE(after, 6u);
}

struct TempoCase
{
    const char* mName;
    float mTempo;
    bool mSteps; // steps continue after the change
};

class ArpeggiatorTempo : public ::testing::TestWithParam<TempoCase>
{
};

// A tempo of 0 stops the clock; one that is not a usable number keeps the
// last good tempo. Either way nothing divides by it, and the sounding note
// still ends when its keys are released.
TEST_P(ArpeggiatorTempo, UnusableTempoNeverLeavesANoteHanging)
{
    const TempoCase& c = GetParam();
    for (const bool playing : {false, true})
    {
        SCOPED_TRACE(playing);
        ArpRig rig;
        rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
        rig.SetTransport(120.0f, playing, 0.0f);
        rig.NoteOn(kC4);
        rig.NoteOn(kE4);
        NoteBalance balance;
        for (const Sent& s : rig.Run(130))
            balance.Add(s);
        rig.Block().mTempo = c.mTempo;
        const std::vector<Sent> during = rig.Run(400);
        for (const Sent& s : during)
            balance.Add(s);
        EXPECT_EQ(!NoteOnNotes(during).empty(), c.mSteps);
        EXPECT_EQ(balance.Sounding().size(), 1u);
        rig.NoteOff(kC4);
        rig.NoteOff(kE4);
        for (const Sent& s : rig.Run(2))
        {
            balance.Add(s);
            EXPECT_FALSE(s.IsNoteOn());
        }
        EXPECT_TRUE(balance.Sounding().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, ArpeggiatorTempo,
    ::testing::Values(TempoCase{"Zero", 0.0f, false},
                      TempoCase{"NaN", std::numeric_limits<float>::quiet_NaN(), true},
                      TempoCase{"Infinite", std::numeric_limits<float>::infinity(), true},
                      TempoCase{"Negative", -120.0f, true}, TempoCase{"VerySlow", 1e-6f, false},
                      TempoCase{"VeryFast", 1e6f, true}),
    [](const ::testing::TestParamInfo<TempoCase>& info) { return std::string(info.param.mName); });

TEST(ArpeggiatorClock, StepsAreTakenWithControlRateOff)
{
    ArpRig rig;
    rig.SetUpSynced(Arpeggiator::kUp, 7.0f);
    rig.Normalized(Arpeggiator::kControlRate, 0.0f);
    rig.NoteOn(kC4);
    rig.NoteOn(kE4);
    const std::vector<Sent> ons = NoteOns(rig.Run(125 * 6 + 2));
    ASSERT_EQ(ons.size(), 7u);
    for (size_t j = 0; j < ons.size(); ++j)
    {
        const double onset = static_cast<double>(ons[j].mBlock) * 48.0;
        EXPECT_GE(onset, 6000.0 * j - 48.0) << j;
        EXPECT_LE(onset, 6000.0 * j + 48.0) << j;
    }
}

// --- Parameters at the ends of their ranges -----------------------------------------

TEST(ArpeggiatorParameters, EveryParameterAtItsRangeEndsStaysSafe)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float normalized[] = {0.0f, 1.0f, -1.0f, 2.0f, nan};
    const float plain[] = {-1e9f, 1e9f, nan, inf, -inf, 0.0f, 1.0f, 6.0f, 7.0f, 100.0f};
    for (uint32_t index = 0; index < Arpeggiator::kParameterCount; ++index)
        for (int form = 0; form < 2; ++form)
            for (size_t v = 0; v < (form == 0 ? std::size(normalized) : std::size(plain)); ++v)
            {
                SCOPED_TRACE(testing::Message()
                             << "index " << index << (form == 0 ? " normalised " : " plain ")
                             << (form == 0 ? normalized[v] : plain[v]));
                ArpRig rig;
                rig.SetUpSynced(Arpeggiator::kUpDownRepeat, 11.0f);
                rig.Plain(Arpeggiator::kOctaveRange, 4.0f);
                if (form == 0)
                    rig.Normalized(index, normalized[v]);
                else
                    rig.Plain(index, plain[v]);
                rig.NoteOn(kC4);
                rig.NoteOn(120);
                NoteBalance balance;
                for (const Sent& s : rig.Run(40))
                {
                    balance.Add(s);
                    EXPECT_TRUE(s.IsNoteOn() || s.IsNoteOff());
                    EXPECT_LT(s.mNote, 128);
                    EXPECT_LT(s.mVelocity, 128);
                }
                EXPECT_LE(rig.Arp().GetSequence().mCount, Arpeggiator::NoteList::kCapacity);
                rig.NoteOff(kC4);
                rig.NoteOff(120);
                rig.Plain(Arpeggiator::kHold, 0.0f);
                for (const Sent& s : rig.Run(2))
                    balance.Add(s);
                rig.Plain(Arpeggiator::kOffOn, 0.0f);
                rig.Plain(Arpeggiator::kOffOn, 1.0f); // on again, then off: the change is seen
                for (const Sent& s : rig.Run())
                    balance.Add(s);
                rig.Plain(Arpeggiator::kOffOn, 0.0f);
                for (const Sent& s : rig.Run(3))
                    balance.Add(s);
                EXPECT_EQ(balance.Sounding(), std::vector<std::string>{});
            }
}

TEST(ArpeggiatorParameters, NamesFollowTheModuleName)
{
    Arpeggiator arp("ArpSeq");
    const char* names[] = {"Mode",
                           "MidiSync",
                           "RateUnSynced",
                           "RateSynced",
                           "RateSyncedType",
                           "PhaseInit",
                           "KbTracking",
                           "KbTrackingAmount",
                           "KbTrackingFreq",
                           "GateIn",
                           "ControlRate",
                           "SppHardFollow",
                           "Swing",
                           "OffOn",
                           "Pattern",
                           "OctaveRange",
                           "Hold",
                           "OctaveRangeStart",
                           "AllowDuplicatedNotes"};
    ASSERT_EQ(arp.GetParameterCount(), Arpeggiator::kParameterCount);
    ASSERT_EQ(std::size(names), static_cast<size_t>(Arpeggiator::kParameterCount));
    for (uint32_t i = 0; i < Arpeggiator::kParameterCount; ++i)
        EXPECT_EQ(arp.GetParameterName(i), std::string("ArpSeq_") + names[i]);
    EXPECT_EQ(arp.GetParamValue(Arpeggiator::kMode), 1.0f);
    EXPECT_EQ(arp.GetParameter(Arpeggiator::kControlRate), 1.0f);
    EXPECT_EQ(arp.GetParamValue(Arpeggiator::kSppHardFollow), 1.0f);
    EXPECT_EQ(arp.GetParamValue(Arpeggiator::kOctaveRange), 1.0f);
}

// --- Every note-on gets its note-off ------------------------------------------------------

// Random keys, parameter changes, transport, full lists and resets; at the
// end the keys are released, Hold and the arpeggiator switched off, and every
// note the zones were asked to start must have been ended.
TEST(ArpeggiatorBalance, EveryNoteOnGetsItsNoteOffUnderRandomUse)
{
    for (uint32_t seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto chance = [&](double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random) < p; };
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };

        ArpRig rig;
        rig.SetUpSynced(pick(0, 6), static_cast<float>(pick(0, 11)), 120.0f);
        NoteBalance balance;
        std::map<int, bool> down; // channel * 128 + note
        auto record = [&](const std::vector<Sent>& sent)
        {
            for (const Sent& s : sent)
                balance.Add(s);
        };

        for (int block = 0; block < 400; ++block)
        {
            const int events = chance(0.02) ? 200 : (chance(0.4) ? pick(1, 6) : 0);
            for (int e = 0; e < events; ++e)
            {
                const int key = pick(0, 2) * 128 + pick(40, 80);
                const uint8_t channel = static_cast<uint8_t>(key / 128);
                const uint8_t note = static_cast<uint8_t>(key % 128);
                if (down[key])
                {
                    if (chance(0.5))
                        rig.NoteOff(note, channel);
                    else
                        rig.Midi(static_cast<uint8_t>(0x90 | channel), note, 0);
                    down[key] = false;
                }
                else
                {
                    rig.NoteOn(note, static_cast<uint8_t>(pick(1, 127)), channel);
                    down[key] = true;
                }
            }
            if (chance(0.05))
                rig.Midi(0xB0, 64, 127);
            if (chance(0.12))
            {
                const uint32_t index = static_cast<uint32_t>(pick(0, Arpeggiator::kParameterCount - 1));
                if (chance(0.5))
                    rig.Normalized(index, static_cast<float>(pick(0, 100)) * 0.01f);
                else
                    rig.Plain(index, static_cast<float>(pick(-2, 12)));
            }
            if (chance(0.1))
                rig.Plain(Arpeggiator::kOffOn, static_cast<float>(pick(0, 1)));
            if (chance(0.08))
                rig.Plain(Arpeggiator::kHold, static_cast<float>(pick(0, 1)));
            if (chance(0.05))
                rig.Plain(Arpeggiator::kPattern, static_cast<float>(pick(0, 6)));
            if (chance(0.04))
                rig.Block().mPlaying = !rig.Block().mPlaying;
            if (chance(0.04))
            {
                const float tempos[] = {0.0f, std::numeric_limits<float>::quiet_NaN(), 60.0f, 133.0f, 400.0f};
                rig.Block().mTempo = tempos[pick(0, 4)];
            }
            if (chance(0.03))
                rig.Block().mSongPosition = static_cast<float>(pick(0, 64));
            if (chance(0.06))
                rig.PrefillNext(static_cast<uint32_t>(pick(240, 254)));
            if (chance(0.01))
                rig.Arp().Reset(false);
            if (chance(0.005))
                rig.Arp().SetSampleRate(kRate);
            // Blocks the generator refuses: the events still count.
            rig.Block().mNumFrames = chance(0.02) ? (chance(0.5) ? 0u : 4096u) : rig.Frames();
            record(rig.Run());
        }
        rig.Block().mNumFrames = rig.Frames();

        for (const auto& [key, isDown] : down)
            if (isDown)
                rig.NoteOff(static_cast<uint8_t>(key % 128), static_cast<uint8_t>(key / 128));
        record(rig.Run());
        rig.Plain(Arpeggiator::kHold, 0.0f);
        record(rig.Run());
        rig.Plain(Arpeggiator::kOffOn, 1.0f);
        record(rig.Run());
        rig.Plain(Arpeggiator::kOffOn, 0.0f);
        record(rig.Run(4));
        EXPECT_EQ(rig.Arp().GetCarriedNoteOffCount(), 0u);
        EXPECT_EQ(balance.Sounding(), std::vector<std::string>{});
    }
}

} // namespace
} // namespace Velkaro::engine
