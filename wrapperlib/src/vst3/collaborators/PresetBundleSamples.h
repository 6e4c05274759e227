#pragma once

#include "wrapperlib/src/params/ParameterIds.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{
class FileToImport;
class PresetData;
struct FileToExport;
} // namespace Velkaro::JuceVelkaroLib

namespace Velkaro::WrapperLib
{

struct ControllerSlot;
struct ParamActionSpec;
struct SlotActions;

// The samples a preset bundle carries: which files a preset's samples need
// when it is exported, and where the files a bundle carried are placed when
// it is imported, after the samples-manager settings of the preset's
// instrument (a slot's live manager, else its actions file). Message thread.
class PresetBundleSamples
{
public:
    // thisInstrumentId is the product's own instrument, held by slot 0;
    // slots and actions are the object's slot records and their actions.
    PresetBundleSamples(std::int32_t thisInstrumentId,
                        const std::array<ControllerSlot, ParameterIds::kSlotCount>& slots,
                        const std::array<SlotActions, ParameterIds::kSlotCount>& actions)
        : mThisInstrumentId(thisInstrumentId), mSlots(slots), mActions(actions)
    {
    }

    PresetBundleSamples(const PresetBundleSamples&) = delete;
    PresetBundleSamples& operator=(const PresetBundleSamples&) = delete;

    // The samples-manager settings of an instrument: a slot's live manager,
    // else the element of the instrument's actions file. false without one.
    bool GetSampleExportInfo(std::int32_t instrumentId, ParamActionSpec& out) const;
    // The preset manager's sample hooks for bundles: the files a preset's
    // samples need, and the placing of the files a bundle carried.
    void CollectPresetSamples(JuceVelkaroLib::PresetData& preset,
                              std::vector<JuceVelkaroLib::FileToExport>& files, bool inAppExport) const;
    void ImportPresetSamples(JuceVelkaroLib::PresetData& preset,
                             std::vector<JuceVelkaroLib::FileToImport>& files, bool inAppExport) const;

private:
    const std::int32_t mThisInstrumentId;
    const std::array<ControllerSlot, ParameterIds::kSlotCount>& mSlots;
    const std::array<SlotActions, ParameterIds::kSlotCount>& mActions;
};

} // namespace Velkaro::WrapperLib
