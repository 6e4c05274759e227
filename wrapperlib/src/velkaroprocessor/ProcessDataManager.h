#pragma once

// The meeting point of the audio thread, the message thread and the
// controller thread around the engine: fixed single-producer single-consumer
// queues per processor slot, the per-block lists the slot records point
// into, the payload rings of engine notifications, the value mirror of every
// slot, and the 20 ms message-thread timer that hands engine output to the
// plug-in object (it stops while there is nothing to hand over and is woken
// by the next block).
//
// Everything the audio thread touches is allocated in the constructor.
// Queues towards the engine are filled on the message thread and drained on
// the audio thread; queues back are filled on the audio thread and drained
// by the timer. Each has exactly one producer and one consumer thread.
//
// The host's parameter changes and their fan-out are in
// ProcessDataManagerHostChanges.cpp, the host's notes in
// ProcessDataManagerHostEvents.cpp, a block's engine output and the timer in
// ProcessDataManagerEngineOutput.cpp.

#include "basictools/ZeroedMemory.h"
#include "engine/processor/ProcessorRecords.h"
#include "platform/toolkit/MessageTimer.h"
#include "platform/toolkit/ToolkitScope.h"
#include "wrapperlib/interfaces/IRuntimeMappingQueries.h"
#include "wrapperlib/interfaces/IRuntimeMidiAssignments.h"
#include "wrapperlib/src/velkaroprocessor/EngineProgram.h"
#include "wrapperlib/src/velkaroprocessor/FeedbackStreamBuffer.h"
#include "wrapperlib/src/velkaroprocessor/IHostingParams.h"
#include "wrapperlib/src/velkaroprocessor/KeptHostNotes.h"
#include "wrapperlib/src/velkaroprocessor/LargePayloadPool.h"
#include "wrapperlib/src/velkaroprocessor/PayloadRing.h"
#include "wrapperlib/src/velkaroprocessor/PlugInHandler.h"
#include "wrapperlib/src/velkaroprocessor/ProcessOverflows.h"
#include "wrapperlib/src/velkaroprocessor/ProcessingLimits.h"
#include "wrapperlib/src/velkaroprocessor/SlotHandlerLookup.h"

#include <juce_events/juce_events.h>

#include <boost/lockfree/spsc_queue.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Steinberg::Vst
{
struct ProcessData;
class IEventList;
class IParameterChanges;
class IParamValueQueue;
} // namespace Steinberg::Vst

namespace Velkaro::WrapperLib
{

class IProcessDataOwner;
class IHardwareMidiOutput;
class PlugInHandler;
class PlugInsManager;

// An engine notification on its way to the message thread.
struct OutputMessage
{
    uint32_t mParamId = 0;
    bool mFromRing = false;
    // A block of the slot's large-payload pool.
    bool mFromPool = false;
    uint64_t mSize = 0;
    void* mPayload = nullptr;
};

// Keeps the GUI toolkit initialised for as long as the manager and its
// timer live; a base so it is there before the timer and gone after it.
struct ProcessDataToolkitUser
{
    Platform::ToolkitScope mToolkit;
};

class ProcessDataManager : private ProcessDataToolkitUser, public Platform::MessageTimer
{
public:
    template <typename T> using Queue = boost::lockfree::spsc_queue<T>;

    ProcessDataManager();
    ~ProcessDataManager() override;
    ProcessDataManager(const ProcessDataManager&) = delete;
    ProcessDataManager& operator=(const ProcessDataManager&) = delete;

    // Gives the plug-in object; a second call is logged and the second
    // object kept.
    void SetUp(IProcessDataOwner* owner);
    bool IsSetUp() const noexcept { return mSetUp.load(std::memory_order_acquire); }
    void SetHostingParams(IHostingParams* params) noexcept { mParams = params; }
    // The hardware controller output (not owned): engine values of
    // "realtimemidi" parameters, and the keyboard display while the output
    // asks for it, go to its queue after every block. Null: none.
    void SetOutputMidiManager(IHardwareMidiOutput* output) noexcept
    {
        mOutputMidi.store(output, std::memory_order_release);
    }

