#pragma once

#include <functional>
#include <string>

#include "wrapperlib/src/params/UndoableChange.h"

namespace Velkaro::WrapperLib
{

// A change given as a pair of functions by user-interface code. An empty
// function throws std::bad_function_call out of the walk.
class LambdaUndoableChange : public UndoableChange
{
public:
    using Function = std::function<bool()>;

    // owner: the object the functions capture, when they capture one; the
    // change is purged when that object goes away. wholeSound: each function
    // sets the whole sound, as a preset load does.
    LambdaUndoableChange(Function redo, Function undo, std::string description, const void* owner = nullptr,
                         bool wholeSound = false);

    bool Redo() override;
    bool Undo() override;
    const void* GetOwner() const override { return mOwner; }
    bool IsPresetLoad() const override { return mWholeSound; }

private:
    Function mRedo;
    Function mUndo;
    const void* mOwner;
    bool mWholeSound;
};

} // namespace Velkaro::WrapperLib
