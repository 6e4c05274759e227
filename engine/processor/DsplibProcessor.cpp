/*
 * Holds the tooltip name table outside the processor template.
 */
#include "engine/processor/DsplibProcessor.h"

namespace Velkaro::Processor
{

const char* const* GetToolTipParameterNames() noexcept
{
    // Order follows the indices: GetParameterName reads entry index - kToolTipUpdateIndex.
    static const char* const kNames[2] = {"ToolTipUpdate", "ToolTipText"};
    return kNames;
}

} // namespace Velkaro::Processor
