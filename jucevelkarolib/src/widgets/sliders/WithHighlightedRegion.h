#pragma once

#include "jucevelkarolib/src/widgets/sliders/Highlightable.h"
#include "jucevelkarolib/src/widgets/sliders/SliderFeature.h"

namespace Velkaro::JuceVelkaroLib
{

// Marks and edits a highlighted region of the travel kept in an 8-byte data
// parameter titled "highlighted-region".
class WithHighlightedRegion : public SliderFeature, public Highlightable
{
public:
    void SetAttributes(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const Params& params);
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void PaintFeature(juce::Graphics& g) const;
    void OnParamValueChangedFeature(int paramId);
    bool OnMouseEventFeature(int kind, const juce::MouseEvent& event, int& paramId);

    std::uint32_t GetRegionParamId() const override;
    void ShowDefaultRegion() override;
    void ClearRegion() override;

    bool IsShown() const;
    bool IsEditing() const;
    bool IsRegionHovered() const;

    juce::Colour mHighlightColour{0xFFFFFF00u};
    bool mEditRange = true;
    int mRegionParamIdx = -1;
    int mOnParamIdx = -1;
    int mEditParamIdx = -1;
    int mHoverParamIdx = -1;
    float mRegionStart = -1.0f;
    float mRegionEnd = -1.0f;
    bool mMovingStart = false;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mHasHighlight;
    bool mHighlightReported = false;

private:
    // The region parameter's two floats; false when it holds no 8 bytes.
    bool ReadRegion(float& start, float& end) const;
    void WriteRegion(float start, float end);
    float SwitchValue(int index) const;
};

} // namespace Velkaro::JuceVelkaroLib
