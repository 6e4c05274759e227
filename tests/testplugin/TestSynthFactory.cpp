// The test instrument's module factory.
#include "TestSynth.h"

#include "platform/vst3/src/PluginFactory.h"

#include "basictools/Export.h"

#include <fst/aeffectx.h>

namespace {

const Velkaro::Vst3::FactoryDescription kFactory {"Velkaro", "", ""};

// Hosts store the class id to find the plug-in again, so a changed id would lose it in saved
// sessions.
const Velkaro::Vst3::ClassDescription kClasses[] = {
	{INLINE_UID (0x7A3C51E2, 0x4B8D4F10, 0x9E21C6A4, 0x5D0B7F39), "Tavorin Test Synth", kVstAudioEffectClass,
	 "Instrument|Synth", "1.0.0", CCONST ('T', 'v', 'T', 's'), &Velkaro::TestPlugin::TestSynth::create, 0},
};

} // namespace

extern "C" TAVORIN_EXPORT Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory ()
{
	// Both tables have static storage, so they outlast this call.
	return Velkaro::Vst3::PluginFactory::acquire (kFactory, kClasses);
}
