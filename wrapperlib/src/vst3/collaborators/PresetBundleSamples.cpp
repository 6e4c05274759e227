/*
 * Finds the samples-manager settings of a preset's instrument and hands them to SamplesManager,
 * which collects sample files for an exported bundle or places those of an imported one. Both
 * hooks first go through GetSampleExportInfo, which asks the slots' live managers and turns to the
 * instrument's actions file if no slot holds it. Without settings the hooks do nothing. The slot
 * and action arrays are references, so they must outlive this object, and each call sees their
 * current content.
 */
#include "wrapperlib/src/vst3/collaborators/PresetBundleSamples.h"

#include "wrapperlib/src/actions/SampleExportHelper.h"
#include "wrapperlib/src/actions/SamplesManager.h"
#include "wrapperlib/src/actions/SlotActions.h"
#include "wrapperlib/src/vst3/tables/ActionsFileDocument.h"
#include "wrapperlib/src/vst3/tables/ControllerSlot.h"

#include "jucevelkarolib/src/dialogs/UserSampleImport.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"

#include <exception>
#include <string>

namespace Velkaro::WrapperLib
{

bool PresetBundleSamples::GetSampleExportInfo(std::int32_t instrumentId, ParamActionSpec& out) const
{
    for (std::uint32_t s = 0; s < ParameterIds::kSlotCount; ++s)
    {
        // Slot 0 answers to the product's own instrument id whatever its record says, and also to
        // the id in its record; the other slots go by their record alone.
        const bool holds =
            s == 0 ? (instrumentId == mThisInstrumentId || mSlots[0].mInstrumentId == instrumentId)
                   : mSlots[s].mInstrumentId == instrumentId;
        if (!holds)
            continue;
        // The first slot that holds the instrument decides: if it has no samples manager the
        // answer is false, and the actions file is not tried.
        if (mActions[s].mSamplesManager == nullptr)
            return false;
        out = SamplesManager::BuildExportInfo(*mActions[s].mSamplesManager);
        return true;
    }
    // An instrument no slot holds: its actions file's samples-manager element.
    std::string path;
    const std::string name = JuceVelkaroLib::GetInstrumentName(static_cast<std::uint32_t>(instrumentId));
    // The empty name is tested first, since it would otherwise search for a file called just
    // "_actions.xml".
    if (name.empty() || !CSingleton<Resources>::GetInstance()->FindFile(name + "_actions.xml", path, false))
        return false;
    try
    {
        ActionsFileDocument file;
        file.Load(path);
        const auto* element = file.mRoot->first_node("samplesmanager");
        // An instrument without this element is an ordinary case, so nothing is logged.
        if (element == nullptr)
            return false;
        SampleExportHelper::GetAllParametersAndExtensions(out, element, instrumentId);
        return true;
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("description", CLog::Error, "[XML] Error on parse file ", path, " : ", error.what());
    }
    catch (...)
    {
        GetLogger().Log("description", CLog::Error, "[XML] Error on parse file ", path);
    }
    // Reached after a caught exception too, so a file that cannot be read looks to callers like an
    // instrument without samples.
    return false;
}

void PresetBundleSamples::CollectPresetSamples(JuceVelkaroLib::PresetData& preset,
                                               std::vector<JuceVelkaroLib::FileToExport>& files,
                                               bool inAppExport) const
{
    ParamActionSpec spec;
    if (GetSampleExportInfo(static_cast<std::int32_t>(preset.mId.mInstrumentId), spec))
        SamplesManager::ExportSamplesToArchive(preset, files, spec, std::string(), inAppExport);
}

void PresetBundleSamples::ImportPresetSamples(JuceVelkaroLib::PresetData& preset,
                                              std::vector<JuceVelkaroLib::FileToImport>& files,
                                              bool inAppExport) const
{
    ParamActionSpec spec;
    if (!GetSampleExportInfo(static_cast<std::int32_t>(preset.mId.mInstrumentId), spec))
        return;
    // Carried samples land in the user's samples folder, where the bundle
    // writes them, even when it did not exist yet when the samples folder
    // was first looked for.
    spec.mSamplesFolder = JuceVelkaroLib::UserSampleImport::GetUserSamplesFolder();
    SamplesManager::ImportSamplesFromArchive(preset, files, spec, std::string(), inAppExport);
}

} // namespace Velkaro::WrapperLib