    // Feedback streams of a slot's engine: each block's samples of stream i
    // go into ring i, from which the editor's views read them. Setting the
    // count replaces the slot's rings (never while the host processes);
    // setting the rate resizes every ring.
    void SetFeedbackStreamCount(uint32_t slot, uint32_t count, float sampleRate);
    void SetFeedbackStreamsSampleRate(float sampleRate);
    uint32_t GetFeedbackStreamCount(uint32_t slot) const noexcept;
    // Null for a slot or stream without a ring.
    FeedbackStreamBuffer* GetFeedbackStream(uint32_t slot, uint32_t stream) const noexcept;
    float GetFeedbackStreamsSampleRate() const noexcept { return mFeedbackRate; }

    // The mirror of the values last sent towards a slot's engine; any thread
    // may write or read an entry.
    void InitSlotParameterCache(uint32_t slot);
    void SetCachedParamValue(uint32_t id, float value) noexcept;
    float GetCachedParamValue(uint32_t id) const noexcept;
    // Item of one of slot 0's reserved per-slot parameters (key range,
    // channel, transposition of slots 1 and 2); `item` unchanged when there
    // is none.
    virtual void GetReservedParamItem(int32_t& item, uint32_t reservedIndex, bool centred) const noexcept;
    void ResetTakeoverState() noexcept;
    bool GetTakeoverJumpOption() const noexcept;
    void SetTakeoverJumpOption(bool jump) noexcept;

    // Empties every queue of a slot, releasing the payloads they own.
    void ClearSlotQueues(uint32_t slot);
    // Message thread: a value or data value towards the engine of the
    // parameter's slot, through the queues (or directly before the host has
    // started processing). False when it cannot be delivered.
    bool PushParamDataFromProcessorNotify(uint32_t id, const void* data, uint32_t size,
                                          PlugInsManager& slots);
    // The same for a value of a restored state: a number the engine was
    // last sent already is not sent again (the state's reset of the engine
    // has every module take its records again), so a state hands the audio
    // thread only what it changes.
    bool PushChangedParamDataFromProcessorNotify(uint32_t id, const void* data, uint32_t size,
                                                 PlugInsManager& slots);
    // Audio thread, before a program is applied between two parts of a host
    // block: what waits for the slot's engine (the values, data values and
    // linked values the message thread and the blocks queued for it)
    // reaches it first, in the order a block's set-up hands them on, so
    // that the program stands over them. False for a slot without storage.
    bool TakeQueuedValuesBeforeProgram(uint32_t slot, PlugInHandler& handler) noexcept;
    // Message thread: the packet PushParamDataFromProcessorNotify would send the main
    // slot's engine for the value, added to program (to `closing` its end
    // mark) instead of sent. False when the value does not reach that
    // engine as a packet of its own (another slot's, shown only, a note).
    bool AddToEngineProgram(uint32_t id, const void* data, uint32_t size, PlugInsManager& slots,
                            EngineProgram& program, bool closing = false) const;
    // Message thread: the pulses SendAllNotesOff sends the main slot's
    // engine, added to program.
    void AddAllNotesOffToEngineProgram(PlugInsManager& slots, EngineProgram& program) const;
    // Queues "all sounds off" and "all notes off" pulses for a slot.
    void SendAllNotesOff(uint32_t slot, PlugInsManager& slots);

