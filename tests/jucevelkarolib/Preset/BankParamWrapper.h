#pragma once

// A parameter bank of named floats standing in for the plug-in's
// parameters, shared by the preset manager's tests: what a load applies and
// a capture reads is seen here.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "jucevelkarolib/src/Preset/IPresetParamWrapper.h"
#include "jucevelkarolib/src/Preset/PresetData.h"

namespace PresetTestSupport
{

using Velkaro::JuceVelkaroLib::IPresetParamWrapper;
using Velkaro::JuceVelkaroLib::PresetData;

class BankWrapper : public IPresetParamWrapper
{
public:
    // Holds the map by reference, so the map must outlive the wrapper.
    explicit BankWrapper(std::map<std::string, float>& bank) : mBank(bank)
    {
        // Ids follow the map's sorted key order: a bank of "B" and "A" gives A id 0 and B id 1.
        // Names added later get no id.
        uint32_t id = 0;
        for (const auto& entry : bank)
            mNames[id++] = entry.first;
    }
    void SelectForStateRestore() override { mSelection = "state"; }
    void SelectForPresetLoad() override { mSelection = "load"; }
    void SelectForPresetCapture() override { mSelection = "capture"; }
    void SelectForChildCopy() override { mSelection = "child"; }
    void SelectForStorage() override { mSelection = "storage"; }
    void PrepareSlotData(PresetData&, int) override {}
    void ConvertPresetValue(PresetData&, uint32_t) override { ++mConverted; }
    void ApplySlotData(PresetData&, int) override {}
    void ApplyPresetValue(PresetData& preset, uint32_t id) override
    {
        // A parameter the preset lacks is set to 0.5 rather than left alone. An unknown id throws
        // from at().
        const auto found = preset.mParameterValues.find(mNames.at(id));
        mBank[mNames.at(id)] = found != preset.mParameterValues.end() ? found->second : 0.5f;
    }
    void CapturePresetValue(PresetData& preset, uint32_t id) override
    {
        preset.mParameterValues[mNames.at(id)] = mBank.at(mNames.at(id));
    }
    std::string GetParameterDisplayName(uint32_t id) override { return mNames.at(id); }
    std::string GetParameterName(uint32_t id) override { return mNames.at(id); }
    uint32_t GetParameterChildIndex(uint32_t) override { return 0; }
    std::vector<uint32_t> GetParameterIds(int) override
    {
        std::vector<uint32_t> ids;
        for (const auto& entry : mNames)
            ids.push_back(entry.first);
        return ids;
    }
    std::string GetInstrumentVersion(int instrument) override { return instrument == 53 ? "1.1.0.1552" : ""; }

    std::string mSelection;
    int mConverted = 0;

private:
    std::map<std::string, float>& mBank;
    std::map<uint32_t, std::string> mNames;
};

} // namespace PresetTestSupport
