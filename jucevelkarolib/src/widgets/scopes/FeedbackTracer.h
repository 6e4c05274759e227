#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "feedbacktracer": the recent history of a value the engine reports in
// blocks through a data parameter (32-bit floats or bytes), drawn as a line
// scrolling to the left over graduation lines, unipolar or bipolar. The
// history is a run-length polyline (at most 8 samples per point); a full
// flat history is not repainted while its level stays. GUI message thread
// only.
class FeedbackTracer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/FeedbackTracer";

    struct Point
    {
        float run = 0.0f;
        float value = 0.0f;
    };

    FeedbackTracer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<std::uint32_t>& paramIds);
    ~FeedbackTracer() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void OnParameterChanged(std::uint32_t paramId) override;
    void OnParamIdChanged(std::size_t index, std::uint32_t newId) override;
    virtual void OnParamValueChanged(std::uint32_t paramId);
    // New samples at the right; the oldest leave on the left.
    void AddSamples(const std::vector<float>& samples);

    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics& g) override;

    const std::deque<Point>& GetHistory() const noexcept { return mHistory; }
    std::uint64_t GetSampleCount() const noexcept { return mSampleCount; }
    std::uint64_t GetHistorySize() const noexcept { return mHistorySize; }
    // At least one sample, so that the trace's geometry never divides by 0.
    void SetHistorySize(std::uint64_t samples) noexcept { mHistorySize = samples < 1 ? 1 : samples; }
    float GetFlatLevel() const noexcept { return mFlatLevel; }
    bool IsBipolar() const noexcept { return mBipolar; }
    bool IsShown() const noexcept { return mShow; }
    juce::Colour GetFeedbackColour() const noexcept { return mFeedbackColour; }
    // How many repaints the history asked for.
    int GetRepaintCount() const noexcept { return mRepaints; }

protected:
    bool RegisterSlotImpl(const std::string& name) override;

private:
    void DropOldest(std::uint64_t surplus);
    void Clear();
    void Repaint();

    juce::Colour mFeedbackColour{0xFFFF0000u};
    juce::Colour mCentreColour{0x00FFFFFFu};
    juce::Colour mGraduationColour{0x00FFFFFFu};
    float mLineThickness = 1.0f;
    bool mByteData = false;
    std::uint64_t mSampleCount = 0;
    std::deque<Point> mHistory;
    std::uint64_t mHistorySize = 1;
    float mFlatLevel = -1.0f;
    bool mPretty = true;
    bool mBipolar = false;
    bool mShow = true;
    bool mWithAlpha = false;
    bool mGradientGraduations = false;
    int mRepaints = 0;
};

} // namespace Velkaro::JuceVelkaroLib