    // Audio thread, per block and slot. The held slot brings its own
    // handler; the forms taking the plug-ins manager look it up there.
    bool SetUpVelkaroProcessData(Steinberg::Vst::ProcessData& host, Processor::VelkaroProcessData& record,
                                 const HeldSlot& held) noexcept;
    bool SetUpVelkaroProcessData(Steinberg::Vst::ProcessData& host, Processor::VelkaroProcessData& record,
                                 uint32_t slot, PlugInsManager& slots) noexcept;
    bool SetUpParams(Steinberg::Vst::IParameterChanges* changes, Processor::VelkaroProcessData& record,
                     const HeldSlot& held) noexcept;
    bool SetUpParams(Steinberg::Vst::IParameterChanges* changes, Processor::VelkaroProcessData& record,
                     uint32_t slot, PlugInsManager& slots) noexcept;
    // The host's values of blocks the slot sat out, into the record's value
    // list, with nothing the message thread queued.
    bool SetUpMissedParams(Steinberg::Vst::IParameterChanges* changes, Processor::VelkaroProcessData& record,
                           const HeldSlot& held) noexcept;
    bool TearDownVelkaroProcessData(uint32_t slot, Processor::VelkaroProcessData& record,
                                    Steinberg::Vst::ProcessData& host, PlugInHandler& handler) noexcept;
    bool TearDownVelkaroProcessData(uint32_t slot, Processor::VelkaroProcessData& record,
                                    Steinberg::Vst::ProcessData& host, PlugInsManager& slots) noexcept;
    // Audio thread. The notes of a host block that brings no audio (no
    // frames or no output) are kept, as many as one block takes, and reach
    // every slot at the first frame of the next block that renders, ahead
    // of that block's own.
    void CarryHostEvents(Steinberg::Vst::IEventList* events) noexcept;
    // Audio thread, once every slot has set up the block that took them.
    void DropCarriedHostEvents() noexcept { mCarriedHostMidi.Clear(); }
    // Audio thread: the slot sits a block out (another thread holds it).
    // The notes carried for that block and the block's own reach the slot
    // at the first frame of the next block it runs, ahead of the notes
    // carried for that one.
    void KeepMissedHostEvents(uint32_t slot, Steinberg::Vst::IEventList* events) noexcept;
    // Hands a block's consumed data changes to the message thread, which
    // frees them (the audio thread never frees).
    void ReleaseDataChanges(uint32_t slot, Processor::VelkaroProcessData& record) noexcept;
    bool AddParameterPacketOnOutputQueue(uint32_t slot, const Processor::ParamValueChange& change) noexcept;
    // Appends one MIDI packet to a slot's block list with the slot's key
    // range, channel and transposition applied (slots 1 and 2).
    void ProcessMidiEventInSlots(uint32_t slot, Processor::VelkaroProcessData& record,
                                 const Processor::VelkaroMIDIPacket& packet, bool fromQueue) noexcept;

    void SetMidiOutputEnabled(bool enabled) noexcept
    {
        mMidiOutput.store(enabled, std::memory_order_relaxed);
    }
    bool IsMidiOutputEnabled() const noexcept { return mMidiOutput.load(std::memory_order_relaxed); }

    // Counters of what overflowed, for the message thread's log (the audio
    // thread does not log).
    using Overflows = ProcessOverflows;
    const Overflows& GetOverflows() const noexcept { return mOverflows; }

    // The message thread's tick: hands the engine's output to the plug-in
    // object. It ticks every kActiveTickMs while the host's blocks leave it
    // work. Once no block has left it any for kTicksBeforeSlowing ticks (the
    // host processes none, or only blocks whose engine sent nothing: no
    // value, notification, note or overflow) and everything the engine sent
    // has been handed over, it stops: an idle instance never wakes. The
    // next block that leaves work (or WakeTick) starts it again through an
    // event descriptor the message loop watches. Where the message loop
    // takes no descriptor it slows to kIdleTickMs instead, and the first
    // tick after such a block speeds it up.
    void timerCallback() override;
    static constexpr int kActiveTickMs = 20;
    static constexpr int kIdleTickMs = 250;
    static constexpr int kTicksBeforeSlowing = 25;
    // Any thread, the audio thread included (no lock, no allocation; a
    // write to the event descriptor only when the tick had stopped): the
    // message thread has work waiting for the tick.
    void WakeTick() noexcept;
    // The same, for work that cannot wait for the next tick (a program
    // change a block asked for): where the message loop watches the event
    // descriptor, the tick runs as soon as the loop sees it, even while the
    // timer runs.
    void WakeTickNow() noexcept;
    // Message thread, when the owner goes: the tick stops and no wake-up
    // starts it again (a wake already queued for the loop finds no one).
    void StopTicks() noexcept;
    // Message thread: the tick has stopped for want of work.
    bool IsTickAsleep() const noexcept { return mTickAsleep.load(std::memory_order_acquire); }

private:
    // Message thread, at each tick: the pace that follows the audio
    // thread's blocks since the last tick.
    void PaceTimer() noexcept;
    // Message thread, at the end of a tick: stops the timer when the host
    // has processed nothing for a while and nothing waits to be handed over.
    void SleepIfIdle() noexcept;
    // Message thread: the event descriptor's callback.
    void TickWoken() noexcept;
    // Audio thread and WakeTick: the stopped tick is asked to start again.
    void SignalTick() noexcept;
    // Construction and destruction: the event descriptor given to the
    // message loop and taken back.
    void WatchTickWake();
    void UnwatchTickWake() noexcept;

