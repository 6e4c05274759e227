#pragma once

#include <functional>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/PresetData.h"

namespace Velkaro::JuceVelkaroLib
{

// Mixin of every view presets can be dragged from. The selection is
// captured when a drag begins, so a drop receives what was selected then
// even if the selection changes during the drag; a drop target may leave a
// callback that runs once after the drag has ended. GUI message thread only.
class IPresetDragSource
{
public:
    // The file path of the one selected preset; empty unless exactly one is
    // selected. Empty here.
    virtual std::string GetSingleSelectedPreset();
    // The presets of every selected item, in row order.
    virtual std::vector<PresetData> GetSelectedPresets() = 0;
    virtual int GetSelectedCount() = 0;

    // Captures the selection for a starting drag; the first capture of a
    // drag wins.
    void BeginDrag();
    // Ends the capture without using it.
    void ClearDraggedPresets();
    // Posts one call of the drag-ended callback, when one is set.
    void DragEnded();

    bool IsDragging() const noexcept { return mDragging; }
    const std::vector<PresetData>& GetDraggedPresets() const noexcept { return mDraggedPresets; }

    std::function<void()> mOnDragEnded;
    std::vector<PresetData> mDraggedPresets;
    bool mDragging = false;

protected:
    ~IPresetDragSource();
};

} // namespace Velkaro::JuceVelkaroLib
