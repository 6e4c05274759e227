// The VST2 entry point of a plug-in binary: offers the module's VST3 class
// that carries a VST2 id through the adapter.
#include "platform/vst2/src/Vst2Adapter.h"

#include "basictools/Export.h"

extern "C" TAVORIN_EXPORT AEffect* VSTPluginMain (audioMasterCallback host)
{
	// A host that cannot answer its version is not a VST2 host.
	if (host == nullptr || host (nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
		return nullptr;
	return Velkaro::Vst2::Vst2Adapter::create (host);
}
