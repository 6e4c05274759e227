#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "envelopemixer": a path of five points through a square mixing space
// shown turned by 45 degrees (a diamond with (0, 0) at the left, (1, 0) at
// the top, (1, 1) at the right). A drag moves the nearest point; with
// "compute-coeff" the dragged point's four bilinear weights are written
// too. Other widgets highlight a segment through the "segment-k-hl" slots.
class EnvelopeMixer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    struct SEnvelopeMixerAttribute
    {
        std::vector<std::string> imageFiles;
        int mousePrecision = -1;
        int mousePrecisionFine = -5;
        bool computeCoefficients = false;
        std::uint32_t lineColour = 0;
        std::uint32_t highlightLineColour = 0;
    };

    static constexpr int kPoints = 5;
    static constexpr float kReachSquared = 0.013f;

    // Throws Velkaro::CException for too few ids (10, 14 with the weights)
    // or a precision of 0.
    EnvelopeMixer(const std::string& name, const SEnvelopeMixerAttribute& attributes,
                  DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<std::uint32_t>& paramIds);
    ~EnvelopeMixer() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics& g) override;
    void OnParameterChanged(std::uint32_t paramId) override;

    // Mixing position to the component's pixels, and a pointer back.
    juce::Point<int> PointToPixel(juce::Point<float> point) const;
    juce::Point<float> MouseToMixing(juce::Point<float> mouse) const;
    juce::Point<float> GetPoint(int k) const { return mPoints.at(static_cast<std::size_t>(k)); }
    int GetSelectedPoint() const noexcept { return mSelectedPoint; }
    // The segment (1 to 4) drawn highlighted, or 0.
    int HighlightedSegment() const;
    // The image key a point is drawn with now.
    std::string ImageKeyOf(int k) const;

private:
    void DrawPointImage(juce::Graphics& g, int k, const std::string& key);
    void WriteWeights(juce::Point<float> point);

    std::vector<std::string> mImageFiles;
    std::vector<std::uint32_t> mParamIds;
    int mActivePrecision;
    int mPrecision;
    int mPrecisionFine;
    juce::Point<float> mMouseDown;
    float mStartX = 0.0f;
    float mStartY = 0.0f;
    std::array<juce::Point<float>, kPoints> mPoints{};
    std::array<bool, 4> mSegmentHighlight{};
    int mSelectedPoint = -1;
    std::uint32_t mLineColour;
    std::uint32_t mHighlightLineColour;
    float mImageWidthRatio = 0.0f;
    float mImageHeightRatio = 0.0f;
    bool mComputeCoefficients;
};

} // namespace Velkaro::JuceVelkaroLib
