#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "wrapperlib/interfaces/ParamValue.h"
#include "wrapperlib/src/params/UndoableChange.h"

namespace Velkaro::WrapperLib
{

class IParamManager;
class ParamDescriptor;

// One parameter going from an old to a new value. Undo and redo set the
// value with the plug-in's own origin (2), which the recording filter never
// tracks, so a replay does not record itself. Later changes of the same
// parameter merge into it.
class ParameterUndoableChange : public UndoableChange
{
public:
    // Called after each replay: the current preset is then modified.
    using MarkModified = std::function<void()>;

    // shownName: the parameter as the editor names it; empty for the
    // parameter's own name.
    ParameterUndoableChange(IParamManager& manager, uint32_t paramId, ParamValue oldValue,
                            ParamValue newValue, const ParamDescriptor& descriptor, MarkModified markModified,
                            std::string shownName = {});

    bool Redo() override;
    bool Undo() override;
    bool Merge(const UndoableChange* newer) override;
    bool IsNoOp() const override;
    std::optional<uint32_t> GetParamId() const override { return mParamId; }
    std::size_t GetApproximateBytes() const override;

    // The history's line for the change (UndoSystem::DescribeParameterChange).
    void UpdateDescription();
    // The parameter as the history names it: the editor's name, else its own.
    std::string GetShownName() const;
    const ParamDescriptor& GetDescriptor() const { return mDescriptor; }

    // Two values the history counts as the same: floats equal (an unordered
    // comparison counts as equal), data of equal size and bytes.
    static bool AreSameValues(const ParamValue& a, const ParamValue& b);
    // The text a value is shown with in the history: the editor's own.
    static std::string DescribeValue(const ParamDescriptor& descriptor, float value);

    const ParamValue& GetOldValue() const { return mOld; }
    const ParamValue& GetNewValue() const { return mNew; }

private:
    bool Apply(const ParamValue& value);

    IParamManager& mManager;
    uint32_t mParamId;
    ParamValue mOld;
    ParamValue mNew;
    const ParamDescriptor& mDescriptor;
    MarkModified mMarkModified;
    std::string mShownName;
};

} // namespace Velkaro::WrapperLib
