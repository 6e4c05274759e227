// The engine library's only entry point besides the dsp_ C functions.
// The factory is replaced by the real one as the engine boundary lands.
#include "basictools/Export.h"

extern "C" TAVORIN_EXPORT void* GetProcessorFactory()
{
    return nullptr;
}
