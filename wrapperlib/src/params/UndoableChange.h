#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

    // The parameter a replay of this change sets, when it sets one only.
    virtual std::optional<uint32_t> GetParamId() const { return std::nullopt; }
    // A preset load: its replay sets every parameter, and a walk reaching a
    // transaction that holds one jumps straight to it.
    virtual bool IsPresetLoad() const { return false; }
    // What the history holds for it, for the history's size cap.
    virtual std::size_t GetApproximateBytes() const { return sizeof(*this) + mDescription.size(); }
    // The object whose lifetime the change depends on (a GUI component it
    // captured), or null.
    virtual const void* GetOwner() const { return nullptr; }

    const std::string& GetDescription() const { return mDescription; }

protected:
    std::string mDescription;
};

} // namespace Velkaro::WrapperLib
