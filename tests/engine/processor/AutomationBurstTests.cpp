// ctest-labels: tsan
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
#include <utility>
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

// An effect in slot FX2 whose input gain is undone after its stage, fed
// the chord, and the input gain's record jumping in consecutive blocks.
struct GainJumpCase
{
    const char* name;
    uint32_t type;
    std::vector<std::pair<uint32_t, float>> settings;
    uint32_t inGain;
    float first;              // held before the jumps
    std::vector<float> jumps; // one per block
    uint32_t nextType;        // chosen (with a fade) in the first jump's block
};

void Configure(ToneEngine& engine, const GainJumpCase& c, float inGain)
{
    engine.Set(kFxEnable, 1.0f);
    engine.Set(kFx2FadeOnModuleChange, 1.0f);
    engine.Set(kFx2ModuleType, TypeStep(c.type));
    for (const auto& [index, value] : c.settings)
        engine.Set(index, value);
    engine.Set(c.inGain, inGain);
}

const GainJumpCase kGainJumps[] = {
    // The overdrive fading out to the delay while its input gain goes from
    // +16 to -40 and then to +35 dB.
    {"OverdriveFadingToTheDelay",
     6,
     {{kFx2TS808DryWet, 1.0f}, {kFx2TS808Drive, 0.5f}, {kFx2TS808Level, 1.0f}},
     kFx2TS808InGain,
     0.7f,
     {0.0f, 0.94f},
     2},
    // The crusher's held sample is at the input gain's scale.
    {"CrusherFromPlus16ToMinus40dB", 8, {{12203, 1.0f}, {12204, 0.3f}}, 12206, 0.7f, {0.0f, 0.7f, 0.0f}, 8},
    // The compressor's input and output gains glide to the compensated pair.
    {"CompressorFromMinus36ToPlus36dB", 7, {{12187, 1.0f}}, 12188, 0.0f, {1.0f}, 7},
    {"CompressorFromPlus36ToMinus36dB", 7, {{12187, 1.0f}}, 12188, 1.0f, {0.0f}, 7},
};

