#pragma once

// A parameter bank of named floats standing in for the plug-in's
// parameters, shared by the preset manager's tests: what a load applies and
// a capture reads is seen here.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/IPresetParamWrapper.h"
#include "jucevelkarolib/src/preset/PresetData.h"

namespace PresetTestSupport
{

using Velkaro::JuceVelkaroLib::IPresetManager;
using Velkaro::JuceVelkaroLib::IPresetParamWrapper;
using Velkaro::JuceVelkaroLib::PresetData;

class BankWrapper : public IPresetParamWrapper
{
public:
    BankWrapper(std::map<std::string, float>& bank, IPresetManager& manager) : mBank(bank), mManager(manager)
    {
        uint32_t id = 0;
        for (const auto& entry : bank)
            mNames[id++] = entry.first;
    }
    void SelectForStateRestore() override { mSelection = "state"; }
    void SelectForPresetLoad() override { mSelection = "load"; }
    void SelectForPresetCapture() override { mSelection = "capture"; }
    void SelectForChildCopy() override { mSelection = "child"; }
    void SelectForStorage() override { mSelection = "storage"; }
    void SelectMidiAssignableParameters() override { mSelection = "midi"; }
    void ClearSelection() override { mSelection.clear(); }
    void PrepareSlotData(PresetData&, int) override {}
    void ConvertPresetValue(PresetData&, uint32_t) override { ++mConverted; }
    void ApplySlotData(PresetData&, int) override {}
    void ApplyPresetValue(PresetData& preset, uint32_t id) override
    {
        const auto found = preset.mParameterValues.find(mSlotPrefix + mNames.at(id));
        mBank[mNames.at(id)] = found != preset.mParameterValues.end() ? found->second : 0.5f;
    }
    void CapturePresetValue(PresetData& preset, uint32_t id) override
    {
        preset.mParameterValues[mSlotPrefix + mNames.at(id)] = mBank.at(mNames.at(id));
    }
    std::string GetParameterDisplayName(uint32_t id) override { return mNames.at(id); }
    std::string GetParameterName(uint32_t id) override { return mNames.at(id); }
    // "Voice" n "_" names belong to child n - 1, every other name to 0.
    uint32_t GetParameterChildIndex(uint32_t id) override
    {
        const std::string& name = mNames.at(id);
        const std::size_t bar = name.find('_');
        if (name.rfind("Voice", 0) != 0 || bar == std::string::npos || bar == 5)
            return 0;
        return static_cast<uint32_t>(std::stoul(name.substr(5, bar - 5)) - 1);
    }
    std::vector<uint32_t> GetParameterIds(int) override
    {
        std::vector<uint32_t> ids;
        for (const auto& entry : mNames)
            ids.push_back(entry.first);
        return ids;
    }
    std::string GetInstrumentVersion(int instrument) override { return instrument == 53 ? "1.1.0.1552" : ""; }
    IPresetManager& GetPresetManager() override { return mManager; }

    std::string mSelection;
    // The part prefix under which the bank's values travel in presets (the
    // bank then stands for one part slot's parameters).
    std::string mSlotPrefix;
    int mConverted = 0;

private:
    std::map<std::string, float>& mBank;
    IPresetManager& mManager;
    std::map<uint32_t, std::string> mNames;
};

} // namespace PresetTestSupport
