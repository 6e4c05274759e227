#pragma once

#include <climits>
#include <span>

namespace Velkaro::JuceVelkaroLib
{

// One arranged child as the packing sees it: its flags, the sizes read from
// its component and its remembered share along the main axis.
struct LayoutPackItem
{
    bool mVisible = true;
    bool mFixed = false;
    bool mKeepRatio = false;
    bool mNeverResize = false;
    int mCurrentMain = 0;  // the component's current size along the main axis
    int mCurrentCross = 0; // and across it
    float mBaseLength = 0; // its size in its own element, scaled
    int mMinLength = 0;    // unscaled pixels
    int mMaxLength = INT_MAX;
    float mScale = 1.0f;
    float mLength = 0; // remembered share, updated by the packing

    // Result: where the item goes along the main axis and its size there.
    int mPos = 0;
    int mSize = 0;
};

// Shares the main length among the items: proportional items in proportion
// to their lengths within their limits, fixed and keep-ratio items at their
// own sizes. Whatever one item loses to rounding or to its limits is offered
// to the next visible item, so the visible items tile the length. Invisible
// items are placed at the running position without taking room, and keep
// their proportion for when they are shown again.
void PackLayoutItems(std::span<LayoutPackItem> items, int mainLength, int crossLength) noexcept;

} // namespace Velkaro::JuceVelkaroLib
