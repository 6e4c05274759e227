#pragma once

// The plug-in object's parameter-side state behind its value reads: which
// instrument's descriptor tables each slot uses, the ready and terminated
// marks the audio thread reads, and the default preset of a pack. The
// plug-in object derives from it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "wrapperlib/interfaces/IParametersModifier.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"

namespace Velkaro::JuceVelkaroLib
{
class PresetData;
} // namespace Velkaro::JuceVelkaroLib

namespace Velkaro::WrapperLib
{

class PluginParameterState : public IParametersModifier
{
public:
    PluginParameterState();
    ~PluginParameterState() override;

    // Reads the default preset of a pack (empty: any pack) into the default
    // preset record: the first matching entry of the product's
    // "presets.featured.xml", else the first factory preset file of the pack.
    // false, with the record unchanged, when there is none or it cannot be
    // read. The presets folder is the preset manager's.
    virtual bool LoadDefaultPreset(const std::string& pack);
    bool LoadDefaultPreset(const std::string& pack, const std::string& presetsFolder);
    const JuceVelkaroLib::PresetData& GetDefaultPresetRecord() const { return *mDefaultPreset; }

    // The default preset's place relative to the presets folder; empty when
    // there is none.
    static std::string FindDefaultPresetPath(const std::string& presetsFolder, const std::string& pack);

    InstrumentParamDescProxy& GetInstrumentParamDescProxy() { return mDescProxy; }
    const InstrumentParamDescProxy& GetInstrumentParamDescProxy() const { return mDescProxy; }
    // The tables of the instrument a slot plays; throws std::out_of_range
    // for a slot that plays none.
    ParameterDescriptors& GetInstrumentParamDesc(uint32_t slot)
    {
        return mDescProxy.GetInstrumentParamDesc(slot);
    }
    // Lets the slot's converter rewrite preset data saved by an older
    // instrument version; false when it changed nothing.
    bool ConvertPresetData(JuceVelkaroLib::PresetData& preset, uint32_t slot);

protected:
    // Set at the end of the plug-in object's initialisation and cleared when
    // it terminates; terminated is set when it terminates. Read by the audio
    // thread.
    std::atomic<bool> mIsInitialized{false};
    std::atomic<bool> mIsTerminating{false};
    // Which instrument's descriptor tables each processor slot uses.
    InstrumentParamDescProxy mDescProxy{ParameterIds::kSlotCount};

private:
    // Never null: an empty record until a default preset is read.
    std::unique_ptr<JuceVelkaroLib::PresetData> mDefaultPreset;
};

} // namespace Velkaro::WrapperLib
