#include "wrapperlib/src/params/ItemList.h"

#include "basictools/Exception.h"

#include <cmath>

namespace Velkaro::WrapperLib
{

void ItemList::Append(const ItemList& other)
{
    if (!mImplicitProcessorValues || !other.mImplicitProcessorValues)
        ThrowCException("Can't use item_list with processor_value attributes when it's not the only node.");
    // A list appended to itself reads its own former contents.
    const std::vector<std::string> names = other.mItemNames;
    const std::vector<int32_t> values = other.mProcessorValues;
    const auto base = static_cast<int64_t>(mProcessorValues.size());
    mItemNames.insert(mItemNames.end(), names.begin(), names.end());
    for (const int32_t value : values)
        mProcessorValues.push_back(static_cast<int32_t>(base + value));
}

int ItemIndexOf(float value, std::size_t itemCount) noexcept
{
    if (itemCount < 1)
        return 0;
    const float scaled = value * static_cast<float>(itemCount);
    if (!std::isfinite(scaled) || scaled >= 2147483648.0f || scaled <= -2147483648.0f)
        return 0;
    const long long k = static_cast<long long>(scaled);
    if (k < 0)
        return 0;
    return k >= static_cast<long long>(itemCount) ? static_cast<int>(itemCount - 1) : static_cast<int>(k);
}

} // namespace Velkaro::WrapperLib
