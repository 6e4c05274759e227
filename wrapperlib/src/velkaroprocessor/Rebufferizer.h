#pragma once

// Cuts host blocks of any length (up to 4096 frames) into the engine's fixed
// block and hands the engine's output back exactly one engine block later.
// Automation is sampled at engine-block starts, MIDI is re-timed into the
// engine blocks, transport positions follow each engine block, and feedback
// streams and side-chain inputs travel like audio.
//
// The engine takes a block's notes and values at the block's start, so where
// the engine blocks fall decides when a note sounds. That grid starts where
// the host's stream starts (Init, SetBlockSize, Reset) and again wherever
// AlignNextBlock asks for it, never where earlier processing happened to
// leave it. A stream that starts playing with nothing still due starts the
// grid on the song's own: engine blocks begin at song frames that are whole
// multiples of the block, so a note at a song position meets the same grid
// wherever the host began to roll (a pre-roll, an export started elsewhere).
//
// Init, SetBlockSize, Terminate and EndStream run while the slot is locked
// against processing; Process, Reset and AlignNextBlock run on the audio
// thread. Process, Reset, AlignNextBlock and EndStream never allocate.

#include "basictools/ZeroedMemory.h"
#include "engine/processor/ProcessorRecords.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Velkaro::WrapperLib
{

class Rebufferizer
{
public:
    // What the rebufferizer needs of the processor it feeds.
    class Engine
    {
    public:
        // The engine's current normalised value of a parameter (0 when it
        // cannot tell).
        virtual float GetValue(uint32_t id) noexcept = 0;
        // Runs one engine block on `blockRecord`.
        virtual bool RunBlock(Processor::VelkaroProcessData& blockRecord) noexcept = 0;

    protected:
        ~Engine() = default;
    };

    // Why the last refused host block was refused.
    enum class Rejection : int
    {
        None = 0,
        TooManyInputs,
        TooManyOutputs,
        FeedbackCountMismatch,
        NotInitialised,
    };

    Rebufferizer();
    ~Rebufferizer();
    Rebufferizer(const Rebufferizer&) = delete;
    Rebufferizer& operator=(const Rebufferizer&) = delete;

    // Takes the channel counts, block size and generation from the
    // processor's information; every buffer starts silent.
    bool Init(const Processor::ProcessorInfo& info);
    // 4096 frames or more are refused (logged) and change nothing; otherwise
    // the partial block is dropped.
    bool SetBlockSize(uint32_t frames);
    // Silences the pending output and drops the partial block: a new stream
    // starts (rendered offline, its first engine block is marked as the
    // start of the engine's offline run).
    void Reset() noexcept;
    // A new stream starts where the host left the old one, and nothing the
    // old one took is lost: the partial block gathered so far runs now,
    // padded with silence as AlignNextBlock's is, with the notes and values
    // it holds, and its frames follow what is still due, so the host receives
    // every frame of the old stream one engine block late. The next host
    // block starts the grid at its first frame (rendered offline, its first
    // engine block is marked as the start of the engine's offline run, as
    // after Reset). A load calls it before its values reach the engine, so
    // that the frames before the load sound as they were played.
    void EndStream(Engine& engine) noexcept;
    // The next host block starts an engine block at its first frame. The
    // partial block gathered so far runs at the start of that call, padded
    // with silence to a whole block, with the notes and values it holds; its
    // frames follow what is still due of the block before, so the output
    // keeps its delay of exactly one engine block and loses nothing.
    void AlignNextBlock() noexcept { mAlignPending = true; }
    // The next host block ends an engine block at its last frame: the
    // partial block it leaves runs at the end of that call, padded with
    // silence as AlignNextBlock's is, and the block after starts the grid
    // at its first frame. What reaches the engine between the two calls
    // (values a program load queued) reaches none of the frames before.
    void EndBlockWithNextCall() noexcept { mEndPending = true; }
    bool Terminate();

    // One host block. `outputEventCapacity` bounds how many engine MIDI
    // packets are appended to the host record's output list.
    bool Process(Processor::VelkaroProcessData& hostData, Engine& engine,
                 uint32_t outputEventCapacity) noexcept;

    uint32_t GetBlockSize() const noexcept { return mBlockSize; }
    // The latency this adds: one engine block.
    uint32_t GetLatency() const noexcept { return mBlockSize; }
    uint32_t GetFillPosition() const noexcept { return mFill; }
    bool IsInitialised() const noexcept { return mInitialised; }
    // Refusals are counted here instead of being printed: the audio thread
    // does no I/O.
    Rejection GetLastRejection() const noexcept { return mLastRejection.load(std::memory_order_relaxed); }
    uint64_t GetRejectionCount() const noexcept { return mRejections.load(std::memory_order_relaxed); }
    // The counts the last refusal compared: what the block brought and what
    // the rebufferizer was set up for.
    uint32_t GetLastRejectedCount() const noexcept { return mRejectedCount.load(std::memory_order_relaxed); }
    uint32_t GetLastConfiguredCount() const noexcept
    {
        return mConfiguredCount.load(std::memory_order_relaxed);
    }

private:
    struct ValueList
    {
        ZeroedArray<Processor::ParamValueChange> mEntries;
        uint32_t mCount = 0;

        bool Append(uint32_t id, int32_t offset, float value) noexcept;
        const Processor::ParamValueChange* Find(uint32_t id) const noexcept;
    };

    struct Transport
    {
        float mTempo = 0.0f;
        float mPosition = 0.0f;
        uint8_t mPlaying = 0;
        // Where the next engine block starts while the host plays on, in
        // double precision, and the rate it was reckoned at.
        double mNextPosition = 0.0;
        double mQuartersPerFrame = 0.0;
    };

    void Reject(Rejection why, uint32_t given = 0, uint32_t configured = 0) noexcept;
    void SampleParameters(const Processor::VelkaroProcessData& host, int64_t start, int64_t length,
                          int32_t blockOffset, ValueList& destination, ValueList& lookup,
                          Engine& engine) noexcept;
    void RetimeMidi(const Processor::VelkaroProcessData& host, int64_t start, int64_t length,
                    int32_t blockOffset) noexcept;
    void GatherInputs(const Processor::VelkaroProcessData& host, uint32_t hostFrame,
                      uint32_t frames) noexcept;
    void DeliverOutputs(Processor::VelkaroProcessData& host, uint32_t hostFrame, uint32_t frames) noexcept;
    // Runs the engine on the block record as it stands; its MIDI output goes
    // to the host list at `hostFrame`.
    // A block opens: the values deferred for it come first in its list.
    void OpenBlock() noexcept;

    // Process's steps.
    struct HostTransport
    {
        float mTempo = 0.0f;
        float mPosition = 0.0f;
        uint8_t mPlaying = 0;
        double mQuartersPerFrame = 0.0;
    };
    bool AcceptHostBlock(const Processor::VelkaroProcessData& host) noexcept;
    void CopyHostContext(const Processor::VelkaroProcessData& host) noexcept;
    HostTransport ReadTransport(const Processor::VelkaroProcessData& host) const noexcept;
    void TakeCarriedValues(const Processor::VelkaroProcessData& host) noexcept;
    void FollowPositionJump(const HostTransport& transport) noexcept;
    void OpenBlockTransport(const HostTransport& transport, double hostFrame) noexcept;
    void StartGridOnTheSong(const HostTransport& transport) noexcept;
    bool OutputsDueAreSilent() const noexcept;
    uint32_t RunWholeBlocks(Processor::VelkaroProcessData& host, Engine& engine, uint32_t outputEventCapacity,
                            const HostTransport& transport, uint32_t& hostFrame) noexcept;
    void GatherPartialBlock(Processor::VelkaroProcessData& host, Engine& engine, uint32_t hostFrame,
                            uint32_t remaining) noexcept;
    void RunGatheredBlock(Processor::VelkaroProcessData& host, Engine& engine, uint32_t hostFrame,
                          uint32_t outputEventCapacity) noexcept;
    void RunPartialBlock(Processor::VelkaroProcessData& host, Engine& engine,
                         uint32_t outputEventCapacity) noexcept;

    using ChannelStore = std::vector<std::vector<float>>;

    bool mInitialised = false;
    Processor::ProcessorInfo mInfo{};
    uint32_t mBlockSize = 0;
    uint32_t mFill = 0;
    // The host frame of this host block at which the last engine block whose
    // values were sampled starts (-1 before the first): a burst of points at
    // a frame up to it has been handed on.
    int64_t mLastSampledStart = -1;
    Transport mSnapshot;

    ChannelStore mOutputStore;
    ChannelStore mInputStore;
    ChannelStore mSideChainStore;
    ChannelStore mFeedbackStore;
    // What is still due of the previous block while a partial block runs.
    ChannelStore mDueOutputs;
    ChannelStore mDueFeedbacks;
    bool mAlignPending = false;
    bool mEndPending = false;
    // No engine block has run since Init or Reset.
    bool mStreamStart = true;
    // The grid starts with the next host block (Init, Reset, AlignNextBlock).
    bool mGridStartPending = true;
    // The open engine block began before the host's stream did (see
    // StartGridOnTheSong): its values are still to be read, at the
    // stream's first frame.
    bool mOpenedAhead = false;

    std::vector<float*> mBlockInputs;
    std::vector<float*> mBlockSideChains;
    std::vector<float*> mCarryOutputs;
    std::vector<float*> mCarryFeedbacks;

    Processor::VelkaroProcessData mBlock{};
    ZeroedArray<Processor::VelkaroMIDIPacket> mBlockMidi;
    uint32_t mBlockMidiCount = 0;
    ValueList mBlockValues;
    ZeroedArray<Processor::ParamDataChange> mBlockData;
    // Parameter values that cross from one host block to the next.
    ValueList mCarried;
    // Values that came after the start of the block being gathered: they
    // open the block after it.
    ValueList mDeferred;

    std::atomic<Rejection> mLastRejection{Rejection::None};
    std::atomic<uint64_t> mRejections{0};
    std::atomic<uint32_t> mRejectedCount{0};
    std::atomic<uint32_t> mConfiguredCount{0};
};

} // namespace Velkaro::WrapperLib
