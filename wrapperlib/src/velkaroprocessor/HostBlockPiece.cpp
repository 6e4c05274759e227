/*
 * Presents a stretch of the host's process block as a ProcessData of its own, with offsets counted
 * from the stretch's first frame. HostBlockPiece::Cut comes first for each piece: it moves the
 * audio pointers, picks out the input events and prepares the parameter and context views. The
 * event and parameter views go on asking the host's objects when read, so those must outlive the
 * piece. Parameter queues are cut only when asked for, and gain points at the piece's edges where
 * the host's line crosses them.
 */
#include "wrapperlib/src/velkaroprocessor/HostBlockPiece.h"

#include <algorithm>

namespace Velkaro::WrapperLib
{

using namespace Steinberg;

namespace
{

// An event or point at `offset` belongs to the piece [start, end); the
// first piece also takes what lies before the block, the last what lies
// after it.
bool InPiece(int32_t offset, int32_t start, int32_t end, bool first, bool last) noexcept
{
    // In a block of 128 cut at 64, offset 64 goes to the second piece, -3 to the first and 130 to
    // the last, so no offset is lost or taken twice.
    return (first || offset >= start) && (last || offset < end);
}

// The host's line between two points, read at frame `at`.
double LineAt(int32_t fromOffset, double fromValue, int32_t toOffset, double toValue, int32_t at) noexcept
{
    // Two points on the same frame make a jump, not a line; this also avoids a division by zero.
    // Otherwise a line from 0.0 at frame 0 to 1.0 at frame 100 reads 0.64 at frame 64.
    if (toOffset <= fromOffset)
        return toValue;
    return fromValue + (toValue - fromValue) * static_cast<double>(at - fromOffset) /
                           static_cast<double>(toOffset - fromOffset);
}

} // namespace

HostBlockPiece::HostBlockPiece() = default;

// Sized once here, so that cutting a piece only writes indices and does not allocate.
HostBlockPiece::InputEvents::InputEvents() : mIndices(static_cast<std::size_t>(kMaxEvents), 0) {}

void HostBlockPiece::InputEvents::Cut(Vst::IEventList* host, int32_t start, int32_t frames, bool first,
                                      bool last) noexcept
{
    mHost = host;
    mStart = start;
    mCount = 0;
    if (host == nullptr)
        return;
    const int32_t count = host->getEventCount();
    // Only the host's indices are kept, and getEvent fetches the event again. Once kMaxEvents are
    // found, the piece's further events are left out.
    for (int32_t i = 0; i < count && mCount < kMaxEvents; ++i)
    {
        Vst::Event event{};
        if (host->getEvent(i, event) == kResultOk &&
            InPiece(event.sampleOffset, start, start + frames, first, last))
            mIndices[static_cast<std::size_t>(mCount++)] = i;
    }
}

tresult PLUGIN_API HostBlockPiece::InputEvents::getEvent(int32 index, Vst::Event& e)
{
    if (mHost == nullptr || index < 0 || index >= mCount)
        return kResultFalse;
    const tresult result = mHost->getEvent(mIndices[static_cast<std::size_t>(index)], e);
    // In a piece starting at 64, the host's offset 70 becomes 6. Events from before the block keep
    // a negative offset in the first piece.
    e.sampleOffset -= mStart;
    return result;
}

tresult PLUGIN_API HostBlockPiece::OutputEvents::addEvent(Vst::Event& e)
{
    if (mHost == nullptr)
        return kResultFalse;
    // The shift is made on a copy, so the caller's event keeps its offset within the piece.
    Vst::Event moved = e;
    moved.sampleOffset += mStart;
    return mHost->addEvent(moved);
}

// The host queue must not be null. As an example, take the piece 64 to 128 and host points 0.0 at
// 0, 1.0 at 100 and 0.0 at 200: the result is a lead of 0.64, the host's middle point at offset
// 36, and a trail of 0.73 at offset 63.
void HostBlockPiece::PointQueue::Cut(Vst::IParamValueQueue* host, int32_t start, int32_t frames, bool first,
                                     bool last, bool leadIn) noexcept
{
    mHost = host;
    mId = host->getParameterId();
    mStart = start;
    mFrames = frames;
    mLead = false;
    mTrail = false;
    mInnerBegin = 0;
    mInnerEnd = 0;
    const int32_t end = start + frames;
    // The last point before the piece, the first and last inside it and the
    // first after it; the host gives a queue's points in time order.
    int32_t beforeOffset = 0, innerFirstOffset = 0, innerLastOffset = 0, afterOffset = 0;
    double beforeValue = 0.0, innerFirstValue = 0.0, innerLastValue = 0.0, afterValue = 0.0;
    bool before = false, after = false, inner = false;
    const int32_t count = host->getPointCount();
    for (int32_t i = 0; i < count; ++i)
    {
        int32 offset = 0;
        Vst::ParamValue value = 0.0;
        if (host->getPoint(i, offset, value) != kResultOk)
            continue;
        // The first piece takes early points as its own and the last takes late ones, so the first
        // never gets a lead and the last never gets a trail.
        if (InPiece(offset, start, end, first, last))
        {
            if (!inner)
            {
                mInnerBegin = i;
                innerFirstOffset = offset;
                innerFirstValue = value;
            }
            inner = true;
            mInnerEnd = i + 1;
            innerLastOffset = offset;
            innerLastValue = value;
        }
        else if (offset < start)
        {
            before = true;
            beforeOffset = offset;
            beforeValue = value;
        }
        else if (!after)
        {
            after = true;
            afterOffset = offset;
            afterValue = value;
        }
    }
    // Without leadIn, earlier points are ignored: a piece with no point of its own then gets
    // neither lead nor trail.
    if (!leadIn)
        before = false;
    // A host point exactly on the first frame already gives the starting value, so no lead is
    // added.
    if (before && !(inner && innerFirstOffset == start))
    {
        mLead = true;
        if (inner)
            mLeadValue = LineAt(beforeOffset, beforeValue, innerFirstOffset, innerFirstValue, start);
        else if (after)
            mLeadValue = LineAt(beforeOffset, beforeValue, afterOffset, afterValue, start);
        else
            mLeadValue = beforeValue;
    }
    // A trail needs a point to draw the line from. It is set on the last frame, end - 1, because
    // the next host point lies outside the piece; a host point already on that frame makes it
    // needless.
    if (after && (before || inner) && !(inner && innerLastOffset == end - 1))
    {
        mTrail = true;
        mTrailValue = inner ? LineAt(innerLastOffset, innerLastValue, afterOffset, afterValue, end - 1)
                            : LineAt(beforeOffset, beforeValue, afterOffset, afterValue, end - 1);
    }
}

tresult PLUGIN_API HostBlockPiece::PointQueue::getPoint(int32 index, int32& offset, Vst::ParamValue& value)
{
    if (index < 0)
        return kResultFalse;
    // Indices run through the lead, the host's points inside the piece, then the trail. With a
    // lead and host points 3 and 4, index 0 is the lead, 1 and 2 are the host's points and 3 is
    // the trail.
    if (mLead)
    {
        if (index == 0)
        {
            offset = 0;
            value = mLeadValue;
            return kResultOk;
        }
        --index;
    }
    const int32_t inner = mInnerEnd - mInnerBegin;
    if (index < inner)
    {
        const tresult result = mHost->getPoint(mInnerBegin + index, offset, value);
        offset -= mStart;
        return result;
    }
    if (mTrail && index == inner)
    {
        offset = mFrames - 1;
        value = mTrailValue;
        return kResultOk;
    }
    return kResultFalse;
}

// Only notes the bounds; each queue is cut in getParameterData.
void HostBlockPiece::ParameterChanges::Cut(Vst::IParameterChanges* host, int32_t start, int32_t frames,
                                           bool first, bool last, bool leadIn) noexcept
{
    mHost = host;
    mStart = start;
    mFrames = frames;
    mLeadIn = leadIn;
    mFirst = first;
    mLast = last;
}

int32 PLUGIN_API HostBlockPiece::ParameterChanges::getParameterCount()
{
    return mHost != nullptr ? mHost->getParameterCount() : 0;
}

Vst::IParamValueQueue* PLUGIN_API HostBlockPiece::ParameterChanges::getParameterData(int32 index)
{
    Vst::IParamValueQueue* queue = mHost != nullptr ? mHost->getParameterData(index) : nullptr;
    if (queue == nullptr)
        return nullptr;
    // Views are handed out in rotation, so a returned queue is valid only until kQueueViews
    // further calls have come round to it. Asking for the same index again cuts a new view.
    PointQueue& view = mViews[mNextView];
    mNextView = (mNextView + 1) % kQueueViews;
    view.Cut(queue, mStart, mFrames, mFirst, mLast, mLeadIn);
    return &view;
}

int32_t HostBlockPiece::CopyBuses(const Vst::AudioBusBuffers* host, int32_t count,
                                  std::array<Vst::AudioBusBuffers, kMaxBuses>& buses,
                                  std::array<float*, kMaxChannels>& channels, int32_t start) noexcept
{
    if (host == nullptr)
        return 0;
    const int32_t kept = std::clamp(count, 0, kMaxBuses);
    int32_t used = 0;
    for (int32_t b = 0; b < kept; ++b)
    {
        Vst::AudioBusBuffers& bus = buses[static_cast<std::size_t>(b)];
        bus = host[b];
        // A bus without buffers is passed on as the host gave it and takes no room in the channel
        // list.
        if (host[b].channelBuffers32 == nullptr)
            continue;
        // All buses of one direction share the channel list, so each gets at most what the earlier
        // ones left. A stereo bus followed by a mono one uses entries 0 and 1, then 2.
        bus.numChannels = std::clamp(host[b].numChannels, 0, kMaxChannels - used);
        bus.channelBuffers32 = channels.data() + used;
        for (int32_t c = 0; c < bus.numChannels; ++c)
        {
            float* channel = host[b].channelBuffers32[c];
            // A null channel stays null: adding start would turn it into a bad pointer that passes
            // null checks.
            channels[static_cast<std::size_t>(used++)] = channel != nullptr ? channel + start : nullptr;
        }
    }
    return kept;
}

void HostBlockPiece::Cut(Vst::ProcessData& host, int32_t start, int32_t frames, bool leadIn) noexcept
{
    // Copies every field first; those not replaced below keep the host's values, a null
    // processContext among them.
    mData = host;
    mData.numSamples = frames;
    mData.numInputs = CopyBuses(host.inputs, host.numInputs, mInputBuses, mInputChannels, start);
    mData.inputs = host.inputs != nullptr ? mInputBuses.data() : nullptr;
    mData.numOutputs = CopyBuses(host.outputs, host.numOutputs, mOutputBuses, mOutputChannels, start);
    mData.outputs = host.outputs != nullptr ? mOutputBuses.data() : nullptr;

    const bool first = start == 0;
    // A block of 100 frames cut at 64 ends with a piece of 36, and 64 + 36 reaches the block's
    // end. A block in one piece is both first and last.
    const bool last = start + frames >= host.numSamples;
    mInputEvents.Cut(host.inputEvents, start, frames, first, last);
    mData.inputEvents = host.inputEvents != nullptr ? &mInputEvents : nullptr;
    mOutputEvents.Cut(host.outputEvents, start);
    mData.outputEvents = host.outputEvents != nullptr ? &mOutputEvents : nullptr;
    mChanges.Cut(host.inputParameterChanges, start, frames, first, last, leadIn);
    mData.inputParameterChanges = host.inputParameterChanges != nullptr ? &mChanges : nullptr;

    if (host.processContext != nullptr)
    {
        using Vst::ProcessContext;
        mContext = *host.processContext;
        mContext.projectTimeSamples += start;
        mContext.continousTimeSamples += start;
        const uint32_t musical = ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid;
        // Musical time counts quarter notes and moves only when the host marks both it and the
        // tempo as valid. At tempo 120 and 48000 Hz, a start of 24000 adds 24000 x 120 / (60 x
        // 48000) = 1.
        if ((mContext.state & musical) == musical && mContext.sampleRate > 0.0)
            mContext.projectTimeMusic +=
                static_cast<double>(start) * mContext.tempo / (60.0 * mContext.sampleRate);
        mData.processContext = &mContext;
    }
}

// Works on the piece's own pointers and length, so Cut must have run; frames of the block outside
// the piece are not touched.
void HostBlockPiece::ClearOutputs() noexcept
{
    if (mData.outputs == nullptr)
        return;
    for (int32_t b = 0; b < mData.numOutputs; ++b)
    {
        const Vst::AudioBusBuffers& bus = mData.outputs[b];
        if (bus.channelBuffers32 == nullptr)
            continue;
        for (int32_t c = 0; c < bus.numChannels; ++c)
            if (float* channel = bus.channelBuffers32[c])
                std::fill_n(channel, mData.numSamples, 0.0f);
    }
}

} // namespace Velkaro::WrapperLib
