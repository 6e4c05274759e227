// The plug-in object's lifetime (its release and destruction), its
// interfaces, the host's units and program list, and what initialisation
// reads: the user's folders, the host, the contents file, the initial preset.
#include "wrapperlib/src/vst3/BaseController.h"

#include "wrapperlib/src/params/Preferences.h"
#include "wrapperlib/src/remote/RemoteController.h"
#include "wrapperlib/src/vst3/collaborators/GuiToolkitShare.h"
#include "wrapperlib/src/vst3/collaborators/HostApplicationDetector.h"
#include "wrapperlib/src/vst3/collaborators/MessageThreadWait.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/declarativeui/GuiElementRegistry.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "wrapperlib/src/gui/JucedBaseView.h"
#include "wrapperlib/src/gui/JucedViewComp.h"
#include "wrapperlib/src/vst3/BaseControllerMessageListener.h"
#include "wrapperlib/src/vst3/collaborators/NKSColorUpdaterTimer.h"

#include "wrapperlib/src/contents/ContentLoader.h"
#include "wrapperlib/src/params/ConvertUtf8ToUtf16.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsMixer.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"
#include "wrapperlib/src/vst3/LivePluginObjects.h"

#include "jucevelkarolib/src/preset/FactoryContent.h"

#include "basictools/Library.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"

#include "platform/vst3/src/MessageThreadScope.h"

#include "pluginterfaces/vst/ivsthostapplication.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <sys/stat.h>
#include <unistd.h>

