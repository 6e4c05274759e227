#pragma once

#include "basictools/math/mapping/ParamMapping.h"
#include "dsplib/framework/Module.h"
#include "dsplib/framework/ModuleParameter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::dsp
{

// A module with its own parameter list and one change flag per parameter.
//
// A change flag is 1 when the parameter was set to a different value since
// the last processed block, or is to be re-applied (after a full Reset).
// Per block, Process runs Prepare (the subclass reads the changed parameters
// into its working state; false skips the block and keeps the flags), then
// ProcessImpl, then clears every flag.
//
// Parameter set-up (SetParameterMapping, SetParameterDiscrete) belongs in the
// subclass constructor. An index beyond the list is ignored by the setters
// (which still answer true), read as 0 and named by the bare prefix.
class UnitModule : public Module
{
public:
    // One default record per name.
    UnitModule(std::string name, uint32_t maxInputs, uint32_t maxOutputs,
               const std::vector<std::string>& names);
    // Ready records, moved in.
    UnitModule(std::string name, uint32_t maxInputs, uint32_t maxOutputs,
               std::vector<ModuleParameter> records);
    ~UnitModule() override;

    UnitModule(const UnitModule&) = default;
    UnitModule& operator=(const UnitModule&) = default;
    UnitModule(UnitModule&&) = default;
    UnitModule& operator=(UnitModule&&) = default;

    // Its change flag becomes 1 when already 1 or when the value differs
    // from the current one; returns true.
    bool SetParameter(uint32_t index, float normalized) noexcept override;
    bool SetParameterPlain(uint32_t index, float plain) noexcept override;
    float GetParameter(uint32_t index) noexcept override;
    // Module name, "_", parameter name; the parameter name alone when the
    // module name is empty.
    std::string GetParameterName(uint32_t index) const override;
    uint32_t GetParameterCount() const noexcept override { return static_cast<uint32_t>(mParameters.size()); }
    const ModuleParameter* FindParameterRecord(uint32_t index) const noexcept override
    {
        return index < mParameters.size() ? &mParameters[index] : nullptr;
    }

    // Plain value of a parameter (computed when stale).
    float GetParamValue(uint32_t index) noexcept
    {
        return index < mParameters.size() ? mParameters[index].GetPlainValue() : 0.0f;
    }

    // ResetImpl(full), first-block flag raised and, when full, every change
    // flag set so that the next Prepare re-applies every parameter.
    void Reset(bool full) noexcept override;
    bool Process(ProcessBlock& block) noexcept override;

    // Re-shape a record and mark it changed. The mapping form throws for an
    // unknown kind; the explicit form installs kind 18.
    void SetParameterMapping(uint32_t index, uint32_t kind, bool inverted, float min, float max,
                             float shapeA = 1.0f, float shapeB = 0.5f);
    void SetParameterMapping(uint32_t index, const MappingTools::ParamMapping& mapping);
    void SetParameterDiscrete(uint32_t index, uint32_t count, float start, float step);

    bool IsParameterChanged(uint32_t index) const noexcept
    {
        return index < mChanged.size() && mChanged[index] != 0;
    }
    ModuleParameter& GetParameterRecord(uint32_t index) noexcept { return mParameters[index]; }
    const ModuleParameter& GetParameterRecord(uint32_t index) const noexcept { return mParameters[index]; }

protected:
    // Reads the changed parameters into the working state before a block;
    // false skips the block.
    virtual bool Prepare(ProcessBlock& block) noexcept = 0;

    // Some parameter changed since the last block: a Prepare that only
    // reacts to changes may return at once when none did.
    bool AnyParameterChanged() const noexcept { return mAnyChanged; }

    void MarkParameterChanged(uint32_t index) noexcept
    {
        if (index < mChanged.size())
        {
            mChanged[index] = 1;
            mAnyChanged = true;
        }
    }

private:
    std::vector<ModuleParameter> mParameters;
    std::vector<uint8_t> mChanged;
    bool mAnyChanged = false; // some flag of mChanged is set
};

} // namespace Velkaro::dsp
