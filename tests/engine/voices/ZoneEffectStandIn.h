#pragma once

#include "dsplib/framework/UnitModule.h"

#include <cstdint>
#include <string>
#include <vector>

namespace voices_test
{

// Test-only effect slot with the zone slot's shape: named by its owner
// ("FX"), 157 parameter indices of which the last reaches nothing, 31 inputs
// (mix left, mix right, the zone's modulation row, 28 absent) and 2 outputs.
// It copies the mix through unchanged, so what the zone renders is what the
// tests measure, and records what it was handed.
class ZoneEffectStandIn : public Velkaro::dsp::UnitModule
{
public:
    static constexpr uint32_t kParameterCount = 157;
    static constexpr uint32_t kReachedParameters = 156;
    static constexpr uint32_t kDryWet = 155;

    explicit ZoneEffectStandIn(const std::string& name) : UnitModule(name, 31, 2, MakeNames()) {}

    bool SetParameter(uint32_t index, float normalized) noexcept override
    {
        return index < kReachedParameters && UnitModule::SetParameter(index, normalized);
    }
    bool SetParameterPlain(uint32_t index, float plain) noexcept override
    {
        return index < kReachedParameters && UnitModule::SetParameterPlain(index, plain);
    }

    // The stand-in never rests, so a zone holding a sample runs every block.
    bool IsAtRest() const noexcept { return false; }
    void SetRestAllowed(bool) noexcept {}

    uint32_t mBlocks = 0;
    uint32_t mLastInputCount = 0;
    const float* mLastModulation = nullptr;
    bool mRefuse = false;

protected:
    void SetSampleRateImpl(float) override {}
    void ResetImpl(bool) noexcept override {}
    bool Prepare(Velkaro::dsp::ProcessBlock&) noexcept override { return !mRefuse; }
    bool ProcessImpl(Velkaro::dsp::ProcessBlock& block) noexcept override
    {
        ++mBlocks;
        mLastInputCount = block.mNumInputs;
        mLastModulation = block.mNumInputs > 2 ? block.mInputs[2] : nullptr;
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < block.mNumFrames; ++i)
                block.mOutputs[c][i] = block.mInputs[c][i];
        return true;
    }

private:
    static std::vector<std::string> MakeNames()
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < kParameterCount; ++i)
            names.push_back(i < kReachedParameters ? "P" + std::to_string(i) : std::string());
        return names;
    }
};

} // namespace voices_test
