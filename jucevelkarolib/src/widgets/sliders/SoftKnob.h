#pragma once

#include <vector>

#include "jucevelkarolib/src/widgets/sliders/ISlider.h"

namespace Velkaro::JuceVelkaroLib
{

// A rotary knob drawn from vector shapes: a ring swept symmetrically about
// 12 o'clock, filled from its start (or middle when bipolar) to the value,
// with an optional centre disc and pointer. Lengths are fractions of the
// knob's radius, angles radians clockwise from 12 o'clock. With a centre,
// the pointer over the ring and over the centre are two hover zones, and
// the features may keep the centre for the knob itself.
class SoftKnob : public ISlider
{
public:
    enum HoverZone : int
    {
        Center = 0,
        Ring = 1,
        Whole = 2,
    };

    using ISlider::ISlider;
    ~SoftKnob() override;

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void Paint(juce::Graphics& g) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    static const DeclarativeUI::AttributesMap& GetSoftKnobAttributesMap();

    juce::Rectangle<float> GetThumbBounds(int thumbSize, float viewValue) const override;
    void PaintValueSpan(juce::Graphics& g, juce::Colour a, juce::Colour b, bool bidirectional, float p,
                        float m) const override;
    void PaintValueRange(juce::Graphics& g, juce::Colour a, juce::Colour b, RegionPaintFlags flags, float s,
                         float e) const override;
    void PaintValueMark(juce::Graphics& g, juce::Colour a, juce::Colour b, int paramId,
                        float x) const override;
    void RepaintValueArea(float a, float b) override;
    void RepaintValueArea2(const float* r1, const float* r2) override;
    void PaintMarker(juce::Graphics& g, const FeedbackStats& marker, juce::Colour a, juce::Colour b,
                     int paramId) const override;
    void SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared) override;
    bool HandleMouseEvent(int kind, const juce::MouseEvent& event, int& paramId) override;
    bool FeaturesHandleMouse() const override;
    bool HitTestValueArea() const override;

    virtual void PaintBackground(juce::Graphics& g);
    virtual void PaintCenter(juce::Graphics& g, bool hoverCentre, bool enabled);

    // The ring primitive every drawing of the knob goes through.
    void DrawArc(juce::Graphics& g, juce::Colour colour, bool filled, bool clamped, float start, float length,
                 float f, float h, float w, float glow) const;
    float Theta(float position) const noexcept { return (2.0f * position - 1.0f) * mAngle; }
    float Radius() const noexcept;
    float CurrentK() const noexcept;
    float CurrentT() const noexcept;
    float CurrentS() const noexcept;
    bool IsEngaged() const;
    juce::Colour Tint(juce::Colour colour) const;
    void PaintCenterValue(juce::Graphics& g, juce::Colour learn);
    HoverZone GetHoverZone() const noexcept { return mHoverZone; }
    bool HasCenter() const noexcept { return mHasCenter; }
    void UpdateHasCenter() noexcept;

    float mAngle = 2.6703539f;
    float mRadius = 1.0f;
    float mHoverRadius = 1.0f;
    float mRingThickness = 0.4f;
    float mHoverRingThickness = 0.4f;
    float mInnerRingThickness = 0.133f;
    bool mBipolar = false;
    bool mHoverColourOnRing = true;
    bool mHasCenter = false;
    bool mShowSpanOutline = false;
    float mSpanGlow = 0.0f;
    float mSpanHoverGlow = 0.0f;
    bool mCenterShadow = false;
    bool mCenterHoverShadow = false;
    float mCenterOutline = 0.0f;
    float mCenterOutlineContrast = 0.1f;
    bool mFeaturesInterceptCenter = false;
    HoverZone mHoverZone = Whole;
    float mCenterSize = 0.0f;
    float mHoverCenterSize = 0.0f;
    juce::Colour mCenterColour{0x00FFFFFFu};
    juce::Colour mCenterHoverColour{0x00FFFFFFu};
    juce::Colour mCenterValueColour{0x00FFFFFFu};
    juce::Colour mCenterValueMinColour{0x00FFFFFFu};
    juce::Colour mCenterValueMaxColour{0x00FFFFFFu};
    juce::Colour mMaxAngleColour{0x00FFFFFFu};
    juce::Colour mShadowColour{0x90000000u};
    juce::Colour mShadowHoverColour{0x90000000u};
    float mCenterValueThickness = 0.2f;
    float mCenterValueWidth = 0.6f;
    float mCenterValueStart = 0.0f;
    bool mRoundedCenterValue = false;
    juce::Colour mBorderHoverColour{0x00FFFFFFu};

private:
    // The value mark's arc at x (0..1) and what it covers.
    juce::Path MarkArc(float x) const;
    juce::Rectangle<float> MarkBounds(float x) const;
    void StrokeSpanOutline(juce::Graphics& g, juce::Colour colour, float a, float b, float glow) const;
    // Angle table of the marker trace, kept per size so that a repaint of
    // the same knob does not recompute every pixel's atan2.
    mutable std::vector<float> mAngleTable;
    mutable int mAngleTableWidth = 0;
    mutable int mAngleTableHeight = 0;
    // The trace's pixels, reused (cleared) while the size stays.
    mutable juce::Image mTraceImage;
};

} // namespace Velkaro::JuceVelkaroLib
