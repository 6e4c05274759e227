#pragma once

#include "wrapperlib/interfaces/ParamValue.h"
#include "wrapperlib/src/params/HostKind.h"

#include "jucevelkarolib/src/preset/PresetData.h"

#include "pluginterfaces/base/funknown.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Steinberg
{
class IBStream;
}

namespace Velkaro::WrapperLib
{

class InstrumentParamDescProxy;
class OutputHWDisplay;
class ParameterNameIndex;
class ParamMappingMgr;
class PresetManager;
class SamplesManager;
class VstParam;
struct ControllerSlot;

// The plug-in state: the present preset of slot 0 written as one preset text
// archive, a host's state read back into a scratch record and applied only
// when whole, and preset data applied to slot 0 by name. It keeps the last
// state received, the identity of the preset in force and its modified
// mark; it works on slot 0's parameters and the preset manager it is given,
// and asks the plug-in object that owns it for the calls only that object
// can make. Host threads, with parameter work on the message thread.
class ControllerState
{
public:
    // The reserved string value of a state that carries the modified mark.
    static constexpr const char* kStateModifiedKey = "__STATE__RESERVED__MODIFIED";
    // The reserved string value naming the build that wrote the state. The
    // preset identity's version is the preset's, whichever build saved the
    // session; builds before 1.1.0.1554 wrote no such value.
    static constexpr const char* kStateBuildKey = "__STATE__RESERVED__BUILD";
    // States beyond this are refused unread: a preset archive is a few
    // hundred kilobytes, and a host handing gigabytes is broken.
    static constexpr std::size_t kMaxStateBytes = 64u * 1024u * 1024u;

    // The calls only the plug-in object can make.
    struct Calls
    {
        // Runs fn where parameter work may run; false when it failed (logged).
        std::function<bool(const std::function<void()>&)> onMessageThread;
        // Host values still waiting for the message thread are applied first.
        std::function<void()> applyQueuedHostValues;
        // The program changes the host's blocks asked for and the message
        // thread has not loaded yet are forgotten (a state replaces them).
        std::function<void()> dropProgramChanges;
        // Whether this thread may wait for the message thread: it neither
        // is that thread nor holds its lock.
        std::function<bool()> mayAwaitMessageThread;
        // Messages posted to the message thread (the slot refresh a load
        // under its lock leaves it) are not handled yet.
        std::function<bool()> postedMessagesPending;
        // Waits (bounded) until they are; only where the thread may wait.
        std::function<void()> awaitPostedMessages;
        // The values the engine sets itself, as it last read them back: a
        // state holds what its instance shows.
        std::function<void()> applyEngineReadouts;
        // The engine has not read its values back since the last load or
        // state while the host's blocks run (message thread); the wait
        // (bounded) for that read-back, only where the thread may wait.
        std::function<bool()> engineReadoutsPending;
        std::function<void()> awaitEngineReadouts;
        // Gives a slot-0 parameter saved in states or presets a value of a
        // state: validated, stored, told to its listeners and to the engine.
        std::function<void(std::uint32_t id, ParamValue value)> applyValue;
        // A hint that applyValue will soon be called for id: what it reads
        // may be fetched ahead. Changes nothing.
        std::function<void(std::uint32_t id)> prefetchValue;
        // Raises and lowers the engine's preset-loading marker behind the
        // values (nothing without the marker).
        std::function<void()> pulsePresetLoading;
        // The preset history starts anew from a restored state.
        std::function<void(const JuceVelkaroLib::PresetData& preset)> restored;
        // The host re-reads every value (nothing before initialize or
        // without a host).
        std::function<void()> restartHost;
        // The object's own (overridable) calls: the product's look at a
        // written state, whether the host sends each state twice, applying
        // a host's state, and the hardware controller a state names.
        std::function<void(JuceVelkaroLib::PresetData& data)> written;
        std::function<bool()> sentTwice;
        std::function<std::int32_t(JuceVelkaroLib::PresetData& preset, bool applyModifiedFlag)> apply;
        std::function<void()> restoreController;
        std::function<HostKind()> hostKind;
    };

