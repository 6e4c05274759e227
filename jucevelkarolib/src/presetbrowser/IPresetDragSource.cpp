#include "jucevelkarolib/src/presetbrowser/IPresetDragSource.h"

#include <memory>

#include <juce_events/juce_events.h>

namespace Velkaro::JuceVelkaroLib
{

IPresetDragSource::~IPresetDragSource() = default;

std::string IPresetDragSource::GetSingleSelectedPreset()
{
    return {};
}

void IPresetDragSource::BeginDrag()
{
    if (mDragging)
        return;
    mDragging = true;
    mDraggedPresets = GetSelectedPresets();
}

void IPresetDragSource::ClearDraggedPresets()
{
    mDragging = false;
    mDraggedPresets.clear();
}

void IPresetDragSource::DragEnded()
{
    if (!mOnDragEnded)
        return;
    // The posted call owns the callable, so it runs once however often the
    // call is repeated, and never reaches a destroyed source.
    auto callable = std::make_shared<std::function<void()>>(std::move(mOnDragEnded));
    mOnDragEnded = nullptr;
    juce::MessageManager::callAsync(
        [callable]
        {
            if (*callable)
            {
                auto run = std::move(*callable);
                *callable = nullptr;
                run();
            }
        });
}

} // namespace Velkaro::JuceVelkaroLib
