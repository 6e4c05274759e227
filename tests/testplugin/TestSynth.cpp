/*
 * Plays sine voices from the host's note events and serves the state, parameters and editor around
 * them. Gain and detune are held twice: in atomics that the audio code reads, and in controller
 * parameters that the editor reads. Restoring a state writes both, while changes that arrive with
 * a block write only the atomics. Within a block, parameter changes apply first, then rendering
 * runs from event to event, with each voice carrying its phase across the pieces.
 */
#include "TestSynth.h"

#include "TestSynthEditor.h"

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ustring.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace Velkaro::TestPlugin {
namespace {

using namespace Steinberg;

// Maps decibels linearly onto 0..1: -6 dB gives (-6 + 60) / 60 = 0.9.
double gainToNormalized (double db)
{
	return (db - TestSynth::kGainMinDb) / (TestSynth::kGainMaxDb - TestSynth::kGainMinDb);
}

// The shifts fix the byte order whatever the machine's own is: 1 is written as 01 00 00 00.
void putU32 (unsigned char* p, uint32 v)
{
	for (int i = 0; i < 4; ++i)
		p[i] = static_cast<unsigned char> (v >> (8 * i));
}

uint32 getU32 (const unsigned char* p)
{
	uint32 v = 0;
	for (int i = 0; i < 4; ++i)
		v |= static_cast<uint32> (p[i]) << (8 * i);
	return v;
}

void putF64 (unsigned char* p, double d)
{
	uint64 bits = 0;
	std::memcpy (&bits, &d, sizeof (bits));
	for (int i = 0; i < 8; ++i)
		p[i] = static_cast<unsigned char> (bits >> (8 * i));
}

double getF64 (const unsigned char* p)
{
	uint64 bits = 0;
	// The cast comes before the shift because a byte promotes only to int, too narrow for shifts
	// of up to 56 bits.
	for (int i = 0; i < 8; ++i)
		bits |= static_cast<uint64> (p[i]) << (8 * i);
	double d = 0.0;
	std::memcpy (&d, &bits, sizeof (d));
	return d;
}

bool isNormalized (double v)
{
	return std::isfinite (v) && v >= 0.0 && v <= 1.0;
}

} // namespace

FUnknown* TestSynth::create ()
{
	return static_cast<Vst::IAudioProcessor*> (new TestSynth ());
}

tresult PLUGIN_API TestSynth::initialize (FUnknown* context)
{
	const tresult result = SingleComponentEffect::initialize (context);
	if (result != kResultOk)
		return result;
	addAudioOutput (STR16 ("Stereo Out"), Vst::SpeakerArr::kStereo);
	addEventInput (STR16 ("MIDI In"), 16);

	// The atomics and the parameters must start from the same defaults; 0 cents is the middle of
	// -100..100, hence 0.5 for the detune.
	const double defaultGain = gainToNormalized (-6.0);
	mGain = defaultGain;
	mDetune = 0.5;
	auto* gain = new Vst::RangeParameter (STR16 ("Gain"), kGainId, STR16 ("dB"), kGainMinDb, kGainMaxDb, -6.0);
	gain->setPrecision (1);
	parameters.addParameter (gain);
	auto* detune = new Vst::RangeParameter (STR16 ("Detune"), kDetuneId, STR16 ("cents"), -kDetuneRangeCents,
	                                        kDetuneRangeCents, 0.0);
	detune->setPrecision (1);
	parameters.addParameter (detune);
	return kResultOk;
}

tresult TestSynth::getComponentSideState (IBStream* state)
{
	if (state == nullptr)
		return kInvalidArgument;
	unsigned char bytes[kStateSize];
	putU32 (bytes, kStateMagic);
	putU32 (bytes + 4, kStateVersion);
	putF64 (bytes + 8, mGain.load ());
	putF64 (bytes + 16, mDetune.load ());
	int32 written = 0;
	if (state->write (bytes, kStateSize, &written) != kResultOk || written != kStateSize)
		return kResultFalse;
	return kResultOk;
}

tresult TestSynth::setComponentSideState (IBStream* state)
{
	if (state == nullptr)
		return kInvalidArgument;
	unsigned char bytes[kStateSize];
	int32 read = 0;
	if (state->read (bytes, kStateSize, &read) != kResultOk || read != kStateSize)
		return kResultFalse;
	if (getU32 (bytes) != kStateMagic || getU32 (bytes + 4) != kStateVersion)
		return kResultFalse;
	const double gain = getF64 (bytes + 8);
	const double detune = getF64 (bytes + 16);
	// Refused as a whole: a state with one bad value changes nothing.
	if (! isNormalized (gain) || ! isNormalized (detune))
		return kResultFalse;
	// Reached only once size, magic, version and both values have passed. The atomics change the
	// sound; the setParamNormalized calls bring the controller's parameters to the same values.
	mGain = gain;
	mDetune = detune;
	setParamNormalized (kGainId, gain);
	setParamNormalized (kDetuneId, detune);
	// The host shows the restored values.
	if (componentHandler != nullptr)
		componentHandler->restartComponent (Vst::kParamValuesChanged);
	return kResultOk;
}

tresult PLUGIN_API TestSynth::setActive (TBool state)
{
	// Runs on activation and deactivation alike, so no held note carries over.
	for (Voice& v : mVoices)
		v = Voice {};
	return SingleComponentEffect::setActive (state);
}

void TestSynth::applyParameterChanges (Vst::IParameterChanges* changes) noexcept
{
	if (changes == nullptr)
		return;
	// Block-wise: the last point of each queue holds for the whole block.
	for (int32 i = 0; i < changes->getParameterCount (); ++i)
	{
		Vst::IParamValueQueue* queue = changes->getParameterData (i);
		if (queue == nullptr || queue->getPointCount () <= 0)
			continue;
		int32 offset = 0;
		Vst::ParamValue value = 0.0;
		// A point that can't be read or lies outside 0..1 leaves the previous value standing.
		if (queue->getPoint (queue->getPointCount () - 1, offset, value) != kResultOk || ! isNormalized (value))
			continue;
		if (queue->getParameterId () == kGainId)
			mGain = value;
		else if (queue->getParameterId () == kDetuneId)
			mDetune = value;
	}
}

void TestSynth::applyEvent (const Vst::Event& e) noexcept
{
	if (e.type == Vst::Event::kNoteOnEvent)
	{
		Voice* slot = nullptr;
		for (Voice& v : mVoices)
		{
			if (! v.active)
			{
				slot = &v;
				break;
			}
		}
		// All voices busy: the new note takes the first one.
		if (slot == nullptr)
			slot = &mVoices[0];
		*slot = Voice {true, e.noteOn.pitch, e.noteOn.channel, e.noteOn.velocity, 0.0};
	}
	else if (e.type == Vst::Event::kNoteOffEvent)
	{
		// There is no break: a key struck twice holds two voices, and one note-off ends both at
		// once, without a release.
		for (Voice& v : mVoices)
			if (v.active && v.pitch == e.noteOff.pitch && v.channel == e.noteOff.channel)
				v.active = false;
	}
}

double TestSynth::phaseIncrement (const Voice& v) const noexcept
{
	const double cents = (mDetune.load (std::memory_order_relaxed) * 2.0 - 1.0) * kDetuneRangeCents;
	const double hz = 440.0 * std::pow (2.0, (v.pitch - 69) / 12.0 + cents / 1200.0);
	return 2.0 * std::numbers::pi * hz / processSetup.sampleRate;
}

void TestSynth::render (float* left, float* right, int32 count) noexcept
{
	// A normalised 0.9 is -6 dB, a factor of about 0.501; times kVoiceLevel that leaves a peak
	// near 0.125 per voice at full velocity.
	const double db = kGainMinDb + mGain.load (std::memory_order_relaxed) * (kGainMaxDb - kGainMinDb);
	const float gain = static_cast<float> (std::pow (10.0, db / 20.0)) * kVoiceLevel;
	for (int32 s = 0; s < count; ++s)
	{
		left[s] = 0.0f;
	}
	for (Voice& v : mVoices)
	{
		if (! v.active)
			continue;
		const double inc = phaseIncrement (v);
		const float level = gain * v.velocity;
		for (int32 s = 0; s < count; ++s)
		{
			left[s] += level * static_cast<float> (std::sin (v.phase));
			v.phase += inc;
		}
		// Dropping whole turns keeps the sine continuous into the next piece and stops the phase
		// from growing until it loses precision.
		v.phase = std::fmod (v.phase, 2.0 * std::numbers::pi);
	}
	if (right != nullptr)
		std::memcpy (right, left, sizeof (float) * static_cast<size_t> (count));
}

tresult PLUGIN_API TestSynth::process (Vst::ProcessData& data)
{
	applyParameterChanges (data.inputParameterChanges);

	// Only the first output bus is used. Without it the events still start and stop voices, but
	// nothing is rendered.
	const bool haveOutput = data.numOutputs > 0 && data.outputs != nullptr && data.outputs[0].numChannels > 0
	                        && data.outputs[0].channelBuffers32 != nullptr;
	float* left = haveOutput ? data.outputs[0].channelBuffers32[0] : nullptr;
	float* right = haveOutput && data.outputs[0].numChannels > 1 ? data.outputs[0].channelBuffers32[1] : nullptr;

	// Notes start and stop at their sample offsets.
	int32 pos = 0;
	const int32 eventCount = data.inputEvents != nullptr ? data.inputEvents->getEventCount () : 0;
	for (int32 i = 0; i < eventCount; ++i)
	{
		Vst::Event e {};
		if (data.inputEvents->getEvent (i, e) != kResultOk)
			continue;
		// An offset before the current position moves up to it and one past the block moves back
		// to its end, so no piece has a negative length or overruns the buffers. With 64 samples
		// and events at 10 and 40, the pieces are 0..10, 10..40 and 40..64.
		const int32 at = std::min (std::max (e.sampleOffset, pos), data.numSamples);
		if (left != nullptr && at > pos)
			render (left + pos, right != nullptr ? right + pos : nullptr, at - pos);
		pos = at;
		applyEvent (e);
	}
	if (left != nullptr && data.numSamples > pos)
		render (left + pos, right != nullptr ? right + pos : nullptr, data.numSamples - pos);
	if (haveOutput)
		data.outputs[0].silenceFlags = 0;
	return kResultOk;
}

IPlugView* PLUGIN_API TestSynth::createView (FIDString name)
{
	if (name == nullptr || std::strcmp (name, Vst::ViewType::kEditor) != 0)
		return nullptr;
	return new TestSynthView (this);
}

} // namespace Velkaro::TestPlugin
