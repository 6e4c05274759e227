#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <vector>

namespace Velkaro::Vst2 {

// The plug-in object's parameters as the adapter keeps them, and the part of
// them a VST2 host is offered.
//
// Every parameter has a slot: its place in id order, the order the adapter's
// own per-parameter state (values handed to the next block, the program
// list's parameter) is kept in. A VST2 host is offered only the parameters a
// VST3 host may automate (writable and marked automatable), in id order:
// those are the VST2 indices, numParams is their count, and every opcode
// that names a parameter by index goes through this table. Every other value
// travels in the chunk alone; an edit of one is never told to the host.
//
// Built once when the effect opens; read from any thread afterwards.
class Vst2ParameterTable
{
public:
	// The first build of the instrument whose VST2 indices are these. Builds
	// before it offered every parameter, its index its place in id order: a
	// value a host stored by index beside such a build's chunk names another
	// parameter here.
	static constexpr const char* kFirstVersion = "1.1.0.1554";

	void build (Steinberg::Vst::IEditController& controller);

	// Every parameter, in id order.
	int slotCount () const { return static_cast<int> (mIds.size ()); }
	Steinberg::Vst::ParamID idOfSlot (int slot) const { return mIds[static_cast<size_t> (slot)]; }
	// The slot's place in the object's own parameter list (getParameterInfo).
	Steinberg::int32 infoIndexOfSlot (int slot) const { return mInfoIndex[static_cast<size_t> (slot)]; }
	// The slot of a parameter id; -1 for an id the object does not list.
	int slotOfId (Steinberg::Vst::ParamID id) const;

	// The parameters offered to the host.
	int hostCount () const { return static_cast<int> (mHostSlots.size ()); }
	// The slot of a VST2 index; -1 outside the offered set.
	int slotOfHostIndex (int index) const;
	// The VST2 index of a slot; -1 for a parameter not offered.
	int hostIndexOfSlot (int slot) const;

	const std::vector<Steinberg::Vst::ParamID>& ids () const { return mIds; }
	const std::vector<Steinberg::int32>& infoIndices () const { return mInfoIndex; }

private:
	std::vector<Steinberg::Vst::ParamID> mIds;
	std::vector<Steinberg::int32> mInfoIndex;
	std::vector<int> mHostSlots;
	std::vector<int> mHostIndexOfSlot;
};

} // namespace Velkaro::Vst2