    // descriptors, mainSlot and hostParams are slot 0's (hostParams by id,
    // null where an id has none); samples and presets own slot 0's samples
    // manager and the preset manager (empty without one); macros is held
    // while a state is applied and rebuilt afterwards; display shows the
    // restored preset's name; applying is the mark the audio thread reads
    // while a state is applied; restores counts the states applied, raised
    // as one starts and again as it ends (odd while one runs), so that the
    // audio thread tells a block that took part of one; pendingProgram
    // holds a program change not yet applied, which a state being set drops
    // (-1); hostName is the host application's name.
    ControllerState(const InstrumentParamDescProxy& descriptors, const ControllerSlot& mainSlot,
                    const std::vector<VstParam*>& hostParams, const std::unique_ptr<SamplesManager>& samples,
                    const std::unique_ptr<PresetManager>& presets, ParamMappingMgr& macros,
                    OutputHWDisplay& display, std::atomic<bool>& applying,
                    std::atomic<std::uint32_t>& restores, std::atomic<float>& pendingProgram,
                    const std::string& hostName, Calls calls)
        : mDescriptors(descriptors), mMainSlot(mainSlot), mHostParams(hostParams), mSamples(samples),
          mPresets(presets), mMacros(macros), mDisplay(display), mApplying(applying), mRestores(restores),
          mPendingProgram(pendingProgram), mHostName(hostName), mCalls(std::move(calls))
    {
    }

    ControllerState(const ControllerState&) = delete;
    ControllerState& operator=(const ControllerState&) = delete;

    Steinberg::tresult getState(Steinberg::IBStream* state);
    Steinberg::tresult setState(Steinberg::IBStream* state);
    Steinberg::tresult setComponentState(Steinberg::IBStream* state);
    // The edit controller's own state, which getState leaves empty: the
    // whole state is the component's. A state found there (sessions saved
    // before) is applied unless it is the copy of the component's state
    // just applied.
    Steinberg::tresult setControllerState(Steinberg::IBStream* state);
    // Whether the host's state read last was written by a build older than
    // version: one naming an older build, or none (written before builds
    // named themselves). False before any state was read.
    bool RestoredStateSavedBefore(const std::string& version) const;
    // 0 read, 1 failure, 2 empty or missing stream. out is written only on
    // success.
    std::int32_t readState(Steinberg::IBStream* state, JuceVelkaroLib::PresetData& out);
    std::int32_t readStateText(const std::string& text, JuceVelkaroLib::PresetData& out);
    // The present preset of slot 0 as the state writes it.
    JuceVelkaroLib::PresetData MakeStatePresetData();
    // The state's archive of data, in one write; a short write is logged.
    // data is the archive writer's, as a preset being saved is.
    void WriteStateToStream(Steinberg::IBStream* state, JuceVelkaroLib::PresetData& data);
    // Applies preset data to slot 0 (values by name, identity, modified
    // mark). 0 on success.
    std::int32_t setStateFromPresetData(JuceVelkaroLib::PresetData& preset, bool applyModifiedFlag);
    // Message thread: applies the last state received to slot 0, restores
    // the hardware controller it names (not in the standalone program) and
    // rebuilds the macros from the restored parameters. 0 on success.
    std::int32_t ApplyReceivedState();
    // While the "state" category logs at debug level: the preset as a text
    // archive in the resources folder's file of that name (skipped when the
    // file cannot be written).
    void DumpStateForDebug(const JuceVelkaroLib::PresetData& preset, const std::string& fileName);

    // The last state a host handed over, as applied.
    JuceVelkaroLib::PresetData& GetReceivedState() { return mStatePresetData; }
    std::int32_t GetSetStateCount() const { return mSetStateCount; }
    bool IsPresetModified() const { return mPresetModified; }
    void SetPresetModified(bool modified) { mPresetModified = modified; }
    const JuceVelkaroLib::PresetDataId& GetCurrentPresetId() const { return mCurrentPresetId; }
    void SetCurrentPresetId(const JuceVelkaroLib::PresetDataId& id) { mCurrentPresetId = id; }

private:
    using NameIds = std::vector<std::pair<std::string_view, std::uint32_t>>;

