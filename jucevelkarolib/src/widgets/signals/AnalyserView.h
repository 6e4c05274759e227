#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "basictools/math/mapping/ExponentialPotardMapping.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/signals/FrequencyAnalysis.h"

namespace Velkaro::JuceVelkaroLib
{

// The spectrum analyser: one smoothed spectrum per bound feedback stream
// over a log or linear frequency axis and a dB axis, as a curve, a filled
// curve or alpha gradient columns, with grid lines and labels. The curves
// and grid are drawn in the OpenGL pass from geometry built on the message
// thread; Paint draws the labels. Streams can be shown or hidden by slot.
class Spectrum : public DeclarativeUI::SmartComponent,
                 public DeclarativeUI::IViewControlled,
                 public juce::Timer
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/signals/AnalyserView";
    static constexpr float kEmptyMin = 3.4028235e38f;
    static constexpr float kEmptyMax = -3.4028235e38f;

    enum DisplayMode : std::int32_t
    {
        kCurve = 0,
        kGradient = 1,
        kPlainCurve = 2,
        kCurveGradient = 3,
        kPlainCurveOutlined = 4,
    };

    Spectrum(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             const std::vector<std::uint32_t>& paramIds, float alphaOrder);
    ~Spectrum() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void Paint(juce::Graphics& g) override;
    void DrawOpenGL() override;
    void UpdateChildBounds() override;
    void SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared) override;

    // Binds the stream of that parameter (its data holds the stream's
    // address); a stream of another rate than the others is refused.
    virtual void OnParamValueChanged(std::uint32_t paramId);
    void OnParameterChanged(std::uint32_t paramId) override;
    void timerCallback() override;

    // Rebuilds the drawn geometry of one stream from its levels.
    void BuildCurve(std::size_t stream);

    SpectrumAnalysis& GetAnalysis() noexcept { return *mAnalysis; }
    std::size_t GetStreamCount() const noexcept { return mParamIds.size(); }
    juce::Colour GetStreamColour(std::size_t i) const { return mColours.at(i); }
    juce::Colour GetOutlineColour(std::size_t i) const { return mOutlineColours.at(i); }
    std::int32_t GetDisplayMode() const noexcept { return mDisplayMode; }
    float GetMinDb() const noexcept { return mMinDb; }
    float GetMaxDb() const noexcept { return mMaxDb; }
    int GetPullPeriodMs() const noexcept { return mPullPeriodMs; }
    const std::vector<juce::Point<float>>& GetCurvePoints(std::size_t i) const { return mCurves.at(i); }
    const std::vector<juce::Point<float>>& GetGradientPoints(std::size_t i) const { return mGradients.at(i); }
    // The dB levels of the lines (and labels) for the shown range.
    std::vector<int> DbLineLevels() const;

private:
    void GridRange(float& hi, float& lo) const;

    std::vector<std::uint32_t> mParamIds;
    std::unique_ptr<SpectrumAnalysis> mAnalysis;
    std::vector<juce::Colour> mColours;
    std::vector<juce::Colour> mOutlineColours;
    juce::Colour mGridColour{0u};
    juce::Colour mHighlightColour{0u};
    bool mLogAxis = true;
    std::int32_t mDisplayMode = kCurve;
    std::int32_t mDbInterval = 12;
    float mMinDb = -160.0f;
    float mMaxDb = 0.0f;
    bool mAutoScale = false;
    bool mShowFrequencyLabels = true;
    bool mShowAmplitudeLabels = true;
    bool mLabelsOnTop = true;
    bool mFlipCurve = false;
    bool mClipCurve = true;
    bool mExpAlpha = false;
    MappingTools::ExponentialPotardMapping mAlphaMapping;
    float mCurveThickness = 4.0f;
    int mPullPeriodMs = 10;
    std::vector<std::vector<juce::Point<float>>> mCurves;
    std::vector<std::vector<juce::Point<float>>> mGradients;
    std::vector<std::vector<float>> mStrokes;
    std::vector<std::vector<float>> mFills;
};

} // namespace Velkaro::JuceVelkaroLib
