#include "jucevelkarolib/src/widgets/sliders/IUncontrolledSlider.h"

#include <algorithm>

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// Value change per pixel of vertical movement: up raises the value.
constexpr float kUncontrolledDragPerPixel = -0.01f;
} // namespace

IUncontrolledSlider::IUncontrolledSlider(const std::string& name) : SmartComponent(name) {}

int IUncontrolledSlider::ScreenY(const juce::MouseEvent& event)
{
    int y = event.getPosition().getY();
    for (const juce::Component* c = event.eventComponent; c != nullptr; c = c->getParentComponent())
        y += c->getY();
    return y;
}

void IUncontrolledSlider::mouseDown(const juce::MouseEvent& event)
{
    mDragging = true;
    mDragValue = GetValue();
    mLastMouseY = ScreenY(event);
}

void IUncontrolledSlider::mouseDrag(const juce::MouseEvent& event)
{
    if (!mDragging)
        return;
    const int y = ScreenY(event);
    const float value =
        std::clamp(mDragValue + static_cast<float>(y - mLastMouseY) * kUncontrolledDragPerPixel, 0.0f, 1.0f);
    mLastMouseY = y;
    SetValue(value);
    mDragValue = value;
    repaint();
}

void IUncontrolledSlider::mouseUp(const juce::MouseEvent&)
{
    mDragging = false;
    mDragValue = GetValue();
}

void IUncontrolledSlider::Paint(juce::Graphics& g)
{
    // The background comes first; outline and text are drawn over the bar.
    const bool border = HasBorder();
    const bool text = GetTextDisplay();
    SetBorder(false);
    SetTextDisplay(false);
    SmartComponent::Paint(g);
    SetBorder(border);
    SetTextDisplay(text);

    g.setColour(mFillColour);
    const int width = static_cast<int>(GetValue() * static_cast<float>(getWidth()));
    g.fillRect(0, 0, width, getHeight());

    if (border)
    {
        juce::Rectangle<float> area;
        DrawOutline(g, GetBorderColour(), area, GetEffectiveBorderThickness());
    }
    DrawText(g, false);
}

} // namespace Velkaro::JuceVelkaroLib
