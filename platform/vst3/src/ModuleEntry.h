#pragma once

namespace Velkaro::Vst3 {

// The handle the host passed to ModuleEntry, or null before the first entry
// and after the last exit.
void* getModuleHandle ();

// Whether a VST3 host holds the module (ModuleEntry more often than
// ModuleExit).
bool isModuleEntered ();

} // namespace Velkaro::Vst3
