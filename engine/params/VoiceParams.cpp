#include "engine/params/VoiceParams.h"

#include "basictools/math/mapping/PotardMappingUtils.h"

#include <utility>
#include <vector>

namespace Velkaro::Processor
{

namespace
{

using MappingTools::PotardMappingType::Exponential;
using MappingTools::PotardMappingType::Linear;

// One mapped record; kind 0 rows are plain 0..1 records.
struct VoiceParamRow
{
    const char* mName;
    uint32_t mKind;
    float mMin;
    float mMax;
    float mShape;
};

constexpr float kSecondShape = 0.5f; // ignored by the linear and exponential curves

constexpr VoiceParamRow kRows[VoiceParams::kParameterCount] = {
    {"FilterFreq", Exponential, 65.0f, 20000.0f, 3.35f},
    {"FilterRes", 0, 0.0f, 1.0f, 1.0f},
    {"FilterEnvA", Exponential, 0.0001f, 15.0f, 6.76f},
    {"FilterEnvD", Exponential, 0.001f, 9.0f, 6.76f},
    {"FilterEnvS", 0, 0.0f, 1.0f, 1.0f},
    {"FilterEnvR", Exponential, 0.001f, 9.0f, 6.76f},
    {"VCAEnvA", Exponential, 0.0001f, 15.0f, 6.76f},
    {"VCAEnvD", Exponential, 0.001f, 9.0f, 6.76f},
    {"VCAEnvS", 0, 0.0f, 1.0f, 1.0f},
    {"VCAEnvR", Exponential, 0.001f, 9.0f, 6.76f},
    {"LFORate", Exponential, 0.1f, 10.0f, 2.0f},
    {"LFODelay", Exponential, 0.0f, 2.0f, 3.0f},
    {"FXDryWet", Linear, 0.0f, 100.0f, 1.0f},
    {"LFOVCAAmt", 0, 0.0f, 1.0f, 1.0f},
    {"VelVCAAmt", 0, 0.0f, 1.0f, 1.0f},
    {"Vibrato", 0, 0.0f, 1.0f, 1.0f},
    {"FilterEnvAmt", Linear, -1.0f, 1.0f, 1.0f},
    {"KeyboardFilterAmt", 0, 0.0f, 1.0f, 1.0f},
    {"LFOFilterAmt", 0, 0.0f, 1.0f, 1.0f},
    {"VelFilterAmt", 0, 0.0f, 1.0f, 1.0f},
};

std::vector<dsp::ModuleParameter> MakeRecords()
{
    std::vector<dsp::ModuleParameter> records;
    records.reserve(VoiceParams::kParameterCount);
    for (const VoiceParamRow& row : kRows)
    {
        if (row.mKind == 0)
            records.emplace_back(row.mName);
        else
            records.emplace_back(row.mName, row.mKind, false, row.mMin, row.mMax, row.mShape, kSecondShape);
    }
    // A bipolar amount starting at its low end would hand a fresh engine a
    // full negative filter envelope, and as an "Offsets" record it would drag
    // every linked zone's amount to -1: it starts at its centre, plain 0.
    dsp::ModuleParameter& envAmount = records[VoiceParams::kFilterEnvAmt];
    envAmount.SetNormalizedValue(envAmount.PlainToNormalized(0.0f));
    envAmount.GetPlainValue();
    return records;
}

} // namespace

VoiceParams::VoiceParams(std::string name) : dsp::UnitModule(std::move(name), 0, 0, MakeRecords()) {}

bool VoiceParams::Prepare(dsp::ProcessBlock&) noexcept
{
    mChangeMask.reset();
    for (uint32_t i = 0; i < kParameterCount; ++i)
        if (IsParameterChanged(i))
            mChangeMask.set(i);
    return true;
}

} // namespace Velkaro::Processor