    // The event descriptor the message loop watches for a stopped tick's
    // wake-up. Shared with the loop's callback, which may run once more
    // after the manager is gone: it then finds no owner.
    struct TickWake
    {
        ~TickWake();
        int mFd = -1;
        std::atomic<ProcessDataManager*> mOwner{nullptr};
    };
    std::shared_ptr<TickWake> mTickWake;
    bool mTickWakeWatched = false;
    // The descriptor the wakes write to, -1 while none is watched.
    std::atomic<int> mTickWakeFd{-1};
    std::atomic<bool> mTickAsleep{false};
    std::atomic<bool> mTickWanted{false};

    struct SlotStorage
    {
        // A block's lists, read up to their counts: on fresh pages, so that a
        // slot no part plays, and the far end of a list no block reaches,
        // take no resident memory.
        ZeroedArray<Processor::ParamValueChange> mValueChanges;
        ZeroedArray<Processor::ParamDataChange> mDataChanges;
        ZeroedArray<Processor::VelkaroMIDIPacket> mMidi;
        ZeroedArray<Processor::VelkaroMIDIPacket> mOutputMidi;
        std::unique_ptr<Queue<Processor::ParamDataChange>> mMessageInputQueue;
        std::unique_ptr<Queue<Processor::ParamValueChange>> mParamInputQueue;
        std::unique_ptr<Queue<Processor::ParamValueChange>> mLinkedParamInputQueue;
        std::unique_ptr<Queue<Processor::VelkaroMIDIPacket>> mMidiInputQueue;
        std::unique_ptr<Queue<OutputMessage>> mMessageOutputQueue;
        std::unique_ptr<Queue<Processor::ParamValueChange>> mParamOutputQueue;
        std::unique_ptr<Queue<Processor::ParamDataChange>> mDataReleaseQueue;
        PayloadRing mPayloads;
        LargePayloadPool mLargePayloads;
        std::atomic<uint8_t> mParamOutputFull{0};
        std::array<uint8_t, kKeyboardKeyCount> mPlayedNotes{};
        // The handler's refusal count already passed on (audio thread only).
        uint64_t mSeenRebufferRejections = 0;
        // The handler's missing-output count already passed on (audio thread only).
        uint64_t mSeenMissingOutputBlocks = 0;
        // The values last sent towards the slot's engine, by parameter index:
        // the audio thread writes what the host and the fan-outs send, the
        // message thread what it queues (presets, states, macro targets).
        // A part slot's mirror is rebuilt while slot 0 may play, and slot
        // 0's macros write into it: a rebuilt one is published whole, and
        // the one it replaced is kept until the next rebuild, for a block
        // that took it just before.
        struct Mirror
        {
            std::vector<std::atomic<float>> mVst;
            std::vector<std::atomic<float>> mInternal;
        };
        std::atomic<Mirror*> mMirror{nullptr};
        std::unique_ptr<Mirror> mPublishedMirror;
        std::unique_ptr<Mirror> mRetiredMirror;
    };

