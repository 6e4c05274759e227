#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// A touch strip bound to a parameter: a drag moves the value around 0.5
// from where the mouse went down, and the strip springs back to 0.5 when
// the drag ends (released, or the strip hidden or destroyed mid-drag). A
// drag is one edit gesture. A marker shows the value for a second after
// each change.
class Ribbon : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    Ribbon(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
           const std::vector<std::uint32_t>& ids);
    ~Ribbon() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Width the marker travels; at least 1, so a marker as wide as the
    // strip divides by nothing.
    int Range() const;
    static float ValueAt(int range, int touch, int x);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void Paint(juce::Graphics& g) override;
    void OnParameterChanged(std::uint32_t paramId) override;
    void timerCallback() override;

    bool IsMarkerShown() const noexcept { return mActive; }
    bool IsDragging() const noexcept { return mGestureOpen; }

private:
    void WriteAll(float value);
    void SpringBack();

    bool mActive = false;
    int mTouchX = -1;
    bool mGestureOpen = false;
};

// A drag handle in the bottom-right corner of its parent that resizes the
// parent within scaled limits, optionally keeping its aspect ratio or one
// dimension.
class ResizableCornerComponent : public DeclarativeUI::SmartComponent,
                                 public DeclarativeUI::ISmartComponentListener
{
public:
    struct Limits
    {
        int minWidth = 0;
        int maxWidth = 1073741823;
        int minHeight = 0;
        int maxHeight = 1073741823;
        double ratio = 0.0;
    };

    explicit ResizableCornerComponent(const std::string& name);
    ~ResizableCornerComponent() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // The size a drag by (dx, dy) gives a parent that started at start.
    juce::Point<int> SizeFor(const juce::Rectangle<int>& start, juce::Point<int> current, int dx,
                             int dy) const;

    void UpdateAfterChildrenLoading() override;
    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void ComponentResized(DeclarativeUI::SmartComponent* component) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void Paint(juce::Graphics& g) override;

    const Limits& GetLimits() const noexcept { return mLimits; }

private:
    bool mKeepRatio = false;
    bool mVerticalOnly = false;
    bool mHorizontalOnly = false;
    int mMinWidth = 0;
    int mMinHeight = 0;
    int mMaxHeight = 1073741823;
    // The name of the component this corner was written for; kept with
    // the corner, which resizes its parent whatever it names.
    std::string mAttachedComp;
    juce::Rectangle<int> mStartBounds;
    Limits mLimits;
};

} // namespace Velkaro::JuceVelkaroLib
