// ctest-labels: tsan
#include "engine/voices/KeyboardZoneImpl.h"

#include "tests/engine/voices/ZoneEffectStandIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Velkaro::Processor::KeyboardZoneT;
namespace Tables = Velkaro::Processor::KeyboardZoneTables;
using Zone = KeyboardZoneT<voices_test::ZoneEffectStandIn>;
using Velkaro::dsp::ProcessBlock;

// One zone at 44.1 kHz with a block of no channels for Prepare alone, and a
// shared "GlobalParams" standing in for the synth's.
class KeyboardZoneFixture : public ::testing::Test
{
protected:
    KeyboardZoneFixture() : mZone(std::make_unique<Zone>("KeyboardZone1")), mShared("GlobalParams")
    {
        mZone->SetSampleRate(44100.0f);
        mShared.SetSampleRate(44100.0f);
        mZone->SetSharedVoiceParams(&mShared);
        mBlock.mNumFrames = 44;
        mBlock.mEventsIn = &mEvents;
    }

    // One block's preparation as the synth runs it: the shared parameters
    // first, then the zone; the zone's own flags are cleared afterwards as
    // Process would.
    void Prepare()
    {
        ProcessBlock bare;
        bare.mNumFrames = 44;
        mShared.Process(bare);
        PrepareZone(*mZone, mBlock);
        mEvents.Clear();
    }

    // Process with no output channels runs Prepare and clears the own
    // change flags, but renders nothing (the zone refuses a block it cannot
    // write).
    static void PrepareZone(Zone& zone, ProcessBlock& block) { zone.Process(block); }

    void Own(uint32_t own, float plain) { mZone->SetParameterPlain(Zone::OwnIndex(own), plain); }

    std::unique_ptr<Zone> mZone;
    Velkaro::Processor::VoiceParams mShared;
    Velkaro::dsp::EngineEventQueue mEvents;
    ProcessBlock mBlock;
};

struct KeyboardZoneNameCase
{
    uint32_t local;
    const char* name;
};

class ZoneParameterNames : public KeyboardZoneFixture,
                           public ::testing::WithParamInterface<KeyboardZoneNameCase>
{
};

