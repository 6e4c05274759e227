// ctest-labels: tsan
// The synth's module tree, flat index, host records and per-block flow,
// driven directly (without the processor adapter).
#include "engine/processor/Zam.h"

#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/ProcessBlock.h"
#include "engine/voices/KeyboardZoneTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Velkaro;
using namespace Velkaro::Processor;
namespace Own = Velkaro::Processor::SynthOwnParameters;
namespace ZoneTables = Velkaro::Processor::KeyboardZoneTables;

namespace
{

constexpr uint32_t kFirstOwn = Zam::kMemberParameterCount;

uint32_t OwnFlat(uint32_t own)
{
    return kFirstOwn + own;
}

uint32_t ZoneFlat(uint32_t zone, uint32_t zoneOwn)
{
    return ZoneTables::ZoneFlatIndex(zone, KeyboardZone::OwnIndex(zoneOwn));
}

class ZamSynth : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSynth = std::make_unique<Zam>();
        mSynth->SetSampleRate(44100.0f);
        mOutput.Resize(2, 192);
    }

    dsp::EngineEvent Midi(uint8_t status, uint8_t data1, uint8_t data2)
    {
        return dsp::EngineEvent{dsp::kEngineEventMidi, 0, status, data1, data2, 0};
    }

    // One engine block with the given events.
    bool RunBlock(std::initializer_list<dsp::EngineEvent> events = {}, uint32_t inputs = 0)
    {
        mIn.Clear();
        mOut.Clear();
        for (const dsp::EngineEvent& event : events)
            mIn.Push(event);
        float* outputs[2] = {mOutput.GetChannel(0), mOutput.GetChannel(1)};
        float* noInputs[1] = {nullptr};
        dsp::ProcessBlock block;
        block.mInputs = noInputs;
        block.mNumInputs = inputs;
        block.mOutputs = outputs;
        block.mNumOutputs = 2;
        block.mEventsIn = &mIn;
        block.mEventsOut = &mOut;
        block.mNumFrames = mSynth->GetBlockSize();
        return mSynth->Process(block);
    }

    bool RunBlock(const std::vector<dsp::EngineEvent>& events)
    {
        bool ok = true;
        mIn.Clear();
        for (const dsp::EngineEvent& event : events)
            ok &= mIn.Push(event);
        EXPECT_TRUE(ok) << "the fixture offered more than one block carries";
        mOut.Clear();
        float* outputs[2] = {mOutput.GetChannel(0), mOutput.GetChannel(1)};
        dsp::ProcessBlock block;
        block.mOutputs = outputs;
        block.mNumOutputs = 2;
        block.mEventsIn = &mIn;
        block.mEventsOut = &mOut;
        block.mNumFrames = mSynth->GetBlockSize();
        return mSynth->Process(block);
    }

    bool AnyOwnChanged()
    {
        for (uint32_t own = 0; own < Zam::kOwnParameterCount; ++own)
            if (mSynth->IsOwnParameterChanged(own))
                return true;
        return false;
    }

    std::unique_ptr<Zam> mSynth;
    dsp::AudioBuffer mOutput;
    dsp::EngineEventQueue mIn;
    dsp::EngineEventQueue mOut;
};

} // namespace

