// Replacing the instrument of a part slot (1 or 2) of a multi preset: its
// contents, parameters, actions, engine processor and preferences file.
#include "wrapperlib/src/vst3/BaseController.h"

#include "wrapperlib/src/contents/ContentLoader.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/Preferences.h"
#include "wrapperlib/src/remote/RemoteController.h"
#include "wrapperlib/src/velkaroprocessor/PlugInHandler.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsMixer.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"
#include "wrapperlib/src/velkaroprocessor/ProcessorDescriptors.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/preset/InstrumentTable.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/MultiThreadLoader.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "basictools/Timing.h"

#include <vector>

namespace Velkaro::WrapperLib
{
namespace
{

// The instrument's folder leads the resources while its files are read; the
// previous main folder comes back on every way out, a throw included, since
// the folder list is shared by the whole process.
class MainResourcesFolderScope
{
public:
    MainResourcesFolderScope() : mPrevious(CSingleton<Resources>::GetInstance()->GetResourcesFolder()) {}
    ~MainResourcesFolderScope()
    {
        try
        {
            CSingleton<Resources>::GetInstance()->AddNewResourcesPath(mPrevious);
        }
        catch (...)
        {
        }
    }
    MainResourcesFolderScope(const MainResourcesFolderScope&) = delete;
    MainResourcesFolderScope& operator=(const MainResourcesFolderScope&) = delete;

private:
    std::string mPrevious;
};

} // namespace

void BaseController::PreloadEngine(std::uint32_t slot, std::int32_t instrumentId)
{
    if (slot != 1 && slot != 2)
        return;
    const std::string name = instrumentId > 0
                                 ? JuceVelkaroLib::GetInstrumentName(static_cast<std::uint32_t>(instrumentId))
                                 : std::string();
    ControllerSlot& record = mSlots[slot];
    if (name == record.mInstrumentName)
    {
        SetSlotActive(slot, instrumentId);
        return;
    }
    // How long the preload took is logged when it ends, on every path.
    const CTiming timing("Preload Engine " + name, CLog::Notice, true);
    // The outgoing instrument keeps what its user set.
    if (!record.mInstrumentName.empty())
        GetPreferences(slot).Save();
    const std::int32_t processorId =
        instrumentId != 0 ? CSingleton<ProcessorDescriptors>::GetInstance()->FindByFullName(name).mIndex : -1;
    if (GetPlugInsManager() != nullptr)
    {
        if (GetProcessDataManager() != nullptr)
            GetProcessDataManager()->ClearSlotQueues(slot);
        GetPlugInsManager()->InitPlugin(-1, slot, 0);
    }
    // The held preset no longer has this part, and the part's GUI goes
    // before the parameters its widgets are bound to.
    if (mPresetManager != nullptr)
        mPresetManager->RemoveSlotFromHeldPreset(slot);
    CloseSlotGui(slot);
    record.mInstrumentName = name;

    // The actions go, and the samples manager leaves the editor's popup
    // before it is destroyed.
    DestroyParamActions(slot);

    MainResourcesFolderScope resourcesFolder;
    std::string path;
    const bool found =
        !name.empty() && CSingleton<Resources>::GetInstance()->FindFile(name + ".xml", path, false);
    if (found)
        CSingleton<Resources>::GetInstance()->AddNewResourcesPath(GetParentFolder(path));
    if (found)
    {
        auto* instruments = CSingleton<InstrumentParamDescArray>::GetInstance();
        instruments->Resize(static_cast<std::size_t>(instrumentId) + 1);
        ContentLoader loader(static_cast<std::uint32_t>(instrumentId), {});
        if (loader.Load(path, mHostApplicationName) == MultiThreadLoader::kFailed)
        {
            GetLogger().Log("param", CLog::Error, "The parameter file '", path,
                            "' has not been parsed correctly");
            // Its actions, samples manager and processor are gone already: the
            // slot is left empty rather than half an instrument.
            record.mInstrumentName.clear();
            record.mInstrumentId = 0;
            CreateAndAddAllParameters(slot, -1);
            SelectVoiceLimiterInstrument(slot, 0);
            SetSlotActive(slot, 0);
            return;
        }
        // A part's parameters are never MIDI-assignable: the main
        // instrument's controllers reach them through their own links.
        auto& tables = instruments->GetAt(static_cast<std::size_t>(instrumentId));
        for (std::uint32_t index = 0; index < tables.GetVstParamCount(); ++index)
            tables.GetDescriptor(index).mMidiAssignable = 0;
    }

    record.mInstrumentId = instrumentId;
    CreateAndAddAllParameters(slot, found ? instrumentId : -1);
    if (name.empty())
    {
        SelectVoiceLimiterInstrument(slot, 0);
    }
    else
    {
        CreateAndAddAllParamActions(slot, name);
        SelectVoiceLimiterInstrument(slot, static_cast<std::uint32_t>(instrumentId));
        if (GetPlugInsManager() != nullptr)
        {
            if (GetProcessDataManager() != nullptr)
                GetProcessDataManager()->ClearSlotQueues(slot);
            GetPlugInsManager()->InitPlugin(processorId, slot, instrumentId);
            // What the part's engine hears next starts from its parameters.
            if (GetProcessDataManager() != nullptr)
                GetProcessDataManager()->InitSlotParameterCache(slot);
            if (slot >= GetPlugInsManager()->GetSlotCount())
                GetLogger().Log("process", CLog::Error, "invalid processor slot id");
            else if (PlugInHandler* handler = GetPlugInsManager()->GetHandler(slot);
                     handler != nullptr && GetProcessDataManager() != nullptr)
                ResizeFeedbackStreams(slot, handler->GetFeedbackStreamCount(),
                                      GetProcessDataManager()->GetFeedbackStreamsSampleRate());
        }
        FillMidiControllerRecords(slot, name, found);
        // The part's preferences follow its instrument, in the user's own
        // configuration folder like the instrument's.
        GetPreferences(slot).SetPrefFilePath(GetUserConfigFolder() + "Tavorin/Parts/" + name + "/resources");
    }
    UpdateSlotParamLinks(slot);
    // Console commands name the new instrument's parameters afresh.
    if (mRemoteController != nullptr)
        mRemoteController->ClearSlotTable(slot);
    SetSlotActive(slot, instrumentId);
}

void BaseController::SetupStreams(std::uint32_t slot)
{
    mStreamBinding.SetupStreams(slot);
}

void BaseController::ResizeFeedbackStreams(std::uint32_t slot, std::uint32_t count, float sampleRate)
{
    mStreamBinding.ResizeFeedbackStreams(slot, count, sampleRate);
}

const MidiControllerParam& BaseController::GetMidiControllerParam(std::uint32_t slot, std::size_t index) const
{
    return mControllerRecords.Get(slot, index);
}

void BaseController::FillMidiControllerRecords(std::uint32_t slot, const std::string& name, bool found)
{
    mControllerRecords.Fill(slot, name, found);
}

} // namespace Velkaro::WrapperLib
