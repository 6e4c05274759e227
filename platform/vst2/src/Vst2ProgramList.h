#pragma once

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <string>
#include <vector>

namespace Velkaro::Vst2 {

// The programs a VST2 host lists for a VST3 plug-in object: the program list
// of the unit that holds the object's first program-change parameter. A
// program is chosen as a VST3 host chooses it, by setting that parameter to
// p / (n - 1). An object without such a list offers one program, whose name
// the host may set.
//
// Threads: found once on the host's UI thread after the object initialised;
// read from the same thread.
class Vst2ProgramList
{
public:
	// paramIds and infoIndex are every parameter in the adapter's slot order
	// (id order): each slot's VST3 id and its place in the object's
	// parameter list.
	void find (Steinberg::Vst::IEditController* controller, const std::vector<Steinberg::Vst::ParamID>& paramIds,
	           const std::vector<Steinberg::int32>& infoIndex);

	bool hasList () const { return mParameterIndex >= 0; }
	// At least one.
	int count () const { return hasList () ? mCount : 1; }
	// The adapter's slot of the program-change parameter (not a VST2 index:
	// the host need not be offered it); -1 without a list.
	int parameterIndex () const { return mParameterIndex; }
	Steinberg::Vst::ParamID parameterId () const { return mParameterId; }
	// The program-change parameter of each MIDI channel, channel 0 first: the
	// list's unit's program-change parameters in id order from the one above
	// (empty without a list).
	const std::vector<Steinberg::Vst::ParamID>& channelParameterIds () const { return mChannelIds; }

	// The parameter value that chooses a program, and the program a value
	// stands for (0 without a list).
	double valueOfProgram (int program) const;
	int programOfValue (double value) const;

	// The list's name of a program, or the host's name of the one program
	// without a list; empty for an index outside the list.
	std::string name (int program) const;
	// Names the one program of an object without a list from at most
	// `maxLength` bytes of the host's text, a sequence cut by that end left
	// off; a list's names are the object's and stay.
	void setSingleName (const char* name, std::size_t maxLength);

private:
	Steinberg::IPtr<Steinberg::Vst::IUnitInfo> mUnits;
	Steinberg::Vst::ProgramListID mListId {Steinberg::Vst::kNoProgramListId};
	int mCount {0};
	int mParameterIndex {-1};
	Steinberg::Vst::ParamID mParameterId {0};
	std::vector<Steinberg::Vst::ParamID> mChannelIds;
	std::string mSingleName {"Default"};
};

} // namespace Velkaro::Vst2
