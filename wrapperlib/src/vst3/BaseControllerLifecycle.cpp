// Initialisation and termination of the plug-in object, step by step.
#include "wrapperlib/src/vst3/BaseController.h"

#include "wrapperlib/src/params/ConvertUtf8ToUtf16.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsMixer.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"
#include "wrapperlib/src/vst3/BaseControllerMessageListener.h"
#include "wrapperlib/src/vst3/LivePluginObjects.h"
#include "wrapperlib/src/vst3/collaborators/GuiToolkitShare.h"
#include "wrapperlib/src/vst3/collaborators/HostApplicationDetector.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"

#include "pluginterfaces/vst/ivsthostapplication.h"

#include <exception>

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

} // namespace

struct BaseController::Lifecycle
{
    static tresult AnswerRepeatedInitialize(BaseController& self)
    {
        // An ordinary host that calls again gets the instance as it is. The
        // wrappers call again on purpose and are told that the instance
        // already holds a host: it keeps its message listener and hardware
        // output, which the processing side points at, rather than having
        // them replaced under it.
        if (!self.IsRepeatingWrapper())
            return kResultOk;
        GetLogger().Log("init", CLog::Debug, "In : ", "BaseController", ":", __LINE__, " [ ", "initialize",
                        " ] ");
        GetLogger().Log("description", CLog::Notice, "VST3 32 bits");
        return kResultFalse;
    }

    // The listeners, the folders, the host's name, the contents, slot 0's
    // parameters, units, actions and buses, and the processing objects;
    // false when the contents or the parameters fail.
    static bool BuildInstrument(BaseController& self, FUnknown* context)
    {
        self.mTerminated.store(false, std::memory_order_release);
        self.CreateMessageListener();
        self.mHardwareOutput.Create(self.GetPreferences(0));

        const std::string resourcesFolder = GetParentFolder(self.GetParamXML());
        GetLogger().Log("description", CLog::Notice, "Set Resources Folder to : ", resourcesFolder);
        if (!resourcesFolder.empty())
            ControllerResources().SetResourcesFolder(resourcesFolder);
        self.PrepareUserFolders();

        self.mHostApplicationName = HostNameOf(context);
        GetLogger().Log("init", CLog::Notice, "Host application : ",
                        HostApplicationDetector::GetHostDescription(self.DetectHostApplication()), " (",
                        self.mHostApplicationName, ")");
        if (!self.LoadContents())
            return false;
        self.mSlots[0].mInstrumentId = kThisInstrumentId;

        if (!self.CreateAndAddAllParameters(0, 0))
            return false;
        self.CreateUnitsAndProgramList();
        self.CreateAndAddAllParamActions(0, std::string());

        self.addAudioOutput(STR16("Stereo Out"), Vst::SpeakerArr::kStereo);
        self.addEventInput(STR16("Midi In"), 16);
        self.InitProcessing();
        self.SelectVoiceLimiterInstrument(0, static_cast<std::uint32_t>(kThisInstrumentId));
        return true;
    }

    static void PlayInitialPreset(BaseController& self)
    {
        // Bind slot 0 to its engine first (it then holds the contents'
        // defaults), then play the initial preset over it.
        self.mLoadingPreset.store(true, std::memory_order_release);
        self.BindSlotParameters(0);
        self.mPendingStateApplied = self.LoadInitialPreset();
        self.mLoadingPreset.store(false, std::memory_order_release);
        // Two silent blocks hand the preset's sample request to the engine's
        // loader now, so the file loads while the host finishes its set-up.
        // The second one reads back the values the engine sets itself: a
        // fresh instance shows and saves them as it does after playing,
        // before the host reads any value.
        if (self.GetPlugInsMixer())
        {
            self.PrimeEngine(1, Vst::kRealtime);
            self.GetPlugInsMixer()->ReadBackOnNextBlock();
            self.PrimeEngine(1, Vst::kRealtime);
            RunOnMessageThread(
                [&self]
                {
                    self.mEngineReadouts.Apply();
                    self.ReportEngineValuesAsDefaults();
                });
        }
    }

    // The preset side and what needs it: slot 0's mappings, the reserved
    // listeners, the MIDI configurations and the hardware controllers. The
    // current controller's name.
    static std::string ConnectPresetSide(BaseController& self)
    {
        self.CreatePresetSide();
        self.mPresetSide.CreatePresetBrowser(
            self.GetGUIXML(), kThisInstrumentId,
            [&self](const std::string& databasePath, std::vector<std::string> names)
            { self.CreatePresetBrowserController(databasePath, std::move(names)); });
        // The main slot's parameters came before the preset manager.
        self.LoadSlotMappings(0);
        self.RegisterReservedListeners(true);
        self.LoadMidiPreferenceFiles();
        std::string controllerName = self.mHardwareOutput.LoadControllers(
            self.GetControllersMidiXML(), self.GetFunParamNameToId(0), self, self.GetPreferences(0));
        // The keyboard's filter display starts on its first filter.
        self.mPresetManager->SetHardwareFilterDisplay(0);
        return controllerName;
    }

