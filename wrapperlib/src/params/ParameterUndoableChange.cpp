/*
 * Replays one parameter change in either direction: Undo and Redo hand the old or the new value to
 * Apply, which sends it through the parameter manager as a complete edit. The description is
 * stored text, so whatever changes the values has to rebuild it, as the constructor and Merge do.
 */
#include "wrapperlib/src/params/ParameterUndoableChange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ShownValueText.h"
#include "wrapperlib/src/params/UndoSystem.h"

namespace Velkaro::WrapperLib
{

ParameterUndoableChange::ParameterUndoableChange(IParamManager& manager, uint32_t paramId,
                                                 ParamValue oldValue, ParamValue newValue,
                                                 const ParamDescriptor& descriptor, MarkModified markModified,
                                                 std::string shownName)
    : mManager(manager), mParamId(paramId), mOld(std::move(oldValue)), mNew(std::move(newValue)),
      mDescriptor(descriptor), mMarkModified(std::move(markModified)), mShownName(std::move(shownName))
{
    // Runs in the body because the description is built from this object, whose members must all
    // be set by then.
    UpdateDescription();
}

bool ParameterUndoableChange::Apply(const ParamValue& value)
{
    // The manager is given a copy, so mOld and mNew stay intact for the next replay whatever the
    // call does with its argument.
    ParamValue copy = value;
    mManager.BeginEdit(InternalOrigin, mParamId);
    mManager.SetParamValue(InternalOrigin, mParamId, copy);
    mManager.EndEdit(InternalOrigin, mParamId);
    if (mMarkModified)
        mMarkModified();
    return true;
}

bool ParameterUndoableChange::Redo()
{
    return Apply(mNew);
}

bool ParameterUndoableChange::Undo()
{
    return Apply(mOld);
}

bool ParameterUndoableChange::Merge(const UndoableChange* newer)
{
    const auto* other = dynamic_cast<const ParameterUndoableChange*>(newer);
    if (other == nullptr || other->mParamId != mParamId)
        return false;
    // The old value stays: 0.2 to 0.5 merged with 0.5 to 0.9 becomes 0.2 to 0.9, and one undo
    // returns to 0.2. If the newer change leads back to 0.2, IsNoOp becomes true.
    mNew = other->mNew;
    UpdateDescription();
    return true;
}

bool ParameterUndoableChange::AreSameValues(const ParamValue& a, const ParamValue& b)
{
    if (a.IsFloat() != b.IsFloat())
        return false;
    if (a.IsFloat())
    {
        const float x = a.GetFloat();
        const float y = b.GetFloat();
        return !(x < y) && !(x > y);
    }
    // Empty data is settled by size alone, because memcmp must not be given a null pointer even
    // for zero bytes.
    return a.GetSize() == b.GetSize() &&
           (a.GetSize() == 0 || std::memcmp(a.GetData(), b.GetData(), a.GetSize()) == 0);
}

bool ParameterUndoableChange::IsNoOp() const
{
    return AreSameValues(mOld, mNew);
}

std::size_t ParameterUndoableChange::GetApproximateBytes() const
{
    return sizeof(*this) + mDescription.size() + mOld.GetSize() + mNew.GetSize();
}

std::string ParameterUndoableChange::DescribeValue(const ParamDescriptor& descriptor, float value)
{
    return ShownValueText(descriptor, value);
}

std::string ParameterUndoableChange::GetShownName() const
{
    return mShownName.empty() ? mManager.GetParamInterface(mParamId).GetName() : mShownName;
}

void ParameterUndoableChange::UpdateDescription()
{
    mDescription = UndoSystem::DescribeParameterChange(*this);
}

} // namespace Velkaro::WrapperLib
