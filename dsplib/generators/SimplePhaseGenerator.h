#pragma once

#include "dsplib/generators/IGenerator.h"

#include <cstdint>
#include <string>

namespace Velkaro::Processor
{

// The per-voice trigger-delay timer: a generator without audio channels that,
// after each retrigger, reports once a delay has elapsed, either one cycle of
// a tempo-synced note length or a time in seconds. The owner reads
// IsElapsed() after each block; once set it stays set until the next reset.
//
// Audio thread only.
class SimplePhaseGenerator : public dsp::IGenerator
{
public:
    enum Parameter : uint32_t
    {
        kDelayTrigSynced =
            kFirstExtraParameter, // discrete 0..11: entry v / 2 of the table, dotted when v is odd
        kDelayTrigUnSynced,       // seconds, 0..2 (knob curve, exponent 4)
        kActive,                  // discrete 0, 1; carried for the owner
        kParameterCount,
    };

    static constexpr uint32_t kSyncedDelayCount = 12;

    explicit SimplePhaseGenerator(const std::string& name);
    ~SimplePhaseGenerator() override;

    bool IsElapsed() const noexcept { return mElapsed; }

    // Lengths in bars of the synced delays: 1/32, 1/16, 1/8, 1/4, 1/2, 1.
    static const std::vector<float>& DelaySyncTable();

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(dsp::ProcessBlock& block) noexcept override;
    bool Render(dsp::ProcessBlock& block) noexcept override;
    // Unsynced, the delay counts time and never reads its phase.
    bool AreStepBuffersRead() noexcept override;

private:
    bool mElapsed = false;
    float mOwnSampleRate = 44100.0f;
    float mHighestPhase = 0.0f;
    float mElapsedTime = 0.0f; // seconds
};

} // namespace Velkaro::Processor