namespace Velkaro::WrapperLib
{
namespace
{

using namespace Steinberg;

// Why a binary found no contents file, and what to do about it. The binary
// finds its resources and its engine inside its bundle only
// (<name>.vst3/Contents/x86_64-linux/<name>.so); a host folder outside the
// bundle takes a link to that binary, never a copy.
std::string MissingContentsReason(const std::string& binary)
{
    const std::string product = RemoveFileExtension(StripLibPrefix(GetFileName(binary)));
    const std::string bundleFolder = "/Contents/x86_64-linux";
    const std::string folder = GetParentFolder(binary);
    const bool inBundle =
        folder.size() > bundleFolder.size() &&
        folder.compare(folder.size() - bundleFolder.size(), bundleFolder.size(), bundleFolder) == 0;
    std::string reason = product + ": the contents file " + product +
                         ".xml was not found for the plug-in binary " + binary +
                         ", so the plug-in refuses to load. ";
    if (inBundle)
        return reason + "The bundle " + GetParentFolder(GetParentFolder(folder)) +
               " is incomplete: install the whole bundle again.";
    std::string home;
    GetSpecialFolder(SpecialFolder::Home, home);
    const std::string installed =
        home + ".vst3/" + product + ".vst3/Contents/x86_64-linux/" + product + ".so";
    reason +=
        "The binary lies outside its bundle, where its resources and its engine are; a copy of it cannot "
        "find them. ";
    struct stat info;
    if (::stat(installed.c_str(), &info) == 0)
        return reason + "Replace the copy by a link to the installed bundle's binary: ln -sf " + installed +
               " " + binary;
    return reason + "Install the whole bundle (" + product +
           ".vst3) and link to its binary instead of copying it.";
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

BaseController::BasicToolsUser::BasicToolsUser()
{
    basictools::Initialize();
}

BaseController::BasicToolsUser::~BasicToolsUser()
{
    basictools::Terminate("Last Destructor BaseController");
}

Steinberg::uint32 PLUGIN_API BaseController::release()
{
    if (getRefCount() == 1)
    {
        mEngineOutputOpen.store(false, std::memory_order_release);
        // On the message thread, where the timer's ticks and their wake-ups
        // run: none is under way once this returns, and none comes after
        // (a wake-up the audio side asked for finds no one).
        RunOnMessageThread(
            [this]
            {
                if (GetProcessDataManager())
                    GetProcessDataManager()->StopTicks();
            });
    }
    return SingleComponentEffect::release();
}

BaseController::~BaseController()
{
    GetLogger().Log("exit", CLog::Debug, "In : ", "BaseController", ":", __LINE__, " [ ", "~BaseController",
                    " ] ", static_cast<const void*>(this), " FirstCtorLastDtor::Id ",
                    basictools::GetInstanceCount());
    ProgramLoadWorker::Instance().Detach(mProgramWorker);
    // The view holds a reference on the object, so a view still registered
    // here means terminate never reset it; it is reported, not released.
    if (GetPlugView() != nullptr)
        GetLogger().Log("internal", CLog::Error, "assert fail  => ", "mPlugView == 0", "\n",
                        "at file : ", "BaseController", " +", __LINE__, "\n",
                        "PlugView should have been reset in terminate");
    // No walk resumed on the message thread may run while, or after, the
    // members it works on go.
    RunOnMessageThread([this] { mUndoSystem.Close(); });
    // A host that never called terminate still gets its engine stopped
    // before the parameters it reads go away, and the mixer before the
    // managers it was built over.
    try
    {
        ReleaseProcessing();
    }
    catch (...)
    {
    }
    // Toolkit components go on the message thread, before the parameters
    // their controllers listen to.
    RunOnMessageThread(
        [this]
        {
            mOutputHWDisplay.StopRefresh();
            ReleaseGui();
        });
    // Without terminate the preset browser's timers still fire on the
    // message thread and read the preferences: the preset side goes as
    // terminate lets it go, before the members it reads.
    if (mPresetManager)
        ReleasePresetSide();
    ReleaseMessageListener();
    // The actions listen to parameters: without terminate they are still
    // here, and go while the parameters they stop listening to still are.
    for (SlotActions& slot : mSlotActions)
    {
        slot.mParamActions.clear();
        slot.mSamplesManager.reset();
        slot.mPolyLimiter.reset();
    }
    // Without terminate the program list still has this object as its
    // listener with the update handler; it stops listening here.
    RemoveAllUnitsAndProgramLists();
    // Never leave a dangling entry behind for the next instance's count.
    LivePluginObjects::Remove(this);
    // The hardware manager goes before the USB watcher it may reach through
    // the device registry: the last plug-in object lets the watcher go once
    // no registry listens to it any more.
    mHardwareOutput.Release();
    if (LivePluginObjects::Count() == 0 && CRefCountedSingleton<MidiDevices>::PeekInstance() == nullptr &&
        Platform::UsbMidiDeviceManager::HasInstance())
        Platform::UsbMidiDeviceManager::DestroyInstance();
    // mBasicToolsUser, declared first, stops the utility library after every
    // other member is gone.
}

bool BaseController::RunOnMessageThread(const std::function<void()>& fn)
{
    return Vst3::MessageThreadScope::runWithMessageLock(fn);
}

bool BaseController::HoldsMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread() ||
           manager->currentThreadHasLockedMessageManager() || Vst3::MessageThreadScope::isStandingIn();
}

void BaseController::PrepareUserFolders()
{
    // The per-user folder of temporary settings. It lives under the user's
    // configuration folder, never inside the (possibly shared) bundle, and is
    // private to the user: other users must not plant or read its files.
    const std::string folder = GetUserConfigFolder() + "Tavorin/tmp";
    if (!EnsurePrivateFolder(folder))
        GetLogger().Log("init", CLog::Warning, "Cannot create the private folder ", folder);
    mMidiMapping.SetPrivateFolder(folder);
}

HostKind BaseController::DetectHostApplication()
{
    return HostApplicationDetector::Detect();
}

void BaseController::CreateUnitsAndProgramList()
{
    addUnit(new Vst::Unit(STR16("Root"), Vst::kRootUnitId, Vst::kNoParentUnitId, Vst::kNoProgramListId));
    addUnit(new Vst::Unit(STR16("Program"), 1, Vst::kRootUnitId, 0));
    // The host's preset menu lists the factory presets; choosing one (or a
    // program change) loads it (HostProgramChanges::SelectProgram).
    const std::string resources = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
    const std::vector<FactoryProgram>& programs = mProgramChanges.ListPrograms(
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
    addProgramList(list);
    // The program-change parameters step through that list as a host sends
    // its programs (p / (count - 1)) and read as the program a value loads,
    // before the host reads their infos; they start at the program of the
    // preset an instance starts with.
    const std::optional<double> init = mProgramChanges.InitProgramValue();
    for (const auto& param : mHostOrder)
    {
        std::int32_t channel = -1;
        if (!param || !mProgramChanges.IsProgramChangeParam(param->GetId(), channel))
            continue;
        param->ChooseAmong(titles);
        if (init)
        {
            param->SetHostDefault(*init);
            param->PublishHostValue(*init);
        }
    }
}

void BaseController::ReportEngineValuesAsDefaults()
{
    // A value the engine sets itself (a zone's envelope as its zone settings
    // drive it, an effect's mix) starts where the engine put it, not at its
    // table's default: that is the default the host is told, the value a
    // reset to the default finds.
    if (!mDescProxy.IsSlotMapped(0))
        return;
    for (std::uint32_t id = 0; id < mHostParams.size(); ++id)
        if (VstParam* param = mHostParams[id];
            param != nullptr && IsShownOnly(id, mDescProxy.GetDescriptor(id)))
            param->SetHostDefault(param->getNormalized());
}

void BaseController::RemoveAllUnitsAndProgramLists()
{
    while (!units.empty())
        units.pop_back();
    // The edit controller base listens to every list it adds. A list that
    // goes with this object still listening leaves the process's update
    // handler an entry under a freed address: a later object allocated there
    // (a parameter of another instance) would send its change notices to
    // this object once it is gone.
    Steinberg::IDependent* self = static_cast<Vst::EditControllerEx1*>(this);
    while (!programLists.empty())
    {
        if (programLists.back())
            programLists.back()->removeDependent(self);
        programLists.pop_back();
    }
    programIndexMap.clear();
}

tresult PLUGIN_API BaseController::openAboutBox(TBool onlyCheck)
{
    if (onlyCheck)
        return kResultOk;
    if (GetPlugView() != nullptr)
        RunOnMessageThread([this] { GetPlugView()->OpenAbout(); });
    return kResultOk;
}

bool BaseController::IsAAXWrapper() const
{
    return mHostApplicationName == kAaxWrapperHostName;
}

bool BaseController::IsRepeatingWrapper() const
{
    return mHostApplicationName == kVst2WrapperHostName ||
           mHostApplicationName == kAudioUnitWrapperHostName || mHostApplicationName == kStandaloneHostName ||
           IsAAXWrapper();
}

tresult PLUGIN_API BaseController::getUnitByBus(Vst::MediaType, Vst::BusDirection, int32, int32,
                                                Vst::UnitID& unitId)
{
    unitId = 1;
    return kResultOk;
}

tresult PLUGIN_API BaseController::queryInterface(const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual(iid, Vst::IMidiMapping::iid))
    {
        addRef();
        *obj = static_cast<Vst::IMidiMapping*>(this);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(iid, kStandaloneHostLinkIid))
    {
        addRef();
        *obj = static_cast<IStandaloneHostLink*>(this);
        return kResultOk;
    }
    return SingleComponentEffect::queryInterface(iid, obj);
}

} // namespace Velkaro::WrapperLib

namespace Velkaro::WrapperLib
{

bool BaseController::LoadContents()
{
    if (GetParamXML().empty())
    {
        // Without its contents file the instrument would have no parameters
        // and no engine and play silence: it refuses to load instead, and
        // says why where the user can read it.
        const std::string reason = MissingContentsReason(GetDyLibFullPath());
        GetLogger().Log("init", CLog::Error, reason);
        std::fprintf(stderr, "%s\n", reason.c_str());
        return false;
    }
    std::vector<std::string> controllers;
    if (!GetControllersMidiXML().empty())
    {
        try
        {
            controllers = OutputMidiManager::ParseControllerNames(GetControllersMidiXML());
        }
        catch (const std::exception& error)
        {
            GetLogger().Log("midi", CLog::Error, "Error when parsing xml file: ", error.what());
        }
    }
    ContentLoader loader(0, std::move(controllers));
    // A developer's edited copy is read in place of the shipped file; the
    // instrument's resources stay those of the shipped file's folder.
    const int status = loader.Load(mDescriptionFiles.GetContentsXMLToRead(), mHostApplicationName);
    if (status == MultiThreadLoader::kFailed)
        return false;
    mResourcesVersion = mDescProxy.GetInstrumentParamDesc(0).GetInstrumentVersionGenerated();
    return true;
}

bool BaseController::LoadInitialPreset()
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
    mInitPresetData = std::move(preset);
    return setStateFromPresetData(mInitPresetData, false) == 0;
}

} // namespace Velkaro::WrapperLib
