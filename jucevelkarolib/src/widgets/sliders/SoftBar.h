#pragma once

#include "jucevelkarolib/src/widgets/sliders/ISlider.h"

namespace Velkaro::JuceVelkaroLib
{

// A slider drawn as a bar: a track, a span from the start (or the centre
// when bipolar) to the value, a centre line, an outline, and an optional
// thinner feature bar beside the main bar on which features draw.
class SoftBar : public ISlider
{
public:
    using ISlider::ISlider;
    ~SoftBar() override;

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics& g) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    static const DeclarativeUI::AttributesMap& GetSoftBarAttributesMap();
    juce::Rectangle<float> GetThumbBounds(int thumbSize, float viewValue) const override;
    void PaintValueSpan(juce::Graphics& g, juce::Colour a, juce::Colour b, bool bidirectional, float v,
                        float amount) const override;
    void PaintValueRange(juce::Graphics& g, juce::Colour a, juce::Colour b, RegionPaintFlags flags, float low,
                         float high) const override;
    void PaintValueMark(juce::Graphics& g, juce::Colour a, juce::Colour b, int paramId,
                        float v) const override;
    void RepaintValueArea(float a, float b) override;
    void SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared) override;
    bool HitTestValueArea() const override { return mHoverZone == 2; }

    juce::Rectangle<float> MainArea() const;
    juce::Rectangle<float> FeatureArea() const;

    std::int32_t mHoverZone = 0;
    float mInnerWidth = 1.0f;
    float mInnerHeight = 1.0f;
    float mSpanThickness = 1.0f;
    bool mBipolar = false;
    bool mFullPosition = true;
    juce::Colour mCenterColor{0x00FFFFFFu};
    bool mInnerCenter = false;
    juce::Colour mBorderHoverColor{0x00FFFFFFu};
    float mFeatureBarThickness = 0.0f;
    float mFeatureBarMargin = 0.0f;
    bool mFeatureBarFirst = false;

private:
    juce::Rectangle<float> InnerArea() const;
    juce::Rectangle<float> MarkLine(float v) const;
};

} // namespace Velkaro::JuceVelkaroLib
