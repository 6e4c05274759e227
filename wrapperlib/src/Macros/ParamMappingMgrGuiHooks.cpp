// What the manager tells the macro GUI after an assignment.
#include "wrapperlib/src/Macros/ParamMappingMgr.h"

#include "wrapperlib/src/Macros/MacroContentPanel.h"

namespace Velkaro::WrapperLib
{

void ParamMappingMgr::RefreshSelectorsFor(uint32_t mappableId, int32_t targetId, int32_t line)
{
    RefreshSelectors(mappableId, targetId, line);
}

void ParamMappingMgr::RefreshMacroPanel()
{
    if (mMacroPanel != nullptr)
        mMacroPanel->RefreshContent();
}

bool ParamMappingMgr::HasMacroPanel() const
{
    return mMacroPanel != nullptr;
}

} // namespace Velkaro::WrapperLib
