#pragma once

#include <functional>
#include <string>

#include "wrapperlib/src/Params/UndoableChange.h"

namespace Velkaro::WrapperLib
{

// A change given as a pair of functions by user-interface code. An empty
// function throws std::bad_function_call out of the walk.
class LambdaUndoableChange : public UndoableChange
{
public:
    using Function = std::function<bool()>;

    LambdaUndoableChange(Function redo, Function undo, std::string description);

    bool Redo() override;
    bool Undo() override;

private:
    Function mRedo;
    Function mUndo;
};

} // namespace Velkaro::WrapperLib
