// The VST2 adapter asks the binary it is linked into for the class factory
// that each plug-in binary defines (its entry point): the one symbol its
// layer takes from above by design. Its link check is handed this stand-in,
// so every other symbol of the layer is still judged.
#include "pluginterfaces/base/ipluginbase.h"

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    return nullptr;
}
