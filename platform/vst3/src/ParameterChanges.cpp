#include "platform/vst3/src/ParameterChanges.h"

namespace Velkaro::Vst3 {

ParamValueQueue::ParamValueQueue (int capacity)
: mPoints (static_cast<size_t> (capacity > 0 ? capacity : 1))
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
	sampleOffset = mPoints[static_cast<size_t> (index)].offset;
	value = mPoints[static_cast<size_t> (index)].value;
	return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API ParamValueQueue::addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                                          Steinberg::int32& index)
{
	Steinberg::int32 pos = mCount;
	while (pos > 0 && mPoints[static_cast<size_t> (pos - 1)].offset > sampleOffset)
		--pos;
	if (pos > 0 && mPoints[static_cast<size_t> (pos - 1)].offset == sampleOffset)
	{
		mPoints[static_cast<size_t> (pos - 1)].value = value;
		index = pos - 1;
		return Steinberg::kResultOk;
	}
	if (mCount >= static_cast<Steinberg::int32> (mPoints.size ()))
		return Steinberg::kResultFalse;
	for (Steinberg::int32 i = mCount; i > pos; --i)
		mPoints[static_cast<size_t> (i)] = mPoints[static_cast<size_t> (i - 1)];
	mPoints[static_cast<size_t> (pos)] = Point {sampleOffset, value};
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
	mQueues.reserve (static_cast<size_t> (count));
	for (int i = 0; i < count; ++i)
		mQueues.emplace_back (maxPoints);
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
