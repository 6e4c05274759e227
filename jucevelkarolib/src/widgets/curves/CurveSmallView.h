#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "curve-small-view": a modulation curve kept in a data parameter ("Curve",
// n floats in -1..1, 1 at the top), drawn small, with optional fading trails
// of recent playback positions ("Remanence", 32 trails of L positions), a
// brightness trail behind the playback position ("Tracking", with "Active"
// switching it) and step quantisation ("Quantization", 8 step counts).
// Parameters are told apart by the names the binding gives them.
class CurveSmallView : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr std::uint32_t kUnbound = 0xFFFFFFFFu;
    static constexpr int kTrails = 32;

    CurveSmallView(const std::string& name, const std::vector<std::uint32_t>& paramIds,
                   const std::vector<std::string>& paramNames, juce::Colour colour,
                   DeclarativeUI::IParameterControllerGenerator* generator);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Step count of a quantisation index: 16, 12, 8, 6, 4, 3, 2 for 1..7,
    // none (0) otherwise.
    static int StepsOfQuantizationIndex(int index);
    // (direction, position in -1..1) of a tracking value.
    static std::pair<int, float> DecodeTracking(float value);

    void UpdateAfterChildrenLoading() override;
    void OnParameterChanged(std::uint32_t paramId) override;
    void Paint(juce::Graphics& g) override;

    // The curve data exist and hold exactly n floats (logged otherwise).
    bool IsCurveParamDataValid();
    int GetValueCount() const noexcept { return mValueCount; }
    int GetQuantizationSteps() const noexcept { return mQuantizationSteps; }
    const juce::Path& GetCurvePath() const noexcept { return mCurvePath; }
    const std::vector<juce::Path>& GetRemanencePaths() const noexcept { return mRemanencePaths; }
    const juce::Path& GetDotsPath() const noexcept { return mDotsPath; }
    const std::vector<int>& GetSampleAges() const noexcept { return mSampleAges; }
    bool IsTrackingVisible() const noexcept { return mTrackingVisible; }
    const juce::ColourGradient& GetTrackingGradient() const noexcept { return mTrackingGradient; }
    std::uint32_t GetCurveParamId() const noexcept { return mCurveParamId; }

protected:
    // The curve values as floats (empty when the data are not valid).
    std::vector<float> ReadCurve();
    void WriteCurve(const std::vector<float>& values, bool notify);
    // The value index whose value is shown at i (quantisation).
    int ShownIndex(int i) const;
    float PixelY(float value) const;
    void UpdateQuantization();
    void UpdateRemanence();
    void UpdateTrackingGradient();

    juce::Path mCurvePath;
    std::vector<juce::Path> mRemanencePaths;
    juce::Path mDotsPath;
    int mValueCount = 0;
    float mHalfSpan = 0.0f;
    int mRemanenceLength = 0;
    int mQuantizationSteps = 0;
    std::vector<int> mSampleAges;
    std::int8_t mTrackingDirection = 0;
    int mLastTrackingIndex = 0;
    int mReferenceHeight = 0;
    juce::Colour mCurveColour{0xFFFFFFFFu};
    juce::Colour mLightCurveColour;
    juce::ColourGradient mTrackingGradient;
    bool mTrackingVisible = true;
    std::uint32_t mCurveParamId = kUnbound;
    std::uint32_t mRemanenceParamId = kUnbound;
    std::uint32_t mQuantizationParamId = kUnbound;
    std::uint32_t mTrackingParamId = kUnbound;
    std::uint32_t mActiveParamId = kUnbound;
};

// The ids of a curve element: its named list, else its single reference.
std::vector<std::uint32_t> BoundCurveParamIds(const DeclarativeUI::ParametersAttributes& parameters);

// Each colour channel c becomes trunc(255 - (255 - c) * 0.71428573).
juce::Colour LightenCurveColour(juce::Colour colour);

} // namespace Velkaro::JuceVelkaroLib