    // SetUpParams's steps.
    bool TakeHostChanges(Steinberg::Vst::IParameterChanges* changes, Processor::VelkaroProcessData& record,
                         const HeldSlot& held) noexcept;
    struct HostChangeContext
    {
        uint32_t mFirstCC = 0;
        IRuntimeMidiAssignments* mMidi = nullptr;
        IRuntimeMappingQueries* mMapping = nullptr;
        bool mFanOut = false;
    };
    // A MIDI controller helper's assignment, as the MIDI configuration
    // holds it.
    struct MidiAssignment
    {
        bool mAssigned = false;
        int32_t mController = 0;
        int32_t mChannel = 0;
        float mMinimum = 0.0f;
        float mMaximum = 1.0f;
        bool mRelative = false;
        int32_t mMode = 0;
    };
    enum class HostRoute
    {
        kSkip,
        kTake,
        kUnbound // this slot's parameter without an engine key
    };
    HostRoute RouteOf(uint32_t id, const HostingParamInfo& info, const HeldSlot& held) const noexcept;
    void TakeQueuedChanges(Processor::VelkaroProcessData& record, const HeldSlot& held) noexcept;
    bool ResolveMidiAssignment(uint32_t& id, const HostChangeContext& context,
                               const Processor::VelkaroProcessData& record,
                               MidiAssignment& assignment) noexcept;
    bool AssignedValue(MidiAssignment& assignment, IRuntimeMidiAssignments* midi, uint32_t id, float incoming,
                       float& value) noexcept;
    bool TakeHostQueue(Steinberg::Vst::IParamValueQueue& queue, int32_t points,
                       const HostChangeContext& context, Processor::VelkaroProcessData& record,
                       const HeldSlot& held) noexcept;
    // SetUpVelkaroProcessData's steps.
    void StartBlockLists(Steinberg::Vst::ProcessData& host, Processor::VelkaroProcessData& record,
                         uint32_t slot) noexcept;
    bool SetUpHeldSlot(Steinberg::Vst::ProcessData& host, Processor::VelkaroProcessData& record,
                       const HeldSlot& held) noexcept;
    void BindAudioBuses(const Steinberg::Vst::ProcessData& host,
                        Processor::VelkaroProcessData& record) noexcept;
    int32_t SelectedMidiChannel() noexcept;
    void TakeHostEvents(Steinberg::Vst::IEventList& events, Processor::VelkaroProcessData& record,
                        uint32_t slot) noexcept;
    void TakeCarriedHostEvents(Processor::VelkaroProcessData& record, uint32_t slot) noexcept;
    // The host's valid notes of `events` kept in `store`, at frame 0.
    void KeepHostEvents(Steinberg::Vst::IEventList& events, KeptHostNotes& store) noexcept;
    void KeepHostNote(const Processor::VelkaroMIDIPacket& packet, KeptHostNotes& store) noexcept;
    // The kept notes, in their order, at the block's first frame, with this
    // block's MIDI channel selection.
    void TakeKeptHostEvents(const KeptHostNotes& store, Processor::VelkaroProcessData& record,
                            uint32_t slot) noexcept;

