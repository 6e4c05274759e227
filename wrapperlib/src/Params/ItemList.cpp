/*
 * Joins one item list onto the end of another, shifting the added processor values so that they
 * continue after the existing ones.
 */
#include "wrapperlib/src/Params/ItemList.h"

#include "basictools/Exception.h"

namespace Velkaro::WrapperLib
{

void ItemList::Append(const ItemList& other)
{
    if (!mImplicitProcessorValues || !other.mImplicitProcessorValues)
        ThrowCException("Can't use item_list with processor_value attributes when it's not the only node.");
    // A list appended to itself reads its own former contents.
    const std::vector<std::string> names = other.mItemNames;
    const std::vector<int32_t> values = other.mProcessorValues;
    // With 3 values present, appended values 0 and 1 become 3 and 4; the base is taken before the
    // loop grows the vector.
    const auto base = static_cast<int64_t>(mProcessorValues.size());
    mItemNames.insert(mItemNames.end(), names.begin(), names.end());
    for (const int32_t value : values)
        mProcessorValues.push_back(static_cast<int32_t>(base + value));
}

} // namespace Velkaro::WrapperLib
