#include "wrapperlib/src/velkaroprocessor/Rebufferizer.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "wrapperlib/src/velkaroprocessor/ProcessingLimits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Velkaro::WrapperLib
{

using Processor::ParamDataChange;
using Processor::ParamValueChange;
using Processor::VelkaroMIDIPacket;
using Processor::VelkaroProcessData;

namespace
{

constexpr int32_t kRebufferCarriedOffset = -1; // 0xFFFFFFFF: "frame -1" of the next host block

bool RebufferHostHasParam(const VelkaroProcessData& host, uint32_t id) noexcept
{
    if (host.mParamChanges == nullptr)
        return false;
    for (uint32_t i = 0; i < host.mParamChangeCount; ++i)
        if (host.mParamChanges[i].mId == id)
            return true;
    return false;
}

void RebufferSetTransportDefaults(VelkaroProcessData& record) noexcept
{
    record.mLegacySampleRate = kDefaultSampleRate;
    record.mLegacyTempo = 120.0f;
    record.mLegacyPlaying = 0;
    record.mSampleRate = kDefaultSampleRate;
    record.mTempo = 120.0f;
    record.mPlaying = 0;
    record.mSongPosition = 0.0f;
}

} // namespace

bool Rebufferizer::ValueList::Append(uint32_t id, int32_t offset, float value) noexcept
{
    if (mCount >= mEntries.size())
        return false;
    mEntries[mCount++] = ParamValueChange{id, offset, value};
    return true;
}

const ParamValueChange* Rebufferizer::ValueList::Find(uint32_t id) const noexcept
{
    for (uint32_t i = 0; i < mCount; ++i)
        if (mEntries[i].mId == id)
            return &mEntries[i];
    return nullptr;
}

Rebufferizer::Rebufferizer()
{
    RebufferSetTransportDefaults(mBlock);
}

Rebufferizer::~Rebufferizer() = default;

bool Rebufferizer::Init(const Processor::ProcessorInfo& info)
{
    mInfo = info;
    mBlockSize = (info.mLatency > 0 && info.mLatency <= kMaxEngineBlockFrames) ? info.mLatency : 0;

    const auto sizeStore = [](ChannelStore& store, uint32_t channels)
    {
        store.resize(channels);
        for (std::vector<float>& buffer : store)
            buffer.assign(kChannelBufferFrames, 0.0f);
    };
    sizeStore(mOutputStore, info.mOutputChannels);
    sizeStore(mInputStore, info.mInputChannels);
    sizeStore(mSideChainStore, info.mAuxInputChannels);
    sizeStore(mFeedbackStore, info.mAuxOutputChannels);
    sizeStore(mDueOutputs, info.mOutputChannels);
    sizeStore(mDueFeedbacks, info.mAuxOutputChannels);

    const auto pointAt = [](std::vector<float*>& list, ChannelStore& store)
    {
        list.resize(store.size());
        for (std::size_t i = 0; i < store.size(); ++i)
            list[i] = store[i].data();
    };
    pointAt(mBlockInputs, mInputStore);
    pointAt(mBlockSideChains, mSideChainStore);
    pointAt(mCarryOutputs, mOutputStore);
    pointAt(mCarryFeedbacks, mFeedbackStore);

    mBlockMidi = ZeroedArray<VelkaroMIDIPacket>(kEngineBlockListCapacity);
    mBlockMidiCount = 0;
    mBlockValues.mEntries = ZeroedArray<ParamValueChange>(kEngineBlockListCapacity);
    mBlockValues.mCount = 0;
    mBlockData = ZeroedArray<ParamDataChange>(kEngineBlockListCapacity);
    mCarried.mEntries = ZeroedArray<ParamValueChange>(kEngineBlockListCapacity);
    mCarried.mCount = 0;
    mDeferred.mEntries = ZeroedArray<ParamValueChange>(kEngineBlockListCapacity);
    mDeferred.mCount = 0;

    mBlock = VelkaroProcessData{};
    RebufferSetTransportDefaults(mBlock);
    mBlock.mEvents = mBlockMidi.data();
    mBlock.mParamChanges = mBlockValues.mEntries.data();
    mBlock.mDataChanges = mBlockData.data();

    mFill = 0;
    mSnapshot = Transport{};
    mAlignPending = false;
    mEndPending = false;
    mStreamStart = true;
    mGridStartPending = true;
    mOpenedAhead = false;
    mInitialised = true;
    return true;
}

bool Rebufferizer::SetBlockSize(uint32_t frames)
{
    if (frames > kMaxEngineBlockFrames)
    {
        GetLogger().Log("process", CLog::Error, "New buffer size (", frames, ") is bigger than max allowed (",
                        kChannelBufferFrames, ")");
        return false;
    }
    mBlockSize = frames;
    mFill = 0;
    mSnapshot = Transport{};
    mGridStartPending = true;
    mOpenedAhead = false;
    return true;
}

void Rebufferizer::Reset() noexcept
{
    for (std::vector<float>& buffer : mOutputStore)
        std::fill(buffer.begin(), buffer.end(), 0.0f);
    for (std::vector<float>& buffer : mFeedbackStore)
        std::fill(buffer.begin(), buffer.end(), 0.0f);
    mFill = 0;
    mSnapshot = Transport{};
    mStreamStart = true;
    mGridStartPending = true;
    mOpenedAhead = false;
}

void Rebufferizer::EndStream(Engine& engine) noexcept
{
    if (!mInitialised || mBlockSize == 0)
        return;
    if (mFill != 0)
    {
        // No host block takes this block's MIDI output.
        VelkaroProcessData none{};
        RunPartialBlock(none, engine, 0);
    }
    mAlignPending = false;
    mEndPending = false;
    mSnapshot = Transport{};
    mStreamStart = true;
    mGridStartPending = true;
    mOpenedAhead = false;
}

bool Rebufferizer::Terminate()
{
    mBlockInputs = {};
    mBlockSideChains = {};
    mCarryOutputs = {};
    mCarryFeedbacks = {};
    mBlockMidi = {};
    mBlockMidiCount = 0;
    mBlockValues = ValueList{};
    mBlockData = {};
    mCarried = ValueList{};
    mDeferred = ValueList{};
    mBlock = VelkaroProcessData{};
    RebufferSetTransportDefaults(mBlock);
    mFill = 0;
    mInitialised = false;
    return true;
}

void Rebufferizer::Reject(Rejection why, uint32_t given, uint32_t configured) noexcept
{
    mRejectedCount.store(given, std::memory_order_relaxed);
    mConfiguredCount.store(configured, std::memory_order_relaxed);
    mLastRejection.store(why, std::memory_order_relaxed);
    mRejections.fetch_add(1, std::memory_order_relaxed);
}

void Rebufferizer::GatherInputs(const VelkaroProcessData& host, uint32_t hostFrame, uint32_t frames) noexcept
{
    for (uint32_t ch = 0; ch < host.mInputChannelCount; ++ch)
    {
        float* destination = mInputStore[ch].data() + mFill;
        const float* source = host.mInputs != nullptr ? host.mInputs[ch] : nullptr;
        if (source != nullptr)
            std::memcpy(destination, source + hostFrame, frames * sizeof(float));
        else
            std::memset(destination, 0, frames * sizeof(float));
    }
    for (uint32_t ch = 0; ch < mBlock.mSideChainInputChannelCount; ++ch)
    {
        float* destination = mSideChainStore[ch].data() + mFill;
        const float* source = host.mSideChainInputs[ch];
        if (source != nullptr)
            std::memcpy(destination, source + hostFrame, frames * sizeof(float));
        else
            std::memset(destination, 0, frames * sizeof(float));
    }
}

void Rebufferizer::DeliverOutputs(VelkaroProcessData& host, uint32_t hostFrame, uint32_t frames) noexcept
{
    for (uint32_t ch = 0; ch < host.mOutputChannelCount; ++ch)
        if (host.mOutputs[ch] != nullptr)
            std::memcpy(host.mOutputs[ch] + hostFrame, mOutputStore[ch].data() + mFill,
                        frames * sizeof(float));
    for (uint32_t ch = 0; ch < host.mAuxOutputChannelCount; ++ch)
        if (host.mAuxOutputs != nullptr && host.mAuxOutputs[ch] != nullptr)
            std::memcpy(host.mAuxOutputs[ch] + hostFrame, mFeedbackStore[ch].data() + mFill,
                        frames * sizeof(float));
}

// One value per automated parameter for the engine block that starts at host
// frame `start`: the host's curve read there, interpolated between points;
// a pulse (points at one frame) whole, in the first block from its frame.
void Rebufferizer::SampleParameters(const VelkaroProcessData& host, int64_t start, int64_t length,
                                    int32_t blockOffset, ValueList& destination, ValueList& lookup,
                                    Engine& engine) noexcept
{
    const ParamValueChange* list = host.mParamChanges;
    const uint32_t count = list != nullptr ? host.mParamChangeCount : 0;
    uint32_t first = 0;
    while (first < count)
    {
        const uint32_t id = list[first].mId;
        uint32_t end = first + 1;
        while (end < count && list[end].mId == id)
            ++end;
        const ParamValueChange& lastPoint = list[end - 1];
        const int64_t lastOffset = lastPoint.mSampleOffset;

        // Two or more points at one frame (a pulse, as "all notes off" and
        // "all sounds off" are sent) are a step, not a curve: the first
        // engine block that starts at or after that frame takes every point
        // in order, and no block before it reads a ramp towards them. One the
        // host block's sampled blocks all start before is carried to the
        // next host block whole.
        if (end - first >= 2 && list[first].mSampleOffset == lastOffset)
        {
            const bool due = blockOffset == kRebufferCarriedOffset
                                 ? lastOffset > mLastSampledStart
                                 : lastOffset > mLastSampledStart && lastOffset <= start;
            if (due)
                for (uint32_t k = first; k < end; ++k)
                    destination.Append(id, blockOffset, list[k].mValue);
            first = end;
            continue;
        }

        int64_t pointIndex = -1;
        for (uint32_t k = first; k < end; ++k)
            if (list[k].mSampleOffset <= start)
                pointIndex = k;

        ParamValueChange before{};
        if (pointIndex >= 0)
        {
            before = list[pointIndex];
        }
        else if (const ParamValueChange* known = lookup.Find(id))
        {
            before = *known;
        }
        else
        {
            before = ParamValueChange{id, 0, engine.GetValue(id)};
            lookup.Append(before.mId, before.mSampleOffset, before.mValue);
        }

        if (lastOffset == start)
        {
            destination.Append(id, blockOffset, lastPoint.mValue);
        }
        else if (pointIndex >= 0 && before.mSampleOffset == start)
        {
            destination.Append(id, blockOffset, before.mValue);
        }
        else if (lastOffset > start)
        {
            const ParamValueChange& next = list[pointIndex >= 0 ? pointIndex + 1 : first];
            const int64_t span = static_cast<int64_t>(next.mSampleOffset) - before.mSampleOffset;
            float value = next.mValue;
            if (span != 0)
                value = before.mValue + static_cast<float>(start - before.mSampleOffset) *
                                            (next.mValue - before.mValue) / static_cast<float>(span);
            destination.Append(id, blockOffset, value);
        }
        else if (lastOffset > start - length)
        {
            destination.Append(id, blockOffset, lastPoint.mValue);
        }
        first = end;
    }
    if (blockOffset != kRebufferCarriedOffset)
        mLastSampledStart = std::max(mLastSampledStart, start);
}

void Rebufferizer::RetimeMidi(const VelkaroProcessData& host, int64_t start, int64_t length,
                              int32_t blockOffset) noexcept
{
    if (host.mEvents == nullptr)
        return;
    const int64_t end = start + length;
    const int64_t frames = host.mFrameCount;
    for (uint32_t k = 0; k < host.mEventCount && mBlockMidiCount < mBlockMidi.size(); ++k)
    {
        const VelkaroMIDIPacket& packet = host.mEvents[k];
        const int64_t offset = packet.mSampleOffset;
        int64_t retimed = -1;
        if (offset >= start && offset < end)
            retimed = offset - start + blockOffset;
        else if (end >= frames && offset >= frames)
            retimed = frames - 1 - start + blockOffset;
        if (retimed < 0)
            continue;
        VelkaroMIDIPacket& out = mBlockMidi[mBlockMidiCount++];
        out = packet;
        out.mSampleOffset = static_cast<int32_t>(retimed);
    }
}

void Rebufferizer::OpenBlock() noexcept
{
    for (uint32_t i = 0; i < mDeferred.mCount; ++i)
    {
        const ParamValueChange& value = mDeferred.mEntries[i];
        mBlockValues.Append(value.mId, 0, value.mValue);
    }
    mDeferred.mCount = 0;
}

void Rebufferizer::RunGatheredBlock(VelkaroProcessData& host, Engine& engine, uint32_t hostFrame,
                                    uint32_t outputEventCapacity) noexcept
{
    mBlock.mOutputs = mCarryOutputs.empty() ? nullptr : mCarryOutputs.data();
    mBlock.mAuxOutputs = mCarryFeedbacks.empty() ? nullptr : mCarryFeedbacks.data();
    mBlock.mLegacyTempo = mSnapshot.mTempo;
    mBlock.mLegacyPlaying = mSnapshot.mPlaying;
    if (mInfo.mVersion >= 3)
    {
        mBlock.mTempo = mSnapshot.mTempo;
        mBlock.mSongPosition = mSnapshot.mPosition;
        mBlock.mPlaying = mSnapshot.mPlaying;
    }
    mBlock.mEventCount = mBlockMidiCount;
    mBlock.mEvents = mBlockMidi.data();
    mBlock.mParamChangeCount = mBlockValues.mCount;
    mBlock.mParamChanges = mBlockValues.mEntries.data();
    mBlock.mDataChangeCount = 0;
    mBlock.mDataChanges = mBlockData.data();
    mBlock.mOutputEventCount = 0;
    mBlock.mOutputEvents = nullptr;

    // The first engine block of a stream that the host renders offline
    // starts the engine's offline run.
    mBlock.mBlockFlags = mStreamStart && mBlock.mOffline == 1 ? Processor::kBlockFlagOfflineRunStart : 0u;
    mStreamStart = false;
    engine.RunBlock(mBlock);

    if (host.mOutputEvents != nullptr && mBlock.mOutputEvents != nullptr)
    {
        for (uint32_t k = 0; k < mBlock.mOutputEventCount && host.mOutputEventCount < outputEventCapacity;
             ++k)
        {
            VelkaroMIDIPacket packet = mBlock.mOutputEvents[k];
            packet.mSampleOffset += static_cast<int32_t>(hostFrame);
            host.mOutputEvents[host.mOutputEventCount++] = packet;
        }
    }

    mBlockValues.mCount = 0;
    mBlockMidiCount = 0;
}

// The partial block becomes a whole one of silence after its gathered
// frames. Of its output only those frames are kept: they follow the frames
// of the previous block that are still due, and the next block starts now.
void Rebufferizer::RunPartialBlock(VelkaroProcessData& host, Engine& engine,
                                   uint32_t outputEventCapacity) noexcept
{
    const uint32_t fill = mFill;
    const uint32_t due = mBlockSize - fill;
    const auto keepDue = [fill, due](ChannelStore& store, ChannelStore& keep)
    {
        for (std::size_t ch = 0; ch < store.size(); ++ch)
            std::memcpy(keep[ch].data(), store[ch].data() + fill, due * sizeof(float));
    };
    const auto splice = [fill, due](ChannelStore& store, const ChannelStore& keep)
    {
        for (std::size_t ch = 0; ch < store.size(); ++ch)
        {
            float* buffer = store[ch].data();
            std::memmove(buffer + due, buffer, fill * sizeof(float));
            std::memcpy(buffer, keep[ch].data(), due * sizeof(float));
        }
    };
    keepDue(mOutputStore, mDueOutputs);
    keepDue(mFeedbackStore, mDueFeedbacks);
    for (std::vector<float>& buffer : mInputStore)
        std::fill(buffer.begin() + fill, buffer.begin() + mBlockSize, 0.0f);
    for (std::vector<float>& buffer : mSideChainStore)
        std::fill(buffer.begin() + fill, buffer.begin() + mBlockSize, 0.0f);

    RunGatheredBlock(host, engine, 0, outputEventCapacity);

    splice(mOutputStore, mDueOutputs);
    splice(mFeedbackStore, mDueFeedbacks);
    mFill = 0;
}

bool Rebufferizer::Process(VelkaroProcessData& hostData, Engine& engine,
                           uint32_t outputEventCapacity) noexcept
{
    if (!AcceptHostBlock(hostData))
        return false;
    CopyHostContext(hostData);
    const HostTransport transport = ReadTransport(hostData);

    if (mAlignPending)
    {
        mAlignPending = false;
        if (mFill != 0)
            RunPartialBlock(hostData, engine, outputEventCapacity);
        mGridStartPending = true;
    }
    TakeCarriedValues(hostData);
    if (mGridStartPending)
    {
        mGridStartPending = false;
        StartGridOnTheSong(transport);
    }
    FollowPositionJump(transport);
    mLastSampledStart = -1;

    uint32_t hostFrame = 0;
    const uint32_t remaining = RunWholeBlocks(hostData, engine, outputEventCapacity, transport, hostFrame);
    int64_t last = static_cast<int64_t>(mBlockSize) - 1;
    if (remaining > 0)
    {
        GatherPartialBlock(hostData, engine, hostFrame, remaining);
        last = static_cast<int64_t>(remaining) - 1;
        hostFrame += remaining;
    }

    mCarried.mCount = 0;
    SampleParameters(hostData, static_cast<int64_t>(hostFrame) - 1, last, kRebufferCarriedOffset, mCarried,
                     mCarried, engine);
    if (mEndPending)
    {
        mEndPending = false;
        if (mFill != 0)
            RunPartialBlock(hostData, engine, outputEventCapacity);
    }
    return true;
}

// A host block the engine's layout cannot take is refused, with the reason.
bool Rebufferizer::AcceptHostBlock(const VelkaroProcessData& host) noexcept
{
    if (!mInitialised || mBlockSize == 0)
    {
        Reject(Rejection::NotInitialised);
        return false;
    }
    if (host.mInputChannelCount > mInfo.mInputChannels)
    {
        Reject(Rejection::TooManyInputs, host.mInputChannelCount, mInfo.mInputChannels);
        return false;
    }
    if (host.mOutputChannelCount > mInfo.mOutputChannels ||
        (host.mOutputChannelCount > 0 && host.mOutputs == nullptr))
    {
        Reject(Rejection::TooManyOutputs, host.mOutputChannelCount, mInfo.mOutputChannels);
        return false;
    }
    if (host.mAuxOutputChannelCount != mInfo.mAuxOutputChannels)
    {
        Reject(Rejection::FeedbackCountMismatch, host.mAuxOutputChannelCount, mInfo.mAuxOutputChannels);
        return false;
    }
    return true;
}

// The host's context for the blocks this call runs.
void Rebufferizer::CopyHostContext(const VelkaroProcessData& host) noexcept
{
    const uint32_t version = mInfo.mVersion;
    uint32_t sideChains = 0;
    if (version >= 4 && host.mSideChainInputs != nullptr)
        sideChains = std::min(host.mSideChainInputChannelCount, mInfo.mAuxInputChannels);
    if (version >= 3)
    {
        mBlock.mOffline = host.mOffline;
        mBlock.mSampleRate = host.mSampleRate;
        mBlock.mTempo = host.mTempo;
        mBlock.mPlaying = host.mPlaying;
        mBlock.mSongPosition = host.mSongPosition;
    }
    mBlock.mLegacyOffline = host.mLegacyOffline;
    mBlock.mLegacySampleRate = host.mLegacySampleRate;
    mBlock.mLegacyTempo = host.mLegacyTempo;
    mBlock.mLegacyPlaying = host.mLegacyPlaying;
    mBlock.mInputChannelCount = host.mInputChannelCount;
    mBlock.mOutputChannelCount = host.mOutputChannelCount;
    mBlock.mAuxOutputChannelCount = host.mAuxOutputChannelCount;
    mBlock.mSideChainInputChannelCount = sideChains;
    mBlock.mFrameCount = mBlockSize;
    // Without host inputs the engine sees no input list; the list itself is
    // kept, so a later block with inputs finds it again.
    mBlock.mInputs = host.mInputChannelCount > 0 ? mBlockInputs.data() : nullptr;
    mBlock.mSideChainInputs = sideChains > 0 ? mBlockSideChains.data() : nullptr;
}

// Tempo, position and play state as the record's version carries them.
Rebufferizer::HostTransport Rebufferizer::ReadTransport(const VelkaroProcessData& host) const noexcept
{
    const uint32_t version = mInfo.mVersion;
    HostTransport transport;
    float rate = 0.0f;
    if (version >= 3)
    {
        rate = host.mSampleRate;
        transport.mTempo = host.mTempo;
        transport.mPlaying = host.mPlaying;
        transport.mPosition = host.mSongPosition;
    }
    else
    {
        rate = host.mLegacySampleRate;
        transport.mTempo = host.mLegacyTempo;
        transport.mPlaying = host.mLegacyPlaying;
    }
    transport.mQuartersPerFrame =
        (version >= 3 && rate > 0.0f) ? static_cast<double>(transport.mTempo) / (rate * 60.0) : 0.0;
    return transport;
}

// Values carried from the last frames of the previous host block reach
// the block that opens now, or, while a block that opened before them
// is still being gathered, the one after it: the engine takes a block's
// values at its start, and a value is never taken before its frame.
// An engine block that began in an earlier host call carries the position
// its first frame had then. When this call's position is not where that
// block's frames lead (the host looped back or located while playing), the
// block would tell the engine of the jump only one engine block late, after
// the notes at the jumped-to frame had started against the old position:
// the block's position is taken again so that the host's position falls on
// this call's first frame in it. Steps smaller than one engine block (and
// the float rounding of a long song's position) are no jump.
void Rebufferizer::FollowPositionJump(const HostTransport& transport) noexcept
{
    if (mFill == 0 || transport.mPlaying == 0 || mSnapshot.mPlaying == 0)
        return;
    const double fill = static_cast<double>(mFill);
    const double expected = static_cast<double>(mSnapshot.mPosition) + fill * transport.mQuartersPerFrame;
    const double given = static_cast<double>(transport.mPosition);
    const double tolerance = std::max(static_cast<double>(mBlockSize) * transport.mQuartersPerFrame,
                                      4.0 * std::numeric_limits<float>::epsilon() * std::fabs(given));
    if (!std::isfinite(given) || std::fabs(given - expected) <= tolerance)
        return;
    const double position = given - fill * transport.mQuartersPerFrame;
    mSnapshot.mPosition = static_cast<float>(position);
    mSnapshot.mNextPosition = position + static_cast<double>(mBlockSize) * transport.mQuartersPerFrame;
}

// The transport of an engine block that opens at `hostFrame`. While the host
// plays on at one tempo, the block starts where the last one's frames lead,
// reckoned in double precision: the host's own position comes in single
// precision, rounded at the first frame of each of its blocks, so read
// there it would move by a last bit with where the host cut its blocks, and
// a synced clock step on it would move by a frame. A position that is not
// where the blocks lead (a loop, a locate, a new tempo, the start of play)
// is taken as the host gives it.
void Rebufferizer::OpenBlockTransport(const HostTransport& transport, double hostFrame) noexcept
{
    const bool playedOn = transport.mPlaying != 0 && mSnapshot.mPlaying != 0 &&
                          transport.mQuartersPerFrame == mSnapshot.mQuartersPerFrame;
    mSnapshot.mTempo = transport.mTempo;
    mSnapshot.mPlaying = transport.mPlaying;
    mSnapshot.mQuartersPerFrame = transport.mQuartersPerFrame;
    if (transport.mPlaying == 0)
    {
        mSnapshot.mPosition = 0.0f;
        return;
    }
    const double given = static_cast<double>(transport.mPosition) + hostFrame * transport.mQuartersPerFrame;
    const double tolerance =
        2.0 * static_cast<double>(std::numeric_limits<float>::epsilon()) * std::max(1.0, std::fabs(given));
    const double position =
        playedOn && std::fabs(given - mSnapshot.mNextPosition) <= tolerance ? mSnapshot.mNextPosition : given;
    mSnapshot.mPosition = static_cast<float>(position);
    mSnapshot.mNextPosition = position + static_cast<double>(mBlockSize) * transport.mQuartersPerFrame;
}

void Rebufferizer::TakeCarriedValues(const VelkaroProcessData& host) noexcept
{
    if (mFill == 0)
        OpenBlock();
    ValueList& carryTarget = mFill == 0 ? mBlockValues : mDeferred;
    for (uint32_t i = 0; i < mCarried.mCount; ++i)
    {
        const ParamValueChange& carried = mCarried.mEntries[i];
        if (RebufferHostHasParam(host, carried.mId))
            continue;
        carryTarget.Append(carried.mId,
                           carried.mSampleOffset == kRebufferCarriedOffset ? 0 : carried.mSampleOffset,
                           carried.mValue);
    }
}

// Runs every engine block the host block completes; returns the frames left
// over, which start the next engine block.
uint32_t Rebufferizer::RunWholeBlocks(VelkaroProcessData& host, Engine& engine, uint32_t outputEventCapacity,
                                      const HostTransport& transport, uint32_t& hostFrame) noexcept
{
    uint32_t remaining = host.mFrameCount;
    const bool shortHostBlock = remaining < mBlockSize;
    while (true)
    {
        if (mFill == 0)
            OpenBlockTransport(transport, hostFrame);
        const uint32_t space = mBlockSize - mFill;
        if (remaining < space)
            break;

        GatherInputs(host, hostFrame, space);
        if (mFill == 0 || mOpenedAhead)
        {
            mOpenedAhead = false;
            OpenBlock();
            SampleParameters(host, hostFrame, space, 0, mBlockValues, mCarried, engine);
        }
        else if (shortHostBlock)
        {
            SampleParameters(host, hostFrame, space, 0, mDeferred, mCarried, engine);
        }
        RetimeMidi(host, hostFrame, space, static_cast<int32_t>(mFill));
        DeliverOutputs(host, hostFrame, space);

        RunGatheredBlock(host, engine, hostFrame, outputEventCapacity);
        mFill = 0;
        hostFrame += space;
        remaining -= space;
        if (remaining == 0)
            break;
    }
    return remaining;
}

// The frames left over start (or go on filling) the next engine block.
void Rebufferizer::GatherPartialBlock(VelkaroProcessData& host, Engine& engine, uint32_t hostFrame,
                                      uint32_t remaining) noexcept
{
    const uint32_t space = mBlockSize - mFill;
    GatherInputs(host, hostFrame, remaining);
    if (mFill == 0 || mOpenedAhead)
    {
        mOpenedAhead = false;
        // Values carried into the block are for parameters this host block
        // has no points of; its own points are read at the block's start.
        OpenBlock();
        SampleParameters(host, hostFrame, space, 0, mBlockValues, mCarried, engine);
    }
    else
    {
        SampleParameters(host, hostFrame, space, 0, mDeferred, mCarried, engine);
    }
    RetimeMidi(host, hostFrame, remaining, static_cast<int32_t>(mFill));
    DeliverOutputs(host, hostFrame, remaining);
    mFill += remaining;
}

// A grid that starts while the host plays, with nothing still due, starts
// on the song's: the first engine block begins at the song frame that is
// the last whole multiple of the block at or before the host's first frame,
// its frames before that one silent, so every later block begins on such a
// frame too. The output keeps its delay of exactly one engine block; what
// was due before is silence, so no frame of it is lost. A song frame is read
// from the host's position to the nearest frame.
void Rebufferizer::StartGridOnTheSong(const HostTransport& transport) noexcept
{
    if (mFill != 0 || transport.mPlaying == 0 || !(transport.mQuartersPerFrame > 0.0) ||
        !OutputsDueAreSilent())
        return;
    const double frames = static_cast<double>(transport.mPosition) / transport.mQuartersPerFrame;
    constexpr double kLargest = 9.0e15; // well inside an int64_t
    if (!std::isfinite(frames) || std::fabs(frames) > kLargest)
        return;
    const auto songFrame = static_cast<int64_t>(std::llround(frames));
    const auto block = static_cast<int64_t>(mBlockSize);
    const auto ahead = static_cast<uint32_t>(((songFrame % block) + block) % block);
    if (ahead == 0)
        return;
    OpenBlockTransport(transport, -static_cast<double>(ahead));
    for (std::vector<float>& buffer : mInputStore)
        std::fill_n(buffer.begin(), ahead, 0.0f);
    for (std::vector<float>& buffer : mSideChainStore)
        std::fill_n(buffer.begin(), ahead, 0.0f);
    mFill = ahead;
    mOpenedAhead = true;
}

bool Rebufferizer::OutputsDueAreSilent() const noexcept
{
    const auto silent = [](const ChannelStore& store)
    {
        for (const std::vector<float>& buffer : store)
            for (const float sample : buffer)
                if (sample != 0.0f)
                    return false;
        return true;
    };
    return silent(mOutputStore) && silent(mFeedbackStore);
}

} // namespace Velkaro::WrapperLib