    bool DeliverQueuedValues(uint32_t slot, PlugInsManager& slots,
                             const std::function<bool(PlugInHandler&)>& last);
    bool AddParameterPacketOnAudioEngineQueue(Processor::VelkaroProcessData& record, const HeldSlot& held,
                                              uint32_t id, int32_t offset, bool toLinkedQueue,
                                              float value) noexcept;
    bool AppendValueChange(Processor::VelkaroProcessData& record,
                           const Processor::ParamValueChange& change) noexcept;
    // TearDownVelkaroProcessData's steps.
    bool TearDownSlot(uint32_t slot, Processor::VelkaroProcessData& record, Steinberg::Vst::ProcessData& host,
                      PlugInHandler* handler) noexcept;
    // Whether the block leaves the tick anything to hand over or report.
    bool LeavesWorkForTheTick(const SlotStorage& storage, const Processor::VelkaroProcessData& record,
                              const PlugInHandler* handler) noexcept;
    void QueueEngineNotifications(uint32_t slot, SlotStorage& storage,
                                  Processor::VelkaroProcessData& record) noexcept;
    void QueueEngineNotification(uint32_t slot, SlotStorage& storage,
                                 const Processor::ParamDataChange& notification) noexcept;
    void QueueEngineValues(uint32_t slot, SlotStorage& storage, Processor::VelkaroProcessData& record,
                           const PlugInHandler* handler, IHardwareMidiOutput* hardware) noexcept;
    void NoteHandlerRefusals(SlotStorage& storage, const PlugInHandler& handler) noexcept;
    void PushFeedbackStreams(uint32_t slot, const Processor::VelkaroProcessData& record) noexcept;
    void SendOutputNotes(Steinberg::Vst::IEventList& events,
                         const Processor::VelkaroProcessData& record) noexcept;
    void PushKeyboardDisplay(uint32_t slot, const Processor::VelkaroProcessData& record) noexcept;
    void MirrorSingleMappingTarget(uint32_t id, const HostingParamInfo& info, float value) noexcept;
    // The pairs of a macro value that reach this slot's engine, in mKeptValues.
    void KeepMappedValuesOfSlot(const IRuntimeMappingQueries& mapping, uint32_t source, float value,
                                uint32_t slot) noexcept;
    void FanOutToMappedParams(const IRuntimeMappingQueries& mapping, Processor::VelkaroProcessData& record,
                              const HeldSlot& held, uint32_t source) noexcept;
    // One slot's share of a timer tick: released payloads freed, engine
    // notifications and values handed to the plug-in object.
    void DeliverEngineOutput(SlotStorage& storage);
    void NoteMappingFault(uint32_t id, const PlugInHandler::MappingFault& fault) noexcept
    {
        mOverflows.NoteMappingFault(id, fault);
    }
    void NoteUnknownEngineId(uint32_t engineId) noexcept { mOverflows.NoteUnknownEngineId(engineId); }
    // Frees a payload the message thread copied for the engine.
    static void FreePayload(void* payload) noexcept;
    // Slot's reserved parameter of its on-screen keyboard's first key.
    static constexpr uint32_t kReservedKeyboardNote1 = 0;

    std::atomic<bool> mSetUp{false};
    // Blocks that left the tick work, counted by the audio thread, and
    // wakes by WakeTick, read by the tick.
    std::atomic<uint32_t> mBlocksSeen{0};
    // Audio thread: the overflow counts' total its last block saw.
    uint64_t mOverflowsAtLastBlock = 0;
    uint32_t mBlocksAtLastTick = 0;
    int mIdleTicks = 0;
    bool mSlowTicks = false;
    IProcessDataOwner* mOwner = nullptr;
    IHostingParams* mParams = nullptr;
    std::atomic<IHardwareMidiOutput*> mOutputMidi{nullptr};
    std::array<SlotStorage, kStorageSlotCount> mStorage;

    std::vector<uint32_t> mLinkedIds;
    // Working lists of the host-to-engine fan-out, reserved once: a
    // parameter's (value, offset) points, the mapping manager's base values,
    // and the pairs a macro maps a value to.
    struct CollectedPoint
    {
        float mValue;
        int32_t mOffset;
    };
    std::vector<CollectedPoint> mCollected;
    std::vector<MappingBaseValue> mBaseValues;
    std::vector<MappedParamValue> mMappedValues;
    std::vector<MappedParamValue> mKeptValues;
    // Looked up again whenever a slot's mirror is rebuilt, while blocks run.
    std::atomic<int64_t> mAllSoundsOffId{-1};
    std::atomic<int64_t> mAllNotesOffId{-1};
    std::atomic<bool> mMidiOutput{true};
    std::array<uint32_t, kStorageSlotCount> mFeedbackStreams{};
    std::array<std::vector<std::unique_ptr<FeedbackStreamBuffer>>, kStorageSlotCount> mFeedbackBuffers;
    float mFeedbackRate = 0.0f;
    std::array<Processor::ParamValueChange, kKeyboardKeyCount> mKeyboard{};
    Overflows mOverflows;
    Overflows mReported;
    // Host notes of blocks without audio, waiting for the next block
    // (audio thread only).
    KeptHostNotes mCarriedHostMidi;
    // Per slot, host notes of the blocks it sat out (audio thread only).
    std::array<KeptHostNotes, kStorageSlotCount> mMissedHostMidi;
};

} // namespace Velkaro::WrapperLib