TEST_F(ZamSynth, FlatIndexNamesAtEveryBandBoundary)
{
    struct Case
    {
        uint32_t index;
        const char* name;
    };
    const Case cases[] = {
        {0, "GlobalParams_FilterFreq"},
        {19, "GlobalParams_VelFilterAmt"},
        {20, "ArpSeq_Mode"},
        {22, "ArpSeq_RateUnSynced"},
        {38, "ArpSeq_AllowDuplicatedNotes"},
        {1459, "KeyboardZone1_Link"},
        {1460, "KeyboardZone1_SamplePath"},
        {1500, "KeyboardZone1_MTS_ContinuousUpdate"},
        {2922, "KeyboardZone2_SamplePath"},
        {11694, "KeyboardZone8_SamplePath"},
        {11734, "KeyboardZone8_MTS_ContinuousUpdate"},
        {12527, "FX_Routing"},
        {12528, "FX_Enable"},
        {12529, "VST3_PitchBend"},
        {12534, "Panic"},
        {12536, "GUI Visible"},
        {12542, "MTS_Retuning_Mode"},
        {12543, "MPE_PitchBend_0"},
        {12559, "MPE_Aftertouch_0"},
        {12590, "MPE_Brightness_15"},
        {12591, "ArpSeq_ArpSeqMode"},
        {12595, "MasterVolume"},
        {12598, "VelocityControlAmount"},
        {12603, "VelocityControlEnableZone1"},
        {12642, "ModWheelControlEnableZone8"},
        {12643, "VelocityControlDest"},
        {12647, "ModWheelControlDest"},
        {12648, "SelectedZone"},
        {12649, "Open Mode"},
        {12650, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mSynth->GetParameterName(c.index), c.name) << c.index;

    // Every zone names its records after its own number.
    for (uint32_t zone = 1; zone <= 8; ++zone)
        EXPECT_EQ(mSynth->GetParameterName(39 + 1462 * (zone - 1) + 1421),
                  "KeyboardZone" + std::to_string(zone) + "_SamplePath")
            << zone;

    // Zone, modulation and slot bands start with their member's prefix.
    EXPECT_EQ(mSynth->GetParameterName(39).rfind("KeyboardZone1_", 0), 0u);
    EXPECT_EQ(mSynth->GetParameterName(1501).rfind("KeyboardZone2_", 0), 0u);
    EXPECT_EQ(mSynth->GetParameterName(11735).rfind("Modulations_", 0), 0u);
    EXPECT_EQ(mSynth->GetParameterName(11854).rfind("Modulations_", 0), 0u);
    EXPECT_EQ(mSynth->GetParameterName(11855).rfind("FX1_", 0), 0u);
    EXPECT_EQ(mSynth->GetParameterName(12303).rfind("FX3_", 0), 0u);

    // A member's name of its own: the members' band ends at 12528; past it
    // (the synth's own records, then nothing) the caller's string stays.
    const Case memberCases[] = {
        {0, "GlobalParams_FilterFreq"},
        {38, "ArpSeq_AllowDuplicatedNotes"},
        {39, "KeyboardZone1_Owned_FilterFreq"},
        {12528, "FX_Enable"},
        {12529, "kept"},
        {12650, "kept"},
    };
    for (const Case& c : memberCases)
    {
        std::string name = "kept";
        EXPECT_EQ(mSynth->GetMemberParameterName(c.index, name), c.index <= 12528) << c.index;
        EXPECT_EQ(name, c.name) << c.index;
    }
}

// The plug-in finds its parameters by these names: an empty or repeated
// name would leave a parameter unreachable. Only each zone's two meters
// share their names (the right meter reads like the left); they are outputs
// the plug-in reads by index.
TEST_F(ZamSynth, EveryParameterHasItsOwnName)
{
    EXPECT_EQ(mSynth->GetParameterCount(), Zam::kParameterCount);
    std::set<std::string> names;
    for (uint32_t index = 0; index < Zam::kParameterCount; ++index)
    {
        const std::string name = mSynth->GetParameterName(index);
        ASSERT_FALSE(name.empty()) << index;
        const bool rightMeter = (index - 39) % 1462 >= 1418 && (index - 39) % 1462 <= 1419 && index < 11735;
        EXPECT_EQ(names.insert(name).second, !rightMeter) << index << " " << name;
    }
}

TEST_F(ZamSynth, HostRecordsStartWhereAFreshEnginePlaysInTune)
{
    struct Case
    {
        uint32_t own;
        float normalized;
        float plain;
    };
    const Case cases[] = {
        {Own::kPitchBend, 0.5f, 0.0f},                                               // centred, not bent down
        {Own::kMpePitchRange, 0.0f, 2.0f},   {Own::kFirstChannelRecord, 0.5f, 0.0f}, // "MPE_PitchBend_0"
        {Own::kMasterVolume, 0.0f, -60.0f},  {Own::kMasterTune, 0.5f, 0.5f},         // the zones' 440 Hz
        {Own::kMasterTranspose, 0.5f, 0.5f}, // the zones' no transposition
        {Own::ControlAmount(0), 0.5f, 0.0f}, // no control routing until set
        {Own::ControlAmount(4), 0.5f, 0.0f}, {Own::kSelectedZone, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(mSynth->GetParameter(OwnFlat(c.own)), c.normalized) << c.own;
        EXPECT_NEAR(mSynth->GetOwnParameterRecord(c.own).GetPlainValue(), c.plain, 1e-5f) << c.own;
    }

    RunBlock();
    for (uint32_t zone = 0; zone < Zam::kZoneCount; ++zone)
    {
        EXPECT_FLOAT_EQ(mSynth->GetZone(zone).GetNormalized(ZoneTables::kPitchBend), 0.5f) << zone;
        EXPECT_FLOAT_EQ(mSynth->GetZone(zone).GetPlain(ZoneTables::kVelocityControlAmount), 0.0f) << zone;
        EXPECT_FLOAT_EQ(mSynth->GetZone(zone).GetPlain(ZoneTables::kMasterTune), 440.0f) << zone;
        EXPECT_FLOAT_EQ(mSynth->GetZone(zone).GetPlain(ZoneTables::kMasterTranspose), 0.0f) << zone;
    }
}

TEST_F(ZamSynth, DiscreteRecordsAndMemberAdjustments)
{
    struct Case
    {
        uint32_t index;
        float normalized;
        float plain;
    };
    const Case cases[] = {
        {OwnFlat(Own::kSelectedZone), 1.0f, 8.0f},
        {OwnFlat(Own::kSelectedZone), 0.5f, 4.0f},
        {OwnFlat(Own::kArpMode), 1.0f, 6.0f},
        {23, 1.0f, 11.0f}, // the arpeggiator's twelve synced rates
        {23, 0.5f, 6.0f},
        {35, 0.0f, 1.0f}, // octave range 1..5
        {35, 1.0f, 5.0f},
    };
    for (const Case& c : cases)
    {
        mSynth->SetParameter(c.index, c.normalized);
        float plain = 0.0f;
        if (c.index >= kFirstOwn)
            plain = mSynth->GetOwnParameterRecord(c.index - kFirstOwn).GetPlainValue();
        else
            plain = mSynth->GetArpeggiator().GetParameterRecord(c.index - 20).GetPlainValue();
        EXPECT_FLOAT_EQ(plain, c.plain) << c.index << " at " << c.normalized;
    }
    EXPECT_EQ(mSynth->GetArpeggiator().GetSyncTable().size(), 12u);
    EXPECT_NEAR(mSynth->GetArpeggiator().GetParameterRecord(2).GetPlainValue(), 0.01f, 1e-6f);

    for (uint32_t slot = 0; slot < engine::FXContainer::kNumSlots; ++slot)
    {
        auto& variant = mSynth->GetEffects().GetSlot(slot);
        EXPECT_FLOAT_EQ(
            variant.GetType<engine::FXVariant::kBitCrusher>().GetParameterRecord(3).GetPlainValue(), 2.0f);
        EXPECT_FLOAT_EQ(variant.GetType<engine::FXVariant::kTS808>().GetParameterRecord(5).GetPlainValue(),
                        0.0f);
    }
}

TEST_F(ZamSynth, RetuningModeFollowsIntoEveryZoneAndNothingElse)
{
    EXPECT_EQ(mSynth->GetLinkedIndices(Own::kMtsRetuningMode).size(), 8u);
    for (uint32_t own = 0; own < Zam::kOwnParameterCount; ++own)
        if (own != Own::kMtsRetuningMode)
            EXPECT_TRUE(mSynth->GetLinkedIndices(own).empty()) << own;

    const float before = mSynth->GetParameter(1499);
    mSynth->SetParameter(OwnFlat(Own::kMtsRetuningMode), 1.0f);
    for (uint32_t zone = 1; zone <= 8; ++zone)
        EXPECT_FLOAT_EQ(mSynth->GetParameter(ZoneFlat(zone, ZoneTables::kMTS_ContinuousUpdate)), 1.0f)
            << zone;
    EXPECT_FLOAT_EQ(mSynth->GetParameter(1499), before);
}

TEST_F(ZamSynth, SampleRatesOutOfRangeChangeNothingAndThePoolFollowsTheBlockSize)
{
    EXPECT_EQ(mSynth->GetSamplePoolSize(), 21u * 44u);
    mSynth->SetSampleRate(200000.0f);
    EXPECT_EQ(mSynth->GetBlockSize(), 44u);
    EXPECT_EQ(mSynth->GetZone(0).GetBlockSize(), 44u);

    struct Case
    {
        float rate;
        uint32_t frames;
    };
    for (const Case c : {Case{48000.0f, 48}, Case{22050.0f, 24}, Case{192000.0f, 192}, Case{88200.0f, 88}})
    {
        mSynth->SetSampleRate(c.rate);
        EXPECT_EQ(mSynth->GetBlockSize(), c.frames) << c.rate;
        EXPECT_EQ(mSynth->GetSamplePoolSize(), 21u * c.frames) << c.rate;
        EXPECT_TRUE(mSynth->IsOwnParameterChanged(Own::kMasterVolume));
        EXPECT_TRUE(RunBlock());
    }
}

TEST_F(ZamSynth, ABlockWithInputsIsNotRenderedButTheChangeFlagsClear)
{
    mSynth->SetParameter(OwnFlat(Own::kMasterTune), 0.3f);
    EXPECT_FALSE(RunBlock({}, 1));
    EXPECT_FALSE(AnyOwnChanged());
    EXPECT_TRUE(RunBlock());
}

TEST_F(ZamSynth, PanicResetsOnlyFromHalfUp)
{
    RunBlock();
    ASSERT_FALSE(AnyOwnChanged());
    mSynth->SetParameter(OwnFlat(Own::kPanic), 0.49f);
    EXPECT_FALSE(mSynth->IsOwnParameterChanged(Own::kMasterVolume));
    mSynth->SetParameter(OwnFlat(Own::kPanic), 0.5f);
    // The full reset marks every host record for re-application.
    EXPECT_TRUE(mSynth->IsOwnParameterChanged(Own::kMasterVolume));

    // While "Panic" stays up the block stays as the caller left it.
    std::fill_n(mOutput.GetChannel(0), 44, 0.75f);
    RunBlock();
    EXPECT_EQ(mOutput.GetChannel(0)[0], 0.75f);
}

TEST_F(ZamSynth, PresetLoadingEndsWithASoftResetAtTheNextBlock)
{
    mSynth->SetParameter(OwnFlat(Own::kPresetLoading), 1.0f);
    RunBlock();
    EXPECT_TRUE(mSynth->IsPresetLoading());
    EXPECT_FALSE(mSynth->HasPresetLoadEnded());
    RunBlock();
    mSynth->SetParameter(OwnFlat(Own::kPresetLoading), 0.0f);
    EXPECT_FALSE(mSynth->HasPresetLoadEnded());
    RunBlock();
    EXPECT_FALSE(mSynth->IsPresetLoading());
    EXPECT_TRUE(mSynth->HasPresetLoadEnded());

    mSynth->SetParameter(OwnFlat(Own::kGuiVisible), 1.0f);
    RunBlock();
    EXPECT_TRUE(mSynth->IsGuiVisible());
}

TEST_F(ZamSynth, HasMasterReportsTheTuningLibraryWhateverTheHostWrote)
{
    mSynth->SetParameter(OwnFlat(Own::kMtsHasMaster), 1.0f);
    RunBlock();
    const bool master = mSynth->GetTuningClient() != nullptr && mSynth->GetTuningClient()->HasMaster();
    EXPECT_FLOAT_EQ(mSynth->GetParameter(OwnFlat(Own::kMtsHasMaster)), master ? 1.0f : 0.0f);
}

TEST_F(ZamSynth, SustainDefersNoteOffsUntilThePedalRises)
{
    RunBlock({Midi(0x90, 60, 100), Midi(0x90, 64, 100)});
    EXPECT_EQ(mSynth->GetHeldNoteCount(), 2u);
    EXPECT_EQ(mSynth->GetLastHeldNote(), 64);

    mSynth->SetParameter(OwnFlat(Own::kSustain), 1.0f);
    RunBlock({Midi(0x80, 60, 0), Midi(0x90, 64, 0)});
    EXPECT_EQ(mSynth->GetDeferredNoteOffCount(), 2u);
    EXPECT_EQ(mSynth->GetHeldNoteCount(), 2u);

    mSynth->SetParameter(OwnFlat(Own::kSustain), 0.0f);
    RunBlock();
    EXPECT_EQ(mSynth->GetDeferredNoteOffCount(), 0u);
    // Both note-offs left in one block: neither note stays held.
    EXPECT_EQ(mSynth->GetHeldNoteCount(), 0u);
}

TEST_F(ZamSynth, ThePedalIsDownFromHalfUp)
{
    RunBlock({Midi(0x90, 60, 100), Midi(0x90, 64, 100)});
    mSynth->SetParameter(OwnFlat(Own::kSustain), 0.5f);
    RunBlock({Midi(0x80, 60, 0)});
    EXPECT_EQ(mSynth->GetDeferredNoteOffCount(), 1u) << "pressed at half way";

    mSynth->SetParameter(OwnFlat(Own::kSustain), 1.0f);
    RunBlock({Midi(0x80, 64, 0)});
    mSynth->SetParameter(OwnFlat(Own::kSustain), 0.5f);
    RunBlock();
    EXPECT_EQ(mSynth->GetDeferredNoteOffCount(), 2u) << "coming back to half way is no release";
    EXPECT_EQ(mSynth->GetHeldNoteCount(), 2u);

    mSynth->SetParameter(OwnFlat(Own::kSustain), 0.49f);
    RunBlock();
    EXPECT_EQ(mSynth->GetDeferredNoteOffCount(), 0u);
    EXPECT_EQ(mSynth->GetHeldNoteCount(), 0u);
}

// The pedal rises in a block whose own list is already full: the releases
// it frees must still reach the zones, in this block or the next. Fillers
// use keys 10..99 only, which the checks leave alone.
TEST_F(ZamSynth, NoteOffsFreedByThePedalSurviveAFullBlock)
{
    constexpr uint32_t kFull = dsp::EngineEventQueue::kMaxBlockEvents;
    struct Case
    {
        const char* what;
        bool strikes; // fillers alternate note-on and note-off of a key
    };
    const Case cases[] = {
        {"a block of struck and released keys", true},
        {"a block of releases on another channel", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        std::vector<dsp::EngineEvent> strike;
        for (uint8_t key = 0; key < 10; ++key)
            strike.push_back(Midi(0x90, key, 100));
        for (uint8_t key = 100; key < 128; ++key)
            strike.push_back(Midi(0x90, key, 100));
        RunBlock(strike);
        mSynth->SetParameter(OwnFlat(Own::kSustain), 1.0f);
        std::vector<dsp::EngineEvent> lift;
        for (uint8_t key = 100; key < 128; ++key)
            lift.push_back(Midi(0x80, key, 0));
        RunBlock(lift);
        ASSERT_EQ(mSynth->GetDeferredNoteOffCount(), 28u);

        // Pedal up; the block is full, and its last event releases key 0.
        mSynth->SetParameter(OwnFlat(Own::kSustain), 0.0f);
        std::vector<dsp::EngineEvent> busy;
        while (busy.size() + 1 < kFull)
        {
            const auto key = static_cast<uint8_t>(10 + (busy.size() / 2) % 90);
            if (c.strikes)
                busy.push_back(Midi(busy.size() % 2 == 0 ? 0x90 : 0x80, key, 100));
            else
                busy.push_back(Midi(0x83, key, 0));
        }
        busy.push_back(Midi(0x80, 0, 0));
        RunBlock(busy);
        RunBlock();
        EXPECT_EQ(mSynth->GetDeferredNoteOffCount(), 0u);
        EXPECT_EQ(mSynth->GetCarriedNoteOffCount(), 0u);
        EXPECT_FALSE(mSynth->IsNoteHeld(0));
        for (uint8_t key = 100; key < 128; ++key)
            EXPECT_FALSE(mSynth->IsNoteHeld(key)) << "key " << int(key) << " hangs";
        for (uint8_t key = 1; key < 10; ++key)
            EXPECT_TRUE(mSynth->IsNoteHeld(key)) << "key " << int(key) << " was never released";
    }
}

// A note-off that waits for the next block still comes before a note-on
// that follows it: the re-struck key keeps sounding.
TEST_F(ZamSynth, CarriedNoteOffsComeBeforeLaterNoteOns)
{
    constexpr uint32_t kFull = dsp::EngineEventQueue::kMaxBlockEvents;
    std::vector<dsp::EngineEvent> strike;
    for (uint8_t key = 0; key < 128; ++key)
        strike.push_back(Midi(0x90, key, 100));
    RunBlock(strike);
    mSynth->SetParameter(OwnFlat(Own::kSustain), 1.0f);
    std::vector<dsp::EngineEvent> lift;
    for (uint8_t key = 0; key < 128; ++key)
        lift.push_back(Midi(0x80, key, 0));
    RunBlock(lift);

    // 128 freed releases and a full block of releases on another channel:
    // some wait, key 5's on that channel among them.
    mSynth->SetParameter(OwnFlat(Own::kSustain), 0.0f);
    std::vector<dsp::EngineEvent> busy;
    while (busy.size() < kFull)
        busy.push_back(Midi(0x81, static_cast<uint8_t>(busy.size() % 128), 0));
    RunBlock(busy);
    EXPECT_GT(mSynth->GetCarriedNoteOffCount(), 0u);

    RunBlock({Midi(0x90, 5, 100)});
    EXPECT_EQ(mSynth->GetCarriedNoteOffCount(), 0u);
    EXPECT_TRUE(mSynth->IsNoteHeld(5));
    EXPECT_EQ(mSynth->GetHeldNoteCount(), 1u);
}

// A key released again while its note-off waits ends nothing more: it waits
// once, and the keys behind it keep their order.
TEST_F(ZamSynth, AKeyReleasedAgainWhileItsNoteOffWaitsIsCarriedOnce)
{
    constexpr uint32_t kFull = dsp::EngineEventQueue::kMaxBlockEvents;
    std::vector<dsp::EngineEvent> strike;
    for (uint8_t key = 0; key < 128; ++key)
        strike.push_back(Midi(0x90, key, 100));
    RunBlock(strike);
    mSynth->SetParameter(OwnFlat(Own::kSustain), 1.0f);
    std::vector<dsp::EngineEvent> lift;
    for (uint8_t key = 0; key < 128; ++key)
        lift.push_back(Midi(0x80, key, 0));
    RunBlock(lift);

    // 128 freed releases take half the block; behind them 126 more fit, and
    // key 7 on channel 2 is released over and over after that.
    mSynth->SetParameter(OwnFlat(Own::kSustain), 0.0f);
    std::vector<dsp::EngineEvent> busy;
    for (uint8_t key = 0; key < 126; ++key)
        busy.push_back(Midi(0x81, key, 0));
    while (busy.size() + 1 < kFull)
        busy.push_back(Midi(0x82, 7, 0));
    busy.push_back(Midi(0x81, 126, 0));
    RunBlock(busy);
    EXPECT_EQ(mSynth->GetCarriedNoteOffCount(), 2u) << "key 7 waits once, then key 126";

    RunBlock();
    EXPECT_EQ(mSynth->GetCarriedNoteOffCount(), 0u);
}

// The pedal holds keys: any number of them, each once however often it was
// struck and released.
TEST_F(ZamSynth, ThePedalHoldsEveryKeyLetGoUnderIt)
{
    mSynth->SetParameter(OwnFlat(Own::kSustain), 1.0f);
    for (uint32_t i = 0; i < 3 * 128; ++i)
        RunBlock({Midi(static_cast<uint8_t>(0x90 | (i / 128)), static_cast<uint8_t>(i % 128), 100),
                  Midi(static_cast<uint8_t>(0x80 | (i / 128)), static_cast<uint8_t>(i % 128), 0)});
    RunBlock({Midi(0x90, 5, 100), Midi(0x80, 5, 0)});
    EXPECT_EQ(mSynth->GetDeferredNoteOffCount(), 3u * 128u);
    mSynth->SetParameter(OwnFlat(Own::kSustain), 0.0f);
    RunBlock();
    RunBlock();
    EXPECT_EQ(mSynth->GetDeferredNoteOffCount(), 0u);
    EXPECT_EQ(mSynth->GetCarriedNoteOffCount(), 0u);
}

TEST_F(ZamSynth, PressureReachesTheZonesOnlyForTheMostRecentHeldNote)
{
    RunBlock({Midi(0xA0, 60, 127)});
    EXPECT_FLOAT_EQ(mSynth->GetZone(0).GetNormalized(ZoneTables::kAftertouch), 0.0f);

    RunBlock({Midi(0x90, 60, 100), Midi(0x90, 62, 100)});
    RunBlock({Midi(0xA0, 60, 127)});
    EXPECT_FLOAT_EQ(mSynth->GetZone(0).GetNormalized(ZoneTables::kAftertouch), 0.0f);
    RunBlock({Midi(0xA1, 62, 127)});
    for (uint32_t zone = 0; zone < Zam::kZoneCount; ++zone)
        EXPECT_NEAR(mSynth->GetZone(zone).GetNormalized(ZoneTables::kAftertouch), 1.0f, 1e-6f);
    EXPECT_NEAR(mSynth->GetGlobalMods().GetSourceRow(GlobalMods::kAftertouch)[0], 1.0f, 1e-6f);
}

TEST_F(ZamSynth, TheLastNoteOnFeedsVelocityAndKeyboardSources)
{
    RunBlock({Midi(0x90, 60, 127), Midi(0x90, 127, 64)});
    EXPECT_NEAR(mSynth->GetGlobalMods().GetSourceRow(GlobalMods::kVelocity)[0], 64.0f / 127.0f, 1e-6f);
    EXPECT_NEAR(mSynth->GetGlobalMods().GetSourceRow(GlobalMods::kKeyboard)[0], 1.0f, 1e-5f);
}

TEST_F(ZamSynth, ControlDestinationsMoveTheGlobalMatrixAmounts)
{
    const uint32_t velocity = 0;
    mSynth->SetParameterPlain(OwnFlat(Own::ControlAmount(velocity)), 0.75f);
    mSynth->SetParameterPlain(OwnFlat(Own::ControlDest(velocity)), 9.0f); // global destination 1
    RunBlock();
    EXPECT_EQ(mSynth->GetStoredControlDestination(velocity), 9);
    EXPECT_FLOAT_EQ(mSynth->GetGlobalMods().GetAmount(GlobalMods::EntryIndex(1, velocity)), 0.75f);

    mSynth->SetParameterPlain(OwnFlat(Own::ControlDest(velocity)), 2.0f); // a zone destination
    RunBlock();
    EXPECT_FLOAT_EQ(mSynth->GetGlobalMods().GetAmount(GlobalMods::EntryIndex(1, velocity)), 0.0f);
    EXPECT_FLOAT_EQ(mSynth->GetZone(0).GetPlain(ZoneTables::kVelocityControlDest), 2.0f);

    // The amount reaches only the zones whose switch is on.
    mSynth->SetParameter(OwnFlat(Own::ControlEnable(velocity, 2)), 1.0f);
    RunBlock();
    EXPECT_FLOAT_EQ(mSynth->GetZone(2).GetPlain(ZoneTables::kVelocityControlAmount), 0.75f);
    EXPECT_FLOAT_EQ(mSynth->GetZone(1).GetPlain(ZoneTables::kVelocityControlAmount), 0.0f);
}

// A route set on a global matrix cell stays beside the performance
// controls: a control going to that cell gives it the control's amount while
// it goes there, a set of the cell meanwhile waits, and the control leaving
// gives the cell its own route back rather than none.
TEST_F(ZamSynth, AMatrixCellsOwnRouteOutlivesAControlPassingThrough)
{
    const uint32_t velocity = 0;
    const uint32_t entry = GlobalMods::EntryIndex(1, velocity);
    GlobalMods& mods = mSynth->GetGlobalMods();
    mSynth->SetParameterPlain(GlobalMods::kFirstFlatIndex + entry, 0.4f);
    mSynth->SetParameterPlain(OwnFlat(Own::ControlAmount(velocity)), 0.75f);
    mSynth->SetParameterPlain(OwnFlat(Own::ControlDest(velocity)), 3.0f); // a zone destination
    RunBlock();
    EXPECT_FLOAT_EQ(mods.GetAmount(entry), 0.4f) << "a control elsewhere took the cell's route";

    const struct
    {
        const char* mStep;
        float mDestination; // the control's, -1 for a set of the cell to 0.2
        float mHeard;
    } steps[] = {
        {"the control goes to the cell", 9.0f, 0.75f},
        {"the cell set while the control goes there", -1.0f, 0.75f},
        {"the control leaves for a zone destination", 2.0f, 0.2f},
        {"the control goes to another global cell", 10.0f, 0.2f},
    };
    for (const auto& step : steps)
    {
        if (step.mDestination < 0.0f)
            mSynth->SetParameter(GlobalMods::kFirstFlatIndex + entry, 0.6f); // plain 0.2
        else
            mSynth->SetParameterPlain(OwnFlat(Own::ControlDest(velocity)), step.mDestination);
        RunBlock();
        EXPECT_NEAR(mods.GetAmount(entry), step.mHeard, 1e-6f) << step.mStep;
    }
}

TEST_F(ZamSynth, ArpeggiatorPatternOneStartsFromTheTopOctave)
{
    struct Case
    {
        float plain;
        float octaveStart;
    };
    for (const Case c : {Case{1.0f, 1.0f}, Case{0.0f, 0.0f}, Case{5.0f, 0.0f}})
    {
        mSynth->SetParameterPlain(OwnFlat(Own::kArpMode), c.plain);
        RunBlock();
        EXPECT_FLOAT_EQ(mSynth->GetArpeggiator().GetNormalizedValue(engine::Arpeggiator::kOctaveRangeStart),
                        c.octaveStart)
            << c.plain;
    }
}

TEST_F(ZamSynth, MasterVolumeStartsWithoutARamp)
{
    mSynth->SetParameterPlain(OwnFlat(Own::kMasterVolume), -6.0f);
    mSynth->Reset(false);
    EXPECT_NEAR(mSynth->GetMasterGainSmoother().GetCurrent(), 0.501187f, 1e-4f);
    EXPECT_TRUE(mSynth->GetMasterGainSmoother().IsSettled());
}

TEST_F(ZamSynth, SamplePathDataReachesOnlyTheZonesPathRecords)
{
    const char path[] = "/samples/voice.wav";
    uint32_t size = sizeof(path) - 1;
    EXPECT_TRUE(mSynth->SetParameterData(1460, path, &size));
    EXPECT_EQ(
        std::string(mSynth->GetZone(0).GetSamplePath().begin(), mSynth->GetZone(0).GetSamplePath().end()),
        path);
    size = sizeof(path) - 1;
    EXPECT_TRUE(mSynth->SetParameterData(11694, path, &size));
    EXPECT_FALSE(mSynth->GetZone(7).GetSamplePath().empty());
    size = sizeof(path) - 1;
    EXPECT_FALSE(mSynth->SetParameterData(1461, path, &size));

    // The zone's refusal reaches the caller.
    std::string tooLong(300, 'x');
    size = static_cast<uint32_t>(tooLong.size());
    EXPECT_FALSE(mSynth->SetParameterData(2922, tooLong.data(), &size));
}

// A set at a flat index lands on exactly the member and local index the
// band table names, at every band's first and last index.
TEST_F(ZamSynth, FlatIndicesReachTheOwningMemberAtTheBandEdges)
{
    struct Case
    {
        uint32_t index;
        std::size_t member; // Zam::Member, zones by their position
        uint32_t local;
    };
    const Case cases[] = {
        {19, Zam::kGlobalParams, 19},       {20, Zam::kArpSeq, 0},         {38, Zam::kArpSeq, 18},
        {39, Zam::kFirstZone, 0},           {1500, Zam::kFirstZone, 1461}, {1501, Zam::kFirstZone + 1, 0},
        {11734, Zam::kFirstZone + 7, 1461}, {11735, Zam::kModulations, 0}, {11854, Zam::kModulations, 119},
        {11855, Zam::kEffects, 0},          {12528, Zam::kEffects, 673},
    };
    auto memberValue = [&](std::size_t member, uint32_t local) -> float
    {
        switch (member)
        {
        case Zam::kGlobalParams:
            return mSynth->GetGlobalVoiceParams().GetParameter(local);
        case Zam::kArpSeq:
            return mSynth->GetArpeggiator().GetParameter(local);
        case Zam::kModulations:
            return mSynth->GetGlobalMods().GetParameter(local);
        case Zam::kEffects:
            return mSynth->GetEffects().GetParameter(local);
        default:
            return mSynth->GetZone(static_cast<uint32_t>(member - Zam::kFirstZone)).GetParameter(local);
        }
    };
    for (const Case& c : cases)
    {
        const float before = memberValue(c.member, c.local);
        const float value = before < 0.5f ? 1.0f : 0.0f;
        EXPECT_TRUE(mSynth->SetParameter(c.index, value)) << c.index;
        EXPECT_FLOAT_EQ(memberValue(c.member, c.local), value) << c.index;
        EXPECT_FLOAT_EQ(mSynth->GetParameter(c.index), value) << c.index;
    }
    EXPECT_FALSE(mSynth->SetParameter(Zam::kParameterCount, 1.0f));
    EXPECT_EQ(mSynth->GetParameter(Zam::kParameterCount), 0.0f);
}

TEST_F(ZamSynth, MatrixPlainSetsUseTheMatrixSetters)
{
    GlobalMods& mods = mSynth->GetGlobalMods();
    mSynth->SetParameterPlain(11765, 0.5f); // on/off of entry 0
    EXPECT_FALSE(mods.IsActivated(0));
    mSynth->SetParameterPlain(11765, 0.51f);
    EXPECT_TRUE(mods.IsActivated(0));
    mSynth->SetParameterPlain(11795, 2.9f);       // side-chain step of entry 0, truncated to 2
    EXPECT_EQ(mods.GetSideChainSource(0), 1u);    // steps count sources from 1
    mSynth->SetParameterPlain(11735 + 7, -0.25f); // amount of entry 7
    EXPECT_FLOAT_EQ(mods.GetAmount(7), -0.25f);
}

TEST_F(ZamSynth, TooltipsReadTheSynthsVoiceParametersAndRecords)
{
    char text[256];
    mSynth->SetParameter(OwnFlat(Own::kOpenMode), 1.0f);
    mSynth->GetParameterDisplayText(0, sizeof(text), text); // "GlobalParams_FilterFreq"
    EXPECT_GT(std::strlen(text), 0u);
    mSynth->GetParameterDisplayText(OwnFlat(Own::kPanic), sizeof(text), text);
    EXPECT_STREQ(text, "");
    // A zone's own LFO rate reads that zone's records.
    mSynth->GetParameterDisplayText(39 + 1462 * 2 + 10, sizeof(text), text);
    EXPECT_GT(std::strlen(text), 0u);
}

// Open mode is on only above half way; the synth-level cutoff has a text
// only then.
TEST_F(ZamSynth, OpenModeTextsNeedTheRecordAboveHalf)
{
    char text[256];
    const struct
    {
        float openMode;
        bool shown;
    } cases[] = {{0.0f, false}, {0.5f, false}, {0.51f, true}, {1.0f, true}};
    for (const auto& c : cases)
    {
        mSynth->SetParameter(OwnFlat(Own::kOpenMode), c.openMode);
        mSynth->GetParameterDisplayText(0, sizeof(text), text);
        EXPECT_EQ(std::strlen(text) > 0, c.shown) << c.openMode << ": " << text;
    }
}

TEST_F(ZamSynth, PlainValuesByFlatIndexComeFromTheOwningMemberInEveryBand)
{
    constexpr uint32_t kZone3 = 39 + 1462 * 2;
    constexpr uint32_t kZoneMatrix = 279;
    constexpr uint32_t kZoneEntries = 14 * 20;
    struct Case
    {
        uint32_t index;
        float plain;    // set through the synth's plain setter
        float expected; // read back by flat index
    };
    const Case cases[] = {
        {5, 2.5f, 2.5f},                                           // "GlobalParams" release
        {0, 1000.0f, 1000.0f},                                     // "GlobalParams" cutoff
        {39, 800.0f, 800.0f},                                      // the first zone's first record
        {kZone3 + 0, 500.0f, 500.0f},                              // the zone's "Owned" cutoff
        {kZone3 + 20 + 12, 30.0f, 30.0f},                          // its "Offsets" dry/wet
        {kZone3 + 40 + 4, 7.0f, 7.0f},                             // the sample player's transpose
        {kZone3 + 40 + 1, 440.0f, 440.0f},                         // the sample player's frequency
        {kZone3 + kZoneMatrix + 3, -0.5f, -0.5f},                  // a zone matrix amount
        {kZone3 + kZoneMatrix + kZoneEntries + 3, 1.0f, 1.0f},     // its switch
        {kZone3 + kZoneMatrix + 2 * kZoneEntries + 3, 3.0f, 3.0f}, // side chain: source 2, step 3
        {kZone3 + kZoneMatrix + 3 * kZoneEntries + 3, 0.25f, 0.25f},
        {11735, 0.5f, 0.5f},            // the global matrix's first amount
        {11735 + 4, 0.75f, 0.75f},      // a global matrix amount
        {11735 + 30 + 4, 1.0f, 1.0f},   // its switch
        {11735 + 60 + 4, 5.0f, 5.0f},   // side chain from the last source
        {11735 + 90 + 4, -1.0f, -1.0f}, // side-chain amount
    };
    for (const Case& c : cases)
    {
        mSynth->SetParameterPlain(c.index, c.plain);
        float out = -99.0f;
        mSynth->GetPlainValueByIndex(c.index, out);
        EXPECT_NEAR(out, c.expected, std::abs(c.expected) * 1e-5f + 1e-6f) << c.index;
    }

    // A matrix cell without a side chain reads 0, the stored "none" not.
    for (const uint32_t index : {kZone3 + kZoneMatrix + 2 * kZoneEntries + 9, 11735u + 60 + 9})
    {
        float out = -99.0f;
        mSynth->GetPlainValueByIndex(index, out);
        EXPECT_EQ(out, 0.0f) << index;
    }

    // The arpeggiator, the zone's own records, the effect chain and the host
    // records answer with their records' plain values.
    for (const uint32_t index : {20u, 38u, kZone3 + 1420, kZone3 + 1461, 11855u, 11855u + 224 + 5, 12528u,
                                 OwnFlat(Own::kOpenMode), Zam::kParameterCount - 1})
    {
        const dsp::ModuleParameter* record = mSynth->FindParameterRecord(index);
        ASSERT_NE(record, nullptr) << index;
        mSynth->SetParameter(index, 1.0f);
        float out = -99.0f;
        mSynth->GetPlainValueByIndex(index, out);
        EXPECT_FLOAT_EQ(out, record->NormalizedToPlain(1.0f)) << index;
    }

    // Indices nobody owns (the zone effect band's last one among them) leave
    // the value as it was.
    for (const uint32_t index : {kZone3 + 278, Zam::kParameterCount, Zam::kParameterCount + 100, 0xFFFFFFFFu})
    {
        float out = -99.0f;
        mSynth->GetPlainValueByIndex(index, out);
        EXPECT_EQ(out, -99.0f) << index;
    }
}
