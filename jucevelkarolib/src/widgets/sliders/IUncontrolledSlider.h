#pragma once

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// A slider bound to no parameter: a value from 0 to 1 that a vertical drag
// changes (100 pixels up move it over the whole range) and that is drawn as
// a bar filled from the left. Where the value comes from and goes is the
// derived class's. The drag works on movement, not on the distance from the
// press, so after reaching an end the next movement back changes the value
// at once. GUI message thread only.
class IUncontrolledSlider : public DeclarativeUI::SmartComponent
{
public:
    explicit IUncontrolledSlider(const std::string& name);

    // Press, drag and release are the slider's own: they serve none of the
    // component's signals, log lines or listeners.
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void Paint(juce::Graphics& g) override;

    virtual float GetValue() = 0;
    // value is already limited to 0..1.
    virtual void SetValue(float value) = 0;

    bool IsDragging() const noexcept { return mDragging; }
    const juce::Colour& GetFillColour() const noexcept { return mFillColour; }
    void SetFillColour(juce::Colour colour) { mFillColour = colour; }

protected:
    // Storage for the derived class; the slider never reads it.
    float mValue = 0.0f;
    juce::Colour mFillColour{0xff00ffffu};

private:
    // The pointer's vertical position on the screen, from the event
    // component's coordinates up through its parents.
    static int ScreenY(const juce::MouseEvent& event);

    bool mDragging = false;
    float mDragValue = -1.0f;
    int mLastMouseY = 0;
};

} // namespace Velkaro::JuceVelkaroLib
