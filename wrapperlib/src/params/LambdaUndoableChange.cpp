#include "wrapperlib/src/params/LambdaUndoableChange.h"

#include <utility>

namespace Velkaro::WrapperLib
{

LambdaUndoableChange::LambdaUndoableChange(Function redo, Function undo, std::string description,
                                           const void* owner, bool wholeSound)
    : mRedo(std::move(redo)), mUndo(std::move(undo)), mOwner(owner), mWholeSound(wholeSound)
{
    mDescription = std::move(description);
}

bool LambdaUndoableChange::Redo()
{
    return mRedo();
}

bool LambdaUndoableChange::Undo()
{
    return mUndo();
}

} // namespace Velkaro::WrapperLib
