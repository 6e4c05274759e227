#pragma once

#include "pluginterfaces/vst/ivstevents.h"

#include <vector>

namespace Velkaro::Vst3 {

// A fixed-capacity IEventList filled by a host-side adapter and read by the
// plug-in's process(). Capacity is reserved at construction; adding never
// allocates, so it is safe on the audio thread. Owned by value (add/release
// do not delete).
class EventList final : public Steinberg::Vst::IEventList
{
public:
	explicit EventList (int capacity = 512);

	void clear () noexcept { mCount = 0; }
	int capacity () const noexcept { return static_cast<int> (mEvents.size ()); }

	Steinberg::int32 PLUGIN_API getEventCount () override { return mCount; }
	Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e) override;
	// kResultFalse when full: the event is dropped, the list stays valid.
	Steinberg::tresult PLUGIN_API addEvent (Steinberg::Vst::Event& e) override;

	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
	Steinberg::uint32 PLUGIN_API addRef () override { return 1; }
	Steinberg::uint32 PLUGIN_API release () override { return 1; }

private:
	std::vector<Steinberg::Vst::Event> mEvents;
	Steinberg::int32 mCount {0};
};

} // namespace Velkaro::Vst3
