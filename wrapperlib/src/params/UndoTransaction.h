#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wrapperlib/src/params/UndoableChange.h"

namespace Velkaro::WrapperLib
{

// One entry of the edit history: the changes made together, in recording
// order. The cursor tracks how far an undo or redo walk has gone through it,
// so a walk interrupted by a change that must wait resumes at that change.
class UndoTransaction
{
public:
    explicit UndoTransaction(std::string name) : mName(std::move(name)) {}

    // Lets the newest change that accepts it absorb the change (dropping the
    // absorber when it turns into a no-op), else appends it. The cursor
    // then stands at the end.
    void AddChange(std::unique_ptr<UndoableChange> change);

    // Own name, "<Empty Transaction>" without changes, else the changes'
    // distinct descriptions joined with " | ", in recording order.
    std::string Describe() const;

    std::vector<std::unique_ptr<UndoableChange>>& GetChanges() { return mChanges; }
    const std::vector<std::unique_ptr<UndoableChange>>& GetChanges() const { return mChanges; }
    bool IsEmpty() const { return mChanges.empty(); }
    int32_t GetChangeCount() const { return static_cast<int32_t>(mChanges.size()); }
    bool HoldsPresetLoad() const
    {
        for (const auto& change : mChanges)
            if (change->IsPresetLoad())
                return true;
        return false;
    }

    int32_t mCursor = 0;
    // Tells this transaction apart from every other of its history, also
    // from one made later at the same place.
    uint64_t mSerial = 0;
    std::string mName;
    // True: undo reverts the changes newest first.
    bool mReverseUndo = true;

private:
    std::vector<std::unique_ptr<UndoableChange>> mChanges;
};

} // namespace Velkaro::WrapperLib
