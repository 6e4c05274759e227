#pragma once

#include "wrapperlib/interfaces/ParamValue.h"
#include "wrapperlib/src/VST3/HostKind.h"

#include "jucevelkarolib/src/Preset/PresetData.h"

#include "pluginterfaces/base/funknown.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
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
class PresetManager;
class SamplesManager;
class VstParam;
struct ControllerSlot;

// The plug-in state: the present preset of slot 0 written as one preset text
// archive, a host's state read back into a scratch record and applied only
// when whole, and preset data applied to slot 0 by name. It keeps the last
// state received, the identity of the preset in force and its modified
// mark; the parameters it reaches through its host, the plug-in object that
// owns it. Host threads, with parameter work on the message thread.
class ControllerState
{
public:
    // The reserved string value of a state that carries the modified mark.
    static constexpr const char* kStateModifiedKey = "__STATE__RESERVED__MODIFIED";
    // States beyond this are refused unread: a preset archive is a few
    // hundred kilobytes, and a host handing gigabytes is broken.
    static constexpr std::size_t kMaxStateBytes = 64u * 1024u * 1024u;

    // The few things of the plug-in object the state reaches.
    class IHost
    {
    public:
        // Runs fn where parameter work may run; false when it failed (logged).
        virtual bool StateOnMessageThread(const std::function<void()>& fn) = 0;
        // Host values still waiting for the message thread are applied first.
        virtual void StateApplyQueuedHostValues() = 0;
        // A state being set replaces whatever a program change not yet
        // applied would load: that change is dropped.
        virtual void StateDropPendingProgram() = 0;
        // The values the engine sets itself, as it last read them back: a
        // state holds what its instance shows.
        virtual void StateApplyEngineReadouts() = 0;
        virtual const InstrumentParamDescProxy& StateDescriptors() const = 0;
        virtual const ControllerSlot& StateMainSlot() const = 0;
        // Slot 0's host parameter of an id, null without one.
        virtual VstParam* StateHostParam(std::uint32_t id) = 0;
        // Slot 0's samples manager, null without one.
        virtual SamplesManager* StateSamples() = 0;
        // Null before initialize and after terminate.
        virtual PresetManager* StatePresets() const = 0;
        // The mark the audio thread reads while a state is applied.
        virtual void StateSetApplying(bool applying) = 0;
        // Gives a slot-0 parameter saved in states or presets a value of a
        // state: validated, stored, told to its listeners and to the engine.
        virtual void StateApplyValue(std::uint32_t id, ParamValue value) = 0;
        // A hint that StateApplyValue will soon be called for id: what it
        // reads may be fetched ahead. Changes nothing.
        virtual void StatePrefetchValue(std::uint32_t id) const noexcept = 0;
        // Raises and lowers the engine's preset-loading marker behind the
        // values (nothing without the marker).
        virtual void StatePulsePresetLoading() = 0;
        // The preset history starts anew from a restored state.
        virtual void StateRestored(const JuceVelkaroLib::PresetData& preset) = 0;
        // The host re-reads every value (nothing before initialize or
        // without a host).
        virtual void StateRestartHost() = 0;
        virtual void StateShowText(const std::string& text) = 0;
        // The object's own (overridable) calls: the product's look at a
        // written state, whether the host sends each state twice, applying
        // preset data, and the hardware controller a state names.
        virtual void StateWritten(JuceVelkaroLib::PresetData& data) = 0;
        virtual bool StateSentTwice() const = 0;
        virtual std::int32_t StateApply(JuceVelkaroLib::PresetData& preset, bool applyModifiedFlag) = 0;
        virtual void StateRestoreController() = 0;
        // The macro mapping's hold on recomputing while a state is applied,
        // and its rebuild from slot 0's parameters afterwards.
        virtual void StateHoldMacros(bool hold) = 0;
        virtual void StateRefreshMacros() = 0;
        virtual const std::string& StateHostName() const = 0;
        virtual HostKind StateHostKind() const = 0;

    protected:
        ~IHost() = default;
    };

    explicit ControllerState(IHost& host) : mHost(host) {}

    ControllerState(const ControllerState&) = delete;
    ControllerState& operator=(const ControllerState&) = delete;

    Steinberg::tresult getState(Steinberg::IBStream* state);
    Steinberg::tresult setState(Steinberg::IBStream* state);
    Steinberg::tresult setComponentState(Steinberg::IBStream* state);
    // 0 read, 1 failure, 2 empty or missing stream. out is written only on
    // success.
    std::int32_t readState(Steinberg::IBStream* state, JuceVelkaroLib::PresetData& out);
    // The present preset of slot 0 as the state writes it.
    JuceVelkaroLib::PresetData MakeStatePresetData();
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
    // While the "state" category logs at debug level: the bytes a host hands
    // to setState, whole, in the resources folder; the stream's position is
    // put back.
    void DumpStreamForDebug(Steinberg::IBStream* state, std::int32_t count);
    // Slot 0's parameter names in byte order beside their full ids: a state's
    // names (a sorted map) are matched in one merged pass instead of one
    // hashed look-up each. Built on first use for the present descriptors.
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

    IHost& mHost;
    std::mutex mSpareStateLock;
    JuceVelkaroLib::PresetData mSpareState;
    // A state's float values matched to their parameters, in the state's
    // order: kept between states, so that a state allocates nothing here.
    std::vector<std::pair<std::uint32_t, float>> mStateFloatMatches;
    NameIds mStateNameIndex;
    // The names mStateNameIndex views, one after another.
    std::string mStateNameText;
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
    JuceVelkaroLib::PresetDataId mCurrentPresetId;
    bool mPresetModified{false};
};

} // namespace Velkaro::WrapperLib
