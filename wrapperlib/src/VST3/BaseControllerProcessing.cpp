// The audio-processor face of the plug-in object: set-up, buses, latency and
// the per-block hand-off to the processing objects.
#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/Log.h"

#include <cstring>

namespace Velkaro::WrapperLib {
namespace {

using namespace Steinberg;

CLog& ProcessLog ()
{
	return *CSingleton<CLog>::GetInstance ();
}

// Counts channels only, so any two-speaker arrangement passes, not just left and right.
bool IsStereo (Vst::SpeakerArrangement arrangement)
{
	return Vst::SpeakerArr::getChannelCount (arrangement) == 2;
}

} // namespace

void BaseController::ClearOutputs (Vst::ProcessData& data) noexcept
{
	// Hosts may call process with no samples just to pass parameter changes. The test also keeps a
	// negative count from becoming a huge size in memset.
	if (data.outputs == nullptr || data.numSamples <= 0)
		return;
	for (int32 b = 0; b < data.numOutputs; ++b)
	{
		Vst::AudioBusBuffers& bus = data.outputs[b];
		// A host may leave a bus or a single channel without a buffer, so both levels are checked.
		if (bus.channelBuffers32 == nullptr)
			continue;
		for (int32 c = 0; c < bus.numChannels; ++c)
			if (bus.channelBuffers32[c] != nullptr)
				std::memset (bus.channelBuffers32[c], 0, sizeof (float) * static_cast<std::size_t> (data.numSamples));
	}
}

tresult PLUGIN_API BaseController::setActive (TBool state)
{
	SingleComponentEffect::setActive (state);
	return kResultOk;
}

tresult PLUGIN_API BaseController::setProcessing (TBool)
{
	return kResultOk;
}

tresult PLUGIN_API BaseController::setBusArrangements (Vst::SpeakerArrangement* inputs, int32 numIns,
                                                       Vst::SpeakerArrangement* outputs, int32 numOuts)
{
	if (numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
		return kResultFalse;
	// Only the first bus on each side is judged, and a side with no buses is accepted. The
	// arrangement is checked but not stored.
	if (numIns != 0 && ! IsStereo (inputs[0]))
		return kResultFalse;
	if (numOuts != 0 && ! IsStereo (outputs[0]))
		return kResultFalse;
	return kResultOk;
}

tresult PLUGIN_API BaseController::setupProcessing (Vst::ProcessSetup& setup)
{
	ProcessLog ().Log ("init", CLog::Notice, "BaseController", ":", __LINE__, " [ ", "setupProcessing", " ] ");
	tresult result = kResultOk;
	// A refused sample size leaves processSetup as it was, but the two rate steps below run in
	// either case.
	if (canProcessSampleSize (setup.symbolicSampleSize) != kResultTrue)
	{
		ProcessLog ().Log ("init", CLog::Error, "BaseController", ":", __LINE__, " [ ", "setupProcessing", " ] ",
		                   "AudioEffect::setupProcessing failed ");
		result = kResultFalse;
	}
	else
		processSetup = setup;
	// The limit is inclusive: 96000 counts as supported, 192000 doesn't. An unsupported rate
	// doesn't change the result returned to the host.
	mSampleRateSupported.store (setup.sampleRate <= 96000.0, std::memory_order_relaxed);
	SetUpEngineRate (setup.sampleRate);
	return result;
}

} // namespace Velkaro::WrapperLib

namespace Velkaro::WrapperLib {

using namespace Steinberg;

bool BaseController::InitProcessing ()
{
	return true;
}

void BaseController::ReleaseProcessing ()
{
}

void BaseController::SetUpEngineRate (double)
{
}

bool BaseController::PushParamToProcessor (std::uint32_t, const ParamValue&)
{
	// False for every parameter; SetParamFromPreset ignores this result and still reports success.
	return false;
}

uint32 PLUGIN_API BaseController::getLatencySamples ()
{
	return 0;
}

tresult PLUGIN_API BaseController::process (Vst::ProcessData& data)
{
	// Relaxed order is enough for a lone flag, but it makes no other data visible to a thread that
	// reads it.
	mProcessStarted.store (true, std::memory_order_relaxed);
	ClearOutputs (data);
	return kResultOk;
}

} // namespace Velkaro::WrapperLib