    // The instance opened for the host: the macros, the part slots, the
    // session's statistics, the engine's output and the program worker.
    static void OpenForHost(BaseController& self, const std::string& controllerName)
    {
        self.OnInitializeDone();
        self.mReady.store(true, std::memory_order_release);
        self.mParamMappingMgr.SetEnabled(true);
        // The macro lines write their targets one parameter at a time, each
        // under the message lock: one hold of the lock for all of them spares
        // a round trip to the message thread per write.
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
        // "SlotActive1" and the parameter after it stand for part slots 1
        // and 2; slot 0 always plays.
        for (std::uint32_t s = 1; s < kSlotCount; ++s)
            self.SetSlotActive(s, self.mSlots[s].mInstrumentId);
        const HostKind host = self.GetHostKind();
        self.mPresetManager->SetStatistic("Session", "HostDescription",
                                          HostApplicationDetector::GetHostDescription(host));
        self.mPresetManager->SetStatistic("Session", "Controller", controllerName);
        // This host plays the engine's MIDI output back into the instrument.
        if (host == HostKind::DigitalPerformer && self.GetProcessDataManager())
            self.GetProcessDataManager()->SetMidiOutputEnabled(false);
        // A fresh instance plays its initial preset unmodified; setting up
        // the slots is not an edit.
        self.mState.SetPresetModified(false);
        // The host may initialise off the message thread, whose timer hands
        // over the engine's output: it does so only from here on.
        self.mEngineOutputOpen.store(true, std::memory_order_release);
        // Its first tick prepares the factory programs for the audio thread.
        self.WakeEngineOutputTick(true);
        // The blocks' program changes load on the worker whenever no message
        // loop runs to load them.
        ProgramLoadWorker::Instance().Attach(self.mProgramWorker);
    }

    // The editor, the preset side, the processing objects and the listeners
    // go, in that order.
    static void ReleaseEditorAndEngine(BaseController& self)
    {
        self.mOutputHWDisplay.SendDisplayText(std::string());
        self.SaveMidiPreferenceFile();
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
        self.ReleasePresetSide();
        self.ReleaseProcessing();
        self.mHardwareOutput.ReleaseListeners();
        self.RegisterReservedListeners(false);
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
            self.SelectVoiceLimiterInstrument(s, 0);
        }
        for (std::uint32_t s = 0; s < kSlotCount; ++s)
        {
            auto& slot = self.mSlots[s];
            while (!slot.mInternalParameters.empty())
                slot.mInternalParameters.pop_back();
            while (!slot.mVstParameters.empty())
                slot.mVstParameters.pop_back();
            slot.mInstrumentName.clear();
        }
        // Values a host thread queued have nothing left to reach: applying
        // them now would notify what the teardown above already destroyed.
        self.mHostValues.DropQueued();
        self.mHostOrder.clear();
        self.mHostParams.clear();
        self.mMidiCCHelpers.Reset(MidiCCHelpers::kNoHelpers);
        self.RemoveAllUnitsAndProgramLists();
    }
};

tresult PLUGIN_API BaseController::initialize(FUnknown* context)
{
    if (IsInitialized())
        return Lifecycle::AnswerRepeatedInitialize(*this);
    try
    {
        GetLogger().Log("init", CLog::Debug, "In : ", "BaseController", ":", __LINE__, " [ ", "initialize",
                        " ] ");
        GetLogger().Log("description", CLog::Notice, "VST3 32 bits");
        // The toolkit's own parts draw as the rest of the GUI does, for every
        // instance of the process.
        GuiToolkitShare::Join();

        // The base keeps the host context and refuses a second one.
        if (SingleComponentEffect::initialize(context) != kResultOk)
            return kResultFalse;
        LivePluginObjects::Add(this);
        if (!Lifecycle::BuildInstrument(*this, context))
            return kResultFalse;
        Lifecycle::PlayInitialPreset(*this);
        const std::string controllerName = Lifecycle::ConnectPresetSide(*this);
        Lifecycle::OpenForHost(*this, controllerName);
        GetLogger().Log("init", CLog::Debug, "Out : ", "BaseController", ":", __LINE__, " [ ", "initialize",
                        " ] ");
        return kResultOk;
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
        GetLogger().Log("exit", CLog::Debug, "In : ", "BaseController", ":", __LINE__, " [ ", "terminate",
                        " ] ");
        mTerminated.store(true, std::memory_order_release);
        mEngineOutputOpen.store(false, std::memory_order_release);
        // No program loads on the worker once the teardown starts.
        ProgramLoadWorker::Instance().Detach(mProgramWorker);
        // Work still queued for the object is dropped from here on.
        ReleaseMessageListener();
        Lifecycle::ReleaseEditorAndEngine(*this);
        Lifecycle::ReleaseSlots(*this);
        GetLogger().Log("exit", CLog::Debug, "Out : ", "BaseController", ":", __LINE__, " [ ", "terminate",
                        " ] ");
        const tresult result = SingleComponentEffect::terminate();
        mReady.store(false, std::memory_order_release);
        GuiToolkitShare::Leave(this);
        return result;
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
