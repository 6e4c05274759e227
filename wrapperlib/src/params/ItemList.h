#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{

// One item list of an instrument: the texts of a list parameter and the value
// each item sends to the engine. Owned by the instrument's
// ParameterDescriptors; descriptors only refer to it.
struct ItemList
{
    std::vector<std::string> mItemNames;
    std::vector<int32_t> mProcessorValues;
    // True while every item's engine value is its position; false once an
    // item carries an explicit engine value.
    bool mImplicitProcessorValues = true;

    // Appends other's items, its engine values shifted by this list's former
    // count. Either list carrying explicit engine values throws CException
    // before anything changes.
    void Append(const ItemList& other);
};

// clamp(int(v x n), 0, n - 1): the item a list parameter's normalised value
// stands for (0 for n < 1, NaN or a product no int holds).
int ItemIndexOf(float value, std::size_t itemCount) noexcept;

} // namespace Velkaro::WrapperLib
