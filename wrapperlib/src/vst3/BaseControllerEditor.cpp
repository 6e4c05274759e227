// The editor of the plug-in object: building the GUI from its XML, the views
// the host asks for, and the GUI-visible state.
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/BaseControllerCollaborators.h"

#include "wrapperlib/src/gui/JucedBaseView.h"
#include "wrapperlib/src/gui/JucedEditorContent.h"
#include "wrapperlib/src/gui/JucedUIBuilder.h"
#include "wrapperlib/src/gui/JucedViewComp.h"
#include "wrapperlib/src/gui/PluginElementFactories.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/Preferences.h"
#include "wrapperlib/src/params/VstParam.h"
#include "wrapperlib/src/vst3/collaborators/NKSColorUpdaterTimer.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/GuiElementRegistry.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SignalSlotEntry.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/preset/PresetLoaderComponent.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetSavePopup.h"

#include "platform/display/XDisplayPresence.h"
#include "platform/vst2/src/NKSHostNotifier.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "basictools/Timing.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <boost/any.hpp>

#include <cstdio>
#include <exception>

namespace Velkaro::WrapperLib
{

// The plug-in object's steps only this file takes.
struct BaseController::EditorSteps
{
    // After an editor opened: the stored GUI size, or one fitting the screen.
    static void RestoreGuiSize(BaseController& self);
    // The preset loaders of the builder's GUI that follow the preset manager
    // only announce a choice: a choice announced is loaded here.
    static void ConnectPresetLoaders(BaseController& self,
                                     const JuceVelkaroLib::DeclarativeUI::UIBuilder& builder);
};
namespace
{

using namespace Steinberg;

// The preference entry of the editor's chosen size.
constexpr const char* kGuiSizePref = "GUI Size";

// 1/47 as the nearest float: the host kinds 0..47 as a normalised value.
constexpr float kHostKindStep = 0.021276595f;

// Holds slot 0's GUI-building mark and the mapping manager's building mode
// for as long as it lives, so every path out of a build (a throw included)
// puts both back.
class GuiBuildingScope
{
public:
    GuiBuildingScope(bool& building, ParamMappingMgr& mapping) : mBuilding(building), mMapping(mapping)
    {
        mBuilding = true;
        mMapping.ApplyModeToAllMappings(true);
    }
    ~GuiBuildingScope()
    {
        mBuilding = false;
        try
        {
            mMapping.ApplyModeToAllMappings(false);
        }
        catch (...)
        {
        }
    }
    GuiBuildingScope(const GuiBuildingScope&) = delete;
    GuiBuildingScope& operator=(const GuiBuildingScope&) = delete;

private:
    bool& mBuilding;
    ParamMappingMgr& mMapping;
};

// The GUI file of a module named path: its file name without the last
// extension, followed by "_gui.xml".
std::string GuiFileOfModule(const std::string& path)
{
    std::string name = path;
    const auto slash = name.rfind('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name = name.substr(0, dot);
    return StripLibPrefix(name) + "_gui.xml";
}

// The path of the GUI file the description names (the module's own without
// one); empty, logged, when the resources have no such file.
std::string FindGuiFile(std::string name)
{
    if (name.empty())
        name = GuiFileOfModule(GetDyLibFullPath());
    std::string path;
    if (!CSingleton<Resources>::GetInstance()->FindFile(name, path, true))
    {
        GetLogger().Log("description", CLog::Error, "[XML] File not found ", name);
        path.clear();
    }
    return path;
}

// A GUI built from resources of another version says so where the user can
// read it.
void MarkVersionMismatch(JuceVelkaroLib::DeclarativeUI::UIBuilder& builder,
                         const std::string& resourcesVersion)
{
    if (BaseController::GetPluginVersion() == resourcesVersion)
        return;
    const std::string message =
        BaseController::MakeVersionMismatchMessage(BaseController::GetPluginVersion(), resourcesVersion);
    GetLogger().Log("init", CLog::Error, message);
    builder.SetLastError(message);
}

// A view made for the host is logged, never thrown into it.
void LogViewFailures(const std::function<void()>& make)
{
    try
    {
        make();
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("internal", CLog::Error, "exception caught when creating view :", error.what());
    }
    catch (...)
    {
        GetLogger().Log("internal", CLog::Error, "non std exception caught when creating view");
    }
}

// A new view around the main GUI, at the view component's size (none yet:
// 0 by 0); built tells whether the GUI was built.
std::unique_ptr<JucedBaseView> MakeView(BaseController& controller, bool built)
{
    const JucedViewComp* viewComp = controller.GetEditorGui().GetViewComp();
    const int width = viewComp != nullptr ? viewComp->getWidth() : 0;
    const int height = viewComp != nullptr ? viewComp->getHeight() : 0;
    return std::make_unique<JucedBaseView>(controller.GetEditorHost(), width, height, built);
}

// Once an editor is open: the sample-rate warning while the host's rate is
// not supported, and the host's kind in "PluginHostType".
void FollowEditorOpened(BaseController& controller)
{
    if (!controller.IsSampleRateSupported())
    {
        // Shown again each time the editor opens, until a supported rate
        // arrives. A GUI without the popup still opens.
        JuceVelkaroLib::DeclarativeUI::GuardGuiCallback(
            "ShowSampleRateWarning", nullptr, [&controller] { controller.ShowSampleRateWarning(); });
    }
    std::int32_t hostType = -1;
    if (controller.GetReservedInternalParamId(ReservedParamNames::kPluginHostType, &hostType, 0) &&
        hostType != -1)
    {
        ParamValue value(static_cast<float>(BaseController::DetectHostApplication()) * kHostKindStep);
        controller.SetParamValue(InternalOrigin, static_cast<std::uint32_t>(hostType), value);
    }
}

// A GUI just built: the open view takes the view component again, which
// tells its listeners the GUI is loaded.
void TellGuiLoaded(JucedBaseView* view, JucedViewComp* viewComp)
{
    if (view != nullptr)
        view->ReattachViewComponent();
    if (viewComp != nullptr)
        viewComp->EmitGuiLoaded();
}

// The preset loaders of a GUI that follow the preset manager, found under
// its root view.
std::vector<JuceVelkaroLib::PresetLoaderComponent*> PresetLoadersFollowingPresets(juce::Component* root)
{
    std::vector<JuceVelkaroLib::PresetLoaderComponent*> loaders;
    std::vector<juce::Component*> pending{root};
    while (!pending.empty())
    {
        juce::Component* component = pending.back();
        pending.pop_back();
        if (auto* loader = dynamic_cast<JuceVelkaroLib::PresetLoaderComponent*>(component);
            loader != nullptr && loader->FollowsCurrentPreset())
            loaders.push_back(loader);
        for (juce::Component* child : component->getChildren())
            pending.push_back(child);
    }
    return loaders;
}

// The loader's announcement of a choice; null without one.
JuceVelkaroLib::DeclarativeUI::SignalOf<JuceVelkaroLib::DeclarativeUI::e_void_string>*
ChoiceSignalOf(JuceVelkaroLib::PresetLoaderComponent& loader)
{
    namespace DeclarativeUI = JuceVelkaroLib::DeclarativeUI;
    DeclarativeUI::SignalSlotEntry entry;
    if (!loader.GetSignal("ComponentChanged", entry))
        return nullptr;
    auto* const* signal =
        boost::any_cast<DeclarativeUI::SignalOf<DeclarativeUI::e_void_string>*>(&entry.value);
    return signal != nullptr ? *signal : nullptr;
}

} // namespace

// The plug-in's version, compared with the resources' when the GUI loads.
std::string BaseController::GetPluginVersion()
{
    return PluginVersion;
}

// The message shown when the plug-in and its resources disagree.
std::string BaseController::MakeVersionMismatchMessage(const std::string& pluginVersion,
                                                       const std::string& resourcesVersion)
{
    return "The instrument version (" + pluginVersion + ") does not match its resources version (" +
           resourcesVersion + ").\n\nTo resolve this issue:\n" +
           "- Open the Velkaro installer and check the install folders in its preferences.\n" +
           "- Make sure the VST paths matches the plugin folder defined in your DAW.\n" +
           "- Reinstall the instrument with the installer's Reinstall button.";
}

void BaseController::SetUIBuilder(std::uint32_t slot,
                                  std::unique_ptr<JuceVelkaroLib::DeclarativeUI::UIBuilder> builder)
{
    mCollab->mEditorGui.SetUIBuilder(slot, std::move(builder));
}

void BaseController::CreateViewComp()
{
    // The previous GUI goes first: its widgets still unregister from the
    // parameters and the builder while both exist.
    mCollab->mEditorGui.DetachViewComp();
    for (std::uint32_t part = 1; part < kSlotCount; ++part)
        if (GetUIBuilder(part) != nullptr || IsGuiVisible(part))
            CloseSlotGui(part);
    mCollab->mSlotGuis.ForgetSlotViewBack();
    mPresetSide.SetBrowserBlockingPopups(nullptr);
    mCollab->mEditorGui.SetViewComp(nullptr);
    auto view = std::make_unique<JucedViewComp>();
    JucedViewComp::Hooks hooks;
    // Rebuilds the current slot's mappings from the mapping file: the
    // controls take their default targets again and the macros their
    // default lines.
    hooks.mAutomap = [this] {
        mParamMappingMgr.LoadCurrentSlot(InternalOrigin, true, true, mParamMappingMgr.GetCurrentSlot(),
                                         false);
    };
    hooks.mTakeNksViewModeChange = [this]
    { return mNKSHostNotifier != nullptr && mNKSHostNotifier->TakeViewSizeSet(); };
    view->SetHooks(std::move(hooks));
    mCollab->mEditorGui.SetViewComp(std::move(view));
}

// Fills the element registry: the GUI library's elements, then the
// framework's; the product's controller adds its own after these.
void BaseController::RegisterGuiElements(JuceVelkaroLib::DeclarativeUI::GuiElementRegistry& registry)
{
    JuceVelkaroLib::DeclarativeUI::RegisterLibraryComponentFactories(registry.mComponents);
    JuceVelkaroLib::DeclarativeUI::RegisterLibraryActionFactories(registry.mActions);
    RegisterPluginComponentFactories(registry.mComponents);
}

// The UI builder of a slot, replacing (and destroying) the previous one.
// The product's controller makes its own builder.
void BaseController::CreateUIBuilder(std::uint32_t slot, const std::string&,
                                     JuceVelkaroLib::DeclarativeUI::SmartComponent* hostComponent)
{
    SetUIBuilder(slot, nullptr);
    SetUIBuilder(slot, std::make_unique<JucedUIBuilder>(mEditorHost, mDescProxy, mParamMappingMgr,
                                                        GetGuiElementRegistry(), hostComponent,
                                                        static_cast<std::int32_t>(slot)));
}

// Releases the editor's GUI: the view component and every builder.
void BaseController::ReleaseGui()
{
    // The parts' GUIs go first, with what they lent the main GUI.
    for (std::uint32_t part = 1; part < kSlotCount; ++part)
        if (GetUIBuilder(part) != nullptr || IsGuiVisible(part))
            CloseSlotGui(part);
    mCollab->mSlotGuis.ForgetSlotViewBack();
    mCollab->mEditorGui.DetachViewComp();
    mCollab->mEditorGui.StopStateResend();
    mPresetSide.SetBrowserBlockingPopups(nullptr);
    mCollab->mEditorGui.ReleaseViewAndBuilders();
    for (auto& slot : mSlots)
        slot.mBuildingGui = false;
}

// The host's editor: a new view around the GUI, which is built from the
// GUI XML on the first call and kept for the next views. Null (with a
// log line) when no view could be made; nothing throws into the host.
IPlugView* PLUGIN_API BaseController::createView(FIDString)
{
    // The toolkit would otherwise connect to ":0.0", someone else's display.
    if (!Platform::HasXDisplay())
    {
        GetLogger().Log("gui", CLog::Error, Platform::kNoXDisplayReason);
        std::fprintf(stderr, "Tavorin: %s\n", Platform::kNoXDisplayReason);
        return nullptr;
    }
    JucedBaseView* view = nullptr;
    RunOnMessageThread([&] { view = CreateEditorView(); });
    return view;
}

JucedBaseView* BaseController::CreateEditorView()
{
    {
        GuiBuildingScope building(mSlots[0].mBuildingGui, mParamMappingMgr);
        GetLogger().Log("init", CLog::Debug, "In : ", "BaseControllerEditor", ":", __LINE__, " [ ",
                        "createView", " ] ");
        const CTiming timing("Create View", CLog::Notice, true);
        LogViewFailures(
            [this]
            {
                const bool built = (mCollab->mEditorGui.GetViewComp() && GetUIBuilder(0)) || LoadGui(false);
                mCollab->mEditorGui.SetPlugView(MakeView(*this, built).release());
                EditorSteps::RestoreGuiSize(*this);
                RefreshSlotParameters(0, InternalOrigin);
                // The host's key lights join after the editor: the state again 0.5 s later.
                if (IsNksHost())
                    mCollab->mEditorGui.StartStateResend(std::make_unique<NKSColorUpdaterTimer>(mEditorHost),
                                                         NKSColorUpdaterTimer::kDelayMs);
            });
    }
    if (mCollab->mEditorGui.GetPlugView() == nullptr)
    {
        GetLogger().Log("gui", CLog::Error, "gui not loaded");
        return nullptr;
    }
    GetLogger().Log("init", CLog::Debug, "Out : ", "BaseControllerEditor", ":", __LINE__, " [ ", "createView",
                    " ] ");
    FollowEditorOpened(*this);
    return mCollab->mEditorGui.GetPlugView();
}

void BaseController::EditorSteps::RestoreGuiSize(BaseController& self)
{
    std::int32_t sizeId = -1;
    float stored = 0.0f;
    // The size is a float preference, a parameter entry. Files of earlier
    // versions kept it among the GUI entries: read there when the
    // parameter entry is missing.
    const Preferences* preferences = self.mCollab->mPreferences.FindPreferences(0);
    bool hasStored = preferences != nullptr && (preferences->GetFloatPref(kGuiSizePref, stored) ||
                                                preferences->GetGuiFloatPref(kGuiSizePref, stored));
    if (hasStored && !(stored >= 0.0f && stored <= 1.0f))
    {
        GetLogger().Log("gui", CLog::Error, "The stored \"", kGuiSizePref, "\" ", stored,
                        " is not a size (0 to 1): the size is chosen for the screen");
        hasStored = false;
    }
    if (hasStored && self.GetReservedParamId(ReservedParamNames::kGuiSize, &sizeId, 0) && sizeId != -1)
    {
        ParamValue value(stored);
        self.SetParamValue(InternalOrigin, static_cast<std::uint32_t>(sizeId), value);
    }
    else if (auto* builder = self.GetUIBuilder(0))
        builder->SelectResolutionForScreen();
}

// Builds the main GUI from the GUI XML into a new view component.
bool BaseController::LoadGui(bool check)
{
    CreateViewComp();
    CreateUIBuilder(0, std::string(), mCollab->mEditorGui.GetViewComp());
    auto* builder = GetUIBuilder(0);
    if (builder == nullptr)
        return false;
    // The view component sizes the editor for the host's embedded views.
    builder->SetHostNksCallbacks(IsNksHost());

    const std::string path = FindGuiFile(mCollab->mDescriptionFiles.GetGUIXML());

    auto* images = CSingleton<JuceVelkaroLib::VelkaroImageManager>::GetInstance();
    images->SetRecordUsedImages(check);
    builder->SetBuildFlags(builder->GetBuildFlags() | (check ? 4u : 0u) | 2u);
    builder->SetSamplesManager(mCollab->mSlotActions[0].mSamplesManager.get());
    const bool ok = !path.empty() && builder->BuildUI(path, std::string(), true);
    MarkVersionMismatch(*builder, mResourcesVersion);
    images->SetRecordUsedImages(false);
    // A checking load also fails on a tutorial that does not run through.
    const bool valid = ok && (!check || builder->CheckTutorialsAreValid());
    mPresetSide.RefreshPresetBrowserAfterGuiLoad();

    TellGuiLoaded(mCollab->mEditorGui.GetPlugView(), mCollab->mEditorGui.GetViewComp());
    mCollab->mSamplesPopup.RegisterSamplesManagers();
    mPresetSide.SetBrowserBlockingPopups(builder);
    EditorSteps::ConnectPresetLoaders(*this, *builder);
    return valid;
}

void BaseController::EditorSteps::ConnectPresetLoaders(
    BaseController& self, const JuceVelkaroLib::DeclarativeUI::UIBuilder& builder)
{
    using JuceVelkaroLib::PresetLoaderComponent;
    if (self.mPresetManager == nullptr || builder.GetShared().mRootView == nullptr)
        return;
    for (PresetLoaderComponent* loader : PresetLoadersFollowingPresets(builder.GetShared().mRootView))
    {
        auto* signal = ChoiceSignalOf(*loader);
        if (signal == nullptr)
            continue;
        const juce::Component::SafePointer<PresetLoaderComponent> safe(loader);
        signal->connect(
            [&self, safe](const std::string&)
            {
                if (safe == nullptr || self.mPresetManager == nullptr)
                    return;
                // An undoable load; the loader shows what is then edited,
                // the preset before when the choice could not be loaded.
                const JuceVelkaroLib::PresetDataId chosen = safe->GetPopupMenu().GetCurrentEntry().mId;
                self.mPresetManager->LoadPresetFromBrowser(chosen, 0);
                if (safe != nullptr)
                    safe->ShowEditedPreset();
            });
    }
}

// Rebuilds the GUI of the open editor; false without one.
bool BaseController::ReloadGui()
{
    if (mCollab->mEditorGui.GetPlugView() == nullptr)
        return false;
    GuiBuildingScope building(mSlots[0].mBuildingGui, mParamMappingMgr);
    return mCollab->mEditorGui.GetPlugView()->ReloadGui();
}

bool BaseController::SetGuiVisible(bool visible)
{
    const bool previous = mGuiVisible[0].exchange(visible);
    if (!IsInitialized())
        return previous;
    std::int32_t id = -1;
    if (GetReservedInternalParamId(ReservedParamNames::kGuiVisible, &id, 0) && id != -1)
    {
        ParamValue value(visible ? 1.0f : 0.0f);
        SetParamValue(InternalOrigin, static_cast<std::uint32_t>(id), value);
    }
    // The part slot being edited shows inside the main GUI: it follows the
    // editor, so its read-outs stop flowing when the editor closes.
    const std::int32_t part = mPresetManager ? mPresetManager->GetCurrentSlot() : 0;
    if (part <= 0 || part >= static_cast<std::int32_t>(kSlotCount) ||
        GetUIBuilder(static_cast<std::uint32_t>(part)) == nullptr)
        return previous;
    const auto slot = static_cast<std::uint32_t>(part);
    mGuiVisible[slot].exchange(visible);
    std::int32_t partId = -1;
    if (GetReservedInternalParamId(ReservedParamNames::kGuiVisible, &partId, slot) && partId != -1 &&
        FindParameter(static_cast<std::uint32_t>(partId)) != nullptr)
    {
        ParamValue value(visible ? 1.0f : 0.0f);
        SetParamValue(InternalOrigin, static_cast<std::uint32_t>(partId), value);
    }
    return previous;
}

// The GUI parameter controllers' calls after a gesture ends (1), when
// one begins (2) and after an edit that notifies (3): handed unchanged
// to the open editor view, nothing without one.
void BaseController::NotifyViewHook1(std::uint32_t paramId,
                                     JuceVelkaroLib::DeclarativeUI::SmartComponent* widget)
{
    if (JucedBaseView* view = mCollab->mEditorGui.GetPlugView())
        view->NotifyViewHook1(paramId, widget);
}

void BaseController::NotifyViewHook2(std::uint32_t paramId,
                                     JuceVelkaroLib::DeclarativeUI::SmartComponent* widget)
{
    if (JucedBaseView* view = mCollab->mEditorGui.GetPlugView())
        view->NotifyViewHook2(paramId, widget);
}

void BaseController::NotifyViewHook3(std::uint32_t paramId,
                                     JuceVelkaroLib::DeclarativeUI::SmartComponent* widget)
{
    if (JucedBaseView* view = mCollab->mEditorGui.GetPlugView())
        view->NotifyViewHook3(paramId, widget);
}

// The SDK's editor callbacks: a destroyed editor is forgotten (the view
// object is not deleted here); attached and removed editors set the
// GUI-visible state.
void BaseController::editorDestroyed(Steinberg::Vst::EditorView* view)
{
    GetLogger().Log("exit", CLog::Debug, "In : ", "BaseControllerEditor", ":", __LINE__, " [ ",
                    "editorDestroyed", " ] ");
    if (view == nullptr)
        GetLogger().Log("gui", CLog::Error, "inView is null");
    if (mCollab->mEditorGui.GetPlugView() == nullptr)
    {
        GetLogger().Log("gui", CLog::Error, "mPlugView already destroyed and null");
        return;
    }
    if (view == nullptr)
        GetLogger().Log("gui", CLog::Warning,
                        "mPlugView != null but inView == null -> we delete mPlugView anyway");
    mCollab->mEditorGui.SetPlugView(nullptr);
    if (mCollab->mEditorGui.GetViewComp() != nullptr)
        RunOnMessageThread([this] { mCollab->mEditorGui.GetViewComp()->SetBaseView(nullptr); });
    GetLogger().Log("exit", CLog::Debug, "Out : ", "BaseControllerEditor", ":", __LINE__, " [ ",
                    "editorDestroyed", " ] ");
}

void BaseController::editorAttached(Steinberg::Vst::EditorView*)
{
    GetLogger().Log("init", CLog::Debug, "In : ", "BaseControllerEditor", ":", __LINE__, " [ ",
                    "editorAttached", " ] ");
    SetGuiVisible(true);
}

void BaseController::editorRemoved(Steinberg::Vst::EditorView*)
{
    GetLogger().Log("exit", CLog::Debug, "In : ", "BaseControllerEditor", ":", __LINE__, " [ ",
                    "editorRemoved", " ] ");
    SetGuiVisible(false);
}

JuceVelkaroLib::DeclarativeUI::UIBuilder* BaseController::GetUIBuilder(std::uint32_t slot) const
{
    return mCollab->mEditorGui.GetUIBuilder(slot);
}

// The element registry every builder of this object's GUIs dispatches
// on: filled when the first builder is made (RegisterGuiElements), kept
// until the object goes. Message thread.
JuceVelkaroLib::DeclarativeUI::GuiElementRegistry& BaseController::GetGuiElementRegistry()
{
    return mCollab->mEditorGui.GetRegistry();
}

} // namespace Velkaro::WrapperLib
