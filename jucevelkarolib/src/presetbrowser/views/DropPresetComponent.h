#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// A place onto which one preset is dragged (from the result list or any
// other IPresetDragSource): the drop sends the preset's file with the
// element's slot ("SlotToLoad"), which the GUI XML wires to what loads it.
// A single-preset drag starting anywhere ("StartDraggingPreset") flashes
// its highlight, which fades out over a second; an acceptable drag over it
// keeps the highlight on. In drag-only mode it takes any number of presets
// but only reports that they entered, never a drop. GUI message thread
// only.
class DropPresetComponent : public DeclarativeUI::SmartComponent,
                            public juce::DragAndDropTarget,
                            private juce::Timer
{
public:
    static constexpr int kFadeSteps = 10;
    static constexpr int kFirstTickMs = 10;
    static constexpr int kTickMs = 100;

    DropPresetComponent(const std::string& name, unsigned int slot, bool dragOnly);
    ~DropPresetComponent() override;

    // The factory of the element "droppresetcomponent".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void PaintDebugFrame(juce::Graphics& g) override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;

    // The slot "StartDraggingPreset": the highlight flashes and fades.
    void OnStartDraggingPreset();
    // One tick of the fade, for tests that do not wait for the timer.
    void TickFade() { timerCallback(); }
    bool IsFading() const { return isTimerRunning(); }

    unsigned int GetSlot() const noexcept { return mSlot; }
    bool IsDragOnly() const noexcept { return mDragOnly; }
    void SetDragColour(juce::Colour colour) noexcept { mDragColour = colour; }
    juce::Colour GetDragColour() const noexcept { return mDragColour; }
    juce::Colour GetCurrentColour() const noexcept { return mCurrentColour; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

private:
    void timerCallback() override;

    unsigned int mSlot;
    bool mDragOnly;
    int mFadeCounter = kFadeSteps;
    juce::Colour mDragColour{kUnsetColourArgb};
    juce::Colour mRestColour{kUnsetColourArgb};
    juce::Colour mCurrentColour{kUnsetColourArgb};
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string_int> mSlotToLoad;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mDragEnteredOnDragOnly;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mDragEnter;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mDragExit;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mDragIsOver;
};

} // namespace Velkaro::JuceVelkaroLib
