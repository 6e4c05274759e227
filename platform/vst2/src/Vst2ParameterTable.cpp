/*
 * Builds the vectors that translate between parameter ids, slots and host indices. build() fills
 * them from the controller and the lookups only read them, so before it has run each lookup gives
 * -1. mIds, mInfoIndex and mHostIndexOfSlot run in parallel by slot, while mHostSlots is indexed
 * by host index.
 */
#include "platform/vst2/src/Vst2ParameterTable.h"

#include <algorithm>
#include <utility>

namespace Velkaro::Vst2 {

using namespace Steinberg;

void Vst2ParameterTable::build (Vst::IEditController& controller)
{
	mIds.clear ();
	mInfoIndex.clear ();
	mHostSlots.clear ();
	mHostIndexOfSlot.clear ();

	struct Listed
	{
		Vst::ParamID id;
		int32 infoIndex;
		bool offered;
	};
	std::vector<Listed> listed;
	const int32 count = controller.getParameterCount ();
	listed.reserve (static_cast<size_t> (std::max<int32> (count, 0)));
	for (int32 i = 0; i < count; ++i)
	{
		Vst::ParameterInfo info {};
		// A parameter whose info cannot be read gets no slot, so there may be fewer slots than
		// count.
		if (controller.getParameterInfo (i, info) != kResultOk)
			continue;
		const bool writable = (info.flags & Vst::ParameterInfo::kIsReadOnly) == 0;
		const bool automatable = (info.flags & Vst::ParameterInfo::kCanAutomate) != 0;
		listed.push_back ({info.id, i, writable && automatable});
	}
	// slotOfId's binary search needs this order, and it keeps slots independent of the order in
	// which the controller lists its parameters.
	std::sort (listed.begin (), listed.end (), [] (const Listed& a, const Listed& b) { return a.id < b.id; });

	mIds.reserve (listed.size ());
	mInfoIndex.reserve (listed.size ());
	mHostIndexOfSlot.assign (listed.size (), -1);
	for (const Listed& p : listed)
	{
		const int slot = static_cast<int> (mIds.size ());
		mIds.push_back (p.id);
		mInfoIndex.push_back (p.infoIndex);
		if (! p.offered)
			continue;
		// The two vectors are inverses: with ids 5, 9 and 12 and 9 read-only, mHostSlots is {0, 2}
		// and mHostIndexOfSlot is {0, -1, 1}.
		mHostIndexOfSlot[static_cast<size_t> (slot)] = static_cast<int> (mHostSlots.size ());
		mHostSlots.push_back (slot);
	}
}

int Vst2ParameterTable::slotOfId (Vst::ParamID id) const
{
	// lower_bound gives the first id not below the one sought, so an unlisted id lands on a
	// neighbour or the end; hence both tests.
	const auto it = std::lower_bound (mIds.begin (), mIds.end (), id);
	return it == mIds.end () || *it != id ? -1 : static_cast<int> (it - mIds.begin ());
}

int Vst2ParameterTable::slotOfHostIndex (int index) const
{
	return index >= 0 && index < hostCount () ? mHostSlots[static_cast<size_t> (index)] : -1;
}

int Vst2ParameterTable::hostIndexOfSlot (int slot) const
{
	return slot >= 0 && slot < slotCount () ? mHostIndexOfSlot[static_cast<size_t> (slot)] : -1;
}

} // namespace Velkaro::Vst2