TEST_P(ZoneParameterNames, EveryBandBoundaryReportsItsMembersName)
{
    EXPECT_EQ(mZone->GetParameterName(GetParam().local), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    KeyboardZoneStructure, ZoneParameterNames,
    ::testing::Values(
        KeyboardZoneNameCase{0, "KeyboardZone1_Owned_FilterFreq"},
        KeyboardZoneNameCase{19, "KeyboardZone1_Owned_VelFilterAmt"},
        KeyboardZoneNameCase{20, "KeyboardZone1_Offsets_FilterFreq"},
        KeyboardZoneNameCase{39, "KeyboardZone1_Offsets_VelFilterAmt"},
        KeyboardZoneNameCase{40, "KeyboardZone1_Simpler_Start"},
        KeyboardZoneNameCase{44, "KeyboardZone1_Simpler_Slot1_Transpose"},
        KeyboardZoneNameCase{67, "KeyboardZone1_Simpler_"},
        KeyboardZoneNameCase{68, "KeyboardZone1_Simpler_Filter"},
        KeyboardZoneNameCase{69, "KeyboardZone1_Filter_ADSR_Attack"},
        KeyboardZoneNameCase{82, "KeyboardZone1_Filter_ADSR_OutStatePhase"},
        KeyboardZoneNameCase{83, "KeyboardZone1_VCF_Cutoff"},
        KeyboardZoneNameCase{86, "KeyboardZone1_VCF_SampleGain"},
        KeyboardZoneNameCase{87, "KeyboardZone1_VCA_ADSR_Attack"},
        KeyboardZoneNameCase{101, "KeyboardZone1_VCA_Amp"},
        KeyboardZoneNameCase{105, "KeyboardZone1_VCA_VCAMaxMod"},
        KeyboardZoneNameCase{106, "KeyboardZone1_LFO_Mode"},
        KeyboardZoneNameCase{119, "KeyboardZone1_LFO_URateZAM"},
        KeyboardZoneNameCase{121, "KeyboardZone1_LFO_Variation"},
        KeyboardZoneNameCase{122, "KeyboardZone1_FX_P0"}, KeyboardZoneNameCase{278, "KeyboardZone1_FX_"},
        KeyboardZoneNameCase{279, "KeyboardZone1_Modulations_AudioDst1_AudioSrc1_Amount"},
        KeyboardZoneNameCase{1398, "KeyboardZone1_Modulations_ControlDst16_ControlSrc11_SideChainAmount"},
        KeyboardZoneNameCase{1399, "KeyboardZone1_TrigDelay_Mode"},
        KeyboardZoneNameCase{1414, "KeyboardZone1_TrigDelay_Active"},
        KeyboardZoneNameCase{1415, "KeyboardZone1_VoiceKiller_State"},
        KeyboardZoneNameCase{1416, "KeyboardZone1_VuMeter_Calibration"},
        KeyboardZoneNameCase{1419, "KeyboardZone1_VuMeter_Output"},
        KeyboardZoneNameCase{1420, "KeyboardZone1_Link"},
        KeyboardZoneNameCase{1436, "KeyboardZone1_Polyphony"},
        KeyboardZoneNameCase{1450, "KeyboardZone1_KeyboardContolAmount"},
        KeyboardZoneNameCase{1461, "KeyboardZone1_MTS_ContinuousUpdate"},
        KeyboardZoneNameCase{1462, "KeyboardZone1_"}, KeyboardZoneNameCase{99999, "KeyboardZone1_"}));

// Every index reports success, whether or not it reaches a record; one that
// reaches nothing leaves every parameter of the zone as it was.
TEST_F(KeyboardZoneFixture, SettersReportSuccessForEveryIndex)
{
    for (const uint32_t local : {0u, 39u, 68u, 121u, 277u, 1398u, 1415u, 1419u, 1420u, 1461u})
    {
        EXPECT_TRUE(mZone->SetParameter(local, 0.25f)) << local;
        EXPECT_TRUE(mZone->SetParameterPlain(local, 0.25f)) << local;
    }
    std::vector<float> before;
    for (uint32_t i = 0; i < mZone->GetParameterCount(); ++i)
        before.push_back(mZone->GetParameter(i));
    for (const uint32_t local : {278u, 1462u, 0xFFFFFFFFu})
    {
        EXPECT_TRUE(mZone->SetParameter(local, 0.75f)) << local;
        EXPECT_TRUE(mZone->SetParameterPlain(local, 0.75f)) << local;
        EXPECT_EQ(mZone->GetParameter(local), local == 278u ? before[278] : 0.0f) << local;
    }
    for (uint32_t i = 0; i < mZone->GetParameterCount(); ++i)
        ASSERT_EQ(mZone->GetParameter(i), before[i]) << i;
}

// The zone's nine per-voice cloners: each carries 32 clones' channels side
// by side and one clone's parameter table, under its own name.
TEST_F(KeyboardZoneFixture, VoiceClonersCarryThirtyTwoClonesChannelsAndOneTable)
{
    struct Shape
    {
        std::string name;
        uint32_t parameters;
        uint32_t inputs;
        uint32_t outputs;
    };
    const auto shape = [](const Velkaro::dsp::Module& cloner)
    {
        return Shape{cloner.GetName(), cloner.GetParameterCount(), cloner.GetMaxInputs(),
                     cloner.GetMaxOutputs()};
    };
    Zone& zone = *mZone;
    struct Case
    {
        const char* role;
        Shape actual;
        Shape expected;
    };
    const Case cases[] = {
        {"sample player", shape(zone.Get<Zone::kSampler>()), {"", 29, 160, 64}},
        {"filter envelope", shape(zone.Get<Zone::kFilterEnvelope>()), {"Filter", 14, 224, 32}},
        {"filter", shape(zone.Get<Zone::kFilter>()), {"", 4, 160, 64}},
        {"amplifier envelope", shape(zone.Get<Zone::kAmplifierEnvelope>()), {"VCA", 14, 224, 32}},
        {"amplifier", shape(zone.Get<Zone::kAmplifier>()), {"", 5, 160, 64}},
        {"LFO", shape(zone.Get<Zone::kLfo>()), {"", 16, 64, 32}},
        {"trigger delay", shape(zone.Get<Zone::kTriggerDelay>()), {"TrigDelay", 16, 0, 0}},
        {"DAC stage", shape(zone.Get<Zone::kDac>()), {"", 0, 64, 64}},
        {"voice killer", shape(zone.Get<Zone::kKiller>()), {"", 1, 64, 64}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.actual.name, c.expected.name) << c.role;
        EXPECT_EQ(c.actual.parameters, c.expected.parameters) << c.role;
        EXPECT_EQ(c.actual.inputs, c.expected.inputs) << c.role;
        EXPECT_EQ(c.actual.outputs, c.expected.outputs) << c.role;
    }
}

TEST_F(KeyboardZoneFixture, RefusesBlocksItsFourSampleGroupsCannotCover)
{
    std::vector<float> left(48, 7.0f);
    std::vector<float> right(48, 7.0f);
    float* outputs[2] = {left.data(), right.data()};
    mBlock.mOutputs = outputs;
    mBlock.mNumOutputs = 2;
    for (const uint32_t frames : {42u, 43u, 45u})
    {
        mBlock.mNumFrames = frames;
        EXPECT_FALSE(mZone->Process(mBlock)) << frames;
    }
    mBlock.mNumFrames = 44;
    EXPECT_TRUE(mZone->Process(mBlock));
}

TEST_F(KeyboardZoneFixture, LocalIndicesReachTheMemberAtTheRightLocalIndex)
{
    struct Case
    {
        uint32_t local;
        float plain;
        float (*read)(Zone&);
    };
    const Case cases[] = {
        {19, 0.3f, [](Zone& z) { return z.Get<Zone::kOwned>().GetParamValue(19); }},
        {44, 5.0f, [](Zone& z) { return z.Get<Zone::kSampler>().GetClone(31).GetParamValue(4); }},
        {83, 1000.0f, [](Zone& z) { return z.Get<Zone::kFilter>().GetClone(7).GetParamValue(0); }},
        {101, -6.0f, [](Zone& z) { return z.Get<Zone::kAmplifier>().GetClone(0).GetParamValue(0); }},
        {279 + 44, 0.5f, [](Zone& z) { return z.Get<Zone::kModulations>().GetAmount(44); }},
        {1415, 2.0f, [](Zone& z) { return z.Get<Zone::kKiller>().GetClone(3).GetParamValue(0); }},
        {1419, -3.0f, [](Zone& z) { return z.Get<Zone::kMeterRight>().GetParamValue(1); }},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(mZone->SetParameterPlain(c.local, c.plain)) << c.local;
        EXPECT_NEAR(c.read(*mZone), c.plain, 1e-3f * std::fabs(c.plain) + 1e-5f) << c.local;
    }
}

TEST(KeyboardZoneStructure, ZoneWithoutANameReportsBareNames)
{
    const auto zone = std::make_unique<Zone>("");
    EXPECT_EQ(zone->GetParameterName(1436), "Polyphony");
    EXPECT_EQ(zone->GetParameterName(0), "Owned_FilterFreq");
    EXPECT_EQ(zone->GetParameterName(1462), "");
}

TEST(KeyboardZoneStructure, FlatIndicesOfTheEngineTable)
{
    struct Case
    {
        uint32_t zone;
        uint32_t local;
        uint32_t flat;
    };
    const Case cases[] = {{1, 0, 39},    {1, 1461, 1500}, {3, 1436, 4399},
                          {3, 44, 3007}, {8, 0, 10273},   {8, 1461, 11734}};
    for (const Case& c : cases)
        EXPECT_EQ(Tables::ZoneFlatIndex(c.zone, c.local), c.flat);
    EXPECT_EQ(Tables::ZoneSamplePathDataIndex(3), 4384u);
}

// The matrix's rows are made anew at every sample rate; the zone's constant
// source reads 1 again at each.
TEST_F(KeyboardZoneFixture, EverySampleRateSetsTheConstantSourceToOne)
{
    for (const float rate : {96000.0f, 22050.0f, 44100.0f})
    {
        mZone->SetSampleRate(rate);
        const float* row = mZone->Get<Zone::kModulations>().GetGlobalSourceRow(Tables::kSourceConstant);
        ASSERT_NE(row, nullptr) << rate;
        EXPECT_EQ(row[0], 1.0f) << rate;
    }
}

TEST_F(KeyboardZoneFixture, FreshZoneStartsNeutralAndInTune)
{
    struct Case
    {
        uint32_t own;
        float plain;
    };
    const Case cases[] = {{Tables::kLink, 0.0f},
                          {Tables::kPolyphony, 0.0f},
                          {Tables::kMasterTune, 440.0f},
                          {Tables::kMasterTranspose, 0.0f},
                          {Tables::kPitchBend, 0.0f},
                          {Tables::kSampleBalance, 0.0f},
                          {Tables::kModWheel, 0.0f},
                          {Tables::kVelocityControlAmount, 0.0f},
                          {Tables::kModwheelControlAmount, 0.0f},
                          {Tables::kAlternateVCAPanAmt, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(mZone->GetPlain(c.own), c.plain) << c.own;
    for (uint32_t k = 0; k < 20; ++k)
        EXPECT_FLOAT_EQ(mZone->GetOffsets().GetParamValue(k), 0.0f) << k;
    auto& sampler = mZone->Get<Zone::kSampler>();
    EXPECT_FLOAT_EQ(sampler.GetClone(5).GetParamValue(Velkaro::Processor::ZoneSampler::kCoarse), 0.0f);
    EXPECT_FLOAT_EQ(sampler.GetClone(5).GetParamValue(Velkaro::Processor::ZoneSampler::kFine), 0.0f);
    EXPECT_NEAR(sampler.GetClone(5).GetParamValue(Velkaro::Processor::ZoneSampler::kMainVolume), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(sampler.GetClone(5).GetParameter(Velkaro::Processor::ZoneSampler::kKeyTrack), 1.0f);
    // The amplifier envelope reaches the amplifier's envelope input.
    EXPECT_FLOAT_EQ(mZone->Get<Zone::kModulations>().GetAmount(44), 1.0f);
}

TEST(KeyboardZoneTables, SamplePathsChooseTheirManager)
{
    struct Case
    {
        std::string path;
        float dacMode;
        Tables::SampleRoute route;
    };
    const Case cases[] = {
        {"a.joxwav", 0.0f, Tables::SampleRoute::kRaw},
        {"a.joxwav", 1.0f, Tables::SampleRoute::kRaw},
        {".joxwav", 1.0f, Tables::SampleRoute::kPlain},
        {".joxwav", 0.0f, Tables::SampleRoute::kEmulated},
        {"a.JOXWAV", 1.0f, Tables::SampleRoute::kPlain},
        {"sample.wav", 1.0f, Tables::SampleRoute::kPlain},
        {"sample.wav", 0.0f, Tables::SampleRoute::kEmulated},
        {"", 1.0f, Tables::SampleRoute::kPlain},
        {std::string("a.joxwav\0", 9), 1.0f, Tables::SampleRoute::kRaw},
        {std::string("a.joxwav\0.wav", 13), 1.0f, Tables::SampleRoute::kRaw},
        {std::string("a.wav\0.joxwav", 13), 1.0f, Tables::SampleRoute::kPlain},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tables::ChooseSampleRoute(c.path.data(), c.path.size(), c.dacMode), c.route) << c.path;
}

TEST_F(KeyboardZoneFixture, SamplePathLengthIsBoundedAt256Bytes)
{
    const std::string longest(256, 'x');
    uint32_t length = 256;
    EXPECT_TRUE(mZone->SetSamplePathData(longest.data(), &length));
    EXPECT_EQ(mZone->GetSamplePath().size(), 256u);

    const std::string tooLong(257, 'y');
    length = 257;
    EXPECT_FALSE(mZone->SetSamplePathData(tooLong.data(), &length));
    EXPECT_EQ(length, 256u);
    EXPECT_EQ(std::string(mZone->GetSamplePath().begin(), mZone->GetSamplePath().end()), longest);
}

TEST_F(KeyboardZoneFixture, SamePathTwiceRequestsOnceAndARepeatAfterAnotherRequestsAgain)
{
    Own(Tables::kDACMode, 1.0f);
    auto& manager = mZone->GetPlainManager();
    const auto send = [this](const std::string& path)
    {
        uint32_t length = static_cast<uint32_t>(path.size());
        return mZone->SetSamplePathData(path.data(), &length);
    };
    ASSERT_TRUE(send("/nonexistent/a.wav"));
    EXPECT_EQ(manager.GetRequestState(), 1);
    manager.ServiceRequest(); // takes the request
    ASSERT_EQ(manager.GetRequestState(), 0);
    ASSERT_TRUE(send("/nonexistent/a.wav"));
    EXPECT_EQ(manager.GetRequestState(), 0) << "an unchanged path is not requested again";
    while (manager.IsLoading())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(send("/nonexistent/b.wav"));
    manager.ServiceRequest();
    while (manager.IsLoading())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(send("/nonexistent/a.wav"));
    EXPECT_EQ(manager.GetRequestState(), 1);
    // The raw manager takes a ".joxwav" path whatever DACMode says.
    ASSERT_TRUE(send("/nonexistent/c.joxwav"));
    EXPECT_EQ(mZone->GetRawManager().GetRequestState(), 1);
}

// A restored project can hand the zone its path right after set-up, while
// DACMode still holds its default, and the stored DACMode only arrives with
// the first block: the manager that DACMode then selects must be asked too,
// or the zone serves from an empty manager and stays silent.
TEST_F(KeyboardZoneFixture, DacModeArrivingWithTheFirstBlockReachesTheManagerItSelects)
{
    struct Case
    {
        float dacMode;
        bool plainAsked;
        bool emulatedAsked;
    };
    for (const Case c : {Case{1.0f, true, true}, Case{0.0f, false, true}})
    {
        mZone = std::make_unique<Zone>("KeyboardZone1");
        mZone->SetSampleRate(44100.0f);
        mZone->SetSharedVoiceParams(&mShared);
        const std::string path = "/nonexistent/restored.wav";
        auto length = static_cast<uint32_t>(path.size());
        ASSERT_TRUE(mZone->SetSamplePathData(path.data(), &length));
        Own(Tables::kDACMode, c.dacMode);
        ASSERT_TRUE(mZone->IsFirstBlock());
        Prepare();
        // Asked: the request waits, or the serving manager has taken it
        // already: its load of the missing file runs, or has ended and its
        // word that it gave nothing waits for the zone's next block (or it
        // failed).
        const auto asked = [](const auto& manager)
        { return !manager.IsIdle() || manager.GetFailedLoadCount() > 0; };
        EXPECT_EQ(asked(mZone->GetPlainManager()), c.plainAsked) << c.dacMode;
        EXPECT_EQ(asked(mZone->GetEmulatedManager()), c.emulatedAsked) << c.dacMode;
    }
}

// A DACMode change after the first block loads the current path again
// through the manager the new mode selects; an unchanged DACMode asks no
// other manager. Only a manager that was never asked before is looked at:
// one asked a block earlier may have finished with the missing file and
// gone idle again.
TEST_F(KeyboardZoneFixture, DacModeChangeReloadsThePathThroughTheManagerItSelects)
{
    struct Case
    {
        float from;
        float to;
        bool lookAtEmulated; // else the plain manager
        bool asked;
    };
    for (const Case c :
         {Case{1.0f, 0.0f, true, true}, Case{0.0f, 1.0f, false, true}, Case{1.0f, 1.0f, true, false}})
    {
        SCOPED_TRACE("DACMode " + std::to_string(c.from) + " to " + std::to_string(c.to));
        mZone = std::make_unique<Zone>("KeyboardZone1");
        mZone->SetSampleRate(44100.0f);
        mZone->SetSharedVoiceParams(&mShared);
        Own(Tables::kDACMode, c.from);
        Prepare();
        ASSERT_FALSE(mZone->IsFirstBlock());
        const std::string path = "/nonexistent/a.wav";
        auto length = static_cast<uint32_t>(path.size());
        ASSERT_TRUE(mZone->SetSamplePathData(path.data(), &length));
        Prepare();
        Own(Tables::kDACMode, c.to);
        Prepare();
        // Asked: its load of the missing file runs, or has ended and its
        // word waits for the zone's next block (or it failed).
        const auto asked = [](const auto& manager)
        { return !manager.IsIdle() || manager.GetFailedLoadCount() > 0; };
        EXPECT_EQ(c.lookAtEmulated ? asked(mZone->GetEmulatedManager()) : asked(mZone->GetPlainManager()),
                  c.asked);
    }
}

TEST(KeyboardZoneTables, CrossfadeGainsInsideTheRanges)
{
    struct Case
    {
        float lowNote, highNote, lowFadeNote, highFadeNote, lowVel, highVel, lowFadeVel, highFadeVel;
        float pitch, velocity, gain;
    };
    const Case cases[] = {
        {60, 72, 6, 0, 0, 127, 0, 0, 60, 100, 0.0f},
        {60, 72, 6, 0, 0, 127, 0, 0, 61, 100, 1.0f / 6.0f},
        {60, 72, 6, 0, 0, 127, 0, 0, 65, 100, 5.0f / 6.0f},
        {60, 72, 6, 0, 0, 127, 0, 0, 66, 100, 1.0f},
        {60, 72, 0, 4, 0, 127, 0, 0, 70, 100, 0.5f},
        {0, 127, 0, 0, 0, 127, 0, 27, 64, 127, 0.0f},
        {0, 127, 0, 0, 0, 127, 0, 27, 64, 101, 26.0f / 27.0f},
        {0, 127, 0, 0, 0, 127, 0, 27, 64, 100, 1.0f},
        {0, 127, 0, 0, 20, 127, 10, 0, 64, 25, 0.5f},
        // Key and velocity fades multiply.
        {60, 72, 6, 0, 20, 127, 10, 0, 63, 25, 0.25f},
        // A velocity outside the range (a held note started after the range
        // moved) is clamped into it: never negative, never a 0 / 0.
        {0, 127, 0, 0, 40, 127, 0, 0, 64, 10, 1.0f},
        {0, 127, 0, 0, 40, 127, 10, 0, 64, 10, 0.0f},
        {0, 127, 0, 0, 40, 40, 0, 0, 64, 90, 1.0f},
        // A pitch outside the keys is clamped onto the edge.
        {60, 72, 6, 0, 0, 127, 0, 0, 20, 100, 0.0f},
        // Reversed edges give no NaN.
        {72, 60, 6, 6, 100, 20, 10, 10, 66, 50, 0.0f},
    };
    for (const Case& c : cases)
    {
        Tables::CrossfadeRanges r{c.lowNote, c.highNote, c.lowFadeNote, c.highFadeNote,
                                  c.lowVel,  c.highVel,  c.lowFadeVel,  c.highFadeVel};
        const float gain = Tables::CrossfadeGain(r, c.pitch, c.velocity);
        EXPECT_TRUE(std::isfinite(gain));
        EXPECT_GE(gain, 0.0f);
        EXPECT_LE(gain, 1.0f);
        if (c.lowNote <= c.highNote)
            EXPECT_NEAR(gain, c.gain, 1e-6f) << c.pitch << " " << c.velocity;
    }
    Tables::CrossfadeRanges nan{NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN};
    EXPECT_TRUE(std::isfinite(Tables::CrossfadeGain(nan, NAN, NAN)));
}

TEST(KeyboardZoneTables, SteppedValuesAreClampedBeforeUse)
{
    EXPECT_EQ(Tables::PolyphonyStep(NAN), 0);
    EXPECT_EQ(Tables::PolyphonyStep(-5.0f), 0);
    EXPECT_EQ(Tables::PolyphonyStep(3.9f), 3);
    EXPECT_EQ(Tables::PolyphonyStep(1e9f), 10);
    const uint32_t voices[] = {1, 1, 2, 3, 4, 5, 6, 7, 8, 16, 32};
    for (int32_t p = 0; p <= 10; ++p)
        EXPECT_EQ(Tables::PolyphonyVoices(p), voices[p]);
    EXPECT_EQ(Tables::PolyphonyVoices(99), 32u);
    EXPECT_FLOAT_EQ(Tables::NoteFrequency(69), 440.0f);
    EXPECT_NEAR(Tables::NoteFrequency(0), 8.1758f, 1e-3f);
    EXPECT_NEAR(Tables::NoteFrequency(127), 12543.854f, 1e-2f);
    EXPECT_FLOAT_EQ(Tables::NoteFrequency(-3), Tables::NoteFrequency(0));
    EXPECT_FLOAT_EQ(Tables::NoteFrequency(500), Tables::NoteFrequency(127));
}

// Voice-parameter links: with Link off the "Owned" value reaches its
// target; with Link on the shared value plus the offset does.
struct LinkCase
{
    uint32_t k;
    uint32_t target;
    float owned;
    float shared;
    float offset;
};

class ZoneVoiceParameterLinks : public KeyboardZoneFixture, public ::testing::WithParamInterface<LinkCase>
{
};

TEST_P(ZoneVoiceParameterLinks, LinkChoosesOwnedOrSharedPlusOffset)
{
    const LinkCase& c = GetParam();
    mZone->SetParameter(c.k, c.owned);
    mShared.SetParameter(c.k, c.shared);
    mZone->SetParameterPlain(20 + c.k, c.offset);
    Prepare();
    EXPECT_NEAR(mZone->GetParameter(c.target), c.owned, 1e-6f);

    Own(Tables::kLink, 1.0f);
    Prepare();
    EXPECT_NEAR(mZone->GetParameter(c.target), std::clamp(c.shared + c.offset, 0.0f, 1.0f), 1e-6f);

    // While linked, a change of the owned value does not reach the target.
    mZone->SetParameter(c.k, 0.9f);
    Prepare();
    EXPECT_NEAR(mZone->GetParameter(c.target), std::clamp(c.shared + c.offset, 0.0f, 1.0f), 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    KeyboardZoneRouting, ZoneVoiceParameterLinks,
    ::testing::Values(LinkCase{0, 83, 0.2f, 0.5f, 0.25f}, LinkCase{1, 84, 0.3f, 0.4f, -0.1f},
                      LinkCase{2, 69, 0.1f, 0.8f, 0.5f}, LinkCase{5, 74, 0.6f, 0.2f, -0.5f},
                      LinkCase{8, 91, 0.7f, 0.3f, 0.0f}, LinkCase{10, 119, 0.4f, 0.6f, 0.1f},
                      LinkCase{10, 109, 0.4f, 0.6f, 0.1f}, LinkCase{11, 120, 0.5f, 0.1f, 0.2f},
                      LinkCase{12, 277, 0.25f, 0.75f, 0.0f}));

TEST_F(KeyboardZoneFixture, AmountLinksReachTheirMatrixEntries)
{
    struct Case
    {
        uint32_t k;
        uint32_t entry;
        float owned;
    };
    const Case cases[] = {{13, 56, 0.4f},  {14, 59, 0.3f}, {15, 0, 0.2f}, {16, 15, -0.6f},
                          {17, 201, 0.7f}, {18, 14, 0.1f}, {19, 17, 0.9f}};
    for (const Case& c : cases)
        mZone->SetParameterPlain(c.k, c.owned);
    Prepare();
    for (const Case& c : cases)
        EXPECT_NEAR(mZone->Get<Zone::kModulations>().GetAmount(c.entry), c.owned, 1e-6f) << c.k;
}

// Linked, an amount follows the shared setting plus the zone's offset, held
// inside the shared setting's range and then inside its own; unlinked, the
// zone's own setting holds and the shared one no longer reaches it. A
// performance control's amount on the same entry adds to either.
TEST_F(KeyboardZoneFixture, LinkedAmountsFollowTheSharedSettingPlusTheOffset)
{
    struct Case
    {
        uint32_t k;
        uint32_t entry;
        float shared;
        float offset;
        float linked;
        float sharedLater;
        float linkedLater;
        float owned;
    };
    const Case cases[] = {
        {14, 59, 0.5f, 0.25f, 0.75f, 0.1f, 0.35f, 0.05f},    // "VelVCAAmt"
        {15, 0, 0.4f, 0.2f, 0.6f, 0.7f, 0.9f, 0.15f},        // "Vibrato"
        {16, 15, -0.5f, -0.75f, -1.0f, 0.5f, -0.25f, -0.3f}, // "FilterEnvAmt", -1..1
        {17, 201, 0.2f, -0.5f, 0.0f, 0.8f, 0.3f, 0.4f},      // "KeyboardFilterAmt": held at 0
        {19, 17, 0.9f, 0.5f, 1.0f, 0.3f, 0.8f, 0.6f},        // "VelFilterAmt": held at 1
    };
    const auto& mods = mZone->Get<Zone::kModulations>();
    const auto expectEntries = [&](const char* stage, float Case::*value)
    {
        for (const Case& c : cases)
            EXPECT_NEAR(mods.GetAmount(c.entry), c.*value, 1e-6f) << stage << ", voice parameter " << c.k;
    };
    for (const Case& c : cases)
    {
        mZone->SetParameterPlain(c.k, c.owned);
        mShared.SetParameterPlain(c.k, c.shared);
        mZone->SetParameterPlain(20 + c.k, c.offset);
    }
    Own(Tables::kLink, 1.0f);
    Prepare();
    expectEntries("linked", &Case::linked);

    for (const Case& c : cases)
        mShared.SetParameterPlain(c.k, c.sharedLater);
    Prepare();
    expectEntries("shared setting moved", &Case::linkedLater);

    Own(Tables::kLink, 0.0f);
    Prepare();
    expectEntries("unlinked", &Case::owned);

    for (const Case& c : cases)
        mShared.SetParameterPlain(c.k, c.shared);
    Prepare();
    expectEntries("shared setting moved while unlinked", &Case::owned);

    // Velocity on the amplifier's window control is entry 59 too.
    Own(Tables::kVelocityControlDest, 5.0f);
    Own(Tables::kVelocityControlAmount, 0.2f);
    Prepare();
    EXPECT_NEAR(mods.GetAmount(59), 0.05f + 0.2f, 1e-6f);
}

// Performance controls: a destination step sends the control's amount to
// one matrix entry.
struct ControlCase
{
    uint32_t control; // 0 velocity .. 4 modulation wheel
    float destination;
    uint32_t entry;
};

class ZoneControlRouting : public KeyboardZoneFixture, public ::testing::WithParamInterface<ControlCase>
{
};

TEST_P(ZoneControlRouting, DestinationStepSetsTheEntry)
{
    const ControlCase& c = GetParam();
    Own(Tables::kVelocityControlAmount + c.control, 0.5f);
    Own(Tables::kVelocityControlDest + c.control, c.destination);
    Prepare();
    EXPECT_NEAR(mZone->Get<Zone::kModulations>().GetAmount(c.entry), 0.5f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(KeyboardZoneRouting, ZoneControlRouting,
                         ::testing::Values(ControlCase{0, 3, 17}, ControlCase{1, 3, 201},
                                           ControlCase{4, 1, 258}, ControlCase{4, 2, 90},
                                           ControlCase{2, 4, 36}, ControlCase{3, 6, 217},
                                           ControlCase{0, 7, 269}, ControlCase{1, 1, 256}));

TEST_F(KeyboardZoneFixture, MovingAControlTakesItOffItsOldEntry)
{
    Own(Tables::kModwheelControlAmount, 0.75f);
    Own(Tables::kModWheelControlDest, 1.0f);
    Prepare();
    ASSERT_NEAR(mZone->Get<Zone::kModulations>().GetAmount(258), 0.75f, 1e-6f);
    Own(Tables::kModWheelControlDest, 2.0f);
    Prepare();
    EXPECT_EQ(mZone->Get<Zone::kModulations>().GetAmount(258), 0.0f);
    EXPECT_NEAR(mZone->Get<Zone::kModulations>().GetAmount(90), 0.75f, 1e-6f);
}

// The four velocity-style amounts land on their matrix entries on top of
// what a performance control placed there, and follow that control when it
// moves on. Each step sets one record and prepares one block.
TEST_F(KeyboardZoneFixture, VelocityAmountsAddToTheControlAmountOnTheirEntry)
{
    struct Step
    {
        uint32_t own;
        float plain;
        float resonance;    // entry 31: velocity -> filter resonance
        float filterAttack; // entry 143: velocity -> filter envelope attack
        float pan;          // entry 79: alternating sign -> amplifier pan
        float ampAttack;    // entry 87: velocity -> amplifier envelope attack
    };
    const Step steps[] = {
        {Tables::kVelFilterQAmt, 0.3f, 0.3f, 0.0f, 0.0f, 0.0f},
        {Tables::kVelFilterEnvAttackAmt, -0.2f, 0.3f, -0.2f, 0.0f, 0.0f},
        {Tables::kAlternateVCAPanAmt, 0.4f, 0.3f, -0.2f, 0.4f, 0.0f},
        {Tables::kVelVCAEnvAttackAmt, 0.1f, 0.3f, -0.2f, 0.4f, 0.1f},
        // Destination 0: the control's amount goes nowhere.
        {Tables::kVelocityControlAmount, 0.25f, 0.3f, -0.2f, 0.4f, 0.1f},
        // Destination 4 (resonance) is entry 31.
        {Tables::kVelocityControlDest, 4.0f, 0.55f, -0.2f, 0.4f, 0.1f},
        // Destination 2 (amplifier attack) is entry 87; 31 keeps its own.
        {Tables::kVelocityControlDest, 2.0f, 0.3f, -0.2f, 0.4f, 0.35f},
        {Tables::kVelocityControlAmount, -0.5f, 0.3f, -0.2f, 0.4f, -0.4f},
    };
    const auto& mods = mZone->Get<Zone::kModulations>();
    for (const Step& step : steps)
    {
        Own(step.own, step.plain);
        Prepare();
        SCOPED_TRACE("own record " + std::to_string(step.own) + " = " + std::to_string(step.plain));
        EXPECT_NEAR(mods.GetAmount(31), step.resonance, 1e-6f);
        EXPECT_NEAR(mods.GetAmount(143), step.filterAttack, 1e-6f);
        EXPECT_NEAR(mods.GetAmount(79), step.pan, 1e-6f);
        EXPECT_NEAR(mods.GetAmount(87), step.ampAttack, 1e-6f);
    }
}

TEST_F(KeyboardZoneFixture, AmplifierWindowSpansEveryAmountThatReachesIt)
{
    mZone->SetParameterPlain(13, 0.3f); // "LFOVCAAmt" -> entry 56
    mZone->SetParameterPlain(14, 0.2f); // "VelVCAAmt" -> entry 59
    Own(Tables::kVelocityControlDest, 5.0f);
    Own(Tables::kVelocityControlAmount, -0.5f);
    Own(Tables::kKeyboardControlDest, 5.0f);
    Own(Tables::kKeyboardContolAmount, 0.5f);
    Prepare();
    auto& vca = mZone->Get<Zone::kAmplifier>().GetClone(9);
    const float a13 = mZone->Get<Zone::kModulations>().GetAmount(56);
    const float a14 = mZone->Get<Zone::kModulations>().GetAmount(59);
    EXPECT_NEAR(vca.GetParamValue(Velkaro::Processor::ZamVCA::kVCAMaxMod),
                0.5f + std::fabs(a13) + std::max(a14, 0.0f), 1e-5f);
    EXPECT_NEAR(vca.GetParamValue(Velkaro::Processor::ZamVCA::kVCAMinMod),
                -0.5f - 0.5f - std::fabs(a13) + std::min(a14, 0.0f), 1e-5f);
}

// Each performance control alone on the amplifier's window control: the
// unipolar ones (velocity, aftertouch, modulation wheel) widen it on their
// own side only, the bipolar ones (keyboard, pitch wheel) on both.
TEST_F(KeyboardZoneFixture, EachControlWidensTheAmplifierWindowOnItsOwnSides)
{
    struct Case
    {
        uint32_t control; // 0 velocity .. 4 modulation wheel
        float amount;
        float upper;
        float lower;
    };
    const Case cases[] = {{0, 0.4f, 0.4f, 0.0f},  {0, -0.4f, 0.0f, -0.4f}, {1, -0.4f, 0.4f, -0.4f},
                          {2, 0.3f, 0.3f, 0.0f},  {2, -0.3f, 0.0f, -0.3f}, {3, 0.3f, 0.3f, -0.3f},
                          {4, -0.2f, 0.0f, -0.2f}};
    using Velkaro::Processor::ZamVCA;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("control " + std::to_string(c.control) + " amount " + std::to_string(c.amount));
        mZone = std::make_unique<Zone>("KeyboardZone1");
        mZone->SetSampleRate(44100.0f);
        mZone->SetSharedVoiceParams(&mShared);
        mZone->SetParameterPlain(13, 0.0f); // "LFOVCAAmt" -> entry 56
        mZone->SetParameterPlain(14, 0.0f); // "VelVCAAmt" -> entry 59
        Own(Tables::kVelocityControlDest + c.control, 5.0f);
        Own(Tables::kVelocityControlAmount + c.control, c.amount);
        Prepare();
        // Velocity on the window control is entry 59 as well, so it also
        // counts through that entry's amount.
        const float a13 = mZone->Get<Zone::kModulations>().GetAmount(56);
        const float a14 = mZone->Get<Zone::kModulations>().GetAmount(59);
        ASSERT_EQ(a13, 0.0f);
        auto& vca = mZone->Get<Zone::kAmplifier>().GetClone(3);
        EXPECT_NEAR(vca.GetParamValue(ZamVCA::kVCAMaxMod), c.upper + std::max(a14, 0.0f), 1e-6f);
        EXPECT_NEAR(vca.GetParamValue(ZamVCA::kVCAMinMod), c.lower + std::min(a14, 0.0f), 1e-6f);
    }
}

// The zone-level controls reach their matrix sources when they change, and
// the filters take the player's volume as their sample gain.
TEST_F(KeyboardZoneFixture, ZoneControlsReachTheirSourcesAndTheVolumeTheFilters)
{
    struct Case
    {
        uint32_t own;
        float plain;
        uint32_t source;
    };
    const Case cases[] = {{Tables::kPitchBend, -0.5f, Tables::kSourcePitchBend},
                          {Tables::kModWheel, 0.3f, Tables::kSourceModWheel},
                          {Tables::kAftertouch, 0.7f, Tables::kSourceAftertouch},
                          {Tables::kMasterTranspose, 5.0f, Tables::kSourceTranspose}};
    auto& mods = mZone->Get<Zone::kModulations>();
    for (const Case& c : cases)
    {
        Own(c.own, c.plain);
        Prepare();
    }
    for (const Case& c : cases)
    {
        const float* row = mods.GetGlobalSourceRow(c.source);
        ASSERT_NE(row, nullptr) << c.source;
        EXPECT_FLOAT_EQ(row[0], c.plain) << "source " << c.source;
    }

    using Velkaro::Processor::ZoneSampler;
    mZone->SetParameterPlain(Zone::MemberOffset(Zone::kSampler) + ZoneSampler::kMainVolume, -6.0f);
    Prepare();
    for (const uint32_t v : {0u, 31u})
        EXPECT_NEAR(mZone->Get<Zone::kFilter>().GetClone(v).GetParamValue(Velkaro::dsp::ZamVCF::kSampleGain),
                    -6.0f, 1e-4f)
            << "voice " << v;
}

TEST_F(KeyboardZoneFixture, ModWheelDepthAddsToVibratoWithinItsRange)
{
    mZone->SetParameterPlain(15, 0.25f); // "Vibrato"
    Own(Tables::kModWheelControlDest, 14.0f);
    Own(Tables::kModwheelControlAmount, 1.0f);
    Own(Tables::kModWheel, 0.5f);
    Prepare();
    EXPECT_NEAR(mZone->Get<Zone::kModulations>().GetAmount(0), 0.75f, 1e-5f);
    Own(Tables::kModWheel, 1.0f);
    Prepare();
    EXPECT_NEAR(mZone->Get<Zone::kModulations>().GetAmount(0), 1.0f, 1e-5f) << "clamped to the shared range";
}

TEST_F(KeyboardZoneFixture, PlayDirectionSetsTheSlotsLoopSwitches)
{
    struct Case
    {
        float direction;
        float loopType, reverse, repeatOnce;
    };
    const Case cases[] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 1, 0, 1}, {3, 1, 1, 1}, {7, 1, 1, 1}};
    using Sampler = Velkaro::Processor::ZoneSampler;
    for (const Case& c : cases)
    {
        Own(Tables::kPlayDirection, c.direction);
        Prepare();
        auto& player = mZone->Get<Zone::kSampler>().GetClone(12);
        EXPECT_FLOAT_EQ(player.GetParamValue(Sampler::SlotParameterIndex(0, Sampler::kSlotLoopType)),
                        c.loopType);
        EXPECT_FLOAT_EQ(player.GetParamValue(Sampler::SlotParameterIndex(0, Sampler::kSlotReverse)),
                        c.reverse);
        EXPECT_FLOAT_EQ(player.GetParamValue(Sampler::SlotParameterIndex(0, Sampler::kSlotRepeatOnce)),
                        c.repeatOnce);
    }
}

// Every non-legato start writes the zone's alternating sign into the
// voice's source 9 and flips it, whatever voice it is; a legato start
// neither writes nor flips it.
TEST_F(KeyboardZoneFixture, VoiceStartsAlternateTheSignOfTheirAlternateSource)
{
    struct Case
    {
        uint32_t voice;
        bool legato;
        float expected; // source 9 of the voice after the start
    };
    const Case starts[] = {
        {3, false, 1.0f}, {7, false, -1.0f}, {3, true, 1.0f}, {0, false, 1.0f}, {3, false, -1.0f}};
    auto& mods = mZone->Get<Zone::kModulations>();
    for (const Case& c : starts)
    {
        mZone->StartVoice(c.voice, Velkaro::engine::NoteEntry{60, 100, 0}, c.legato);
        EXPECT_EQ(mods.GetVoiceSourceRow(c.voice, Zone::kSourceAlternate)[0], c.expected)
            << "voice " << c.voice << (c.legato ? " legato" : "");
    }
}

// Releasing a looping voice hands its slot "LoopOn" the zone's
// LoopInRelease; a voice that does not loop stays unlooped.
TEST_F(KeyboardZoneFixture, ReleaseLeavesTheLoopUnlessLoopInReleaseIsOn)
{
    struct Case
    {
        float loop, loopInRelease;
        float started, released; // the slot's "LoopOn" after start and after release
    };
    const Case cases[] = {{1, 0, 1, 0}, {1, 1, 1, 1}, {0, 1, 0, 0}, {0, 0, 0, 0}};
    using Sampler = Velkaro::Processor::ZoneSampler;
    const uint32_t loopOn = Sampler::SlotParameterIndex(0, Sampler::kSlotLoopOn);
    for (const Case& c : cases)
    {
        Own(Tables::kLoop, c.loop);
        Own(Tables::kLoopInRelease, c.loopInRelease);
        Prepare();
        mZone->StartVoice(5, Velkaro::engine::NoteEntry{64, 90, 0}, false);
        auto& player = mZone->Get<Zone::kSampler>().GetClone(5);
        EXPECT_FLOAT_EQ(player.GetParameter(loopOn), c.started) << c.loop << " " << c.loopInRelease;
        mZone->ReleaseVoice(5);
        EXPECT_FLOAT_EQ(player.GetParameter(loopOn), c.released) << c.loop << " " << c.loopInRelease;
    }
}

TEST_F(KeyboardZoneFixture, RootNoteSetsTheSlotRootFrequency)
{
    Own(Tables::kRootNote, 69.0f);
    Prepare();
    using Sampler = Velkaro::Processor::ZoneSampler;
    EXPECT_NEAR(mZone->Get<Zone::kSampler>().GetClone(0).GetParamValue(
                    Sampler::SlotParameterIndex(0, Sampler::kSlotRootNote)),
                440.0f, 1e-2f);
}

// Polyphony 0 is mono, 1 mono legato, 2 and up that many voices; going
// polyphonic leaves the legato switch as it was.
TEST_F(KeyboardZoneFixture, PolyphonyStepsSetTheVoiceCountMonoAndLegato)
{
    struct Case
    {
        float step;
        uint32_t voices;
        uint32_t mono;
        uint32_t legato;
    };
    const Case cases[] = {{2, 2, 0, 0},   {0, 1, 1, 0}, {1, 1, 1, 1},
                          {10, 32, 0, 1}, {3, 3, 0, 1}, {0, 1, 1, 0}};
    for (const Case& c : cases)
    {
        Own(Tables::kPolyphony, c.step);
        Prepare();
        EXPECT_EQ(mZone->GetPolyphony(), c.voices) << c.step;
        EXPECT_EQ(mZone->GetMono(), c.mono) << c.step;
        EXPECT_EQ(mZone->GetLegato(), c.legato) << c.step;
    }
}

TEST_F(KeyboardZoneFixture, LfoDisplayReadsTheZoneLfoRecords)
{
    mZone->SetParameter(107, 1.0f);
    mZone->SetParameterPlain(109, 4.0f);
    mZone->SetParameterPlain(119, 2.5f);
    const auto display = mZone->GetLfoDisplay();
    EXPECT_TRUE(display.mSynced);
    EXPECT_FLOAT_EQ(display.mSyncedDivision, 4.0f);
    EXPECT_NEAR(display.mFreeRate, 2.5f, 1e-4f);
}

// The balance gain starts silent and follows a change with a time constant
// of 2 ms whatever the rate: after that many frames it has covered 1 - 1/e
// of a step.
TEST(ZamSamplerBalanceSmoother, StartsAtZeroAndFollowsWithATwoMillisecondTimeConstant)
{
    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        Velkaro::Processor::ZamSamplerBalanceSmoother smoother;
        EXPECT_EQ(smoother.GetCurrent(), 0.0f);
        EXPECT_EQ(smoother.GetTarget(), 0.0f);
        EXPECT_EQ(smoother.GetSnapThreshold(), 1e-12);
        smoother.SetSampleRate(1, rate);
        EXPECT_NEAR(smoother.GetCoefficient(), 1.0 - std::exp(-1.0 / (0.002 * rate)), 1e-9) << rate;
        smoother.SetTarget(1.0f);
        const auto frames = static_cast<uint32_t>(std::lround(0.002 * rate));
        float value = 0.0f;
        for (uint32_t f = 0; f < frames; ++f)
            value = smoother.Next();
        EXPECT_NEAR(value, 1.0 - std::exp(-1.0), 2e-3) << rate;
    }
}

} // namespace
