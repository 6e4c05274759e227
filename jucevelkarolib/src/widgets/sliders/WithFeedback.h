#pragma once

#include "jucevelkarolib/src/widgets/sliders/SliderFeature.h"

namespace Velkaro::JuceVelkaroLib
{

// Draws a value the engine reports back through a feedback parameter: a
// plain value as a marker, or a window of a data parameter kept as a
// history and drawn as its range and average. An "assigned" parameter or
// the slot "ShowHideFeedback" shows and hides it.
class WithFeedback : public SliderFeature
{
public:
    enum FeedbackDataType : std::uint32_t
    {
        Float = 0,
        Byte = 1,
    };

    static FeedbackDataType ParseDataType(const std::string& text, const std::string& componentName);
    void SetAttributes(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const Params& params);
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void OnParamValueChangedFeature(int paramId);
    void PaintFeature(juce::Graphics& g) const;

    // Statistics of a history (oldest first) as the views draw them.
    static FeedbackStats ComputeStats(const std::vector<float>& history, std::size_t historySize,
                                      std::uint32_t smoothWindow, bool reverse);
    // The same over count values of a ring of capacity values whose oldest
    // value is at start.
    static FeedbackStats ComputeStats(const float* ring, std::size_t capacity, std::size_t start,
                                      std::size_t count, std::size_t historySize, std::uint32_t smoothWindow,
                                      bool reverse);
    std::size_t GetHistoryCount() const noexcept { return mHistoryCount; }
    void SetFeedbackShown(bool shown);
    void ClearHistory();

    bool mFeedbackReverse = false;
    bool mHideMainParam = false;
    std::uint32_t mSmoothWindow = 0;
    bool mFeedbackOverModulation = false;
    FeedbackDataType mDataType = Float;
    std::uint64_t mBaseDataOffset = 0;
    std::uint64_t mDataOffset = 0;
    std::uint64_t mDataSize = 0;
    std::uint64_t mHistorySize = 0;
    juce::Colour mFeedbackColour{0xFFFF0000u};
    bool mFeedbackShown = true;
    int mFeedbackParamIdx = -1;
    int mAssignedParamIdx = -1;
    FeedbackStats mFeedbackStats;
    // The history as a ring of mHistorySize values, sized once: a push moves
    // no values and allocates nothing.
    std::vector<float> mHistory;
    std::size_t mHistoryStart = 0;
    std::size_t mHistoryCount = 0;

private:
    // Appends one value, keeping the extremes and sums up to date so that a
    // push costs its own values, not a walk of the whole history.
    void AppendHistoryValue(float value);
    // The statistics from the kept extremes and sums.
    FeedbackStats CurrentStats();
    void RescanHistory();
    std::uint64_t mPushed = 0;
    std::uint64_t mMinSeq = 0;
    std::uint64_t mMaxSeq = 0;
    float mMinValue = 0.0f;
    float mMaxValue = 0.0f;
    bool mExtremesValid = false;
    double mRingSum = 0.0;
    double mSmoothSum = 0.0;
    std::uint32_t mPushesSinceExact = 0;

public:
private:
    // The window of the feedback data, or null when the data no longer holds
    // it (nothing is drawn or appended then).
    const std::uint8_t* Window(std::size_t& bytes) const;
};

} // namespace Velkaro::JuceVelkaroLib
