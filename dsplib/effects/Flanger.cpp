#include "dsplib/effects/Flanger.h"

#include "basictools/math/mapping/PotardMappingUtils.h"

#include <string>
#include <tuple>

namespace Velkaro::dsp
{

Flanger::Flanger()
    : ModuleContainer<Chorus>("Flanger", Chorus::kNumInputs, Chorus::kNumOutputs,
                              {"MinDelay", "DepthFlanger"}, std::forward_as_tuple(std::string("Chorus")))
{
    using namespace MappingTools::PotardMappingType;
    SetParameterMapping(Chorus::kDelay, Linear, false, 0.0f, 30.0f);
    SetParameterMapping(Chorus::kDepth, Linear, false, 0.0f, 10.0f);
    // Eight values are offered; the chorus holds three voices and limits the
    // count to them.
    SetStepped(Chorus::kVoices, 8u, 1.0f, 1.0f);
    SetParameterMapping(Chorus::kDryWet, Linear, false, 0.0f, 1.0f);
    SetParameterMapping(Chorus::kFeedback, Linear, false, -1.0f, 1.0f);
    SetParameter(Chorus::kLPFOn, 1.0f);
    SetParameter(Chorus::kHPFOn, 1.0f);
    SetParameterPlain(Chorus::kVoices, 1.0f);
}

Flanger::~Flanger() = default;

void Flanger::SetSampleRateImpl(float) {}

void Flanger::DeriveChorusDelays() noexcept
{
    const float minDelay = GetOwnParameterRecord(kMinDelay - kMemberParameterCount).GetPlainValue();
    const float depth = GetOwnParameterRecord(kDepthFlanger - kMemberParameterCount).GetPlainValue();
    SetParameterPlain(Chorus::kDepth, depth);
    SetParameterPlain(Chorus::kDelay, minDelay + depth);
}

void Flanger::ResetImpl(bool) noexcept
{
    DeriveChorusDelays();
}

bool Flanger::Prepare(ProcessBlock&) noexcept
{
    if (IsOwnParameterChanged(kMinDelay - kMemberParameterCount) ||
        IsOwnParameterChanged(kDepthFlanger - kMemberParameterCount))
        DeriveChorusDelays();
    return true;
}

bool Flanger::ProcessImpl(ProcessBlock& block) noexcept
{
    // Module::Process of the chorus: its Prepare, the channel check, its
    // block and the clearing of its flags.
    GetChorus().Process(block);
    return true;
}

} // namespace Velkaro::dsp
