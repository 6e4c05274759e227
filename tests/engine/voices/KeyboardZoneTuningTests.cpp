// ctest-labels: tsan
#include "engine/voices/KeyboardZoneImpl.h"

#include "platform/mts/TuningClient.h"
#include "tests/engine/voices/SampleFileFixtures.h"
#include "tests/engine/voices/ZoneEffectStandIn.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/FakeMtsMaster.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <thread>

namespace
{

namespace Tables = Velkaro::Processor::KeyboardZoneTables;
using Zone = Velkaro::Processor::KeyboardZoneT<voices_test::ZoneEffectStandIn>;
using Velkaro::dsp::EngineEvent;
using Velkaro::dsp::EngineEventQueue;
using Velkaro::dsp::ProcessBlock;
using Velkaro::Mts::TuningClient;
using Velkaro::Processor::ZamVCA;
using Velkaro::Processor::ZoneSampler;

// Frequency of a (possibly fractional) note in equal temperament at 440 Hz:
// what the fake master is told to answer for a retuned note.
double NoteHz(double note)
{
    return 440.0 * std::exp2((note - 69.0) / 12.0);
}

// A zone wired to a microtuning client over the fake master library, fed
// note events block by block. Without a sample only the note intake and
// StartVoice run (Process renders nothing without outputs).
class ZoneTuningFixture : public ::testing::Test
{
protected:
    ZoneTuningFixture()
    {
        FakeMts_Reset();
        mClient = std::make_unique<TuningClient>(TAVORIN_FAKE_MTS_LIBRARY);
        mZone = std::make_unique<Zone>("KeyboardZone1");
        mZone->SetSampleRate(44100.0f);
        mZone->SetTuningClient(mClient.get());
        Own(Tables::kHighNote, 127.0f);
        Own(Tables::kHighVel, 127.0f);
    }
    ~ZoneTuningFixture() override
    {
        mZone.reset();
        mClient.reset();
        EXPECT_EQ(FakeMts_BadQueryCount(), 0);
    }

    void Own(uint32_t own, float plain) { mZone->SetParameterPlain(Zone::OwnIndex(own), plain); }
    void NoteOn(uint8_t note, uint8_t channel, uint8_t velocity = 100)
    {
        mEvents.Push(EngineEvent{Velkaro::dsp::kEngineEventMidi, 0, static_cast<uint8_t>(0x90u | channel),
                                 note, velocity, 0});
    }
    void Prepare()
    {
        ProcessBlock block;
        block.mNumFrames = 44;
        block.mEventsIn = &mEvents;
        mZone->Process(block);
        mEvents.Clear();
    }

