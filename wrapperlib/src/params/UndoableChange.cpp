/*
 * A change that overrides neither method absorbs nothing and is never dropped by AddChange.
 */
#include "wrapperlib/src/params/UndoableChange.h"

namespace Velkaro::WrapperLib
{

bool UndoableChange::Merge(const UndoableChange*)
{
    return false;
}

bool UndoableChange::IsNoOp() const
{
    return false;
}

} // namespace Velkaro::WrapperLib
