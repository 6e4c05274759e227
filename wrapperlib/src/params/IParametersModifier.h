#pragma once

// The plug-in object's parameter reads by parameter id, as the processing
// side sees them: code that only needs values reads through this base and
// does not depend on the whole plug-in object. The plug-in object derives
// from it and keeps the rest of its parameter-side state here.

#include <atomic>
#include <cstdint>
#include <string>

#include "jucevelkarolib/src/preset/PresetData.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"

namespace Velkaro::WrapperLib
{

class IParametersModifier
{
public:
    virtual ~IParametersModifier() = default;

    // The parameter's normalised value; -1 when there is no such parameter.
    virtual float GetParamValue(uint32_t id) = 0;
    // The same, with whether the value was ever set (left untouched when
    // there is no such parameter).
    virtual float GetParamValue(uint32_t id, bool& changed) = 0;
    // The value as bytes (a float parameter gives its 4 bytes); size 0 and
    // null when there is no such parameter. The pointer stays valid until
    // the value changes.
    virtual void GetParamData(uint32_t id, int32_t& size, const void*& data)
    {
        (void)id;
        size = 0;
        data = nullptr;
    }
    virtual void GetParamData(uint32_t id, int32_t& size, const void*& data, bool& changed)
    {
        (void)id;
        size = 0;
        data = nullptr;
        changed = false;
    }
    // Whether the editor of a processor slot is shown (its engine values
    // then travel back more often).
    virtual bool IsSlotDisplayActive(uint32_t slot) = 0;

    // Reads the default preset of a pack (empty: any pack) into the default
    // preset record: the first matching entry of the product's
    // "presets.featured.xml", else the first factory preset file of the pack.
    // false, with the record unchanged, when there is none or it cannot be
    // read. The presets folder is the preset manager's.
    virtual bool LoadDefaultPreset(const std::string& pack);
    bool LoadDefaultPreset(const std::string& pack, const std::string& presetsFolder);
    const JuceVelkaroLib::PresetData& GetDefaultPresetRecord() const { return mDefaultPreset; }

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
    std::atomic<bool> mReady{false};
    std::atomic<bool> mTerminated{false};
    // Which instrument's descriptor tables each processor slot uses.
    InstrumentParamDescProxy mDescProxy{ParameterIds::kSlotCount};

private:
    JuceVelkaroLib::PresetData mDefaultPreset;
};

} // namespace Velkaro::WrapperLib
