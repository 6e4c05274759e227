#pragma once

#include <memory>

#include "basictools/math/mapping/TablePotardMapping.h"
#include "jucevelkarolib/src/widgets/sliders/ISlider.h"

namespace Velkaro::JuceVelkaroLib
{

// A slider shown as one frame of an image strip (frames 1..n), linearly or
// through a table of breakpoints; optional hover strip and marker strip;
// clicks count only on visible pixels of the current frame.
class ImageSlider : public ISlider
{
public:
    using ISlider::ISlider;
    ~ImageSlider() override;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    void Paint(juce::Graphics& g) override;
    void SizeFromImage(const std::string& imageName) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    static const DeclarativeUI::AttributesMap& GetImageSliderAttributesMap();
    void OnParamValueChanged(int paramId) override;
    void SetParamIdxToPaint(long long index) override;
    void PaintValueMark(juce::Graphics& g, juce::Colour base, juce::Colour overlay, int paramId,
                        float value) const override;
    void RepaintValueArea(float a, float b) override;
    void SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared) override;

    // The frame (1..mImageNb) for the painted parameter's current value.
    int GetCurrentParamValue();
    // The frame count a strip's file name carries after its last "_", or -1.
    static int FrameCountFromPath(const std::string& path);

    std::int32_t mImageNb = 1;
    std::int32_t mCurrentFrame = 0;
    bool mHasHoverImage = false;
    bool mHovered = false;
    std::int32_t mMarkerImageNb = 0;
    std::int32_t mMarkerX = 0;
    std::int32_t mMarkerY = 0;
    std::int32_t mMarkerW = 0;
    std::int32_t mMarkerH = 0;
    std::unique_ptr<MappingTools::TablePotardMapping> mValueTable;

protected:
    // The frame drawn with the overlay, hover, foreground and disabled tints.
    void DrawLayered(juce::Graphics& g, const juce::Image& frame, juce::Rectangle<float> r,
                     juce::Colour overlay) const;
    bool IsPainted(int paramId) const;
};

} // namespace Velkaro::JuceVelkaroLib
