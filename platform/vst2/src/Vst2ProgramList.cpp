/*
 * Finds the program list behind a controller's program-change parameter and converts between
 * program numbers and normalised values. find() clears the previous result, then sets
 * mParameterIndex and mUnits only once a usable list has turned up. hasList() tests that index,
 * and without a list the other methods act as for a single program named mSingleName, which find()
 * does not reset.
 */
#include "platform/vst2/src/Vst2ProgramList.h"

#include "platform/vst2/src/Vst2ParamText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velkaro::Vst2 {

using namespace Steinberg;

namespace {

// The program list a unit shows, kNoProgramListId when it shows none.
Vst::ProgramListID programListOfUnit (Vst::IUnitInfo& units, Vst::UnitID unit)
{
	for (int32 i = 0; i < units.getUnitCount (); ++i)
	{
		Vst::UnitInfo info {};
		if (units.getUnitInfo (i, info) == kResultOk && info.id == unit)
			return info.programListId;
	}
	return Vst::kNoProgramListId;
}

int programCountOfList (Vst::IUnitInfo& units, Vst::ProgramListID list)
{
	for (int32 i = 0; i < units.getProgramListCount (); ++i)
	{
		Vst::ProgramListInfo info {};
		// A negative count becomes 0, which find() treats as no usable list.
		if (units.getProgramListInfo (i, info) == kResultOk && info.id == list)
			return std::max (info.programCount, 0);
	}
	return 0;
}

} // namespace

void Vst2ProgramList::find (Vst::IEditController* controller, const std::vector<Vst::ParamID>& paramIds,
                            const std::vector<int32>& infoIndex)
{
	mUnits = nullptr;
	mListId = Vst::kNoProgramListId;
	mCount = 0;
	mParameterIndex = -1;
	mChannelIds.clear ();
	if (controller == nullptr)
		return;
	FUnknownPtr<Vst::IUnitInfo> units (controller);
	if (units == nullptr)
		return;
	// The first program-change parameter, in the object's own list order,
	// whose unit shows a list of programs.
	int best = -1;
	for (size_t index = 0; index < paramIds.size (); ++index)
	{
		Vst::ParameterInfo info {};
		if (controller->getParameterInfo (infoIndex[index], info) != kResultOk ||
		    (info.flags & Vst::ParameterInfo::kIsProgramChange) == 0)
			continue;
		// The loop runs in id order, but the choice goes by the object's own order, so a later
		// candidate wins if its infoIndex is smaller: 7 followed by 3 ends with 3.
		if (best >= 0 && infoIndex[index] >= infoIndex[static_cast<size_t> (best)])
			continue;
		const Vst::ProgramListID list = programListOfUnit (*units, info.unitId);
		if (list == Vst::kNoProgramListId)
			continue;
		const int count = programCountOfList (*units, list);
		if (count <= 0)
			continue;
		best = static_cast<int> (index);
		mListId = list;
		mCount = count;
		mParameterId = info.id;
	}
	if (best < 0)
		return;
	mParameterIndex = best;
	mUnits = units;
	// The unit's program-change parameters in id order, one per MIDI
	// channel, the chosen one first.
	Vst::ParameterInfo chosen {};
	controller->getParameterInfo (infoIndex[static_cast<size_t> (best)], chosen);
	mChannelIds.push_back (mParameterId);
	for (size_t index = 0; index < paramIds.size (); ++index)
	{
		Vst::ParameterInfo info {};
		// Only ids above the chosen one are taken, so it is not added twice, and the ascending
		// paramIds keep the list in id order.
		if (paramIds[index] > mParameterId && controller->getParameterInfo (infoIndex[index], info) == kResultOk &&
		    (info.flags & Vst::ParameterInfo::kIsProgramChange) != 0 && info.unitId == chosen.unitId)
			mChannelIds.push_back (info.id);
	}
}

double Vst2ProgramList::valueOfProgram (int program) const
{
	if (! hasList () || mCount <= 1)
		return 0.0;
	// Five programs lie at 0, 0.25, 0.5, 0.75 and 1, so program 3 gives 0.75. Numbers outside the
	// list clamp to its ends; a count of 1 has left above, as it would divide by zero.
	return static_cast<double> (std::clamp (program, 0, mCount - 1)) / static_cast<double> (mCount - 1);
}

int Vst2ProgramList::programOfValue (double value) const
{
	// NaN must be caught here, since clamp passes it through and lround has no defined result for
	// it.
	if (! hasList () || mCount <= 1 || ! std::isfinite (value))
		return 0;
	// Rounding to the nearest step lets a value from valueOfProgram come back as the same program
	// despite floating-point error; with five programs 0.6 gives 2.4 and so program 2.
	const long program = std::lround (std::clamp (value, 0.0, 1.0) * static_cast<double> (mCount - 1));
	return static_cast<int> (program);
}

std::string Vst2ProgramList::name (int program) const
{
	// count() is 1 without a list, so only program 0 reaches mSingleName.
	if (program < 0 || program >= count ())
		return {};
	if (! hasList ())
		return mSingleName;
	Vst::String128 wide {};
	if (mUnits->getProgramName (mListId, program, wide) != kResultOk)
		return {};
	return utf8FromVst3 (wide);
}

void Vst2ProgramList::setSingleName (const char* name, std::size_t maxLength)
{
	// strnlen keeps the read within maxLength bytes when the host's text has no terminator there.
	if (name != nullptr && ! hasList ())
		mSingleName = utf8WholeSequences (std::string (name, strnlen (name, maxLength)));
}

} // namespace Velkaro::Vst2
