#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "timeruler": the time scale 0 .. max time above envelope editors, the
// content of a clipping parent. Dragging in the graduation band scrolls
// (horizontal steps) and zooms (vertical steps, downwards zooms in): the
// ruler widens itself to zoom x the visible width and moves left, its x
// never positive. Every change is published as "ZoomChanged" (visible
// fraction 1 / zoom, fraction scrolled out on the left); "NewZoom" follows
// another ruler without publishing again.
class TimeRuler : public DeclarativeUI::SmartComponent
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/scopes/TimeRuler";

    TimeRuler(const std::string& name, float maxTime, int rulerHeight, float defaultZoom);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void UpdateChildBounds() override;
    void Paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

    void SetMaxValue(float value);
    // The slots, callable directly.
    void AutoZoom(double visibleFraction);
    void ResetZoom() { ResetToZoom(mDefaultZoom, true); }
    void NewZoom(double fraction, double offset);

    float GetZoom() const noexcept { return mZoom; }
    int GetMaxZoom() const noexcept { return mMaxZoom; }
    float GetMaxTime() const noexcept { return mMaxTime; }
    float GetDefaultZoom() const noexcept { return mDefaultZoom; }
    // The width of the area the ruler scrolls in.
    int GetReferenceWidth() const noexcept { return mReferenceWidth; }
    // The total of the horizontal scroll steps, the zoom's anchor.
    int GetScrollOffset() const noexcept { return mZoomAnchorX; }
    // Scrolls by step pixels as a horizontal drag does: x stays within
    // visible width - width .. 0, and the change is published.
    void Scroll(int step);

    // The label of a time: "1", "0.25", "0.125".
    static std::string LabelText(float time);
    // The minor step s and the major step M for a label width and a scale.
    static std::pair<float, float> Steps(float pixelsPerUnit, float labelWidth);

protected:
    float Clamp(float zoom) const noexcept;
    void ApplyZoom();
    void ResetToZoom(float zoom, bool emit);
    void EmitZoom();
    // (horizontal, vertical) position of a drag event.
    juce::Point<int> DragPosition(const juce::MouseEvent& event) const;

    float mMaxTime;
    int mRulerHeight;
    float mRulerHeightRatio = 1.0f;
    int mReferenceWidth = 0;
    float mZoom = 1.0f;
    float mDefaultZoom;
    int mMaxZoom = 256;
    float mMinTimeInterval = -1.0f;
    float mZoomAnchorRatio = 0.0f;
    int mZoomAnchorX = 0;
    int mDragLastX = 0;
    int mDragLastY = 0;
    bool mZoomEngaged = false;
    bool mDragging = false;
    bool mZoomReset = false;
    bool mAutoZoomReset = false;
    bool mDisplayMouse = true;
    int mLastWidth = 0;
    int mLastHeight = 0;
    bool mInLayout = false;
    juce::Point<float> mPressScreenPosition;

    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double_double> mZoomChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mAutoZoomResetSignal;
};

} // namespace Velkaro::JuceVelkaroLib
