// The audio-processor face of the plug-in object: set-up, buses, latency and
// the per-block hand-off to the processing objects.
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/BaseControllerSteps.h"

#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/velkaroprocessor/PlugInHandler.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsMixer.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"
#include "wrapperlib/src/velkaroprocessor/ProcessingLimits.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <thread>
#include <vector>

namespace Velkaro::WrapperLib
{
namespace
{

using namespace Steinberg;

bool IsStereo(Vst::SpeakerArrangement arrangement)
{
    return Vst::SpeakerArr::getChannelCount(arrangement) == 2;
}

void ClearOutputs(Vst::ProcessData& data) noexcept
{
    if (data.outputs == nullptr || data.numSamples <= 0)
        return;
    for (int32 b = 0; b < data.numOutputs; ++b)
    {
        Vst::AudioBusBuffers& bus = data.outputs[b];
        if (bus.channelBuffers32 == nullptr)
            continue;
        for (int32 c = 0; c < bus.numChannels; ++c)
            if (bus.channelBuffers32[c] != nullptr)
                std::memset(bus.channelBuffers32[c], 0,
                            sizeof(float) * static_cast<std::size_t>(data.numSamples));
    }
}

} // namespace

// The audio-processor steps only this file takes.
struct BaseController::BlockRendering
{
    // A real-time block's program change with a prepared program
    // (HostProgramChanges::PreparedFor): its frames before the change play
    // the program they had, the engine then takes the prepared one, and the
    // rest of the block plays it; the message thread's load follows it.
    // False when nothing was rendered. Audio thread.
    static bool RenderPreparedProgramChange(BaseController& self, Vst::ProcessData& data,
                                            const BlockProgramChanges::Change& change,
                                            const EngineProgram& program) noexcept;
    // On activation: makes the factory programs before the first block.
    static void PrepareProgramsBeforeProcessing(BaseController& self);
    // One host block with audio through the mixer; an offline block with a
    // program change renders its frames before the change with the program
    // it had, waits for the load, and renders the rest. False when nothing
    // was rendered.
    static bool RenderBlock(BaseController& self, Vst::ProcessData& data,
                            const BlockProgramChanges::Change& change) noexcept;
    // A real-time block's program change: the prepared program handed over, else handed on.
    static bool MessageThreadLoadsAnother(const BaseController& self) noexcept;
    static bool RenderRealTimeProgramChange(BaseController& self, Vst::ProcessData& data,
                                            const BlockProgramChanges::Change& change) noexcept;
    // A prepared program the block cannot hand the engine: held for a later block.
    static bool RenderHoldingProgramChange(BaseController& self, Vst::ProcessData& data,
                                           const BlockProgramChanges::Change& change) noexcept;
    // A block with audio rendered; false when its sound is withheld.
    static bool RenderAudibleBlock(BaseController& self, Vst::ProcessData& data,
                                   const BlockProgramChanges::Change& change) noexcept;
    // A parameter flush: a block without audio hands its change, values and events on.
    static void FlushParameterChanges(BaseController& self, Vst::ProcessData& data,
                                      const BlockProgramChanges::Change& change, bool offline) noexcept;
    // Audio thread, each block: whether the host's transport runs
    // (HostProgramTelling).
    static void NoteHostTransport(BaseController& self, bool running) noexcept;
    // Audio thread, each block's first steps: the run's start, the transport, its thread and mode.
    static void NoteHostBlock(BaseController& self, const Vst::ProcessData& data, bool offline) noexcept;
    // Audio thread, each block with audio: the settling of slot loads.
    static void CountSwitchSettling(BaseController& self, std::uint32_t slotCount,
                                    const Vst::ProcessData& data) noexcept;
    static void SetUpEngineRate(BaseController& self, double sampleRate);
    // "Stereo In" and "Sidechain" when slot 0's engine takes audio inputs or
    // a side chain (a mono one under the AAX wrapper).
    static void AddEngineBuses(BaseController& self);
};

tresult PLUGIN_API BaseController::setActive(TBool state)
{
    SingleComponentEffect::setActive(state);
    // Until the host renders again, a program chosen on the controller
    // takes the message thread's road.
    if (state == 0)
        mCollab->mBlockPrograms.NoteBlockMode(false);
    // The programs are made before the priming block, which may wait for
    // the engine's factory samples: both are made at once.
    if (state != 0)
        BlockRendering::PrepareProgramsBeforeProcessing(*this);
    if (mCollab->mProcessing.GetPlugInsMixer())
    {
        mCollab->mProcessing.GetPlugInsMixer()->SetProcessing(state != 0);
        // One non-realtime block: the engine takes every sample still on its
        // way (waiting a bounded time for its loaders), so the host's first
        // note sounds whether it renders offline or in real time. The host
        // does not process during setActive.
        // The priming block is no part of the host's stream: the stream, and
        // the engines' block grid with it, starts with the host's first
        // block, so its notes sound at the same frames in every instance.
        if (state != 0)
        {
            ProcessingSteps::PrimeEngine(*this, 1, Vst::kOffline);
            mCollab->mProcessing.GetPlugInsMixer()->RestartStream();
        }
    }
    return kResultOk;
}

// A program the controller side told the blocks, which no block has
// taken, is loaded by the message thread instead: the host asks for the
// state before the next block.
void BaseController::ProgramChangeSteps::LoadToldProgram(BaseController& self)
{
    const BlockProgramChanges::Change told = self.mCollab->mBlockPrograms.TakeToldBack();
    if (!told)
        return;
    self.mCollab->mProgramChanges.ForgetToldChoice();
    self.mCollab->mProgramChanges.Defer(told.mValue, told.mStamp);
    self.WakeEngineOutputTick(true);
    ProgramChangeSteps::WakeProgramWorker(self);
}

void BaseController::BlockRendering::PrepareProgramsBeforeProcessing(BaseController& self)
{
    // A program change may come with the first blocks, and a message
    // thread kept busy elsewhere may reach its tick long after them: the
    // programs are made now, before the host processes, so that the audio
    // thread finds every one of them made. The host's call waits for the
    // message thread, as its state calls do; Ardour calls here while it
    // may hold the lock its own message thread waits for, so there the
    // programs are made only when it calls on that thread (else the first
    // block's tick makes them).
    if (self.IsArdourHost() && !self.HoldsMessageThread())
        return;
    self.mProgramsWanted.store(true, std::memory_order_release);
    self.RunOnMessageThread([&self] { PresetSideSteps::PrepareFactoryPrograms(self); });
}

// Silent engine blocks outside the host's processing (no host block
// runs meanwhile); a non-realtime block waits for the engine's loaders.
void BaseController::ProcessingSteps::PrimeEngine(BaseController& self, int blocks, int32 processMode)
{
    constexpr int32 kPrimeFrames = 256;
    std::vector<float> left(kPrimeFrames);
    std::vector<float> right(kPrimeFrames);
    float* channels[2] = {left.data(), right.data()};
    Vst::AudioBusBuffers bus{};
    bus.numChannels = 2;
    bus.channelBuffers32 = channels;
    Vst::ProcessData data{};
    data.processMode = processMode;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = kPrimeFrames;
    data.numOutputs = 1;
    data.outputs = &bus;
    for (int block = 0; block < blocks; ++block)
        self.mCollab->mProcessing.GetPlugInsMixer()->Process(data, false);
}

tresult PLUGIN_API BaseController::setProcessing(TBool)
{
    return kResultOk;
}

tresult PLUGIN_API BaseController::setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                                      Vst::SpeakerArrangement* outputs, int32 numOuts)
{
    if (numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
        return kResultFalse;
    if (numIns != 0 && !IsStereo(inputs[0]))
        return kResultFalse;
    if (numOuts != 0 && !IsStereo(outputs[0]))
        return kResultFalse;
    return kResultOk;
}

tresult PLUGIN_API BaseController::setupProcessing(Vst::ProcessSetup& setup)
{
    GetLogger().Log("init", CLog::Notice, "BaseController", ":", __LINE__, " [ ", "setupProcessing", " ] ");
    // The engine runs at no other rate: it would play at its default one,
    // out of tune, so the host is told to pick another. Nothing changes.
    if (!(setup.sampleRate > 0.0 && setup.sampleRate <= static_cast<double>(kMaxSampleRate)))
    {
        GetLogger().Log("init", CLog::Error, "BaseController", ":", __LINE__, " [ ", "setupProcessing", " ] ",
                        "sample rate not supported: ", setup.sampleRate);
        return kResultFalse;
    }
    tresult result = kResultOk;
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
    {
        GetLogger().Log("init", CLog::Error, "BaseController", ":", __LINE__, " [ ", "setupProcessing", " ] ",
                        "AudioEffect::setupProcessing failed ");
        result = kResultFalse;
    }
    else
        processSetup = setup;
    mSampleRateSupported.store(setup.sampleRate <= 96000.0, std::memory_order_relaxed);
    // The latency is the engine block, which follows the rate: a host that
    // knew another one is told to ask again.
    const uint32 latencyBefore = getLatencySamples();
    BlockRendering::SetUpEngineRate(*this, setup.sampleRate);
    if (getLatencySamples() != latencyBefore && componentHandler != nullptr && IsInitialized())
        componentHandler->restartComponent(Vst::kLatencyChanged);
    return result;
}

namespace
{

// The slots manager started over the plug-in object, with the engine
// libraries beside the plug-in binary; false when the start failed (logged).
bool StartEngines(PlugInsManager& slots, IParametersModifier* owner)
{
    bool ok = true;
    if (!slots.Init(owner))
    {
        GetLogger().Log("init", CLog::Error, "mPlugInsManager->Init(this) failed: ", "BaseController", ":",
                        __LINE__, " [ ", "bool Velkaro::WrapperLib::BaseController::InitProcessing()", " ] ");
        ok = false;
    }
    // The engine library sits next to the plug-in binary.
    slots.SetLibraryFolders({GetParentFolder(GetDyLibFullPath())});
    if (!slots.LoadPlugInsFactories())
    {
        // A missing engine leaves slot 0 empty: the plug-in still loads and
        // plays silence rather than failing the host's scan.
        GetLogger().Log("init", CLog::Error,
                        "mPlugInsManager->LoadPlugInsFactories() failed: ", "BaseController", ":", __LINE__,
                        " [ ", "bool Velkaro::WrapperLib::BaseController::InitProcessing()", " ] ");
    }
    return ok;
}

// Queues a value for the engine of the parameter's slot; a state's
// (changedOnly) only when the engine was last sent another.
bool QueueToEngine(ProcessDataManager& processData, PlugInsManager& slots, std::uint32_t paramId,
                   const ParamValue& value, bool changedOnly)
{
    const auto size = static_cast<std::uint32_t>(value.GetSize());
    return changedOnly
               ? processData.PushChangedParamDataFromProcessorNotify(paramId, value.GetData(), size, slots)
               : processData.PushParamDataFromProcessorNotify(paramId, value.GetData(), size, slots);
}

} // namespace

bool BaseController::ProcessingSteps::InitProcessing(BaseController& self)
{
    ProcessingSteps::ReleaseProcessing(self);
    RunOnMessageThread(
        [&]
        {
            // The process-data manager's timer runs on the message thread: it is
            // made (and later destroyed) there, never while its callback runs.
            self.mCollab->mProcessing.Make();
            self.mCollab->mProcessing.GetPlugInsManager()->SetHostingParams(&self.mCollab->mHostingParams);
            self.mCollab->mProcessing.GetProcessDataManager()->SetHostingParams(
                &self.mCollab->mHostingParams);
            self.mCollab->mProcessing.GetProcessDataManager()->SetUp(&self.mCollab->mProcessDataLink);
            self.mCollab->mProcessing.GetProcessDataManager()->SetOutputMidiManager(
                self.mCollab->mHardwareOutput.Get());
        });

    const bool ok = StartEngines(*self.mCollab->mProcessing.GetPlugInsManager(), &self);
    self.mCollab->mProcessing.GetProcessDataManager()->InitSlotParameterCache(0);
    // The mixer reports its load through "CPU": an instrument without one
    // cannot be played (initialize refuses it).
    self.mCollab->mProcessing.GetPlugInsMixer()->SetCpuLoadParameterId(
        self.GetReservedInternalParamInterface(ReservedParamNames::kCpu, 0).GetId());
    self.mCollab->mProcessing.GetPlugInsMixer()->SetUpProcessing(
        static_cast<float>(self.processSetup.sampleRate));
    BlockRendering::AddEngineBuses(self);
    return ok;
}

void BaseController::BlockRendering::AddEngineBuses(BaseController& self)
{
    if (self.mCollab->mProcessing.GetPlugInsManager()->GetSlotCount() == 0)
    {
        GetLogger().Log("process", CLog::Error, "invalid processor slot id");
        return;
    }
    const PlugInHandler* handler = self.mCollab->mProcessing.GetPlugInsManager()->GetHandler(0);
    if (handler == nullptr || !handler->IsInitialized())
        return;
    // The buses the engine of slot 0 says it takes, beyond the stereo output
    // and the MIDI input every instrument has.
    const Processor::ProcessorInfo& info = handler->GetInfo();
    if (info.mInputChannels > 0)
        self.addAudioInput(STR16("Stereo In"), Vst::SpeakerArr::kStereo);
    if (info.mVersion >= 4 && info.mAuxInputChannels > 0)
    {
        const bool main = self.mHostApplicationName == kVst2WrapperHostName ||
                          (self.mHostApplicationName == kStandaloneHostName && info.mInputChannels == 0);
        self.addAudioInput(STR16("Sidechain"),
                           self.IsAAXWrapper() ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo,
                           main ? Vst::kMain : Vst::kAux);
    }
}

bool BaseController::BindSlotParameters(std::uint32_t slot)
{
    if (!mCollab->mProcessing.GetPlugInsManager() || slot >= kSlotCount)
        return true;
    bool ok = true;
    const std::uint32_t first = slot == 0 ? 0 : slot;
    const std::uint32_t last = slot == 0 ? kSlotCount - 1 : slot;
    for (std::uint32_t s = first; s <= last; ++s)
    {
        if (mSlots[s].mInstrumentId == 0)
            continue;
        // A host's state sends what states keep; anything else (a preset,
        // the first sound) what presets keep.
        ok = mCollab->mProcessing.GetPlugInsManager()->BindParameters(s, IsApplyingState() ? 0 : 1) && ok;
        if (mCollab->mProcessing.GetProcessDataManager())
            mCollab->mProcessing.GetProcessDataManager()->SendAllNotesOff(
                s, *mCollab->mProcessing.GetPlugInsManager());
    }
    return ok;
}

void BaseController::ProcessingSteps::ReleaseProcessing(BaseController& self)
{
    if (self.mCollab->mProcessing.IsEmpty())
        return;
    // The mixer runs over the process-data manager and the slots: it goes
    // first. The slots manager unloads the engine libraries last.
    RunOnMessageThread([&] { self.mCollab->mProcessing.Release(); });
}

namespace
{

// Calls resize(slot, streams) for each engine slot's feedback streams. A
// broken stream table is the instrument's fault; the host's set-up goes on
// for the other slots.
template <class Resize> void ResizeEachSlotsStreams(PlugInsManager& slots, Resize&& resize)
{
    for (std::uint32_t slot = 0; slot < slots.GetSlotCount(); ++slot)
        if (PlugInHandler* handler = slots.GetHandler(slot))
        {
            try
            {
                resize(slot, handler->GetFeedbackStreamCount());
            }
            catch (const std::exception& error)
            {
                GetLogger().Log("process", CLog::Error, "feedback streams of slot ", slot, ": ",
                                error.what());
            }
        }
}

} // namespace

void BaseController::BlockRendering::SetUpEngineRate(BaseController& self, double sampleRate)
{
    if (!self.mCollab->mProcessing.GetPlugInsMixer())
    {
        GetLogger().Log("init", CLog::Error, "BaseController", ":", __LINE__, " [ ", "setupProcessing", " ] ",
                        "No plugin mixer at this stage ");
        return;
    }
    self.mCollab->mProcessing.GetPlugInsMixer()->SetUpProcessing(static_cast<float>(sampleRate));
    const float rate = self.mCollab->mProcessing.GetPlugInsMixer()->GetSampleRate();
    // The feedback rings hold a fixed time of each engine stream at the
    // rate the engine now runs.
    if (self.mCollab->mProcessing.GetPlugInsManager() && self.mCollab->mProcessing.GetProcessDataManager())
        ResizeEachSlotsStreams(*self.mCollab->mProcessing.GetPlugInsManager(),
                               [&self, rate](std::uint32_t slot, std::uint32_t streams)
                               { self.ResizeFeedbackStreams(slot, streams, rate); });
}

// Queues a value for the engine of the parameter's slot; a state's
// (changedOnly) only when the engine was last sent another.
bool BaseController::PushParamToProcessor(std::uint32_t paramId, const ParamValue& value, bool changedOnly)
{
    if (!mCollab->mProcessing.GetPlugInsManager() || !mCollab->mProcessing.GetProcessDataManager())
    {
        GetLogger().Log("parameters", CLog::Error,
                        "Processor: could not process internal paramdata (id:", paramId,
                        ") PluginManager or ProcessDataMgr not initialized");
        return false;
    }
    // The engine holds the program being loaded: the value is the one it
    // already plays.
    if (mEngineHoldsLoad.load(std::memory_order_acquire) && ParameterIds::GetSlot(paramId) == 0 &&
        mEngineHoldsLoadThread.load(std::memory_order_acquire) == std::this_thread::get_id())
    {
        if (value.IsFloat())
            mCollab->mProcessing.GetProcessDataManager()->SetCachedParamValue(paramId, value.GetFloat());
        return true;
    }
    if (!QueueToEngine(*mCollab->mProcessing.GetProcessDataManager(),
                       *mCollab->mProcessing.GetPlugInsManager(), paramId, value, changedOnly))
    {
        GetLogger().Log("parameters", CLog::Error,
                        "Processor: could not process internal paramdata (id:", paramId, ")");
        return false;
    }
    return true;
}

uint32 PLUGIN_API BaseController::getLatencySamples()
{
    if (!mCollab->mProcessing.GetPlugInsManager() || !mCollab->mProcessing.GetPlugInsMixer())
        return 0;
    if (mCollab->mProcessing.GetPlugInsManager()->GetSlotCount() == 0)
    {
        GetLogger().Log("process", CLog::Error, "invalid processor slot id");
        return 0;
    }
    return mCollab->mProcessing.GetPlugInsMixer()->GetLatencySamples();
}

void BaseController::BlockRendering::NoteHostTransport(BaseController& self, bool running) noexcept
{
    self.mCollab->mHostTelling.NoteTransport(running);
}

namespace
{

// The host's transport runs: it plays, or renders offline.
bool TransportRuns(const Vst::ProcessData& data, bool offline) noexcept
{
    return offline || (data.processContext != nullptr &&
                       (data.processContext->state & Vst::ProcessContext::kPlaying) != 0);
}

} // namespace

// A slot that loads a preset counts 50 ms of sound before its engine is
// taken away (the message thread waits for the count to elapse), in the
// frames the blocks render at the host's rate. The slots are walked only
// while one counts, or after a load armed one since the last walk.
void BaseController::BlockRendering::CountSwitchSettling(BaseController& self, std::uint32_t slotCount,
                                                         const Vst::ProcessData& data) noexcept
{
    const std::uint32_t arms = self.mSwitchArms.load(std::memory_order_acquire);
    if (arms == self.mSwitchArmsWalked && !self.mSwitchCounting)
        return;
    self.mSwitchArmsWalked = arms;
    const double rate = data.processContext != nullptr && data.processContext->sampleRate > 0.0
                            ? data.processContext->sampleRate
                            : self.processSetup.sampleRate;
    const auto settleFrames = static_cast<std::int32_t>(rate * 0.05);
    bool counting = false;
    for (std::uint32_t s = 0; s < self.mSlots.size() && s < slotCount; ++s)
    {
        ControllerSlot& slot = self.mSlots[s];
        if (slot.mSwitchWaitState.load(std::memory_order_relaxed) != 1)
            continue;
        const std::int32_t counted =
            slot.mSwitchWaitSamples.load(std::memory_order_relaxed) + data.numSamples;
        if (counted >= settleFrames)
        {
            slot.mSwitchWaitState.store(2, std::memory_order_relaxed);
            slot.mSwitchWaitSamples.store(0, std::memory_order_relaxed);
        }
        else
        {
            slot.mSwitchWaitSamples.store(counted, std::memory_order_relaxed);
            counting = true;
        }
    }
    self.mSwitchCounting = counting;
}

void BaseController::BlockRendering::NoteHostBlock(BaseController& self, const Vst::ProcessData& data,
                                                   bool offline) noexcept
{
    // The first block of a run wakes the tick that prepares the programs,
    // and the program worker, which prepares them while no loop ticks.
    if (!self.mProcessStarted.load(std::memory_order_relaxed) &&
        !self.mProcessStarted.exchange(true, std::memory_order_relaxed))
    {
        self.WakeEngineOutputTick();
        self.mPrepareWithoutLoop.store(true, std::memory_order_release);
        ProgramChangeSteps::WakeProgramWorker(self);
    }
    NoteHostTransport(self, TransportRuns(data, offline));
    // What the message thread still has to do for the sound (a preset's
    // or a state's refresh posted to it) is done before an offline block
    // renders, however late the thread comes to it.
    if (offline)
        self.mCollab->mPostedMessages.Await();
    else
        self.mCollab->mBlockPrograms.NoteRealTimeThread();
    // A program change of this block reaches the message thread, which
    // loads it. Offline the block waits for the load, so that its notes
    // from the change's frame on play the new program (those before it
    // the old one); in real time the change is handed on once the block
    // has rendered, so that it never sounds before its frame.
    self.mCollab->mBlockPrograms.NoteBlockMode(!offline);
}

void BaseController::BlockRendering::FlushParameterChanges(BaseController& self, Vst::ProcessData& data,
                                                           const BlockProgramChanges::Change& change,
                                                           bool offline) noexcept
{
    if (change && !offline)
        self.mCollab->mBlockPrograms.KeepHostValuesAfterProgramChange(
            data.inputParameterChanges, change.mFrame, self.mCollab->mProgramChanges.RequestedCount() + 1);
    if (const std::uint64_t program = ProgramChangeSteps::RequestBlockProgramChange(self, change);
        program != 0 && offline)
    {
        ProgramChangeSteps::AwaitProgramChange(self, program);
        self.mCollab->mPostedMessages.Await();
    }
    // No audio, but the changes must reach the engine, and its notes sound
    // at the start of the next block.
    if (data.inputParameterChanges != nullptr && self.mCollab->mProcessing.GetPlugInsMixer())
        self.mCollab->mProcessing.GetPlugInsMixer()->ProcessParameterChanges(data.inputParameterChanges);
    if (data.inputEvents != nullptr && self.mCollab->mProcessing.GetPlugInsMixer())
        self.mCollab->mProcessing.GetPlugInsMixer()->CarryHostEvents(data.inputEvents);
}

bool BaseController::BlockRendering::RenderAudibleBlock(BaseController& self, Vst::ProcessData& data,
                                                        const BlockProgramChanges::Change& change) noexcept
{
    PlugInsMixer* mixer = self.mCollab->mProcessing.GetPlugInsMixer();
    if (mixer == nullptr || !self.mCollab->mProcessing.GetPlugInsManager())
    {
        ProgramChangeSteps::RequestBlockProgramChange(self, change);
        return false;
    }
    const std::uint32_t restores = self.mCollab->mPartStates.BlockStarts();
    const bool processed = RenderBlock(self, data, change);
    const bool partOfAState = self.mCollab->mPartStates.Withholds(
        restores, data.numSamples, [mixer] { return mixer->GetLatencySamples(); });
    CountSwitchSettling(self, self.mCollab->mProcessing.GetPlugInsManager()->GetSlotCount(), data);
    return processed && self.IsInitialized() && !self.IsApplyingState() && !partOfAState;
}

tresult PLUGIN_API BaseController::process(Vst::ProcessData& data)
{
    try
    {
        const bool offline = data.processMode == Vst::kOffline;
        BlockRendering::NoteHostBlock(*this, data, offline);
        const BlockProgramChanges::Change change =
            mCollab->mBlockPrograms.TakeForBlock(data.inputParameterChanges);
        // The block plays its frames before a change of its own; one that
        // came before it and is not loaded yet leaves it silent.
        const bool programWaits = !offline && ProgramChangeSteps::ProgramChangeWaits(*this);
        mCollab->mBlockPrograms.KeepHostValuesWhileAProgramWaits(data, change);
        // Every block that does not render leaves silence, never whatever
        // the host's buffers held before.
        if (data.numSamples < 1 || data.numOutputs < 1)
            BlockRendering::FlushParameterChanges(*this, data, change, offline);
        else if (!BlockRendering::RenderAudibleBlock(*this, data, change) || programWaits)
            ClearOutputs(data);
        mCollab->mShownValueReports.ReportTo(data.outputParameterChanges);
        return kResultOk;
    }
    catch (...)
    {
        ClearOutputs(data);
    }
    return kResultFalse;
}

namespace
{

// An offline block's program change at `changeFrame`: the frames before it
// play the program they had: they are rendered, up to the end of the engine
// block they leave, before the load (`awaitLoad`), the rest after it.
template <class AwaitLoad>
bool RenderAroundProgramLoad(PlugInsMixer& mixer, Vst::ProcessData& data, std::int32_t changeFrame,
                             bool multiCore, AwaitLoad&& awaitLoad) noexcept
{
    bool processed = false;
    const std::int32_t frame = std::min(changeFrame, data.numSamples);
    if (frame > 0)
        processed = mixer.ProcessPart(data, 0, frame, multiCore, true);
    awaitLoad();
    if (frame == 0)
        return mixer.Process(data, multiCore) || processed;
    if (frame < data.numSamples)
        processed = mixer.ProcessPart(data, frame, data.numSamples - frame, multiCore, false) || processed;
    return processed;
}

} // namespace

bool BaseController::BlockRendering::RenderBlock(BaseController& self, Vst::ProcessData& data,
                                                 const BlockProgramChanges::Change& change) noexcept
{
    PlugInsMixer& mixer = *self.mCollab->mProcessing.GetPlugInsMixer();
    const bool multiCore = self.mMultiCoreEnabled.load(std::memory_order_relaxed);
    if (!change)
        return mixer.Process(data, multiCore);
    if (data.processMode != Vst::kOffline)
        return RenderRealTimeProgramChange(self, data, change);
    return RenderAroundProgramLoad(mixer, data, change.mFrame, multiCore,
                                   [&]
                                   {
                                       ProgramChangeSteps::AwaitProgramChange(
                                           self, ProgramChangeSteps::RequestBlockProgramChange(self, change));
                                       self.mCollab->mPostedMessages.Await();
                                   });
}

// The message thread loads another program than the one the engine holds
// aside (a load that follows that one, the values it sends the engine of its
// own, locked against loads, is not another).
bool BaseController::BlockRendering::MessageThreadLoadsAnother(const BaseController& self) noexcept
{
    return self.mLoadingPreset.load(std::memory_order_acquire) &&
           !self.mLoadFollowsEngine.load(std::memory_order_acquire);
}

bool BaseController::BlockRendering::RenderRealTimeProgramChange(
    BaseController& self, Vst::ProcessData& data, const BlockProgramChanges::Change& change) noexcept
{
    const bool loading = MessageThreadLoadsAnother(self);
    if (const EngineProgram* program =
            self.mCollab->mProgramChanges.PreparedOnceLoaded(change.mTag, change.mValue);
        program != nullptr && !self.IsApplyingState())
    {
        // What the message thread has queued for the engine meanwhile
        // reaches it first, and the program stands over it.
        if (!loading && !self.mCollab->mProgramChanges.RoadLoadUnderWay() &&
            self.mCollab->mProgramChanges.TakeOverRoad())
            return RenderPreparedProgramChange(self, data, change, *program);
        return RenderHoldingProgramChange(self, data, change);
    }
    // A change back to the program the blocks last handed the engine
    // plays it on: the message thread's load only follows it, and never
    // takes its road to load the program again over the sound.
    const bool playing = self.mCollab->mProgramChanges.PlaysHandedOver(change.mTag, change.mValue);
    const bool processed = self.mCollab->mProcessing.GetPlugInsMixer()->Process(
        data, self.mMultiCoreEnabled.load(std::memory_order_relaxed));
    // Kept before the request, under the number it will have: the load
    // may follow the request at once.
    self.mCollab->mBlockPrograms.KeepHostValuesAfterProgramChange(
        data.inputParameterChanges, change.mFrame, self.mCollab->mProgramChanges.RequestedCount() + 1);
    ProgramChangeSteps::RequestBlockProgramChange(self, change, playing);
    return processed;
}

bool BaseController::BlockRendering::RenderHoldingProgramChange(
    BaseController& self, Vst::ProcessData& data, const BlockProgramChanges::Change& change) noexcept
{
    // The load under way would land over the program, and a change of the
    // message thread's road would follow it with a load of its own: the
    // change waits for a block after that load (this block and those until
    // then play the silence of that load). The host values after it go
    // with it, to be set again over the program there.
    self.mCollab->mBlockPrograms.HoldWithHostValuesFrom(
        change, change.mHeld ? change.mStamp : self.mCollab->mHostValues.QueueStamp(),
        data.inputParameterChanges, change.mFrame);
    return self.mCollab->mProcessing.GetPlugInsMixer()->Process(
        data, self.mMultiCoreEnabled.load(std::memory_order_relaxed));
}

bool BaseController::BlockRendering::RenderPreparedProgramChange(BaseController& self, Vst::ProcessData& data,
                                                                 const BlockProgramChanges::Change& change,
                                                                 const EngineProgram& program) noexcept
{
    PlugInsMixer& mixer = *self.mCollab->mProcessing.GetPlugInsMixer();
    const bool multiCore = self.mMultiCoreEnabled.load(std::memory_order_relaxed);
    const std::int32_t frame = std::clamp(change.mFrame, 0, data.numSamples);
    // The engine blocks end at the change's frame, so that the program
    // sounds from there on, never before.
    bool processed = frame > 0 && mixer.ProcessPart(data, 0, frame, multiCore, true);
    // The host values from the change's frame on are set again over the
    // load that follows (kept before the request, under its number).
    self.mCollab->mBlockPrograms.KeepHostValuesAfterProgramChange(
        data.inputParameterChanges, change.mFrame, self.mCollab->mProgramChanges.RequestedCount() + 1);
    const bool applied = mixer.ApplyProgram(program);
    if (applied)
    {
        self.mCollab->mProgramChanges.NoteProgramHandedOver(change.mValue);
        // The host set the values carried with a held change after it.
        if (self.mCollab->mBlockPrograms.HasCarriedHostValues())
            mixer.ProcessParameterChanges(&self.mCollab->mBlockPrograms.CarriedHostValues());
    }
    ProgramChangeSteps::RequestBlockProgramChange(self, change, applied);
    // The host values before the change are the program's now: the rest
    // takes only those from the change's frame on.
    if (frame < data.numSamples)
        processed =
            mixer.ProcessPart(data, frame, data.numSamples - frame, multiCore, false, !applied) || processed;
    return processed;
}

const PlugInHandler* BaseController::GetEngineHandler(std::uint32_t slot) const
{
    const PlugInsManager* manager = mCollab->mProcessing.GetPlugInsManager();
    return manager != nullptr ? manager->GetHandler(slot) : nullptr;
}

} // namespace Velkaro::WrapperLib
