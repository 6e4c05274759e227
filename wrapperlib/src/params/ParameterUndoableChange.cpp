#include "wrapperlib/src/params/ParameterUndoableChange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/ConvertUtf8ToUtf16.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/VstParam.h"

namespace Velkaro::WrapperLib
{

ParameterUndoableChange::ParameterUndoableChange(IParamManager& manager, uint32_t paramId,
                                                 ParamValue oldValue, ParamValue newValue,
                                                 const ParamDescriptor& descriptor, MarkModified markModified)
    : mManager(manager), mParamId(paramId), mOld(std::move(oldValue)), mNew(std::move(newValue)),
      mDescriptor(descriptor), mMarkModified(std::move(markModified))
{
    UpdateDescription();
}

bool ParameterUndoableChange::Apply(const ParamValue& value)
{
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

std::string ParameterUndoableChange::DescribeValue(IParamManager& manager, uint32_t paramId,
                                                   const ParamDescriptor& descriptor, float value)
{
    if (descriptor.mIsList)
    {
        const auto& names = descriptor.GetItemNames();
        if (names.empty())
            return std::string();
        const float product = value * static_cast<float>(names.size());
        long index = std::isfinite(product) ? static_cast<long>(product) : 0;
        index = std::clamp<long>(index, 0, static_cast<long>(names.size()) - 1);
        return names[static_cast<std::size_t>(index)];
    }
    if (ParameterIds::IsInternal(paramId))
    {
        // Six decimals with the last three cut: 0.5 shows as 0.500.
        char text[64];
        std::snprintf(text, sizeof(text), "%.6f", static_cast<double>(value));
        std::string shown = text;
        return shown.size() > 3 ? shown.substr(0, shown.size() - 3) : shown;
    }
    BaseParameter& parameter = manager.GetParamInterface(paramId);
    if (auto* visible = dynamic_cast<VstParam*>(&parameter))
    {
        Steinberg::Vst::String128 text{};
        visible->toString(static_cast<Steinberg::Vst::ParamValue>(value), text);
        std::u16string wide;
        for (std::size_t i = 0; i < 128 && text[i] != 0; ++i)
            wide.push_back(static_cast<char16_t>(text[i]));
        // Whole characters, not the low byte of each code unit. The host's
        // text carries its unit already.
        return ConvertUtf16ToUtf8(wide);
    }
    char text[64];
    std::snprintf(text, sizeof(text), "%.3f", static_cast<double>(value));
    std::string shown = text;
    if (!parameter.GetUnits().empty())
        shown += " " + parameter.GetUnits();
    return shown;
}

void ParameterUndoableChange::UpdateDescription()
{
    const std::string name = mManager.GetParamInterface(mParamId).GetName();
    if (!mOld.IsFloat())
    {
        mDescription = name + " modified";
        return;
    }
    const float before = mOld.GetFloat();
    const float after = mNew.IsFloat() ? mNew.GetFloat() : 0.0f;
    mDescription = name + " : " + DescribeValue(mManager, mParamId, mDescriptor, before) + " > " +
                   DescribeValue(mManager, mParamId, mDescriptor, after);
}

} // namespace Velkaro::WrapperLib
