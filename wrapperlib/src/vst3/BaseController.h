#pragma once

#include "basictools/ProductVersion.h"
#include "wrapperlib/interfaces/IBaseController.h"
#include "wrapperlib/interfaces/IParamListener.h"
#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/actions/IParamAction.h"
#include "wrapperlib/src/actions/SlotActions.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/midi/OutputHWDisplay.h"
#include "wrapperlib/src/midi/OutputMidiManager.h"
#include "wrapperlib/src/params/EditorParamLabels.h"
#include "wrapperlib/src/params/HostKind.h"
#include "wrapperlib/src/params/IParamActionHost.h"
#include "wrapperlib/src/params/PluginParameterState.h"
#include "wrapperlib/src/params/UndoSystem.h"
#include "wrapperlib/src/vst3/collaborators/ControllerEditorGui.h"
#include "wrapperlib/src/vst3/collaborators/ControllerHardwareBrowsing.h"
#include "wrapperlib/src/vst3/collaborators/ControllerParamLinks.h"
#include "wrapperlib/src/vst3/collaborators/ControllerPreferences.h"
#include "wrapperlib/src/vst3/collaborators/ControllerPresetSide.h"
#include "wrapperlib/src/vst3/collaborators/ControllerProcessingObjects.h"
#include "wrapperlib/src/vst3/collaborators/ControllerState.h"
#include "wrapperlib/src/vst3/collaborators/ControllerUndoRecording.h"
#include "wrapperlib/src/vst3/collaborators/EditorHostLink.h"
#include "wrapperlib/src/vst3/collaborators/HardwareDisplayLink.h"
#include "wrapperlib/src/vst3/collaborators/ParamActionHostLink.h"
#include "wrapperlib/src/vst3/collaborators/PresetBundleSamples.h"
#include "wrapperlib/src/vst3/collaborators/SplitLearning.h"
#include "wrapperlib/src/vst3/tables/ControllerSlot.h"

#include "jucevelkarolib/src/host/IStandaloneHostListener.h"
#include "jucevelkarolib/src/host/StandaloneHostNotifier.h"
#include "jucevelkarolib/src/midi/IMidiAssignmentManager.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetData.h"

#include "platform/vst3/src/SingleComponentEffect.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Velkaro
{
class NKSHostNotifier;
} // namespace Velkaro

namespace Velkaro::JuceVelkaroLib
{
class SampleMissingPopup;
struct HardwareDisplayName;
} // namespace Velkaro::JuceVelkaroLib

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
struct GuiElementRegistry;
class SmartComponent;
struct SShared;
class UIBuilder;
} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI

