// No parameter sequence makes the engine's output jump past what the
// parameters' ranges allow: the whole engine through its processor
// interface, zone 1 playing a chord into the global effect chain.
#include "ToneEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

namespace
{

using namespace Velkaro::Processor;
using namespace Velkaro::Processor::Testing;

constexpr uint32_t kFxEnable = 12528;
constexpr uint32_t kFx2ModuleType = 12296; // twelve types
constexpr uint32_t kFx2FadeOnModuleChange = 12300;
constexpr uint32_t kFx2TS808InGain = 12185; // -40 .. 40 dB

float TypeStep(uint32_t type)
{
    return static_cast<float>(type) / 11.0f;
}

void StrikeChord(ToneEngine& engine)
{
    for (const uint8_t note : {48, 55, 60, 64, 67, 72})
        engine.Midi(0x90, note, 110);
}

TEST(AutomationBurst, ModuleChangeWithFadeWhileTheInputGainJumps)
{
    ToneEngine engine;
    ASSERT_TRUE(engine.Load());
    engine.Set(kFxEnable, 1.0f);
    engine.Set(kFx2FadeOnModuleChange, 1.0f);
    engine.Set(kFx2ModuleType, TypeStep(6));
    engine.Set(kFx2TS808InGain, 0.7f);
    StrikeChord(engine);
    engine.Render(0.5);
    const float chord = engine.Peak();
    engine.ClearPeak();
    engine.Set(kFx2ModuleType, TypeStep(2));
    engine.Set(kFx2TS808InGain, 0.0f);
    engine.Block();
    engine.Set(kFx2TS808InGain, 0.94f);
    engine.Block();
    engine.Render(0.5);
    std::printf("chord %g after %g\n", chord, engine.Peak());
    EXPECT_LT(engine.Peak(), 2.0f * chord);
}

} // namespace
