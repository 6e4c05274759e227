// The product's module factory: one instrument class.
#include "zam/src/controller/ZamController.h"

#include "platform/vst3/src/PluginFactory.h"

#include "basictools/Export.h"
#include "basictools/ProductVersion.h"

#include <fst/aeffectx.h>

namespace
{

const Velkaro::Vst3::FactoryDescription kFactory{"Velkaro", "", ""};

// The class id and the VST2 id identify the instrument in hosts' saved
// sessions: they never change.
const Velkaro::Vst3::ClassDescription kClasses[] = {
    {INLINE_UID(0x3E9A1C47, 0x82D54B6F, 0xA0C73518, 0x6B2EF904), "Tavorin", kVstAudioEffectClass,
     "Instrument|Synth", TAVORIN_VERSION, CCONST('Z', 'a', 'm', '1'), &Velkaro::Zam::ZamController::create,
     0},
};

} // namespace

extern "C" TAVORIN_EXPORT Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    return Velkaro::Vst3::PluginFactory::acquire(kFactory, kClasses);
}