namespace Velkaro::WrapperLib
{

class BaseParameter;
class BaseControllerMessageListener;
class IEditorSettlingHost;
class IHostingParams;
class IRemoteControlled;
class ISysexBankReader;
class JucedBaseView;
class PlugInHandler;
class PostedMessages;
class PostMessageToMessageQueue;
class PresetManager;
struct ReadoutRecord;
class RemoteController;

// The plug-in object a host creates for one instance of the instrument: the
// VST3 audio processor and edit controller in one, the parameter manager of
// the GUI and the actions, and the owner of every per-instance object. Its
// MIDI configurations are a base: the one store every caller reaches as its
// IMidiAssignmentManager.
//
// Threads. initialize, terminate, the state calls and setParamNormalized run
// on a host thread, normally the GUI toolkit's message thread. Parameter work
// runs on the message thread or under its lock, so parameter objects are
// never edited by two threads at once. process runs on the audio thread; it
// reads only atomics and the processing objects' lock-free queues, and never
// allocates, locks or logs synchronously.
class BaseController : public Steinberg::Vst::SingleComponentEffect,
                       public Steinberg::Vst::IMidiMapping,
                       public IBaseController,
                       public IParamManager,
                       public JuceVelkaroLib::IMidiAssignmentManager,
                       public IParamListener,
                       public PluginParameterState,
                       public JuceVelkaroLib::StandaloneHostNotifier,
                       public JuceVelkaroLib::IStandaloneHostListener,
                       public JuceVelkaroLib::IPresetManager::IListener
{
public:
    // The product's instrument id in the instrument table.
    static constexpr std::int32_t kThisInstrumentId = 53;
    static constexpr std::uint32_t kSlotCount = 3;
    static_assert(kSlotCount == IParamActionHost::kSlotCount);
    static constexpr const char* PluginVersion = TAVORIN_VERSION_FULL;
    // The state's reserved modified-mark value and its size cap.
    static constexpr const char* kStateModifiedKey = ControllerState::kStateModifiedKey;
    static constexpr std::size_t kMaxStateBytes = ControllerState::kMaxStateBytes;

    BaseController();
    ~BaseController() override;

    BaseController(const BaseController&) = delete;
    BaseController& operator=(const BaseController&) = delete;

    // --- host SDK -------------------------------------------------------
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    // The whole state is the component's; the edit controller's is empty.
    Steinberg::tresult setComponentSideState(Steinberg::IBStream* state) override;
    Steinberg::tresult getComponentSideState(Steinberg::IBStream* state) override;
    Steinberg::tresult setControllerSideState(Steinberg::IBStream* state) override;
    Steinberg::tresult getControllerSideState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                   Steinberg::Vst::ParameterInfo& info) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID tag,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID tag,
                                                        Steinberg::Vst::TChar* string,
                                                        Steinberg::Vst::ParamValue& valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API
    normalizedParamToPlain(Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API
    plainParamToNormalized(Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue plainValue) override;
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID tag) override;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID tag,
                                                     Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API openAboutBox(Steinberg::TBool onlyCheck) override;
    Steinberg::tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType type,
                                               Steinberg::Vst::BusDirection dir, Steinberg::int32 busIndex,
                                               Steinberg::int32 channel,
                                               Steinberg::Vst::UnitID& unitId) override;
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex,
                                                              Steinberg::int16 channel,
                                                              Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                              Steinberg::Vst::ParamID& id) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return SingleComponentEffect::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override;

    // --- parameter set ----------------------------------------------------
    void SetXMLDescriptionFiles(const std::string& name) override;
    bool CreateAndAddAllParameters(std::uint32_t slot, std::int32_t instrumentIndex);
    void UpdateSlotParamLinks(std::uint32_t slot) { mParamLinks.UpdateSlotParamLinks(slot); }
    const std::unordered_multimap<std::uint32_t, ParamLink>& GetParamLinks() const;
    // Null (with a log line) for an id without a parameter object.
    BaseParameter* GetParameterById(std::uint32_t id);
    // A slot's reserved entries (ReservedParamRows); false for none.
    bool GetReservedParamId(std::uint32_t index, std::int32_t* out, std::uint32_t slot) const;
    bool GetReservedVstParamId(std::uint32_t index, std::int32_t* out, std::uint32_t slot) const;
    bool GetReservedInternalParamId(std::uint32_t index, std::int32_t* out, std::uint32_t slot) const;
    void SetSlotActive(std::uint32_t slotNumber, std::int32_t instrumentId);
    InstrumentParamDescProxy& GetDescriptorProxy() { return mDescProxy; }
    const InstrumentParamDescProxy& GetDescriptorProxy() const { return mDescProxy; }
    std::size_t GetParameterCountOfSlot(std::uint32_t slot, bool hostVisible) const;

    // --- IParamManager ----------------------------------------------------
    void BeginEdit(std::uint32_t controllerId, std::uint32_t paramId) override;
    void EndEdit(std::uint32_t controllerId, std::uint32_t paramId) override;
    bool SetParamValue(std::uint32_t controllerId, std::uint32_t paramId, ParamValue& value) override;
    void SetParamName(std::uint32_t paramId, const std::string& name) override;
    bool SetParamDefaultValue(std::uint32_t paramId, float value) override;
    void SetParamMapping(std::uint32_t paramId, const MappingTools::ParamMapping& mapping) override;
    void SetParamUnit(std::uint32_t paramId, const std::string& unit) override;
    std::uint32_t AddParamListener(std::uint32_t paramId, IParamListener* listener) override;
    void RemoveParamListener(std::uint32_t paramId, IParamListener* listener) override;
    void ChangeRegisteredController(IParamListener* listener, std::uint32_t oldParamId,
                                    std::uint32_t newParamId) override;
    float GetParamValue(std::uint32_t paramId) override;
    void GetParamData(std::uint32_t paramId, std::uint32_t* size, const void** data) override;
    BaseParameter& GetParamInterface(std::uint32_t paramId) override;
    BaseParameter* GetReservedParamInterface(std::uint32_t index, std::uint32_t slot) override;
    BaseParameter& GetReservedInternalParamInterface(std::uint32_t index, std::uint32_t slot) override;
    BaseParameter& GetReservedVstParamInterface(std::uint32_t index, std::uint32_t slot) override;
    bool HasReservedInternalParam(std::uint32_t index, std::uint32_t slot) const override;
    bool HasReservedVstParam(std::uint32_t index, std::uint32_t slot) const override;
    bool IsBusyLoading() const override;
    float GetParamValue(std::uint32_t paramId, bool* modified);
    void GetParamData(std::uint32_t paramId, std::uint32_t* size, const void** data, bool* modified);

    // --- IParametersModifier -----------------------------------------------
    float GetParamValue(std::uint32_t id, bool& changed) override;
    void GetParamData(std::uint32_t id, std::int32_t& size, const void*& data) override;
    void GetParamData(std::uint32_t id, std::int32_t& size, const void*& data, bool& changed) override;
    bool IsSlotDisplayActive(std::uint32_t slot) override;
    IHostingParams& GetHostingParams();
    const IHostingParams& GetHostingParams() const;

    // --- engine output (ProcessDataOwnerLink) ---------------------------------
    void OnProcessDataTimer();
    // The targets of id's links in force (ControllerParamLinks); any thread.
    void GetLinkedParamIds(std::uint32_t id, std::vector<std::uint32_t>& ids);
    static constexpr float kKeyboardPressVelocity = 100.0f / 127.0f;
    void SendKeyboardNote(std::uint32_t note, bool press, bool force);
    JuceVelkaroLib::MidiConfigManager* GetMidiConfigManager() { return this; }
    bool IsKnownParamName(const std::string& name) const override;
    bool IsSavedInStateParam(const std::string& name, float* defaultValue) const override;
    bool IsSavedInPresetParam(const std::string& name, float* defaultValue) const override;
    bool IsOptimizeSaveParam(const std::string& name, float* defaultValue) const override;
    bool IsResetOnLoadParam(const std::string& name) const override;
    bool PushParamToProcessor(std::uint32_t paramId, const ParamValue& value, bool changedOnly = false);
    void ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t source) override;

    // --- VST2 adapter and NKS host --------------------------------------------
    // The VST2 adapter's, set before initialize; null under VST3.
    void SetNKSHostNotifier(NKSHostNotifier* notifier) { mNKSHostNotifier = notifier; }
    bool IsNksHost() const;
    void ShowHardwareDisplayText(const std::string& text);
    const SplitLearning& GetSplitLearning() const;
    const ControllerEditorGui& GetEditorGui() const;

    // --- controller keyboard (ControllerHardwareBrowsing) --------------------
    static std::string FormatHardwareDisplayName(const JuceVelkaroLib::HardwareDisplayName& record,
                                                 bool modified, bool bracketed);
    void ShiftPartOctave(std::int32_t part, std::int32_t delta);
    ControllerHardwareBrowsing& GetHardwareBrowsing();
    float EmulateToggleButton(std::uint32_t paramId, float value);
    std::int32_t DecodeRelativeEncoder(std::uint32_t paramId, float value);

    // --- state (ControllerState) ---------------------------------------------
    std::int32_t setStateFromPresetData(JuceVelkaroLib::PresetData& preset, bool applyModifiedFlag) override;
    std::int32_t readState(Steinberg::IBStream* state, JuceVelkaroLib::PresetData& out);
    ControllerState& GetControllerState();
    virtual void OnGetState(JuceVelkaroLib::PresetData&) {}
    void SetPresetModified(bool modified);
    const JuceVelkaroLib::PresetDataId& GetCurrentPresetId() const;
    bool WasPendingStateApplied() const override { return mPendingStateApplied; }
    std::int64_t GetMidiCCHelperId(std::int32_t controller, std::int32_t channel) const;
    bool IsMidiCCHelperUnassigned(std::uint32_t helperId) const;

    // --- state flags --------------------------------------------------------
    bool IsInitialized() const { return mIsInitialized.load(std::memory_order_acquire); }
    bool IsTerminating() const { return mIsTerminating.load(std::memory_order_acquire); }
    bool IsApplyingState() const { return mApplyingState.load(std::memory_order_acquire); }
    bool IsProcessStarted() const { return mProcessStarted.load(std::memory_order_relaxed); }
    void ClearProcessStarted() override { mProcessStarted.store(false, std::memory_order_relaxed); }
    bool IsSampleRateSupported() const { return mSampleRateSupported.load(std::memory_order_relaxed); }
    const std::string& GetHostApplicationName() const { return mHostApplicationName; }
    static HostKind DetectHostApplication();
    // The host as behaviour keyed on it sees it: DetectHostApplication.
    virtual HostKind GetHostKind() const { return DetectHostApplication(); }
    // Its restartComponent never returns when told from inside its own calls.
    bool IsArdourHost() const;
    ControllerSlot& GetSlot(std::uint32_t slot) { return mSlots.at(slot); }
    // Message thread: the slot's load counts its settling from the next
    // block on; the blocks look at the slots' counts only after such a call.
    void ArmSwitchSettling(ControllerSlot& slot) noexcept
    {
        slot.mSwitchWaitState.store(1, std::memory_order_relaxed);
        mSwitchArms.fetch_add(1, std::memory_order_release);
    }
    bool IsBuildingSlotGui(std::uint32_t slot) { return GetSlot(slot).mBuildingGui; }
    ParamMappingMgr& GetParamMappingMgr() { return mParamMappingMgr; }
    OutputHWDisplay& GetOutputHWDisplay() { return mOutputHWDisplay; }
    // Created by initialize (replacing a previous one), kept until the object goes.
    OutputMidiManager* GetOutputMidiManager() const;
    UndoSystem& GetUndoSystem() { return mUndoSystem; }

    // --- presets, undo recording and preferences ----------------------------
    // Created by initialize; null after terminate.
    PresetManager* GetPresetManager() const { return mPresetManager.get(); }
    JuceVelkaroLib::IPresetManager* GetPresetManagerInterface() const;
    void SetLoadingPreset(bool loading) { mLoadingPreset.store(loading, std::memory_order_release); }
    class EngineHoldsLoad;
    void SetReservedInternalValue(const std::string& name, std::uint32_t slot, float value);
    bool SetParamFromPreset(std::uint32_t id, ParamValue value, bool optimize);
    virtual void OnPresetLoaded(std::int32_t slot);
    // Null when the product reads no such banks.
    virtual std::unique_ptr<ISysexBankReader> CreateSysexBankReader(const std::string& /*path*/);
    void ApplyParamChange(std::int32_t controllerId, std::uint32_t paramId, const ParamValue& newValue,
                          bool force);
    virtual void OnParamChangeRecorded(std::int32_t, std::uint32_t, const ParamValue&) {}
    bool IsUndoTracked(std::int32_t controllerId, std::uint32_t paramId) const;
    ControllerUndoRecording& GetUndoRecording();
    const EditorParamLabels::ControlNames& GetEditorControlNames() const { return mEditorControlNames; }
    void BeginPresetLoadRecord(std::int32_t part);
    void EndPresetLoadRecord();
    std::string CurrentPlaylistEntryPath() const;
    void CancelPresetLoadRecord();
    void OnStateRestoredForPresets(const JuceVelkaroLib::PresetData& preset);
    ControllerPreferences& GetPreferenceStores();
    const PlugInHandler* GetEngineHandler(std::uint32_t slot) const;
    // The processing objects, null before initialize and after terminate.
    const ControllerProcessingObjects& GetProcessingObjects() const;
    // Any thread; `now` when it cannot wait for the next tick.
    void WakeEngineOutputTick(bool now = false) noexcept;
    virtual void OnInitializeDone() {}
    virtual bool IsAAXWrapper() const;
    // Whether an incoming controller may be learned now; the product may refuse some.
    virtual bool CanLearnController() { return true; }
    // The preset manager's notifications reach the product through here.
    void ForwardPresetManagerEvent() { OnPresetManagerEvent(); }
    // IPresetManager::IListener: only a changed current preset reaches the product.
    void PresetManagerChanged() override {}
    void CurrentPresetChanged() override { ForwardPresetManagerEvent(); }
    virtual void OnPresetManagerEvent() {}
    // The last operation of the parameter-manager group; nothing here.
    virtual void ParamManagerHook() {}
    void NotifyViewHook1(std::uint32_t paramId, JuceVelkaroLib::DeclarativeUI::SmartComponent* widget);
    void NotifyViewHook2(std::uint32_t paramId, JuceVelkaroLib::DeclarativeUI::SmartComponent* widget);
    void NotifyViewHook3(std::uint32_t paramId, JuceVelkaroLib::DeclarativeUI::SmartComponent* widget);
    bool StoreParamInPreferences(std::uint32_t slot, std::int32_t id);

    // --- parameter actions (BaseControllerActions.cpp) ----------------------
    // Slot 0: the file beside the contents; slots 1 and 2: name + "_actions.xml".
    void CreateAndAddAllParamActions(std::uint32_t slot, const std::string& name);
    // Builds the actions of node's children (an XML element) into the slot.
    virtual void BuildActionsNode(std::uint32_t slot, const void* node,
                                  JuceVelkaroLib::DeclarativeUI::SShared& shared);
    // The product's own action elements; null for names it does not know.
    virtual std::unique_ptr<IParamAction> CreateParamAction(std::uint32_t slot,
                                                            const rapidxml::xml_node<char>& node,
                                                            JuceVelkaroLib::DeclarativeUI::SShared& shared,
                                                            const ParamNameToId& nameToId);
    ParamNameToId GetFunParamNameToId(std::uint32_t slot) const;
    SlotActions& GetSlotActions(std::uint32_t slot);
    void DestroyParamActions(std::uint32_t slot);
    const PresetBundleSamples& GetPresetBundleSamples() const;
    void RestoreLockedPresetValues(std::uint32_t slot);
    std::int32_t TakeChangeOrigin();
    // Null, silently, for an id without a parameter object.
    BaseParameter* FindParameter(std::uint32_t id);
    bool IsLoadingPreset() const { return mLoadingPreset.load(std::memory_order_acquire); }
    // Around what follows a change nobody edited (a load's samples, the engine's
    // read-back): its writes leave the preset's modified mark alone. Message thread.
    void BeginUneditedFollowUp() { ++mUneditedFollowUps; }
    void EndUneditedFollowUp() { --mUneditedFollowUps; }

    // --- part slots (BaseControllerPreload.cpp) -------------------------------
    void PreloadEngine(std::uint32_t slot, std::int32_t instrumentId);
    // Binds the parameters of a slot (0: every used slot) to its engine and
    // silences its notes; the caller holds the slot's lock. true without
    // processor slots.
    bool BindSlotParameters(std::uint32_t slot);
    void ApplyEngineOutputValue(const PlugInHandler& handler, std::uint32_t slot,
                                const ReadoutRecord& record);
    void SetupStreams(std::uint32_t slot);
    void ResizeFeedbackStreams(std::uint32_t slot, std::uint32_t count, float sampleRate);
    const MidiControllerParam& GetMidiControllerParam(std::uint32_t slot, std::size_t index) const;

    // --- services for the GUI and actions (BaseControllerServices.cpp) -------
    bool GetParamInfo(std::int32_t id, std::uint8_t& listMarker, std::uint32_t& count,
                      std::string& name) override;
    bool DumpParamNames(std::uint32_t slot) override;
    bool SetMonoState(bool monoInput, bool monoOutput) override;
    // Throws std::out_of_range without "MIDI Controller".
    bool ResetMidiControllerSelection() override;
    bool AreAllMacrosMapped() override;
    bool GenerateMacros(std::int32_t mode, std::uint32_t macroIndex, bool single) override;
    void RefreshMacroMappings(std::int32_t slot, std::uint32_t macroIndex, bool hasMacro) override;
    JuceVelkaroLib::PresetData GetCurrentPresetData(std::uint32_t slot) override;

    // --- MIDI learn (ControllerMidiMapping) ----------------------------------
    void SetLastSelectedParameterId(std::uint32_t paramId, bool remove, bool toggleLearn);
    std::int32_t MIDICCAssignmentParamChanged();
    std::int32_t GetSelectedLearnParamId() { return MIDICCAssignmentParamChanged(); }
    // Controller numbers 128 and 129 of the assignment table.
    bool IsAfterTouchController(std::int32_t controller) const override { return controller == 128; }
    bool IsPitchBendController(std::int32_t controller) const override { return controller == 129; }
    static bool CheckAssignmentLimits(std::int32_t channels, std::int32_t controllersPerChannel);
    bool IsAssignmentLayoutSupported(std::int32_t channels,
                                     std::int32_t controllersPerChannel) const override;
    std::int32_t GetMidiLearnParam() override;
    void SetMidiLearnParam(std::int32_t paramId) override { SelectParamForMidiLearn(paramId); }
    std::int32_t GetMidiLearnOnParamId() override;
    std::int32_t GetAssignmentDataParamId() override;
    std::string GetParamNameForId(std::uint32_t paramId) override;
    std::vector<std::uint32_t> GetMidiAssignableParamIds(std::int32_t part) override;
    std::int32_t DeleteConfig(const std::string& name) override;
    // Throw std::out_of_range when slot 0 has none.
    std::uint32_t GetMidiAssignParamId();
    std::uint32_t GetAssignmentChangedParamId();
    std::int32_t GetParamAssignedToController(std::int32_t controller, std::int32_t channel,
                                              bool otherConfiguration) const;
    JuceVelkaroLib::IMidiAssignmentManager* GetMidiAssignmentManager() { return this; }
    void SelectParamForMidiLearn(std::int32_t paramId);
    void ClearMidiLearnSelection();
    bool IsMidiLearnOn() override;
    void SetMidiLearnOn(bool on) override;
    bool SetMIDICCAssigned(std::uint32_t paramId, std::int32_t controller, std::int32_t channel,
                           bool controllerConfiguration, bool notifyHost = true) override;

    // --- editor -------------------------------------------------------------
    // Null (logged) when no view could be made.
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;
    virtual JucedBaseView* CreateEditorView();
    bool LoadGui(bool check) override;
    bool ReloadGui() override;
    // Returns the previous flag of slot 0.
    bool SetGuiVisible(bool visible);
    void editorDestroyed(Steinberg::Vst::EditorView* view) override;
    void editorAttached(Steinberg::Vst::EditorView* view) override;
    void editorRemoved(Steinberg::Vst::EditorView* view) override;
    virtual void CreateViewComp();
    virtual void CreatePresetBrowserController(const std::string& databasePath,
                                               std::vector<std::string> instrumentNames);
    virtual void CreateUIBuilder(std::uint32_t slot, const std::string& instrumentName,
                                 JuceVelkaroLib::DeclarativeUI::SmartComponent* hostComponent);
    // --- part-slot GUIs (ControllerSlotGuis) ---------------------------------
    void BuildSlotGui(std::uint32_t slot);
    bool BuildGui(std::uint32_t slot, const std::string& instrumentName, bool check) override;
    void CloseSlotGui(std::uint32_t slot) override;
    const std::string& GetGuiInstrumentName(std::uint32_t slot) const;
    std::optional<int> GetSlotViewOffset(std::uint32_t slot) const;
    void RefreshSlotParameters(std::uint32_t slot, std::int32_t reason);

    // --- messages to the message thread (BaseControllerMessages.cpp) -------
    // Done at once on the message thread, posted from others; false when dropped.
    bool PostControllerMessage(std::int32_t kind, std::int32_t value, float number);
    bool NotifySlotChanged(std::int32_t reason, std::uint32_t slot);
    void HandleControllerMessage(const PostMessageToMessageQueue& message);
    // Posted and not yet handled; the listener marks each one done, whatever the handler did.
    PostedMessages& GetPostedMessages() noexcept;
    // Throws std::runtime_error when the GUI has no "MessagePopup".
    void ShowSampleRateWarning();
    void EditorViewDestroyed(JucedBaseView* view);
    void ReleaseGui();
    JuceVelkaroLib::DeclarativeUI::UIBuilder* GetUIBuilder(std::uint32_t slot) const override;
    JuceVelkaroLib::DeclarativeUI::UIBuilder* GetSlot0UIBuilder() const override { return GetUIBuilder(0); }
    // Message thread.
    JuceVelkaroLib::DeclarativeUI::GuiElementRegistry& GetGuiElementRegistry();
    bool IsGuiVisible(std::uint32_t slot) const { return slot < kSlotCount && mGuiVisible[slot].load(); }
    static std::string GetPluginVersion();
    static std::string MakeVersionMismatchMessage(const std::string& pluginVersion,
                                                  const std::string& resourcesVersion);
    JuceVelkaroLib::SampleMissingPopup* FindSampleMissingPopup() const;
    void FillMidiControllerRecords(std::uint32_t slot, const std::string& name, bool found);
    void SetStandaloneHost(JuceVelkaroLib::IStandaloneHost* host) override;
    void OnStandaloneHostMessage(std::int32_t kind, const char* text) override;
    RemoteController* GetRemoteController() const { return mRemoteController.get(); }

    // What the editor's files, the parameter actions, the consoles and the
    // check of whether the editor has settled reach of the object.
    IEditorHost& GetEditorHost() { return mEditorHost; }
    IParamActionHost& GetParamActionHost() { return mActionHost; }
    IRemoteControlled& GetConsoleLink();
    IEditorSettlingHost& GetSettlingLink();

    OBJ_METHODS(BaseController, SingleComponentEffect)

