#pragma once

namespace Velkaro::Vst3 {

// The handle the host passed to ModuleEntry, or null before the first entry
// and after the last exit.
void* getModuleHandle ();

} // namespace Velkaro::Vst3
