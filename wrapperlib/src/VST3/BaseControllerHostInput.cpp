// What the host sends to the edit controller: parameter values, and MIDI
// controllers arriving as their helper parameters.
#include "wrapperlib/src/VST3/BaseController.h"

#include "wrapperlib/src/Params/ParameterIds.h"

#include "basictools/Log.h"

#include <cmath>

namespace Velkaro::WrapperLib {
namespace {

using namespace Steinberg;

CLog& InputLog ()
{
	return *CSingleton<CLog>::GetInstance ();
}

} // namespace

// Helper ids run channel by channel from mFirstMidiHelper: with N controllers per channel,
// controller 7 on channel 2 is first + 2 * N + 7. Out-of-range input, or having no helpers, gives
// -1, which the signed 64-bit result keeps apart from real ids.
std::int64_t BaseController::GetMidiCCHelperId (std::int32_t controller, std::int32_t channel) const
{
	if (controller < 0 || controller >= static_cast<std::int32_t> (ParameterIds::kMidiControllersPerChannel) || channel < 0
	    || channel >= static_cast<std::int32_t> (ParameterIds::kMidiChannelCount) || mFirstMidiHelper == kNoHelpers)
		return -1;
	return static_cast<std::int64_t> (mFirstMidiHelper) + channel * ParameterIds::kMidiControllersPerChannel + controller;
}

bool BaseController::IsMidiCCHelperUnassigned (std::uint32_t helperId) const
{
	const std::int64_t first = GetMidiCCHelperId (0, 0);
	// This range check must come before the index below, which is relative to the first helper.
	if (first < 0 || helperId < first || helperId >= first + ParameterIds::kMidiCCHelperCount)
		return false;
	return mHelperUnassigned[helperId - static_cast<std::uint32_t> (first)];
}

Vst::ParamValue PLUGIN_API BaseController::getParamNormalized (Vst::ParamID tag)
{
	if (ParameterIds::IsInternal (tag))
	{
		InputLog ().Log ("internal", CLog::Error, "assert fail  => ", "This id is Not a vst ParamId");
		return 0.0;
	}
	// Published atomically by the parameter: safe from any host thread, and
	// always inside 0..1.
	auto* param = dynamic_cast<VstParam*> (parameters.getParameter (tag));
	return param != nullptr ? param->GetPublishedNormalized () : 0.0;
}

tresult PLUGIN_API BaseController::setParamNormalized (Vst::ParamID tag, Vst::ParamValue value)
{
	// A value arriving during a load is refused, not queued.
	if (IsBusyLoading ())
	{
		InputLog ().Log ("parameters", CLog::Warning, "Preset is loading : do not process host event.");
		return kResultFalse;
	}
	InputLog ().Log ("parameters", CLog::Info, "Controller::setParamNormalized(cc:", tag, ") ", value);
	// NaN has to be caught here: it compares false with both bounds and would pass the range check
	// below. Like -1, it is accepted without changing anything.
	if (value == -1.0 || std::isnan (value))
		return kResultOk;
	if (value < 0.0 || value > 1.0)
		return kResultFalse;

	const std::int64_t first = GetMidiCCHelperId (0, 0);
	const bool isHelper = first >= 0 && tag >= first && tag < first + ParameterIds::kMidiCCHelperCount;
	// Helpers store their value and clear their unassigned flag; they do not go through
	// SetParamValue.
	if (isHelper)
		return SetHelperFromHost (tag, value);

	auto* param = dynamic_cast<VstParam*> (parameters.getParameter (tag));
	if (param == nullptr)
		return kResultFalse;
	// A value equal to the published one needs no work, so a host repeating itself causes no
	// further change.
	if (param->GetPublishedNormalized () != value)
	{
		ParamValue number (static_cast<float> (value));
		// The work captures locals by reference, so it relies on RunOnMessageThread finishing it
		// before returning.
		RunOnMessageThread ([&] {
			param->setNormalized (value);
			SetParamValue (HostOrigin, tag, number);
		});
	}
	return kResultOk;
}

tresult BaseController::SetHelperFromHost (std::uint32_t helperId, double value)
{
	auto* helper = dynamic_cast<VstParam*> (parameters.getParameter (helperId));
	if (helper == nullptr)
		return kResultFalse;
	// A value from the host marks the helper as assigned; the flag is written together with the
	// value on the message thread.
	RunOnMessageThread ([&] {
		helper->setNormalized (value);
		const std::int64_t first = GetMidiCCHelperId (0, 0);
		if (first >= 0)
			mHelperUnassigned[helperId - static_cast<std::uint32_t> (first)] = false;
	});
	// Reverses the sum made by GetMidiCCHelperId: the remainder by controllers per channel is the
	// controller, the quotient the channel.
	const std::int64_t offset = static_cast<std::int64_t> (helperId) - GetMidiCCHelperId (0, 0);
	InputLog ().Log ("midi", CLog::Info, "setParamNormalized", "[", __LINE__, "] MidiAssignment Parameter: midi cc ",
	                 offset % ParameterIds::kMidiControllersPerChannel, " chan ",
	                 offset / ParameterIds::kMidiControllersPerChannel, " val ", value);
	return kResultOk;
}

tresult PLUGIN_API BaseController::getMidiControllerAssignment (int32 busIndex, int16 channel,
                                                                Vst::CtrlNumber midiControllerNumber, Vst::ParamID& id)
{
	if (busIndex != 0)
		return kResultFalse;
	std::int32_t controller = midiControllerNumber;
	// Aftertouch and pitch bend sit right after the 128 controllers.
	if (midiControllerNumber == Vst::kAfterTouch)
		controller = 128;
	else if (midiControllerNumber == Vst::kPitchBend)
		controller = 129;
	else if (midiControllerNumber < 0 || midiControllerNumber > 127)
		return kResultFalse;
	// The channel range is checked in this call, and id stays untouched on each refusal.
	const std::int64_t helper = GetMidiCCHelperId (controller, channel);
	if (helper < 0)
		return kResultFalse;
	id = static_cast<Vst::ParamID> (helper);
	return kResultOk;
}

} // namespace Velkaro::WrapperLib
