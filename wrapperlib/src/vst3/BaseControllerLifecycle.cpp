// Initialisation, termination and destruction of the plug-in object, step
// by step.
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/BaseControllerSteps.h"

#include "wrapperlib/src/params/ConvertUtf8ToUtf16.h"
#include "wrapperlib/src/params/HostApplicationDetector.h"
#include "wrapperlib/src/velkaroprocessor/EngineWarmUp.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsMixer.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"
#include "wrapperlib/src/vst3/BaseControllerMessageListener.h"
#include "wrapperlib/src/vst3/LivePluginObjects.h"
#include "wrapperlib/src/vst3/collaborators/GuiToolkitShare.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"
#include "wrapperlib/src/vst3/collaborators/SlotParameterMaker.h"

#include "jucevelkarolib/src/preset/FactoryContent.h"

#include "basictools/Library.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"

#include "pluginterfaces/vst/ivsthostapplication.h"

#include <cerrno>
#include <exception>
#include <sys/stat.h>
#include <unistd.h>

namespace Velkaro::WrapperLib
{
namespace
{

using namespace Steinberg;

Resources& ControllerResources()
{
    return *CSingleton<Resources>::GetInstance();
}

std::string HostNameOf(FUnknown* context)
{
    if (context == nullptr)
        return {};
    FUnknownPtr<Vst::IHostApplication> host(context);
    if (!host)
        return {};
    Vst::String128 name{};
    if (host->getName(name) != kResultOk)
        return {};
    std::u16string wide;
    for (std::size_t i = 0; i < 128 && name[i] != 0; ++i)
        wide.push_back(static_cast<char16_t>(name[i]));
    return ConvertUtf16ToUtf8(wide);
}

// Creates folder (and its parents) private to the user; an existing folder
// is narrowed to 0700 when it is ours, so an older world-writable copy is
// mended rather than kept.
bool EnsurePrivateFolder(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::string path;
    std::size_t start = 0;
    while (start <= folder.size())
    {
        const auto slash = folder.find('/', start);
        path = folder.substr(0, slash == std::string::npos ? folder.size() : slash);
        if (!path.empty())
        {
            if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    struct stat status
    {
    };
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    if (status.st_uid == ::getuid() && (status.st_mode & 0077) != 0)
        ::chmod(folder.c_str(), 0700);
    return true;
}

} // namespace

struct BaseController::Lifecycle
{
    static void PrepareUserFolders(BaseController& self)
    {
        // The per-user folder of temporary settings. It lives under the user's
        // configuration folder, never inside the (possibly shared) bundle, and is
        // private to the user: other users must not plant or read its files.
        const std::string folder = GetUserConfigFolder() + "Tavorin/tmp";
        if (!EnsurePrivateFolder(folder))
            GetLogger().Log("init", CLog::Warning, "Cannot create the private folder ", folder);
        self.mCollab->mMidiMapping.SetPrivateFolder(folder);
    }

    static bool LoadInitialPreset(BaseController& self)
    {
        // The factory "Init" preset from the resources: a fresh instance plays
        // at once. Without it the contents file's defaults stand.
        JuceVelkaroLib::PresetData preset;
        if (!JuceVelkaroLib::FactoryContent::LoadInitPreset(preset))
        {
            GetLogger().Log("init", CLog::Error, "Load preset failed [File not found] ", "\n[LOG] ## ",
                            "initPresetPath", " = ", JuceVelkaroLib::FactoryContent::kInitPresetResource);
            return true;
        }
        self.mInitPresetData = std::move(preset);
        return self.setStateFromPresetData(self.mInitPresetData, false) == 0;
    }

    static void ReportEngineValuesAsDefaults(BaseController& self)
    {
        // A value the engine sets itself (a zone's envelope as its zone settings
        // drive it, an effect's mix) starts where the engine put it, not at its
        // table's default: that is the default the host is told, the value a
        // reset to the default finds.
        if (!self.mDescProxy.IsSlotMapped(0))
            return;
        const std::vector<VstParam*>& params = self.mCollab->mHostParamTable.ById();
        for (std::uint32_t id = 0; id < params.size(); ++id)
            if (VstParam* param = params[id];
                param != nullptr && HostingParamViews::IsShownOnly(id, self.mDescProxy.GetDescriptor(id)))
                param->SetHostDefault(param->getNormalized());
    }

    // The host is one of the wrapper programs that call initialize again on
    // an initialised instance (the VST2, audio-unit, standalone and AAX ones).
    static bool IsRepeatingWrapper(BaseController& self)
    {
        return self.mHostApplicationName == kVst2WrapperHostName ||
               self.mHostApplicationName == kAudioUnitWrapperHostName ||
               self.mHostApplicationName == kStandaloneHostName || self.IsAAXWrapper();
    }

    static void CreateUnitsAndProgramList(BaseController& self)
    {
        self.addUnit(
            new Vst::Unit(STR16("Root"), Vst::kRootUnitId, Vst::kNoParentUnitId, Vst::kNoProgramListId));
        self.addUnit(new Vst::Unit(STR16("Program"), 1, Vst::kRootUnitId, 0));
        // The host's preset menu lists the factory presets; choosing one (or a
        // program change) loads it (HostProgramChanges::SelectProgram).
        const std::string resources = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
        const std::vector<FactoryProgram>& programs = self.mCollab->mProgramChanges.ListPrograms(
            resources.empty() ? std::string() : resources + "Presets/Tavorin/Factory");
        auto* list = new Vst::ProgramList(STR16("ProgramList"), 0, 1);
        std::vector<std::string> titles;
        titles.reserve(programs.size());
        for (const FactoryProgram& program : programs)
        {
            titles.push_back(program.GetTitle());
            const std::u16string title = ConvertUtf8ToUtf16(titles.back());
            Vst::String128 wide{};
            for (std::size_t i = 0; i < title.size() && i < 127; ++i)
                wide[i] = static_cast<Vst::TChar>(title[i]);
            list->addProgram(wide);
        }
        self.addProgramList(list);
        ChooseAmongPrograms(self, titles);
    }

    // The program-change parameters step through the host's program list as
    // a host sends its programs (p / (count - 1)) and read as the program a
    // value loads, before the host reads their infos; they start at the
    // program of the preset an instance starts with.
    static void ChooseAmongPrograms(BaseController& self, const std::vector<std::string>& titles)
    {
        const std::optional<double> init = self.mCollab->mProgramChanges.InitProgramValue();
        const HostParamTable& hostParams = self.mCollab->mHostParamTable;
        for (std::size_t rank = 0; rank < hostParams.HostCount(); ++rank)
        {
            VstParam* param = hostParams.InHostOrder(rank);
            std::int32_t channel = -1;
            if (!param || !self.mCollab->mProgramChanges.IsProgramChangeParam(param->GetId(), channel))
                continue;
            param->ChooseAmong(titles);
            if (init)
            {
                param->SetHostDefault(*init);
                param->PublishHostValue(*init);
            }
        }
    }

    // The configurations beside the resources, then the instance's last
    // ones; written back only by an initialised instance.
    static void LoadMidiPreferenceFiles(BaseController& self)
    {
        self.mCollab->mMidiMapping.LoadMidiPreferenceFiles(
            GetParentFolder(self.mCollab->mDescriptionFiles.GetParamXML()));
    }

    static void SaveMidiPreferenceFile(BaseController& self)
    {
        if (self.IsInitialized())
            self.mCollab->mMidiMapping.SaveMidiPreferenceFile();
    }

    static tresult AnswerRepeatedInitialize(BaseController& self)
    {
        // An ordinary host that calls again gets the instance as it is. The
        // wrappers call again on purpose and are told that the instance
        // already holds a host: it keeps its message listener and hardware
        // output, which the processing side points at, rather than having
        // them replaced under it.
        if (!IsRepeatingWrapper(self))
            return kResultOk;
        GetLogger().Log("init", CLog::Debug, "In : ", "BaseController", ":", __LINE__, " [ ", "initialize",
                        " ] ");
        GetLogger().Log("description", CLog::Notice, "VST3 32 bits");
        return kResultFalse;
    }

    // The resources beside the contents file, the user's folders and the
    // host's name.
    static void PlaceFoldersAndHost(BaseController& self, FUnknown* context)
    {
        const std::string resourcesFolder = GetParentFolder(self.mCollab->mDescriptionFiles.GetParamXML());
        GetLogger().Log("description", CLog::Notice, "Set Resources Folder to : ", resourcesFolder);
        if (!resourcesFolder.empty())
            ControllerResources().SetResourcesFolder(resourcesFolder);
        PrepareUserFolders(self);

        self.mHostApplicationName = HostNameOf(context);
        GetLogger().Log("init", CLog::Notice, "Host application : ",
                        HostApplicationDetector::GetHostDescription(self.DetectHostApplication()), " (",
                        self.mHostApplicationName, ")");
    }

    // The listeners, the folders, the host's name, the contents, slot 0's
    // parameters, units, actions and buses, and the processing objects;
    // false when the contents or the parameters fail.
    static bool BuildInstrument(BaseController& self, FUnknown* context)
    {
        self.mIsTerminating.store(false, std::memory_order_release);
        MessageSteps::CreateMessageListener(self);
        self.mCollab->mHardwareOutput.CreateOutputMidiManager(self.mCollab->mPreferences.GetPreferences(0));
        PlaceFoldersAndHost(self, context);
        if (!self.LoadContents())
            return false;
        self.mSlots[0].mInstrumentId = kThisInstrumentId;

        if (!self.CreateAndAddAllParameters(0, 0))
            return false;
        CreateUnitsAndProgramList(self);
        self.CreateAndAddAllParamActions(0, std::string());

        self.addAudioOutput(STR16("Stereo Out"), Vst::SpeakerArr::kStereo);
        self.addEventInput(STR16("Midi In"), 16);
        ProcessingSteps::InitProcessing(self);
        ActionSteps::SelectVoiceLimiterInstrument(self, 0, static_cast<std::uint32_t>(kThisInstrumentId));
        return true;
    }

    static void PlayInitialPreset(BaseController& self)
    {
        // Bind slot 0 to its engine first (it then holds the contents'
        // defaults), then play the initial preset over it.
        self.mLoadingPreset.store(true, std::memory_order_release);
        self.BindSlotParameters(0);
        self.mPendingStateApplied = LoadInitialPreset(self);
        self.mLoadingPreset.store(false, std::memory_order_release);
        // Two silent blocks hand the preset's sample request to the engine's
        // loader now, so the file loads while the host finishes its set-up.
        // The second one reads back the values the engine sets itself: a
        // fresh instance shows and saves them as it does after playing,
        // before the host reads any value.
        if (self.mCollab->mProcessing.GetPlugInsMixer())
        {
            ProcessingSteps::PrimeEngine(self, 1, Vst::kRealtime);
            self.mCollab->mProcessing.GetPlugInsMixer()->ReadBackOnNextBlock();
            ProcessingSteps::PrimeEngine(self, 1, Vst::kRealtime);
            RunOnMessageThread(
                [&self]
                {
                    self.mCollab->mEngineReadouts.Apply();
                    ReportEngineValuesAsDefaults(self);
                });
        }
    }

    // The preset side and what needs it: slot 0's mappings, the reserved
    // listeners, the MIDI configurations and the hardware controllers. The
    // current controller's name.
    static std::string ConnectPresetSide(BaseController& self)
    {
        PresetSideSteps::CreatePresetSide(self);
        self.mPresetSide.CreatePresetBrowser(
            self.mCollab->mDescriptionFiles.GetGUIXML(), kThisInstrumentId,
            [&self](const std::string& databasePath, std::vector<std::string> names)
            { self.CreatePresetBrowserController(databasePath, std::move(names)); });
        // The main slot's parameters came before the preset manager.
        SlotParameterSteps::LoadSlotMappings(self, 0);
        SlotParameterSteps::RegisterReservedListeners(self, true);
        LoadMidiPreferenceFiles(self);
        std::string controllerName = self.mCollab->mHardwareOutput.LoadControllers(
            self.mCollab->mDescriptionFiles.GetControllersMidiXML(), self.GetFunParamNameToId(0), self,
            self.mCollab->mPreferences.GetPreferences(0));
        // The keyboard's filter display starts on its first filter.
        self.mPresetManager->SetHardwareFilterDisplay(0);
        return controllerName;
    }

    // Slot 0's macro lines write their targets one parameter at a time, each
    // under the message lock: one hold of the lock for all of them spares a
    // round trip to the message thread per write. A failure is passed on.
    static void UpdateMacros(BaseController& self)
    {
        std::exception_ptr macroFault;
        RunOnMessageThread(
            [&]
            {
                try
                {
                    self.mParamMappingMgr.UpdateMacrosFromParameters(0);
                }
                catch (...)
                {
                    macroFault = std::current_exception();
                }
            });
        if (macroFault)
            std::rethrow_exception(macroFault);
    }

    // The instance opened for the host: the macros, the part slots, the
    // session's statistics, the engine's output and the program worker.
    static void OpenForHost(BaseController& self, const std::string& controllerName)
    {
        self.OnInitializeDone();
        self.mIsInitialized.store(true, std::memory_order_release);
        self.mParamMappingMgr.SetEnabled(true);
        UpdateMacros(self);
        // "SlotActive1" and the parameter after it stand for part slots 1
        // and 2; slot 0 always plays.
        for (std::uint32_t s = 1; s < kSlotCount; ++s)
            self.SetSlotActive(s, self.mSlots[s].mInstrumentId);
        const HostKind host = self.GetHostKind();
        self.mPresetManager->SetStatistic("Session", "HostDescription",
                                          HostApplicationDetector::GetHostDescription(host));
        self.mPresetManager->SetStatistic("Session", "Controller", controllerName);
        // This host plays the engine's MIDI output back into the instrument.
        if (host == HostKind::DigitalPerformer && self.mCollab->mProcessing.GetProcessDataManager())
            self.mCollab->mProcessing.GetProcessDataManager()->SetMidiOutputEnabled(false);
        // A fresh instance plays its initial preset unmodified; setting up
        // the slots is not an edit.
        self.mCollab->mState.SetPresetModified(false);
        // The host may initialise off the message thread, whose timer hands
        // over the engine's output: it does so only from here on.
        self.mEngineOutputOpen.store(true, std::memory_order_release);
        // Its first tick prepares the factory programs for the audio thread.
        self.WakeEngineOutputTick(true);
        // The blocks' program changes load on the worker whenever no message
        // loop runs to load them.
        ProgramLoadWorker::Instance().Attach(self.mCollab->mProgramWorker);
    }

    // The editor, the preset side, the processing objects and the listeners
    // go, in that order.
    static void ReleaseEditorAndEngine(BaseController& self)
    {
        self.mOutputHWDisplay.SendDisplayText(std::string());
        SaveMidiPreferenceFile(self);
        // The GUI goes before the preset side: the browser's views hold the
        // browser controller the preset manager owns, and some reach it from
        // their destructors. The display's refresh of an edit, due on the
        // message thread, stops first: it sets parameters whose listener
        // sets the steps below empty on this thread.
        RunOnMessageThread(
            [&self]
            {
                self.mOutputHWDisplay.StopRefresh();
                self.ReleaseGui();
            });
        PresetSideSteps::ReleasePresetSide(self);
        ProcessingSteps::ReleaseProcessing(self);
        self.mCollab->mHardwareOutput.ReleaseListeners();
        SlotParameterSteps::RegisterReservedListeners(self, false);
        self.mParamMappingMgr.Shutdown();
    }

    // The slots' actions and parameters, the queued host values and the
    // host's units.
    static void ReleaseSlots(BaseController& self)
    {
        // Actions leave their parameters' listener sets while those exist.
        for (std::uint32_t s = 0; s < kSlotCount; ++s)
        {
            self.DestroyParamActions(s);
            ActionSteps::SelectVoiceLimiterInstrument(self, s, 0);
        }
        for (std::uint32_t s = 0; s < kSlotCount; ++s)
        {
            auto& slot = self.mSlots[s];
            SlotParameterMaker::ReleaseLastFirst(slot.mInternalParameters);
            SlotParameterMaker::ReleaseLastFirst(slot.mVstParameters);
            slot.mInstrumentName.clear();
        }
        // Values a host thread queued have nothing left to reach: applying
        // them now would notify what the teardown above already destroyed.
        self.mCollab->mHostValues.DropQueued();
        self.mCollab->mHostParamTable.Clear();
        self.mCollab->mMidiCCHelpers.Reset(MidiCCHelpers::kNoHelpers);
        self.RemoveAllUnitsAndProgramLists();
    }

    // initialize's steps, once the object is not initialised yet; what
    // throws out of them is initialize's to catch.
    static tresult Start(BaseController& self, FUnknown* context)
    {
        GetLogger().Log("init", CLog::Debug, "In : ", "BaseController", ":", __LINE__, " [ ", "initialize",
                        " ] ");
        GetLogger().Log("description", CLog::Notice, "VST3 32 bits");
        // The toolkit's own parts draw as the rest of the GUI does, for every
        // instance of the process.
        GuiToolkitShare::Join();

        // The base keeps the host context and refuses a second one.
        if (self.SingleComponentEffect::initialize(context) != kResultOk)
            return kResultFalse;
        LivePluginObjects::Add(&self);
        if (!BuildInstrument(self, context))
            return kResultFalse;
        PlayInitialPreset(self);
        const std::string controllerName = ConnectPresetSide(self);
        OpenForHost(self, controllerName);
        GetLogger().Log("init", CLog::Debug, "Out : ", "BaseController", ":", __LINE__, " [ ", "initialize",
                        " ] ");
        return kResultOk;
    }

    // terminate's steps; what throws out of them is terminate's to catch.
    static tresult Stop(BaseController& self)
    {
        GetLogger().Log("exit", CLog::Debug, "In : ", "BaseController", ":", __LINE__, " [ ", "terminate",
                        " ] ");
        self.mIsTerminating.store(true, std::memory_order_release);
        self.mEngineOutputOpen.store(false, std::memory_order_release);
        // No program loads on the worker once the teardown starts.
        ProgramLoadWorker::Instance().Detach(self.mCollab->mProgramWorker);
        // Work still queued for the object is dropped from here on.
        MessageSteps::ReleaseMessageListener(self);
        ReleaseEditorAndEngine(self);
        ReleaseSlots(self);
        GetLogger().Log("exit", CLog::Debug, "Out : ", "BaseController", ":", __LINE__, " [ ", "terminate",
                        " ] ");
        const tresult result = self.SingleComponentEffect::terminate();
        self.mIsInitialized.store(false, std::memory_order_release);
        GuiToolkitShare::Leave(&self);
        return result;
    }

    // What terminate would have released, for an object a host destroys
    // without it: the undo walk, the engine, the GUI, the preset side, the
    // listener and the actions, each before the members it works on go.
    static void ReleaseUnterminated(BaseController& self)
    {
        StopUnterminatedUndoAndEngine(self);
        // Toolkit components go on the message thread, before the parameters
        // their controllers listen to.
        RunOnMessageThread(
            [&self]
            {
                self.mOutputHWDisplay.StopRefresh();
                self.ReleaseGui();
            });
        // Without terminate the preset browser's timers still fire on the
        // message thread and read the preferences: the preset side goes as
        // terminate lets it go, before the members it reads.
        if (self.mPresetManager)
            PresetSideSteps::ReleasePresetSide(self);
        MessageSteps::ReleaseMessageListener(self);
        ReleaseUnterminatedActionsAndUnits(self);
    }

    // No walk resumed on the message thread may run while, or after, the
    // members it works on go. A host that never called terminate still gets
    // its engine stopped before the parameters it reads go away, and the
    // mixer before the managers it was built over.
    static void StopUnterminatedUndoAndEngine(BaseController& self)
    {
        RunOnMessageThread([&self] { self.mUndoSystem.Close(); });
        try
        {
            ProcessingSteps::ReleaseProcessing(self);
        }
        catch (...)
        {
        }
    }

    // The actions listen to parameters: without terminate they are still
    // here, and go while the parameters they stop listening to still are.
    // Without terminate the program list still has this object as its
    // listener with the update handler; it stops listening here.
    static void ReleaseUnterminatedActionsAndUnits(BaseController& self)
    {
        for (SlotActions& slot : self.mCollab->mSlotActions)
        {
            slot.mParamActions.clear();
            slot.mSamplesManager.reset();
            slot.mPolyLimiter.reset();
        }
        self.RemoveAllUnitsAndProgramLists();
    }

    // The object leaves the process's list of live objects, and the last one
    // lets the process's USB watcher go.
    static void LeaveProcess(BaseController& self)
    {
        // Never leave a dangling entry behind for the next instance's count.
        LivePluginObjects::Remove(&self);
        // The hardware manager goes before the USB watcher it may reach through
        // the device registry: the last plug-in object lets the watcher go once
        // no registry listens to it any more.
        self.mCollab->mHardwareOutput.Release();
        if (LivePluginObjects::Count() == 0 && CRefCountedSingleton<MidiDevices>::PeekInstance() == nullptr &&
            Platform::UsbMidiDeviceManager::HasInstance())
            Platform::UsbMidiDeviceManager::DestroyInstance();
    }
};

BaseController::~BaseController()
{
    GetLogger().Log("exit", CLog::Debug, "In : ", "BaseController", ":", __LINE__, " [ ", "~BaseController",
                    " ] ", static_cast<const void*>(this), " FirstCtorLastDtor::Id ",
                    basictools::GetInstanceCount());
    ProgramLoadWorker::Instance().Detach(mCollab->mProgramWorker);
    // The view holds a reference on the object, so a view still registered
    // here means terminate never reset it; it is reported, not released.
    if (mCollab->mEditorGui.GetPlugView() != nullptr)
        GetLogger().Log("internal", CLog::Error, "assert fail  => ", "mPlugView == 0", "\n",
                        "at file : ", "BaseController", " +", __LINE__, "\n",
                        "PlugView should have been reset in terminate");
    Lifecycle::ReleaseUnterminated(*this);
    // The engine warm-up the process's first instance started ends with an
    // instance, never while the plug-in's library is unloaded: a host that
    // makes an instance and drops it at once (a scan) would otherwise join
    // a thread that may still be opening the engine library from within the
    // unload.
    EngineWarmUp::Process().Wait();
    Lifecycle::LeaveProcess(*this);
    // mBasicToolsUser, declared first, stops the utility library after every
    // other member is gone.
}

tresult PLUGIN_API BaseController::initialize(FUnknown* context)
{
    if (IsInitialized())
        return Lifecycle::AnswerRepeatedInitialize(*this);
    try
    {
        return Lifecycle::Start(*this, context);
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("internal", CLog::Error, "assert fail  => ", error.what(), "\n",
                        "at file : ", "BaseController", ":", __LINE__, "\n");
    }
    catch (...)
    {
        GetLogger().Log("internal", CLog::Error, "assert fail  => ", "false", "\n",
                        "at file : ", "BaseController", ":", __LINE__, "\n");
    }
    return kResultFalse;
}

tresult PLUGIN_API BaseController::terminate()
{
    try
    {
        return Lifecycle::Stop(*this);
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("internal", CLog::Error, "could not terminate with exception : ", error.what());
    }
    catch (...)
    {
        GetLogger().Log("internal", CLog::Error, "could not terminate");
    }
    return kResultFalse;
}

} // namespace Velkaro::WrapperLib
