#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{

class IPresetManager;
class PresetData;

// The bridge between the preset manager and the plug-in's parameters. A
// select call chooses the parameter set the following calls cover.
class IPresetParamWrapper
{
public:
    virtual ~IPresetParamWrapper() = default;

    virtual void SelectForStateRestore() = 0;
    virtual void SelectForPresetLoad() = 0;
    virtual void SelectForPresetCapture() = 0;
    virtual void SelectForChildCopy() = 0;
    virtual void SelectForStorage() = 0;
    // The parameters a MIDI controller may be assigned to.
    virtual void SelectMidiAssignableParameters() = 0;
    // Selects nothing: the following listings are empty.
    virtual void ClearSelection() = 0;

    virtual void PrepareSlotData(PresetData& preset, int slot) = 0;
    // Brings the stored value of a parameter to its descriptor's present
    // version.
    virtual void ConvertPresetValue(PresetData& preset, uint32_t id) = 0;
    virtual void ApplySlotData(PresetData& preset, int slot) = 0;
    // Gives the parameter the value the preset holds for it (its default
    // when the preset has none).
    virtual void ApplyPresetValue(PresetData& preset, uint32_t id) = 0;
    virtual void CapturePresetValue(PresetData& preset, uint32_t id) = 0;
    // Rewrites the sample values of a preset about to be written to a file
    // so that they name their samples wherever the product is installed
    // (main slot); the values a snapshot in memory holds stay as captured.
    virtual void MakeSamplesPortable(PresetData& /*preset*/) {}

    virtual std::string GetParameterDisplayName(uint32_t id) = 0;
    virtual std::string GetParameterName(uint32_t id) = 0;
    virtual uint32_t GetParameterChildIndex(uint32_t id) = 0;
    // The ids of the selected parameters of a processor slot; 0 covers
    // every present slot.
    virtual std::vector<uint32_t> GetParameterIds(int slot) = 0;
    virtual std::string GetInstrumentVersion(int instrumentId) = 0;
    // The preset manager the bridge belongs to.
    virtual IPresetManager& GetPresetManager() = 0;
};

} // namespace Velkaro::JuceVelkaroLib
