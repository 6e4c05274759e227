// The plug-in object's release, its interfaces, the host's units and
// program list, and what initialisation reads: the user's folders, the
// host, the contents file, the initial preset.
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/BaseControllerCollaborators.h"

#include "wrapperlib/src/params/HostApplicationDetector.h"
#include "wrapperlib/src/params/Preferences.h"
#include "wrapperlib/src/remote/RemoteController.h"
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
#include "wrapperlib/src/velkaroprocessor/EngineWarmUp.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsMixer.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"
#include "wrapperlib/src/velkaroprocessor/ProcessorDescriptors.h"
#include "wrapperlib/src/vst3/LivePluginObjects.h"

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

// The hardware controllers the controllers file describes; none without
// the file, or when it does not parse (logged).
std::vector<std::string> ControllerNamesOf(const std::string& controllersFile)
{
    if (controllersFile.empty())
        return {};
    try
    {
        return OutputMidiManager::ParseControllerNames(controllersFile);
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("midi", CLog::Error, "Error when parsing xml file: ", error.what());
    }
    return {};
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

// The last release of an instance a host never terminated first stops
// the engine's output timer, which calls into the object, so no tick can
// run while its destructors do.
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
                if (mCollab->mProcessing.GetProcessDataManager())
                    mCollab->mProcessing.GetProcessDataManager()->StopTicks();
            });
    }
    return SingleComponentEffect::release();
}

// Runs fn where parameter work may run: at once on the message thread,
// under the toolkit's message lock on any other thread. Exceptions are
// logged and answered false.
bool BaseController::RunOnMessageThread(const std::function<void()>& fn)
{
    return Vst3::MessageThreadScope::runWithMessageLock(fn);
}

// True on the message thread or under its lock: RunOnMessageThread then
// runs its function at once.
bool BaseController::HoldsMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread() ||
           manager->currentThreadHasLockedMessageManager() || Vst3::MessageThreadScope::isStandingIn();
}

// Asked anew at every call: behaviour keyed on the host reads it where it is needed.
HostKind BaseController::DetectHostApplication()
{
    return HostApplicationDetector::Detect();
}

// Ardour holds the lock its restartComponent waits for through its own
// calls into the plug-in (a state, a program): told from inside one, it
// never returns.
bool BaseController::IsArdourHost() const
{
    return GetHostKind() == HostKind::Ardour || mHostApplicationName.rfind("Ardour", 0) == 0;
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

// With onlyCheck the host only asks whether there is one; otherwise the
// open editor shows its about panel.
tresult PLUGIN_API BaseController::openAboutBox(TBool onlyCheck)
{
    if (onlyCheck)
        return kResultOk;
    if (mCollab->mEditorGui.GetPlugView() != nullptr)
        RunOnMessageThread([this] { mCollab->mEditorGui.GetPlugView()->OpenAbout(); });
    return kResultOk;
}

// The host is the maker's AAX wrapper program.
bool BaseController::IsAAXWrapper() const
{
    return mHostApplicationName == kAaxWrapperHostName;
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
        *obj = static_cast<IStandaloneHostLink*>(&mCollab->mStandaloneEntry);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(iid, kNKSNotifierUserIid))
    {
        addRef();
        *obj = static_cast<INKSNotifierUser*>(&mCollab->mVst2Link);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(iid, kRestoredStateVersionIid))
    {
        addRef();
        *obj = static_cast<IRestoredStateVersion*>(&mCollab->mVst2Link);
        return kResultOk;
    }
    return SingleComponentEffect::queryInterface(iid, obj);
}

} // namespace Velkaro::WrapperLib

namespace Velkaro::WrapperLib
{

namespace
{

// The main processor's engine library, beside the plug-in binary as the
// instance's engines find it, opened ahead by the process's warm-up.
// Without it the instance's own engine does it all: a failure here never
// fails the contents read.
void WarmUpMainEngine() noexcept
{
    try
    {
        const ProcessorDescriptor* main = CSingleton<ProcessorDescriptors>::GetInstance()->FindMain();
        std::string path;
        if (main != nullptr &&
            PlugInsManager::FindLibraryIn({GetParentFolder(GetDyLibFullPath())}, main->mType, path))
            EngineWarmUp::Process().Start(path);
    }
    catch (const std::exception&)
    {
    }
}

} // namespace

// Reads the processor contents file into the descriptor tables of
// instrument 0 (once per process) and maps slot 0 onto them. The process's
// first read has its engine library opened beside the rest of the file.
bool BaseController::LoadContents()
{
    if (mCollab->mDescriptionFiles.GetParamXML().empty())
    {
        // Without its contents file the instrument would have no parameters
        // and no engine and play silence: it refuses to load instead, and
        // says why where the user can read it.
        const std::string reason = MissingContentsReason(GetDyLibFullPath());
        GetLogger().Log("init", CLog::Error, reason);
        std::fprintf(stderr, "%s\n", reason.c_str());
        return false;
    }
    ContentLoader loader(0, ControllerNamesOf(mCollab->mDescriptionFiles.GetControllersMidiXML()));
    loader.SetProcessorsListedCall(WarmUpMainEngine);
    // A developer's edited copy is read in place of the shipped file; the
    // instrument's resources stay those of the shipped file's folder.
    const int status = loader.Load(mCollab->mDescriptionFiles.GetContentsXMLToRead(), mHostApplicationName);
    if (status == MultiThreadLoader::kFailed)
        return false;
    mResourcesVersion = mDescProxy.GetInstrumentParamDesc(0).GetInstrumentVersionGenerated();
    return true;
}

} // namespace Velkaro::WrapperLib
