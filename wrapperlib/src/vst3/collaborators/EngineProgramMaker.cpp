#include "wrapperlib/src/vst3/collaborators/EngineProgramMaker.h"

#include "wrapperlib/src/actions/SamplesManager.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/velkaroprocessor/EngineProgram.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"
#include "wrapperlib/src/vst3/collaborators/ControllerProcessingObjects.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"
#include "wrapperlib/src/vst3/collaborators/PresetParamWrapper.h"

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetChildParameters.h"

#include <optional>

namespace Velkaro::WrapperLib
{

std::shared_ptr<const EngineProgram> EngineProgramMaker::Make(const std::string& path) const
{
    JuceVelkaroLib::PresetData preset;
    PresetParamWrapper* wrapper = Read(path, preset);
    if (wrapper == nullptr)
        return nullptr;
    ProcessDataManager& processData = *mParts.processing.GetProcessDataManager();
    PlugInsManager& slots = *mParts.processing.GetPlugInsManager();
    // The values a load of the preset gives slot 0, as
    // IPresetManager::Load finds them.
    wrapper->SelectForPresetLoad();
    const std::vector<std::uint32_t> ids = wrapper->GetParameterIds(0);
    JuceVelkaroLib::ApplyPresetDataToParameters(*wrapper, ids, preset, 0);
    auto program = std::make_shared<EngineProgram>();
    const Add add = [&](std::uint32_t id, const ParamValue& value, bool closing)
    {
        processData.AddToEngineProgram(id, value.GetData(), static_cast<std::uint32_t>(value.GetSize()),
                                       slots, *program, closing);
    };
    // The notes the program replaces end, and the engine is told a load
    // runs ("PresetLoading" up), as the message thread's load has it; the
    // mark going down at the end has the engine take every value anew.
    processData.AddAllNotesOffToEngineProgram(slots, *program);
    std::uint32_t marker = 0;
    const bool marked = mParts.descriptors.FindFullParamIdByName(0, "PresetLoading", marker);
    if (marked)
        add(marker, ParamValue(1.0f), false);
    AddValues(*wrapper, preset, ids, add);
    if (marked)
        add(marker, ParamValue(0.0f), true);
    return program;
}

PresetParamWrapper* EngineProgramMaker::Read(const std::string& path,
                                             JuceVelkaroLib::PresetData& preset) const
{
    PresetManager* presets = mParts.presetManager.get();
    if (presets == nullptr || mParts.processing.GetProcessDataManager() == nullptr ||
        mParts.processing.GetPlugInsManager() == nullptr || !mParts.descriptors.IsSlotMapped(0))
        return nullptr;
    auto* wrapper = dynamic_cast<PresetParamWrapper*>(presets->GetPresetParamWrapper());
    if (wrapper == nullptr || !JuceVelkaroLib::IPresetManager::ReadPresetFile(path, preset, true, true) ||
        JuceVelkaroLib::InstrumentIds::IsMultiHost(preset.mId.mInstrumentId))
        return nullptr;
    return wrapper;
}

void EngineProgramMaker::AddValues(const PresetParamWrapper& wrapper,
                                   const JuceVelkaroLib::PresetData& preset,
                                   const std::vector<std::uint32_t>& ids, const Add& add) const
{
    const std::map<std::uint32_t, std::string> samplePaths = SamplePathsOf(wrapper, preset, ids);
    for (const std::uint32_t id : ids)
    {
        if (const auto sample = samplePaths.find(id); sample != samplePaths.end())
        {
            add(id, ParamValue(sample->second.data(), sample->second.size()), false);
            continue;
        }
        std::optional<ParamValue> value = wrapper.PresetValueOf(preset, id);
        if (value && mCalls.validate(mParts.descriptors.GetDescriptor(id), id, *value))
            add(id, *value, false);
    }
}

std::map<std::uint32_t, std::string>
EngineProgramMaker::SamplePathsOf(const PresetParamWrapper& wrapper, const JuceVelkaroLib::PresetData& preset,
                                  const std::vector<std::uint32_t>& ids) const
{
    // A zone's sample reaches the engine as the path its samples manager
    // finds for the preset's sample record, over the path the preset holds.
    std::map<std::uint32_t, std::string> samplePaths;
    if (SamplesManager* samples = mParts.samples.get())
        for (const std::uint32_t id : ids)
        {
            // A value whose default is a number never names a sample: the
            // preset's value is not looked up twice for each of them.
            if (mParts.descriptors.GetDescriptor(id).mDefaultValue.IsFloat())
                continue;
            std::uint32_t processorId = 0;
            std::string found;
            const std::optional<ParamValue> stored = wrapper.PresetValueOf(preset, id);
            if (stored && !stored->IsFloat() &&
                samples->ResolveProcessorPath(id, stored->GetData(), stored->GetSize(), processorId, found))
                samplePaths[processorId] = found;
        }
    return samplePaths;
}

} // namespace Velkaro::WrapperLib
