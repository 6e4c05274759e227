// What the manager tells the macro GUI after an assignment.
#include "wrapperlib/src/Macros/ParamMappingMgr.h"

namespace Velkaro::WrapperLib
{

// The macro GUI fills these.
void ParamMappingMgr::RefreshSelectorsFor(uint32_t, int32_t, int32_t) {}

void ParamMappingMgr::RefreshMacroPanel() {}

} // namespace Velkaro::WrapperLib