    void ApplyStateValues(const JuceVelkaroLib::PresetData& preset);
    // A state's bytes, read and applied whole.
    Steinberg::tresult setStateText(std::string text);
    // Keeps the build a state just read names (empty: none).
    void KeepRestoredBuild(const JuceVelkaroLib::PresetData& parsed);
    // While the "state" category logs at debug level: the bytes a host hands
    // to setState, whole, in the resources folder; the stream's position is
    // put back.
    void DumpStreamForDebug(Steinberg::IBStream* state, std::int32_t count);
    // Slot 0's parameter names in byte order beside their full ids: a state's
    // names (a sorted map) are matched in one merged pass instead of one
    // hashed look-up each. Taken on first use for the present descriptors,
    // shared with every instance that reads the same tables.
    const NameIds& StateNameIndex();
    // Slot 0's parameters saved in the state, host ones then internal ones,
    // stably sorted by name: the state's maps are filled in their own order,
    // each name after the one before it. Built on first use for the present
    // descriptors.
    const NameIds& StateWriteOrder();

    // The value maps of the state replaced last, whose entries the next
    // state is read into (ReadPresetDataFromString's spare): a state then
    // neither allocates its entries nor frees the old ones. Under its own
    // lock, since a state is read on the host's thread.
    JuceVelkaroLib::PresetData TakeSpareState();
    void KeepSpareState(JuceVelkaroLib::PresetData&& replaced);

    // The default float a state leaves out and restores where it lacks it.
    float FloatDefaultOf(std::uint32_t id) const;
    VstParam* HostParam(std::uint32_t id) const noexcept
    {
        return id < mHostParams.size() ? mHostParams[id] : nullptr;
    }

    const InstrumentParamDescProxy& mDescriptors;
    const ControllerSlot& mMainSlot;
    const std::vector<VstParam*>& mHostParams;
    const std::unique_ptr<SamplesManager>& mSamples;
    const std::unique_ptr<PresetManager>& mPresets;
    ParamMappingMgr& mMacros;
    OutputHWDisplay& mDisplay;
    std::atomic<bool>& mApplying;
    std::atomic<std::uint32_t>& mRestores;
    std::atomic<float>& mPendingProgram;
    const std::string& mHostName;
    Calls mCalls;
    std::mutex mSpareStateLock;
    // The build the host's state read last names; none before any state.
    mutable std::mutex mRestoredBuildLock;
    std::optional<std::string> mRestoredBuild;
    JuceVelkaroLib::PresetData mSpareState;
    // A state's float values matched to their parameters, in the state's
    // order: kept between states, so that a state allocates nothing here.
    std::vector<std::pair<std::uint32_t, float>> mStateFloatMatches;
    // Per entry of the name index: whether a host state that lacks it
    // restores its default float or data, or leaves it (not in states).
    static constexpr std::uint8_t kNoDefault = 0;
    static constexpr std::uint8_t kFloatDefault = 1;
    static constexpr std::uint8_t kDataDefault = 2;
    const std::vector<std::uint8_t>& StateDefaultKinds();
    std::vector<std::uint8_t> mStateDefaultKinds;
    const void* mStateDefaultKindsOf = nullptr;
    const void* mStateDefaultKindsSamples = nullptr;
    std::shared_ptr<const ParameterNameIndex> mStateNameIndex;
    const void* mStateNameIndexTables = nullptr;
    std::size_t mStateNameIndexCount = 0;
    NameIds mStateWriteOrder;
    const void* mStateWriteOrderTables = nullptr;
    std::size_t mStateWriteOrderCount = 0;
    std::int32_t mSetStateCount{0};
    JuceVelkaroLib::PresetData mStatePresetData;
    // A component state the audio-unit wrapper sent under one host: its
    // float values override those of the next state, once.
    JuceVelkaroLib::PresetData mComponentStatePresetData;
    bool mStateReceived{false};
    // The bytes of the state applied last, until the controller's state
    // after it has been looked at.
    std::string mLastStateText;
    JuceVelkaroLib::PresetDataId mCurrentPresetId;
    bool mPresetModified{false};
};

} // namespace Velkaro::WrapperLib