// The circuit's state still held the louder signal when a new gain was
// undone on it.
TEST(AutomationBurst, InputGainJumpsUnderACompensatedStage)
{
    for (const GainJumpCase& c : kGainJumps)
    {
        SCOPED_TRACE(c.name);
        // Each state the sequence passes through, held: the bound.
        float steady = SteadyPeak([&](ToneEngine& e) { Configure(e, c, c.first); });
        for (const float inGain : c.jumps)
            steady = std::max(steady, SteadyPeak([&](ToneEngine& e) { Configure(e, c, inGain); }));
        steady = std::max(steady, SteadyPeak(
                                      [&](ToneEngine& e)
                                      {
                                          Configure(e, c, c.jumps.back());
                                          e.Set(kFx2ModuleType, TypeStep(c.nextType));
                                      }));

        // The chord's phase at the first jump decides how much the old state
        // holds: the sequence runs at several moments.
        for (uint32_t start = 0; start < 4; ++start)
        {
            ToneEngine engine;
            ASSERT_TRUE(engine.Load());
            Configure(engine, c, c.first);
            StrikeChord(engine);
            engine.Render(0.3 + 0.021 * start);
            engine.ClearPeak();
            engine.Set(kFx2ModuleType, TypeStep(c.nextType));
            for (const float inGain : c.jumps)
            {
                engine.Set(c.inGain, inGain);
                engine.Block();
            }
            engine.Render(0.1);
            EXPECT_LT(engine.Peak(), 1.5f * steady)
                << "held states peak at " << steady << ", start " << start;
        }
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

// One value per storm record, and when it was last set: some records set
// others (a slot's "Dry_Wet" every type's mix), so a setting is replayed in
// the order its values were set.
struct Setting
{
    std::vector<float> mValues;
    std::vector<uint64_t> mSetAt;
};

// The chord's peak with every storm record at its value in `setting`, held.
float SteadyPeakOf(const std::vector<uint32_t>& storm, const Setting& setting)
{
    std::vector<std::size_t> order(storm.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return setting.mSetAt[a] < setting.mSetAt[b]; });
    return SteadyPeak(
        [&](ToneEngine& engine)
        {
            for (const std::size_t i : order)
                engine.Set(storm[i], setting.mValues[i]);
        });
}

// The effect types' names in the slots' records, in type order.
const char* const kTypeNames[] = {
    "BypassUselessParam", "Dattorro",   "Delay",           "Chorus",  "Flanger",  "Phaser", "TS808",
    "Compressor",         "BitCrusher", "MultiModeFilter", "ParamEq", "StereoPan"};

// Is `name` a record of slot k's type t, or one of the slot's own records?
bool InFocus(const std::string& name, uint32_t slot, uint32_t type)
{
    const std::string prefix = "FX" + std::to_string(slot + 1) + "_";
    if (name.rfind(prefix, 0) != 0)
        return false;
    const std::string rest = name.substr(prefix.size());
    if (rest.rfind(kTypeNames[type], 0) == 0)
        return true;
    for (const char* own : {"ModuleType", "Bypass", "CopyOnBypass", "CrossfadeOnBypass", "FadeOnModuleChange",
                            "DryWet", "Dry_Wet"})
        if (rest == own)
            return true;
    return false;
}

// A seeded storm over the records outside the zones while a chord sounds.
// Each part of it puts random effect types in the three slots, chain on,
// and then changes mostly the records of those types and slots, the others
// now and then. The bound: a change from one setting to another may at most add what the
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
        setting.mValues.push_back(value);
        setting.mSetAt.push_back(0);
    }
    ASSERT_GT(storm.size(), 500u);

    StrikeChord(engine);
    engine.Render(0.3);
    const float dry = engine.Peak();
    ASSERT_GT(dry, 0.05f);

    // Longer than any fade or glide of the chain (the overdrive's 0.25 s).
    const auto lookBack = static_cast<std::size_t>(0.3 * kToneRate / engine.Frames());
    constexpr uint32_t kParts = 8;
    std::mt19937 random(62u);
    std::uniform_int_distribution<std::size_t> pick(0, storm.size() - 1);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto blocks = static_cast<uint32_t>(0.25 * kToneRate / engine.Frames());
    std::deque<Setting> recent;
    std::vector<std::string> names;
    for (const uint32_t index : storm)
        names.push_back(engine.Engine().GetSynth().GetParameterName(index));
    uint64_t sets = 0;
    const auto setRecord = [&](std::size_t i, float value)
    {
        setting.mValues[i] = value;
        setting.mSetAt[i] = ++sets;
        engine.Set(storm[i], value);
    };
    for (uint32_t part = 0; part < kParts; ++part)
    {
        std::vector<std::size_t> focus;
        std::uniform_int_distribution<uint32_t> anyType(0, 11);
        uint32_t types[3] = {anyType(random), anyType(random), anyType(random)};
        for (std::size_t i = 0; i < storm.size(); ++i)
        {
            if (storm[i] == kFxEnable)
                setRecord(i, 1.0f);
            for (uint32_t slot = 0; slot < 3; ++slot)
                if (names[i] == "FX" + std::to_string(slot + 1) + "_ModuleType")
                    setRecord(i, TypeStep(types[slot]));
            for (uint32_t slot = 0; slot < 3; ++slot)
                if (InFocus(names[i], slot, types[slot]))
                    focus.push_back(i);
        }
        std::uniform_int_distribution<std::size_t> pickFocus(0, focus.size() - 1);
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
                    const std::size_t i = unit(random) < 0.8f ? focus[pickFocus(random)] : pick(random);
                    setRecord(i, u < 0.15f ? 0.0f : (u < 0.3f ? 1.0f : unit(random)));
                }
            recent.push_back(setting);
            if (recent.size() > lookBack)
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
        const float held = std::max({SteadyPeakOf(storm, playing), SteadyPeakOf(storm, before), dry});
        EXPECT_LE(loudest, 2.0f * held) << "part " << part << ", block " << loudestBlock;
    }
}

} // namespace