    std::unique_ptr<TuningClient> mClient;
    std::unique_ptr<Zone> mZone;
    EngineEventQueue mEvents;
};

TEST_F(ZoneTuningFixture, ZoneHandsOutTheClientItWasGiven)
{
    EXPECT_EQ(mZone->GetTuningClient(), mClient.get());
    mZone->SetTuningClient(nullptr);
    EXPECT_EQ(mZone->GetTuningClient(), nullptr);
}

struct KeyboardZoneTuningFilterCase
{
    const char* label;
    bool master;
    uint8_t note;
    uint8_t channel;
    bool starts;
};

class ZoneTuningFilter : public ZoneTuningFixture,
                         public ::testing::WithParamInterface<KeyboardZoneTuningFilterCase>
{
};

// The master leaves note 60 on channel 2 out of its scale.
TEST_P(ZoneTuningFilter, FilteredNoteOnStartsNoVoice)
{
    const KeyboardZoneTuningFilterCase& c = GetParam();
    FakeMts_SetMaster(c.master);
    FakeMts_SetFiltered(60, 2, true);
    NoteOn(c.note, c.channel);
    Prepare();
    EXPECT_EQ(mZone->GetActiveCount(), c.starts ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    KeyboardZoneTuning, ZoneTuningFilter,
    ::testing::Values(KeyboardZoneTuningFilterCase{"FilteredNote", true, 60, 2, false},
                      KeyboardZoneTuningFilterCase{"SameNoteOtherChannel", true, 60, 3, true},
                      KeyboardZoneTuningFilterCase{"OtherNote", true, 61, 2, true},
                      KeyboardZoneTuningFilterCase{"NoMasterFiltersNothing", false, 60, 2, true}),
    [](const ::testing::TestParamInfo<KeyboardZoneTuningFilterCase>& info)
    { return std::string(info.param.label); });

// One retuned table entry, a zone range with a low fade, one note-on: the
// voice's pitch (note units), keyboard source and key gain.
struct StartCase
{
    const char* label;
    bool master;
    int tunedNote;
    double tunedTo; // note units the master gives tunedNote
    float lowNote, highNote, lowFade;
    uint8_t note;
    float pitch;    // mVoicePitch: the retuned note within the (widened) keys
    float keyboard; // keyboard source: from the retuned note, before the key clamp
    float gain;
};

class ZoneTuningStart : public ZoneTuningFixture, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(ZoneTuningStart, VoiceStartsAtTheRetunedPitch)
{
    const StartCase& c = GetParam();
    FakeMts_SetMaster(c.master);
    FakeMts_SetTuning(c.tunedNote, NoteHz(c.tunedTo));
    Own(Tables::kLowNote, c.lowNote);
    Own(Tables::kHighNote, c.highNote);
    Own(Tables::kLowFadeNote, c.lowFade);
    NoteOn(c.note, 0, 127);
    Prepare();
    ASSERT_EQ(mZone->GetActiveCount(), 1u);
    const uint32_t v = mZone->GetActiveVoice(0);
    EXPECT_NEAR(mZone->GetVoicePitch(v), c.pitch, 1e-4f);
    const float* keyboard = mZone->Get<Zone::kModulations>().GetVoiceSourceRow(v, Zone::kSourceKeyboard);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_NEAR(keyboard[0], c.keyboard, 1e-5f);
    // The scaled keyboard source is 1.87 times the keyboard; the velocity
    // source is the velocity over 127.
    const float* scaled = mZone->Get<Zone::kModulations>().GetVoiceSourceRow(v, Zone::kSourceKeyboardScaled);
    ASSERT_NE(scaled, nullptr);
    EXPECT_NEAR(scaled[0], 1.87f * c.keyboard, 1e-5f);
    const float* velocity = mZone->Get<Zone::kModulations>().GetVoiceSourceRow(v, Zone::kSourceVelocity);
    ASSERT_NE(velocity, nullptr);
    EXPECT_NEAR(velocity[0], 1.0f, 1e-6f);
    EXPECT_NEAR(mZone->Get<Zone::kAmplifier>().GetClone(v).GetParameter(ZamVCA::kFade), c.gain, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    KeyboardZoneTuning, ZoneTuningStart,
    ::testing::Values(
        StartCase{"NoMasterPlaysTheNote", false, 64, 64.5, 0, 127, 0, 64, 64.0f, 4.0f / 60.0f, 1.0f},
        StartCase{"QuarterToneUp", true, 64, 64.5, 0, 127, 0, 64, 64.5f, 4.5f / 60.0f, 1.0f},
        StartCase{"SemitoneDown", true, 48, 47.0, 0, 127, 0, 48, 47.0f, -13.0f / 60.0f, 1.0f},
        // Retuning can never leave the note range of the voice.
        StartCase{"ClampedAtTheTop", true, 127, 129.0, 0, 127, 0, 127, 127.0f, 1.0f, 1.0f},
        StartCase{"ClampedAtTheBottom", true, 0, -3.0, 0, 127, 0, 0, 0.0f, -1.0f, 1.0f},
        // The retuned high key widens the range, so the note keeps its pitch.
        StartCase{"RetunedHighKeyWidensTheRange", true, 72, 72.5, 60, 72, 0, 72, 72.5f, 12.5f / 60.0f, 1.0f},
        StartCase{"RetunedLowKeyWidensTheRange", true, 60, 59.5, 60, 72, 0, 60, 59.5f, -0.5f / 60.0f, 1.0f},
        // A retuning inward never narrows it.
        StartCase{"InwardRetuningKeepsTheRange", true, 72, 71.5, 60, 72, 0, 72, 71.5f, 11.5f / 60.0f, 1.0f},
        // A note retuned past an untuned edge stops at that edge.
        StartCase{"PastAnUntunedEdgeStopsThere", true, 70, 73.0, 60, 72, 0, 70, 72.0f, 13.0f / 60.0f, 1.0f},
        // The fade counts from LowNote with the retuned pitch: 62 of 60..64.
        StartCase{"LowFadeUsesTheRetunedPitch", true, 61, 62.0, 60, 72, 4, 61, 62.0f, 2.0f / 60.0f, 0.5f}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.label); });

// The zone playing a 440 Hz sine sample (root note 69) so that its block
// path runs and the players get their frequencies.
class ZoneTuningPlayback : public ZoneTuningFixture
{
protected:
    ZoneTuningPlayback()
    {
        mBlockSize = Velkaro::dsp::GetEngineBlockSize(44100.0f);
        mOutput.Resize(2, mBlockSize);
        mOutputs[0] = mOutput.GetChannel(0);
        mOutputs[1] = mOutput.GetChannel(1);
        Own(Tables::kRootNote, 69.0f);
        Own(Tables::kDACMode, 1.0f);
        mZone->SetParameter(8, 1.0f); // Owned "VCAEnvS": sustain full
        const std::string path = mRoot.File("sine.wav");
        voices_test::WriteSineWav(path, 440.0, 0.5f, 1.0);
        voices_test::SendSamplePath(*mZone, path);
    }

    bool WaitForSample()
    {
        return voices_test::WaitUntilSampleTaken(*mZone, [this] { Block(); });
    }

    void Block()
    {
        ProcessBlock block;
        block.mOutputs = mOutputs;
        block.mNumOutputs = 2;
        block.mNumFrames = mBlockSize;
        block.mEventsIn = &mEvents;
        mZone->Process(block);
        mEvents.Clear();
    }

    double PlayerHz(uint32_t voice)
    {
        return mZone->Get<Zone::kSampler>().GetClone(voice).GetParamValue(ZoneSampler::kFreq);
    }

    voices_test::ScopedTestRoot mRoot;
    uint32_t mBlockSize = 0;
    Velkaro::dsp::AudioBuffer mOutput;
    float* mOutputs[2] = {};
};

struct ContinuousCase
{
    const char* label;
    float continuousUpdate;
    double afterChange; // note units the player follows once the master retunes
};

class ZoneContinuousRetune : public ZoneTuningPlayback, public ::testing::WithParamInterface<ContinuousCase>
{
};

// Note 60 starts a quarter tone sharp; then the master moves it a quarter
// tone flat. The player's frequency is checked against what the master
// said, in Hz.
TEST_P(ZoneContinuousRetune, PlayerFollowsATableChangeOnlyWhenContinuous)
{
    const ContinuousCase& c = GetParam();
    Own(Tables::kMTS_ContinuousUpdate, c.continuousUpdate);
    ASSERT_TRUE(WaitForSample());
    FakeMts_SetMaster(true);
    FakeMts_SetTuning(60, NoteHz(60.5));
    NoteOn(60, 0, 127);
    Block();
    ASSERT_EQ(mZone->GetActiveCount(), 1u);
    const uint32_t v = mZone->GetActiveVoice(0);
    EXPECT_NEAR(PlayerHz(v), NoteHz(60.5), NoteHz(60.5) * 1e-5);

    FakeMts_SetTuning(60, NoteHz(59.5));
    {
        Velkaro::Testing::ScopedThreadAllocationCount allocations;
        for (int i = 0; i < 4; ++i)
            Block();
        EXPECT_EQ(allocations.GetCount(), 0u) << "asking the master allocates nothing";
    }
    EXPECT_NEAR(mZone->GetVoicePitch(v), c.afterChange, 1e-4);
    EXPECT_NEAR(PlayerHz(v), NoteHz(c.afterChange), NoteHz(c.afterChange) * 1e-5);
}

INSTANTIATE_TEST_SUITE_P(KeyboardZoneTuning, ZoneContinuousRetune,
                         ::testing::Values(ContinuousCase{"ContinuousOn", 1.0f, 59.5},
                                           ContinuousCase{"ContinuousOff", 0.0f, 60.5}),
                         [](const ::testing::TestParamInfo<ContinuousCase>& info)
                         { return std::string(info.param.label); });

} // namespace
