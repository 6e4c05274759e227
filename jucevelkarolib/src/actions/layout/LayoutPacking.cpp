/*
 * Computes positions and sizes along one axis from plain numbers, without touching a component. It
 * first finds how far the visible lengths exceed the room, then scales the proportional items to
 * what is left, and finally rounds to pixels in order. The updated mLength values feed the next
 * call, so they must keep their ratios even when there is no room.
 */
#include "jucevelkarolib/src/actions/layout/LayoutPacking.h"

#include <algorithm>
#include <cmath>

namespace Velkaro::JuceVelkaroLib
{

namespace
{

bool IsProportionalPackItem(const LayoutPackItem& item) noexcept
{
    return !item.mFixed && !item.mKeepRatio;
}

int PackLengthToInt(double value) noexcept
{
    // Written as a negation so that NaN also ends here; converting NaN or an out-of-range value to
    // int would be undefined.
    if (!(value > static_cast<double>(INT_MIN)))
        return INT_MIN;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(value);
}

} // namespace

void PackLayoutItems(std::span<LayoutPackItem> items, int mainLength, int crossLength) noexcept
{
    if (items.empty())
        return;

    float sum = 0;
    for (const LayoutPackItem& item : items)
        if (item.mVisible)
            sum += item.mLength;
    float excess = sum - static_cast<float>(mainLength);

    float proportional = 0;
    for (LayoutPackItem& item : items)
    {
        if (item.mKeepRatio)
        {
            // A component without a cross size gives no ratio to keep: the
            // item keeps its length rather than taking an infinite one.
            if (item.mCurrentCross > 0 && item.mCurrentCross != crossLength)
            {
                // A length of 50 at cross size 100 becomes 100 at 200, and the extra 50 is taken
                // from the proportional items.
                const float newLength =
                    item.mLength * static_cast<float>(crossLength) / static_cast<float>(item.mCurrentCross);
                if (item.mVisible)
                    excess += newLength - item.mLength;
                item.mLength = std::max(0.0f, newLength);
            }
        }
        else if (item.mFixed)
            item.mLength = item.mNeverResize ? static_cast<float>(item.mCurrentMain) : item.mBaseLength;
        else if (item.mVisible)
            proportional += item.mLength;
    }

    // Lengths 100 and 300 beside a fixed 100 in 400 pixels: excess 100, left 300, so they become
    // 75 and 225.
    const float left = std::max(0.0f, proportional - std::min(excess, proportional));
    for (LayoutPackItem& item : items)
    {
        if (!IsProportionalPackItem(item))
            continue;
        if (proportional >= 1 && left >= 1)
            item.mLength = item.mLength * left / proportional;
        else if (proportional >= 1)
            item.mLength = item.mLength / proportional;
        else if (left >= 1)
            item.mLength = item.mLength * left;
    }

    int pos = 0;
    float total = 0;
    float carry = 0;
    for (LayoutPackItem& item : items)
    {
        int size = 0;
        if (item.mFixed && !item.mKeepRatio)
        {
            size = item.mNeverResize ? item.mCurrentMain : PackLengthToInt(item.mBaseLength);
            item.mLength = static_cast<float>(size);
        }
        else if (item.mKeepRatio)
            size = PackLengthToInt(item.mLength);
        else
        {
            // Three items of 33.33 in 100 pixels get 33, 34 and 33, as carry passes on each
            // rounding error.
            const double rounded = std::round(static_cast<double>(item.mLength + carry));
            const double lower = static_cast<double>(item.mMinLength) * item.mScale;
            const double upper = static_cast<double>(item.mMaxLength) * item.mScale;
            // The upper limit is applied last and wins if the two conflict.
            size = PackLengthToInt(std::min(std::max(rounded, lower), upper));
        }
        item.mPos = pos;
        item.mSize = size;
        if (item.mVisible)
        {
            pos += size;
            total += item.mLength;
            carry = total - static_cast<float>(pos);
        }
    }
}

} // namespace Velkaro::JuceVelkaroLib
