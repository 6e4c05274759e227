#pragma once

#include "platform/vst3/src/SingleComponentEffect.h"

namespace Velkaro::Zam {

// Stands in for the product's plug-in object until it exists: stereo out,
// event in, silent output, any state accepted. Its initialize proves the
// bundle layout by finding and loading the engine library beside the
// plug-in binary.
class ZamPlaceholderPlugin final : public Steinberg::Vst::SingleComponentEffect
{
public:
	static Steinberg::FUnknown* create ();

	~ZamPlaceholderPlugin () override;

	Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
	Steinberg::tresult PLUGIN_API terminate () override;
	Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override;
	Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override;
	Steinberg::tresult PLUGIN_API process (Steinberg::Vst::ProcessData& data) override;

private:
	void* mEngine {nullptr};
};

} // namespace Velkaro::Zam
