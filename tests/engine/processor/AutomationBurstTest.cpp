// No parameter sequence makes the engine's output jump past what the
// parameters' ranges allow: the whole engine through its processor
// interface, zone 1 playing a chord into the global effect chain.
#include "ToneEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace Velkaro::Processor;
using namespace Velkaro::Processor::Testing;

constexpr uint32_t kFxEnable = 12528;
constexpr uint32_t kFx2ModuleType = 12296; // twelve types
constexpr uint32_t kFx2FadeOnModuleChange = 12300;
constexpr uint32_t kFx2TS808DryWet = 12180;
constexpr uint32_t kFx2TS808Drive = 12181;
constexpr uint32_t kFx2TS808Level = 12183;
constexpr uint32_t kFx2TS808InGain = 12185; // -40 .. 40 dB
constexpr uint32_t kFirstZoneIndex = 39;
constexpr uint32_t kFirstIndexAfterZones = 11735;

float TypeStep(uint32_t type)
{
    return static_cast<float>(type) / 11.0f;
}

void StrikeChord(ToneEngine& engine)
{
    for (const uint8_t note : {48, 55, 60, 64, 67, 72})
        engine.Midi(0x90, note, 110);
}

// The chord's peak over `seconds` once it has settled for 0.3 s, after
// `settings` were applied.
template <class Settings> float SteadyPeak(Settings&& settings, double seconds = 0.3)
{
    ToneEngine engine;
    EXPECT_TRUE(engine.Load());
    settings(engine);
    StrikeChord(engine);
    engine.Render(0.3);
    engine.ClearPeak();
    engine.Render(seconds);
    return engine.Peak();
}

void DrivenTS808(ToneEngine& engine, float inGain)
{
    engine.Set(kFxEnable, 1.0f);
    engine.Set(kFx2FadeOnModuleChange, 1.0f);
    engine.Set(kFx2ModuleType, TypeStep(6));
    engine.Set(kFx2TS808DryWet, 1.0f);
    engine.Set(kFx2TS808Drive, 0.5f);
    engine.Set(kFx2TS808Level, 1.0f);
    engine.Set(kFx2TS808InGain, inGain);
}

// The overdrive fading out to the delay while its input gain jumps from +16
// to -40 and then to +35 dB in consecutive blocks. The circuit's state
// still held the louder signal when the new gain was undone on it.
TEST(AutomationBurst, ModuleChangeWithFadeWhileTheInputGainJumps)
{
    // Each state the sequence passes through, held: the bound.
    float steady = 0.0f;
    for (const float inGain : {0.7f, 0.0f, 0.94f})
        steady = std::max(steady, SteadyPeak([&](ToneEngine& e) { DrivenTS808(e, inGain); }));
    steady = std::max(steady, SteadyPeak(
                                  [&](ToneEngine& e)
                                  {
                                      DrivenTS808(e, 0.94f);
                                      e.Set(kFx2ModuleType, TypeStep(2));
                                  }));

    // The chord's phase at the switch decides how much the old state holds:
    // the sequence runs at several moments.
    for (uint32_t start = 0; start < 8; ++start)
    {
        ToneEngine engine;
        ASSERT_TRUE(engine.Load());
        DrivenTS808(engine, 0.7f);
        StrikeChord(engine);
        engine.Render(0.3 + 0.013 * start);
        engine.ClearPeak();
        engine.Set(kFx2ModuleType, TypeStep(2));
        engine.Set(kFx2TS808InGain, 0.0f);
        engine.Block();
        engine.Set(kFx2TS808InGain, 0.94f);
        engine.Block();
        engine.Render(0.1);
        EXPECT_LT(engine.Peak(), 1.5f * steady) << "held states peak at " << steady << ", start " << start;
    }
}

// Records whose own range scales the level without bound in any one
// setting (output and make-up gains, equaliser gains, feedback, resonance,
// reverb decay and freeze) stay at their defaults; every other record
// outside the zones takes random values, extremes often.
bool ScalesTheLevel(const std::string& name)
{
    for (const char* part :
         {"OutputGain", "InputGain", "Makeup", "Feedback", "Freeze", "Decay", "FilterRes", "_Q", "Gain1",
          "Gain2", "Gain3", "Gain4", "Gain5", "Gain6", "Gain7", "GainLast", "ShelvGain"})
        if (name.find(part) != std::string::npos)
            return true;
    return false;
}

// Records that end the chord rather than shape it.
bool EndsTheChord(const std::string& name)
{
    return name == "Panic" || name == "VST3_CtrlAllNotesOff";
}

using Setting = std::vector<float>; // one value per storm record

// The chord's peak with every storm record at its value in `setting`, held.
float SteadyPeakOf(const std::vector<uint32_t>& storm, const Setting& setting)
{
    return SteadyPeak(
        [&](ToneEngine& engine)
        {
            for (std::size_t i = 0; i < storm.size(); ++i)
                engine.Set(storm[i], setting[i]);
        });
}

// A seeded storm over the records outside the zones while a chord sounds.
// The bound: a change from one setting to another may at most add what the
// two settings give when held (a fade or glide weighs the old against the
// new, g and 1 - g), so the loudest block of each third of the storm may not
// exceed twice the larger held peak of the setting it played and the
// setting 20 blocks before it.
TEST(AutomationBurst, RandomStormOverTheRecordsOutsideTheZones)
{
    ToneEngine engine;
    ASSERT_TRUE(engine.Load());
    std::vector<uint32_t> storm;
    Setting setting;
    for (uint32_t index = 0; index < Zam::kParameterCount; ++index)
    {
        if (index >= kFirstZoneIndex && index < kFirstIndexAfterZones)
            continue;
        const std::string name = engine.Engine().GetSynth().GetParameterName(index);
        if (ScalesTheLevel(name) || EndsTheChord(name))
            continue;
        float value = 0.0f;
        engine.Engine().GetParameter(index, &value);
        storm.push_back(index);
        setting.push_back(value);
    }
    ASSERT_GT(storm.size(), 500u);

    StrikeChord(engine);
    engine.Render(0.3);

    constexpr std::size_t kLookBack = 20;
    constexpr uint32_t kParts = 3;
    std::mt19937 random(0x5707u);
    std::uniform_int_distribution<std::size_t> pick(0, storm.size() - 1);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto blocks = static_cast<uint32_t>(0.5 * kToneRate / engine.Frames());
    std::deque<Setting> recent;
    for (uint32_t part = 0; part < kParts; ++part)
    {
        float loudest = -1.0f;
        uint32_t loudestBlock = 0;
        Setting playing;
        Setting before;
        for (uint32_t b = 0; b < blocks; ++b)
        {
            if (unit(random) < 0.5f)
                for (int k = 1 + static_cast<int>(4.0f * unit(random)); k > 0; --k)
                {
                    const float u = unit(random);
                    const std::size_t i = pick(random);
                    setting[i] = u < 0.15f ? 0.0f : (u < 0.3f ? 1.0f : unit(random));
                    engine.Set(storm[i], setting[i]);
                }
            recent.push_back(setting);
            if (recent.size() > kLookBack)
                recent.pop_front();
            engine.Block();
            if (engine.LastBlockPeak() > loudest)
            {
                loudest = engine.LastBlockPeak();
                loudestBlock = b;
                playing = setting;
                before = recent.front();
            }
        }
        const float held = std::max(SteadyPeakOf(storm, playing), SteadyPeakOf(storm, before));
        EXPECT_LE(loudest, 2.0f * held) << "part " << part << ", block " << loudestBlock;
    }
}

} // namespace
