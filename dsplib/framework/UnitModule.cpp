/*
 * Keeps a module's parameter records beside one changed flag per parameter. Setters and mapping
 * calls update a record and mark it as changed; Process leaves the flags up while the module's own
 * processing runs and clears them afterwards. A full reset raises every flag, so the next block
 * starts as if all parameters had moved.
 */
#include "dsplib/framework/UnitModule.h"

#include <algorithm>
#include <utility>

namespace Velkaro::dsp
{

UnitModule::UnitModule(std::string name, uint32_t maxInputs, uint32_t maxOutputs,
                       const std::vector<std::string>& names)
    : Module(std::move(name), maxInputs, maxOutputs), mChanged(names.size(), 0)
{
    mParameters.reserve(names.size());
    for (const std::string& parameterName : names)
        mParameters.emplace_back(parameterName);
}

// The flags are sized from mParameters because records has already been moved from; this needs
// mParameters to be declared before mChanged.
UnitModule::UnitModule(std::string name, uint32_t maxInputs, uint32_t maxOutputs,
                       std::vector<ModuleParameter> records)
    : Module(std::move(name), maxInputs, maxOutputs), mParameters(std::move(records)),
      mChanged(mParameters.size(), 0)
{
}

UnitModule::~UnitModule() = default;

// Indices come from the container routing and are always in range there; a
// stray index is dropped here rather than written past the list.
bool UnitModule::SetParameter(uint32_t index, float normalized) noexcept
{
    if (index < mParameters.size() && mParameters[index].UpdateNormalizedValue(normalized))
        MarkParameterChanged(index);
    // True even for a dropped index or an unchanged value, so the result does not tell whether
    // anything was set.
    return true;
}

bool UnitModule::SetParameterPlain(uint32_t index, float plain) noexcept
{
    if (index < mParameters.size() && mParameters[index].UpdatePlainValue(plain))
        MarkParameterChanged(index);
    return true;
}

float UnitModule::GetParameter(uint32_t index) noexcept
{
    return index < mParameters.size() ? mParameters[index].GetNormalizedValue() : 0.0f;
}

std::string UnitModule::GetParameterName(uint32_t index) const
{
    // Module Osc with parameter Pitch gives Osc_Pitch; a stray index leaves Osc_, and an unnamed
    // module adds no underscore.
    std::string name = GetName().empty() ? std::string() : GetName() + "_";
    if (index < mParameters.size())
        name += mParameters[index].GetName();
    return name;
}

void UnitModule::Reset(bool full) noexcept
{
    Module::Reset(full);
    if (full)
    {
        std::fill(mChanged.begin(), mChanged.end(), uint8_t{1});
        // Needed along with the flags: Process skips clearing them while this is false.
        mAnyChanged = true;
    }
}

bool UnitModule::Process(ProcessBlock& block) noexcept
{
    // A block refused here leaves the flags up, so the changes wait for the next one.
    if (!Prepare(block))
        return false;
    bool result = false;
    if (AcceptsChannels(block))
    {
        result = ProcessImpl(block);
        // Comes after ProcessImpl, so the first-block state still holds during that call.
        SetFirstBlock(false);
    }
    // Most blocks change nothing: the flags are cleared only after one that did.
    if (mAnyChanged)
    {
        std::fill(mChanged.begin(), mChanged.end(), uint8_t{0});
        mAnyChanged = false;
    }
    return result;
}

void UnitModule::SetParameterMapping(uint32_t index, uint32_t kind, bool inverted, float min, float max,
                                     float shapeA, float shapeB)
{
    if (index >= mParameters.size())
        return;
    mParameters[index].SetMapping(kind, inverted, min, max, shapeA, shapeB);
    // Marked on every valid call, without testing whether the mapping differs from the old one.
    MarkParameterChanged(index);
}

void UnitModule::SetParameterMapping(uint32_t index, const MappingTools::ParamMapping& mapping)
{
    if (index >= mParameters.size())
        return;
    mParameters[index].SetExplicitMapping(mapping);
    MarkParameterChanged(index);
}

void UnitModule::SetParameterDiscrete(uint32_t index, uint32_t count, float start, float step)
{
    if (index >= mParameters.size())
        return;
    mParameters[index].SetDiscrete(count, start, step);
    MarkParameterChanged(index);
}

} // namespace Velkaro::dsp
