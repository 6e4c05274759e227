#pragma once

#include "platform/vst3/src/SingleComponentEffect.h"

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <array>
#include <atomic>

namespace Velkaro::TestPlugin {

// A small polyphonic sine instrument that exercises the plug-in layer the
// way the product does: buses, parameters, sample-accurate notes, state and
// an editor.
class TestSynth final : public Steinberg::Vst::SingleComponentEffect
{
public:
	enum ParamIds : Steinberg::Vst::ParamID
	{
		kGainId = 0,   // output level, -60..0 dB
		kDetuneId = 1, // pitch offset of every voice, -100..+100 cents
	};
	static constexpr double kGainMinDb = -60.0;
	static constexpr double kGainMaxDb = 0.0;
	static constexpr double kDetuneRangeCents = 100.0;
	static constexpr int kVoiceCount = 16;
	// Per-voice peak before gain, so that a full chord stays below 0 dBFS.
	static constexpr float kVoiceLevel = 0.25f;
	// State layout: magic, version, then the two normalised values as raw
	// little-endian doubles, so a round trip is bit-exact.
	static constexpr Steinberg::uint32 kStateMagic = 0x79535454; // "TTSy"
	static constexpr Steinberg::uint32 kStateVersion = 1;
	static constexpr int kStateSize = 24;

	static Steinberg::FUnknown* create ();

	Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
	// One state, handed out by component and controller alike.
	Steinberg::tresult setComponentSideState (Steinberg::IBStream* state) override;
	Steinberg::tresult getComponentSideState (Steinberg::IBStream* state) override;
	Steinberg::tresult setControllerSideState (Steinberg::IBStream* state) override
	{
		return setComponentSideState (state);
	}
	Steinberg::tresult getControllerSideState (Steinberg::IBStream* state) override
	{
		return getComponentSideState (state);
	}
	Steinberg::tresult PLUGIN_API setActive (Steinberg::TBool state) override;
	Steinberg::tresult PLUGIN_API process (Steinberg::Vst::ProcessData& data) override;
	Steinberg::IPlugView* PLUGIN_API createView (Steinberg::FIDString name) override;

private:
	struct Voice
	{
		bool active {false};
		Steinberg::int16 pitch {0};
		Steinberg::int16 channel {0};
		float velocity {0.0f};
		double phase {0.0}; // radians
	};

	void applyParameterChanges (Steinberg::Vst::IParameterChanges* changes) noexcept;
	void applyEvent (const Steinberg::Vst::Event& e) noexcept;
	void render (float* left, float* right, Steinberg::int32 count) noexcept;
	double phaseIncrement (const Voice& v) const noexcept;

	// Written by setState (UI thread) and the audio thread, read by both.
	std::atomic<double> mGain {0.0};
	std::atomic<double> mDetune {0.5};
	std::array<Voice, kVoiceCount> mVoices {};
};

} // namespace Velkaro::TestPlugin
