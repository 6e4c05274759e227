/*
 * Stores the parameter changes of a block in memory allocated once, in the constructor.
 * ParameterChanges hands out queues from a fixed pool, and each queue writes its points into its
 * own column of one shared array. clear() only drops the list's count, so a queue keeps its old
 * points until addParameterData() takes it again and resets it. Reference counts do nothing here,
 * so the owner must outlive the pointers it hands out.
 */
#include "platform/vst3/src/ParameterChanges.h"

namespace Velkaro::Vst3 {

ParamValueQueue::ParamValueQueue (Point* points, int stride, int capacity)
: mPoints (points), mStride (static_cast<size_t> (stride)), mCapacity (capacity)
{
}

void ParamValueQueue::reset (Steinberg::Vst::ParamID id) noexcept
{
	mId = id;
	mCount = 0;
}

Steinberg::tresult PLUGIN_API ParamValueQueue::getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                                          Steinberg::Vst::ParamValue& value)
{
	if (index < 0 || index >= mCount)
		return Steinberg::kInvalidArgument;
	sampleOffset = at (index).offset;
	value = at (index).value;
	return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API ParamValueQueue::addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                                          Steinberg::int32& index)
{
	Steinberg::int32 pos = mCount;
	// Searching from the end keeps points that arrive in offset order cheap. With offsets 0 and 64
	// stored, adding 32 stops at pos 1, so 64 moves to slot 2 and 32 takes slot 1.
	while (pos > 0 && at (pos - 1).offset > sampleOffset)
		--pos;
	if (pos > 0 && at (pos - 1).offset == sampleOffset)
	{
		at (pos - 1).value = value;
		index = pos - 1;
		return Steinberg::kResultOk;
	}
	// Tested after the replacement above, so a full queue still takes a new value for an offset it
	// holds.
	if (mCount >= mCapacity)
		return Steinberg::kResultFalse;
	// Runs from the back so that no point is overwritten before it has been moved.
	for (Steinberg::int32 i = mCount; i > pos; --i)
		at (i) = at (i - 1);
	at (pos) = Point {sampleOffset, value};
	++mCount;
	index = pos;
	return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API ParamValueQueue::queryInterface (const Steinberg::TUID iid, void** obj)
{
	QUERY_INTERFACE (iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IParamValueQueue)
	QUERY_INTERFACE (iid, obj, Steinberg::Vst::IParamValueQueue::iid, Steinberg::Vst::IParamValueQueue)
	*obj = nullptr;
	return Steinberg::kNoInterface;
}

ParameterChanges::ParameterChanges (int maxParameters, int maxPoints)
{
	const int count = maxParameters > 0 ? maxParameters : 1;
	const int points = maxPoints > 0 ? maxPoints : 1;
	// Default-initialised on purpose: a point is written before it is read.
	mPoints.reset (new ParamValueQueue::Point[static_cast<size_t> (count) * static_cast<size_t> (points)]);
	mQueues.reserve (static_cast<size_t> (count));
	// With 3 queues of 2 points, queue 1 uses elements 1 and 4. The vector does not grow after
	// this loop, so pointers to its queues stay valid.
	for (int i = 0; i < count; ++i)
		mQueues.emplace_back (mPoints.get () + i, count, points);
}

Steinberg::Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (Steinberg::int32 index)
{
	if (index < 0 || index >= mCount)
		return nullptr;
	return &mQueues[static_cast<size_t> (index)];
}

Steinberg::Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData (const Steinberg::Vst::ParamID& id,
                                                                                  Steinberg::int32& index)
{
	for (Steinberg::int32 i = 0; i < mCount; ++i)
	{
		if (mQueues[static_cast<size_t> (i)].getParameterId () == id)
		{
			index = i;
			return &mQueues[static_cast<size_t> (i)];
		}
	}
	// When the pool is used up, index is left unwritten.
	if (mCount >= static_cast<Steinberg::int32> (mQueues.size ()))
		return nullptr;
	index = mCount;
	ParamValueQueue& queue = mQueues[static_cast<size_t> (mCount++)];
	queue.reset (id);
	return &queue;
}

Steinberg::tresult PLUGIN_API ParameterChanges::queryInterface (const Steinberg::TUID iid, void** obj)
{
	QUERY_INTERFACE (iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IParameterChanges)
	QUERY_INTERFACE (iid, obj, Steinberg::Vst::IParameterChanges::iid, Steinberg::Vst::IParameterChanges)
	*obj = nullptr;
	return Steinberg::kNoInterface;
}

} // namespace Velkaro::Vst3
