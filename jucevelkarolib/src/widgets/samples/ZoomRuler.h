#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// A horizontal ruler over the values 0 to a maximum, showing a window onto
// them: a horizontal drag pans the window, a vertical one zooms it around
// the point pressed, a double click shows everything again. The window is
// (width, start) as fractions of the whole range, announced through
// "ZoomChanged" and taken through "NewZoom", so the ruler drives the sample
// viewers and follows them. Windows always lie inside [0, 1]. GUI message
// thread only.
class ZoomRuler : public DeclarativeUI::SmartComponent
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/samples/ZoomRuler";
    static constexpr double kDefaultMaxZoomFactor = 512.0;

    struct Tick
    {
        int x = 0;
        int length = 0;
        // Empty for a minor tick.
        std::string label;
    };

    explicit ZoomRuler(const std::string& name);

    // The factory of the element "zoomruler": "max-value" (default 10),
    // "max-zoom-factor" (default 512) and "display-mouse".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // The ticks of a ruler width x height showing [start, end] of 0..maximum
    // with labels of the given width, counted from floor(start value) in whole
    // steps so that no tick drifts.
    static std::vector<Tick> ComputeTicks(int width, int height, double start, double end, float maximum,
                                          int labelWidth);
    // "3", "2.50", "2.25", "0.125".
    static std::string LabelText(float value);

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void Paint(juce::Graphics& g) override;
    void UpdateChildBounds() override;

    void ResetZoom();
    void SetZoom(double width, double start);
    void SetMaxValue(double value);

    double GetZoomStart() const noexcept { return mZoomStart; }
    double GetZoomEnd() const noexcept { return mZoomEnd; }
    float GetMaxValue() const noexcept { return mMaxValue; }
    double GetMinZoomWidth() const noexcept { return mMinZoomWidth; }

private:
    void Announce();
    juce::Font RulerFont() const;

    double mZoomStart = 0.0;
    double mZoomEnd = 1.0;
    double mZoomAnchor = 0.0;
    std::int32_t mLastMouseX = 0;
    std::int32_t mLastMouseY = 0;
    float mMaxValue = 10.0f;
    double mMinZoomWidth = 1.0 / kDefaultMaxZoomFactor;
    bool mDisplayMouse = false;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double_double> mZoomChanged;
};

} // namespace Velkaro::JuceVelkaroLib
