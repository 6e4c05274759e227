#pragma once

#include <string>

namespace Velkaro::WrapperLib
{

// One step of the edit history. Redo and Undo answer false when the change
// could not finish now; the history walk then asks again later from the
// message thread.
class UndoableChange
{
public:
    virtual ~UndoableChange() = default;

    virtual bool Redo() = 0;
    virtual bool Undo() = 0;

    // Absorbs a newer change into this one (e.g. two moves of one knob);
    // false when the two cannot be merged.
    virtual bool Merge(const UndoableChange* newer);

    // True when the change, after merging, changes nothing any more.
    virtual bool IsNoOp() const;

    const std::string& GetDescription() const { return mDescription; }

protected:
    std::string mDescription;
};

} // namespace Velkaro::WrapperLib
