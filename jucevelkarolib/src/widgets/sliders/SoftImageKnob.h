#pragma once

#include "jucevelkarolib/src/widgets/sliders/SoftKnob.h"

namespace Velkaro::JuceVelkaroLib
{

// The knob with bitmaps in place of its vector centre: a centre image (and a
// hover variant) inside the ring, a tintable background image and an image
// shown while the pointer is over the ring.
class SoftImageKnob : public SoftKnob
{
public:
    using SoftKnob::SoftKnob;
    ~SoftImageKnob() override;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    static const DeclarativeUI::AttributesMap& GetSoftImageKnobAttributesMap();
    void SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared) override;
    void PaintBackground(juce::Graphics& g) override;
    void PaintCenter(juce::Graphics& g, bool hoverCentre, bool enabled) override;

    juce::Colour mBgImageColour{0x00FFFFFFu};
    juce::Colour mSpanHoverImageColour{0x00FFFFFFu};
    int mCenterImageX = 0;
    int mCenterImageY = 0;
    int mCenterImageW = 0;
    int mCenterImageH = 0;
};

} // namespace Velkaro::JuceVelkaroLib
