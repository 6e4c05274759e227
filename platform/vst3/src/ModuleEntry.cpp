// The Linux module entry points of a plug-in binary. Hosts call ModuleEntry
// after dlopen and ModuleExit before dlclose; both may be called more than
// once (several host components loading the same module), so they count.
// The toolkit itself is started lazily by the first plug-in object, which
// also covers hosts that never call ModuleEntry.
#include "platform/vst3/src/ModuleEntry.h"

#include "basictools/Export.h"
#include "platform/vst3/src/MessageThreadScope.h"

#include <mutex>

namespace Velkaro::Vst3 {
namespace {
std::mutex gModuleMutex;
int gEntryCount = 0;
void* gModuleHandle = nullptr;
} // namespace

bool isModuleEntered ()
{
	const std::lock_guard<std::mutex> lock (gModuleMutex);
	return gEntryCount > 0;
}

void* getModuleHandle ()
{
	const std::lock_guard<std::mutex> lock (gModuleMutex);
	return gModuleHandle;
}

} // namespace Velkaro::Vst3

extern "C" {

TAVORIN_EXPORT bool ModuleEntry (void* sharedLibraryHandle)
{
	using namespace Velkaro::Vst3;
	const std::lock_guard<std::mutex> lock (gModuleMutex);
	if (gEntryCount++ == 0)
		gModuleHandle = sharedLibraryHandle;
	return true;
}

TAVORIN_EXPORT bool ModuleExit ()
{
	using namespace Velkaro::Vst3;
	{
		const std::lock_guard<std::mutex> lock (gModuleMutex);
		// An unbalanced exit is refused rather than driving the count negative.
		if (gEntryCount == 0)
			return false;
		if (--gEntryCount > 0)
			return true;
		gModuleHandle = nullptr;
	}
	// A host may exit, or unload the module, with objects still open: their
	// message thread must not outlive this call.
	MessageThreadScope::shutdownForModuleExit ();
	return true;
}

} // extern "C"
