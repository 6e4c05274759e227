/*
 * Holds events in a vector sized once at construction, with mCount marking how many entries at its
 * front are valid.
 */
#include "platform/vst3/src/EventList.h"

namespace Velkaro::Vst3 {

// A capacity of zero or less becomes 1, so the list can hold at least one event.
EventList::EventList (int capacity)
: mEvents (static_cast<size_t> (capacity > 0 ? capacity : 1))
{
}

Steinberg::tresult PLUGIN_API EventList::getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e)
{
	if (index < 0 || index >= mCount)
		return Steinberg::kInvalidArgument;
	e = mEvents[static_cast<size_t> (index)];
	return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API EventList::addEvent (Steinberg::Vst::Event& e)
{
	if (mCount >= capacity ())
		return Steinberg::kResultFalse;
	// The copy is shallow: pointers inside an event, such as a data event's bytes, still refer to
	// the sender's memory.
	mEvents[static_cast<size_t> (mCount++)] = e;
	return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API EventList::queryInterface (const Steinberg::TUID iid, void** obj)
{
	// The macro returns on a match, so the lines after both are reached only for an unsupported
	// interface.
	QUERY_INTERFACE (iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IEventList)
	QUERY_INTERFACE (iid, obj, Steinberg::Vst::IEventList::iid, Steinberg::Vst::IEventList)
	*obj = nullptr;
	return Steinberg::kNoInterface;
}

} // namespace Velkaro::Vst3
