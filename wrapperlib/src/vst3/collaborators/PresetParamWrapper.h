#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/IPresetParamWrapper.h"
#include "wrapperlib/interfaces/ParamValue.h"

namespace Velkaro::JuceVelkaroLib
{
class IPresetManager;
}

namespace Velkaro::WrapperLib
{

class BaseController;
class ParamDescriptor;

// Moves values between a preset (values and data by parameter name) and the
// plug-in object's live parameters. The selection is a set of descriptor
// flags a parameter must carry; a parameter of processor slot n >= 1 is
// stored under "_Slot" n "_" and its name.
class PresetParamWrapper : public JuceVelkaroLib::IPresetParamWrapper
{
public:
    PresetParamWrapper(JuceVelkaroLib::IPresetManager& manager, BaseController& controller);

    // Each select replaces the whole selection.
    void ClearSelection() override;
    void SelectStateParameters();
    void SelectPresetParametersForLoad();
    void SelectPresetParametersForSave();
    void SelectPresetParametersFromFile();
    void SelectMidiAssignableParameters() override;

    // Drops the entries of the parameters outside the selection from a copy
    // about to be filled with a slot's present values.
    void RemoveUnselectedParameters(JuceVelkaroLib::PresetData& preset, int slot);
    void ConvertVersionedValue(JuceVelkaroLib::PresetData& preset, uint32_t id);
    // The whole slot's data handed to the process-wide converter once every
    // value is converted; whether it changed anything.
    bool ConvertPresetForSlot(JuceVelkaroLib::PresetData& preset, int slot);
    void ApplyParameterFromPreset(JuceVelkaroLib::PresetData& preset, uint32_t id);
    // The value ApplyParameterFromPreset gives the parameter: the preset's,
    // or the parameter's default (or reset value) when the preset has none,
    // as a number or as bytes of the expected size; none for a parameter
    // without a key.
    std::optional<ParamValue> PresetValueOf(const JuceVelkaroLib::PresetData& preset, uint32_t id) const;
    void StoreParameterInPreset(JuceVelkaroLib::PresetData& preset, uint32_t id);
    void MakeSamplesPortable(JuceVelkaroLib::PresetData& preset) override;

    std::string GetParamDisplayName(uint32_t id) const;
    std::string GetParamName(uint32_t id) const;
    std::vector<uint32_t> GetSelectedParameterIds(int slot) const;
    std::string GetInstrumentVersion(int instrumentId) override;
    JuceVelkaroLib::IPresetManager& GetPresetManager() override { return mManager; }

    // The preset-parameter-wrapper interface's names for the operations
    // above. A copy between the parts of a preset selects what a preset
    // load does; the preference file keeps its own set.
    void SelectForStateRestore() override { SelectStateParameters(); }
    void SelectForPresetLoad() override { SelectPresetParametersForLoad(); }
    void SelectForPresetCapture() override { SelectPresetParametersForSave(); }
    void SelectForChildCopy() override { SelectPresetParametersForLoad(); }
    void SelectForStorage() override;
    void PrepareSlotData(JuceVelkaroLib::PresetData& preset, int slot) override
    {
        RemoveUnselectedParameters(preset, slot);
    }
    void ConvertPresetValue(JuceVelkaroLib::PresetData& preset, uint32_t id) override
    {
        ConvertVersionedValue(preset, id);
    }
    void ApplySlotData(JuceVelkaroLib::PresetData& preset, int slot) override
    {
        ConvertPresetForSlot(preset, slot);
    }
    void ApplyPresetValue(JuceVelkaroLib::PresetData& preset, uint32_t id) override
    {
        ApplyParameterFromPreset(preset, id);
    }
    void CapturePresetValue(JuceVelkaroLib::PresetData& preset, uint32_t id) override
    {
        StoreParameterInPreset(preset, id);
    }
    std::string GetParameterDisplayName(uint32_t id) override { return GetParamDisplayName(id); }
    std::string GetParameterName(uint32_t id) override { return GetParamName(id); }
    // The instrument has no voices, patches or parts inside one preset.
    uint32_t GetParameterChildIndex(uint32_t) override { return 0; }
    std::vector<uint32_t> GetParameterIds(int slot) override { return GetSelectedParameterIds(slot); }

    // The descriptor flags (ParamDescriptor::FlagBit) a parameter needs to
    // take part; 0 selects nothing.
    uint32_t GetFlagMask() const { return mFlagMask; }

    // A value parameter's stored position under its version's mapping,
    // brought to today's mapping; logged and kept when no entry applies.
    static void ConvertVersionedMapping(const JuceVelkaroLib::PresetData& preset,
                                        const ParamDescriptor& descriptor, const std::string& version,
                                        float& stored);

private:
    bool IsSelected(const ParamDescriptor& descriptor) const;
    // The key of the parameter in a preset; empty when its slot is unknown.
    std::string GetKey(uint32_t id) const;
    // The same key without a copy where it can: slot 0's is the descriptor's
    // own name, another slot's is built in scratch.
    const std::string& KeyOf(uint32_t id, std::string& scratch) const;

    JuceVelkaroLib::IPresetManager& mManager;
    BaseController& mController;
    uint32_t mFlagMask = 0;
};

} // namespace Velkaro::WrapperLib
