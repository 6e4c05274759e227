#include "bench/plugin/InstanceHostBlock.h"

#include "bench/plugin/ProcessReadings.h"

#include <thread>

namespace Velkaro::Bench
{

bool StartUntilSound(PluginChecks::CVst3Instance& instance, InstanceHostBlock& block,
                     double* firstBlockSeconds, std::chrono::steady_clock::time_point start, int maxBlock)
{
    if (!instance.IsValid() || !instance.Start(kInstanceRate, maxBlock))
        return false;
    block.AddEvent(PluginChecks::NoteOn(60, 0.8f, 0));
    float peak = block.Run(kInstanceMaxBlock);
    if (firstBlockSeconds != nullptr)
        *firstBlockSeconds = SecondsSince(start);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (peak < 1e-4f && std::chrono::steady_clock::now() < deadline)
    {
        peak = block.Run(kInstanceMaxBlock);
        if (peak < 1e-4f)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return peak >= 1e-4f;
}

bool StartAndSound(PluginChecks::CVst3Instance& instance, double* firstBlockSeconds,
                   std::chrono::steady_clock::time_point start, int maxBlock)
{
    InstanceHostBlock block(instance);
    if (!StartUntilSound(instance, block, firstBlockSeconds, start, maxBlock))
        return false;
    block.AddEvent(PluginChecks::NoteOff(60, 0));
    // Lets the probe die away so that later rows start from silence.
    for (int i = 0; i < 400; ++i)
        block.Run(kInstanceMaxBlock);
    return true;
}

double gFirstInstanceSeconds = -1.0;

} // namespace Velkaro::Bench
