#include "wrapperlib/src/vst3/collaborators/PartEnginePreload.h"

#include "wrapperlib/src/contents/ContentLoader.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/params/Preferences.h"
#include "wrapperlib/src/remote/RemoteController.h"
#include "wrapperlib/src/velkaroprocessor/PlugInHandler.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"
#include "wrapperlib/src/velkaroprocessor/ProcessorDescriptors.h"
#include "wrapperlib/src/vst3/collaborators/ControllerParamLinks.h"
#include "wrapperlib/src/vst3/collaborators/ControllerPreferences.h"
#include "wrapperlib/src/vst3/collaborators/ControllerProcessingObjects.h"
#include "wrapperlib/src/vst3/collaborators/FeedbackStreamBinding.h"
#include "wrapperlib/src/vst3/collaborators/PartControllerRecords.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/preset/InstrumentTable.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/MultiThreadLoader.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "basictools/Timing.h"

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

// The instrument table's name of an id; empty for none (0).
std::string InstrumentNameOf(std::int32_t instrumentId)
{
    return instrumentId > 0 ? JuceVelkaroLib::GetInstrumentName(static_cast<std::uint32_t>(instrumentId))
                            : std::string();
}

} // namespace

void PartEnginePreload::Preload(std::uint32_t slot, std::int32_t instrumentId)
{
    if (slot != 1 && slot != 2)
        return;
    const std::string name = InstrumentNameOf(instrumentId);
    if (name == mParts.slots[slot].mInstrumentName)
    {
        mCalls.setSlotActive(slot, instrumentId);
        return;
    }
    // How long the preload took is logged when it ends, on every path.
    const CTiming timing("Preload Engine " + name, CLog::Notice, true);
    ReleaseOutgoing(slot, name);
    const std::int32_t processorId =
        instrumentId != 0 ? CSingleton<ProcessorDescriptors>::GetInstance()->FindByFullName(name).mIndex : -1;
    MainResourcesFolderScope resourcesFolder;
    std::string path;
    const bool found =
        !name.empty() && CSingleton<Resources>::GetInstance()->FindFile(name + ".xml", path, false);
    if (found)
        CSingleton<Resources>::GetInstance()->AddNewResourcesPath(GetParentFolder(path));
    if (found && !LoadContents(instrumentId, path))
    {
        LeaveEmpty(slot);
        return;
    }
    BuildIncoming(slot, name, instrumentId, processorId, found);
    mCalls.setSlotActive(slot, instrumentId);
}

void PartEnginePreload::ReleaseOutgoing(std::uint32_t slot, const std::string& name)
{
    ControllerSlot& record = mParts.slots[slot];
    // The outgoing instrument keeps what its user set.
    if (!record.mInstrumentName.empty())
        mParts.preferences.GetPreferences(slot).Save();
    if (PlugInsManager* plugIns = mParts.processing.GetPlugInsManager())
    {
        if (ProcessDataManager* data = mParts.processing.GetProcessDataManager())
            data->ClearSlotQueues(slot);
        plugIns->InitPlugin(-1, slot, 0);
    }
    // The held preset no longer has this part, and the part's GUI goes
    // before the parameters its widgets are bound to.
    if (mParts.presetManager != nullptr)
        mParts.presetManager->RemovePartSlot(slot);
    mCalls.closeSlotGui(slot);
    record.mInstrumentName = name;

    // The actions go, and the samples manager leaves the editor's popup
    // before it is destroyed.
    mCalls.destroyActions(slot);
}

void PartEnginePreload::LeaveEmpty(std::uint32_t slot)
{
    // Its actions, samples manager and processor are gone already: the
    // slot is left empty rather than half an instrument.
    ControllerSlot& record = mParts.slots[slot];
    record.mInstrumentName.clear();
    record.mInstrumentId = 0;
    mCalls.createParameters(slot, -1);
    mCalls.selectVoiceLimiter(slot, 0);
    mCalls.setSlotActive(slot, 0);
}

void PartEnginePreload::BuildIncoming(std::uint32_t slot, const std::string& name, std::int32_t instrumentId,
                                      std::int32_t processorId, bool found)
{
    mParts.slots[slot].mInstrumentId = instrumentId;
    mCalls.createParameters(slot, found ? instrumentId : -1);
    if (name.empty())
    {
        mCalls.selectVoiceLimiter(slot, 0);
    }
    else
    {
        mCalls.createActions(slot, name);
        mCalls.selectVoiceLimiter(slot, static_cast<std::uint32_t>(instrumentId));
        StartProcessor(slot, processorId, instrumentId);
        mParts.controllerRecords.Fill(slot, name, found);
        // The part's preferences follow its instrument, in the user's own
        // configuration folder like the instrument's.
        mParts.preferences.GetPreferences(slot).SetPrefFilePath(GetUserConfigFolder() + "Tavorin/Parts/" +
                                                                name + "/resources");
    }
    mParts.paramLinks.UpdateSlotParamLinks(slot);
    // Console commands name the new instrument's parameters afresh.
    if (mParts.remoteController != nullptr)
        mParts.remoteController->ClearParamNamesSet(static_cast<int>(slot));
}

bool PartEnginePreload::LoadContents(std::int32_t instrumentId, const std::string& path)
{
    auto* instruments = CSingleton<InstrumentParamDescArray>::GetInstance();
    instruments->Resize(static_cast<std::size_t>(instrumentId) + 1);
    ContentLoader loader(static_cast<std::uint32_t>(instrumentId), {});
    if (loader.Load(path, mParts.hostName) == MultiThreadLoader::kFailed)
    {
        GetLogger().Log("param", CLog::Error, "The parameter file '", path,
                        "' has not been parsed correctly");
        return false;
    }
    // A part's parameters are never MIDI-assignable: the main instrument's
    // controllers reach them through their own links.
    auto& tables = instruments->GetAt(static_cast<std::size_t>(instrumentId));
    for (std::uint32_t index = 0; index < tables.GetVstParamCount(); ++index)
        tables.GetDescriptor(index).mMidiAssignable = 0;
    return true;
}

void PartEnginePreload::StartProcessor(std::uint32_t slot, std::int32_t processorId,
                                       std::int32_t instrumentId)
{
    PlugInsManager* plugIns = mParts.processing.GetPlugInsManager();
    if (plugIns == nullptr)
        return;
    ProcessDataManager* data = mParts.processing.GetProcessDataManager();
    if (data != nullptr)
        data->ClearSlotQueues(slot);
    plugIns->InitPlugin(processorId, slot, instrumentId);
    // What the part's engine hears next starts from its parameters.
    if (data != nullptr)
        data->InitSlotParameterCache(slot);
    if (slot >= plugIns->GetSlotCount())
        GetLogger().Log("process", CLog::Error, "invalid processor slot id");
    else if (PlugInHandler* handler = plugIns->GetHandler(slot); handler != nullptr && data != nullptr)
        mParts.streams.ResizeFeedbackStreams(slot, handler->GetFeedbackStreamCount(),
                                             data->GetFeedbackStreamsSampleRate());
}

} // namespace Velkaro::WrapperLib
