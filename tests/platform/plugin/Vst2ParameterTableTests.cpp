// The VST2 adapter's parameter table against a controller listing a few
// parameters out of id order: every one gets a slot in id order, and only
// the writable, automatable ones get a VST2 index, in id order too.

#include "platform/vst2/src/Vst2ParameterTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Steinberg;
using Velkaro::Vst2::Vst2ParameterTable;

// Lists the given parameters; one place in the list answers no info.
class ListingController final : public Vst::IEditController
{
public:
	// An entry whose answers is false still counts in getParameterCount but gets no info, so the
	// list indices after it do not close up.
	struct Listed
	{
		Vst::ParamID id;
		int32 flags;
		bool answers;
	};
	explicit ListingController (std::vector<Listed> listed) : mListed (std::move (listed)) {}

	int32 PLUGIN_API getParameterCount () override { return static_cast<int32> (mListed.size ()); }
	// The position in mListed is the info index. A refused call leaves info as it was, and a
	// successful one clears it first, so that only id and flags carry values.
	tresult PLUGIN_API getParameterInfo (int32 index, Vst::ParameterInfo& info) override
	{
		if (index < 0 || index >= getParameterCount () || ! mListed[static_cast<size_t> (index)].answers)
			return kResultFalse;
		info = {};
		info.id = mListed[static_cast<size_t> (index)].id;
		info.flags = mListed[static_cast<size_t> (index)].flags;
		return kResultOk;
	}

	tresult PLUGIN_API setComponentState (IBStream*) override { return kNotImplemented; }
	tresult PLUGIN_API setState (IBStream*) override { return kNotImplemented; }
	tresult PLUGIN_API getState (IBStream*) override { return kNotImplemented; }
	tresult PLUGIN_API getParamStringByValue (Vst::ParamID, Vst::ParamValue, Vst::String128) override { return kNotImplemented; }
	tresult PLUGIN_API getParamValueByString (Vst::ParamID, Vst::TChar*, Vst::ParamValue&) override { return kNotImplemented; }
	Vst::ParamValue PLUGIN_API normalizedParamToPlain (Vst::ParamID, Vst::ParamValue v) override { return v; }
	Vst::ParamValue PLUGIN_API plainParamToNormalized (Vst::ParamID, Vst::ParamValue v) override { return v; }
	Vst::ParamValue PLUGIN_API getParamNormalized (Vst::ParamID) override { return 0.0; }
	tresult PLUGIN_API setParamNormalized (Vst::ParamID, Vst::ParamValue) override { return kNotImplemented; }
	tresult PLUGIN_API setComponentHandler (Vst::IComponentHandler*) override { return kNotImplemented; }
	IPlugView* PLUGIN_API createView (FIDString) override { return nullptr; }
	tresult PLUGIN_API initialize (FUnknown*) override { return kResultOk; }
	tresult PLUGIN_API terminate () override { return kResultOk; }
	tresult PLUGIN_API queryInterface (const TUID, void** obj) override
	{
		*obj = nullptr;
		return kNoInterface;
	}
	// The controllers live on the test's stack, so the reference count is a constant and release
	// never deletes.
	uint32 PLUGIN_API addRef () override { return 1; }
	uint32 PLUGIN_API release () override { return 1; }

private:
	std::vector<Listed> mListed;
};

constexpr int32 kAutomate = Vst::ParameterInfo::kCanAutomate;
constexpr int32 kReadOnly = Vst::ParameterInfo::kIsReadOnly;

TEST (Vst2ParameterTable, OffersTheWritableAutomatableParametersInIdOrder)
{
	// List positions run from 0 for id 30 to 5 for id 1. Id 99 at position 3 gives no info.
	ListingController controller ({
		{30, kAutomate, true},
		{5, kAutomate | kReadOnly, true},
		{12, kAutomate, true},
		{99, kAutomate, false},
		{7, 0, true},
		{1, kAutomate, true},
	});
	Vst2ParameterTable table;
	table.build (controller);
	// Six listed minus the one without info leaves five slots; taking away read-only 5 and
	// non-automatable 7 leaves three host indices.
	EXPECT_EQ (table.slotCount (), 5);
	EXPECT_EQ (table.hostCount (), 3);

	const struct
	{
		Vst::ParamID id;
		int slot;
		// Position in the controller's own list, with the withheld entry counted: id 7 keeps 4
		// although only three entries before it gave info.
		int32 infoIndex;
		int hostIndex; // -1: not offered
	} cases[] = {
		{1, 0, 5, 0},
		{5, 1, 1, -1}, // read-only
		{7, 2, 4, -1}, // not automatable
		{12, 3, 2, 1},
		{30, 4, 0, 2},
	};
	for (const auto& c : cases)
	{
		const int slot = table.slotOfId (c.id);
		// Fatal, because the lookups below build on this slot.
		ASSERT_EQ (slot, c.slot) << c.id;
		EXPECT_EQ (table.idOfSlot (slot), c.id);
		EXPECT_EQ (table.infoIndexOfSlot (slot), c.infoIndex) << c.id;
		EXPECT_EQ (table.hostIndexOfSlot (slot), c.hostIndex) << c.id;
		// Checks the way back: host index 1 must lead to slot 3, that of id 12, skipping the slots
		// of 5 and 7.
		if (c.hostIndex >= 0)
			EXPECT_EQ (table.slotOfHostIndex (c.hostIndex), slot) << c.id;
	}
	// Ids the object does not list (one whose info it withholds among them),
	// and indices outside the offered set, name nothing.
	for (const Vst::ParamID id : {0u, 6u, 31u, 99u})
	{
		EXPECT_EQ (table.slotOfId (id), -1) << id;
		// The -1 of a failed lookup can be passed straight on and gives -1 again, so callers may
		// chain the two calls.
		EXPECT_EQ (table.hostIndexOfSlot (table.slotOfId (id)), -1) << id;
	}
	// Three parameters are offered, so 3 is the first index past the end.
	for (const int index : {-1, 3, 1000})
		EXPECT_EQ (table.slotOfHostIndex (index), -1) << index;
	EXPECT_EQ (table.hostIndexOfSlot (5), -1);
}

TEST (Vst2ParameterTable, ANewBuildReplacesTheLastOne)
{
	Vst2ParameterTable table;
	ListingController first ({{4, kAutomate, true}, {2, kAutomate, true}});
	table.build (first);
	// The only parameter of the second list is not automatable, so the host is offered nothing. If
	// entries of the first build stayed, there would be three slots and two host indices.
	ListingController second ({{8, 0, true}});
	table.build (second);
	EXPECT_EQ (table.slotCount (), 1);
	EXPECT_EQ (table.hostCount (), 0);
	EXPECT_EQ (table.slotOfId (2), -1);
	EXPECT_EQ (table.slotOfHostIndex (0), -1);
}

} // namespace