protected:
    void SetUIBuilder(std::uint32_t slot, std::unique_ptr<JuceVelkaroLib::DeclarativeUI::UIBuilder> builder);
    // The product's controller adds its own elements after these.
    virtual void RegisterGuiElements(JuceVelkaroLib::DeclarativeUI::GuiElementRegistry& registry);
    // Exceptions are logged and answered false.
    static bool RunOnMessageThread(const std::function<void()>& fn);
    static bool HoldsMessageThread();
    virtual bool LoadContents();
    void SetEditorControlNames(EditorParamLabels::ControlNames names);

private:
    // Keeps the logger in use: declared first, destroyed last, so every destructor may log.
    struct BasicToolsUser
    {
        BasicToolsUser();
        ~BasicToolsUser();
    };
    // The steps of one concern each, in its source file or, shared by several,
    // in BaseControllerSteps.h.
    struct Wiring;
    struct Lifecycle;
    struct PresetProgramSteps;
    struct EditorSteps;
    struct BlockRendering;
    struct StateSteps;
    struct SlotParameterSteps;
    struct PresetSideSteps;
    struct ProgramChangeSteps;
    struct SlotGuiSteps;
    struct ActionSteps;
    struct MessageSteps;
    struct ProcessingSteps;
    struct Collaborators;

    void RemoveAllUnitsAndProgramLists();

    BasicToolsUser mBasicToolsUser;
    // What the editor's files and the actions reach of the object; they go last.
    EditorHostLink mEditorHost{*this};
    ParamActionHostLink mActionHost{*this};
    // Read by the audio thread, written by the message thread.
    std::atomic<bool> mApplyingState{false};
    std::atomic<bool> mLoadingPreset{false};
    int mUneditedFollowUps{0};
    std::atomic<bool> mProcessStarted{false};
    // Slot loads armed to count their settling (ArmSwitchSettling), and, of
    // the audio thread, the number its blocks last walked the slots for and
    // whether a slot was still counting then.
    std::atomic<std::uint32_t> mSwitchArms{0};
    std::uint32_t mSwitchArmsWalked{0};
    bool mSwitchCounting{false};
    std::atomic<bool> mSampleRateSupported{true};
    std::atomic<bool> mMultiCoreEnabled{false};
    std::array<std::atomic<bool>, kSlotCount> mGuiVisible{};
    // Written by the host's initialising thread, read by the engine-output timer.
    std::atomic<bool> mEngineOutputOpen{false};
    ControllerParamLinks mParamLinks;
    ParamMappingMgr mParamMappingMgr{this, this, &mDescProxy};
    HardwareDisplayLink mHardwareDisplay{*this};
    OutputHWDisplay mOutputHWDisplay{&mHardwareDisplay};
    UndoSystem mUndoSystem;
    // After the undo system, whose preset changes refer to the manager: it goes first.
    ControllerPresetSide mPresetSide;
    // The preset manager's owner, as every part of the object reaches it.
    const std::unique_ptr<PresetManager>& mPresetManager{mPresetSide.Owner()};
    EditorParamLabels::ControlNames mEditorControlNames;
    std::array<ControllerSlot, kSlotCount> mSlots;
    std::string mHostApplicationName;
    std::string mResourcesVersion;
    bool mPendingStateApplied{true};
    JuceVelkaroLib::PresetData mInitPresetData;
    // Not owned: the VST2 adapter's, which outlives the object.
    NKSHostNotifier* mNKSHostNotifier{nullptr};
    // A load's slot-0 values stay from the engine on the loading thread only (EngineHoldsLoad).
    std::atomic<bool> mEngineHoldsLoad{false};
    std::atomic<std::thread::id> mEngineHoldsLoadThread{};
    // A load that follows a program the engine holds is under way.
    std::atomic<bool> mLoadFollowsEngine{false};
    bool ServeProgramsWithoutLoop();
    std::atomic<std::uint64_t> mSilentUntilServed{0};
    // Set by the first block: without a message loop the worker prepares the factory programs.
    std::atomic<bool> mPrepareWithoutLoop{false};
    // Set once the host activates the instance: its factory programs are made.
    std::atomic<bool> mProgramsWanted{false};
    // A host's setState is being applied (message thread).
    bool mInHostSetState{false};
    // The collaborators (BaseControllerCollaborators.h), made after the
    // members above, which they are handed, and gone before them.
    std::unique_ptr<Collaborators> mCollab;
    // The console a standalone host asked for; kept until the object goes,
    // and gone before the console link it reaches the object through.
    std::unique_ptr<RemoteController> mRemoteController;
    // Receives the object's messages on the message thread, from initialize to terminate.
    std::unique_ptr<BaseControllerMessageListener> mMessageListener;
};

} // namespace Velkaro::WrapperLib
