#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/circular_buffer.hpp>
#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/declarativeui/IViewControlledWithParamList.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "wrapperlib/interfaces/IFeedbackStream.h"

namespace Velkaro::JuceVelkaroLib
{

// A scrolling history of feedback streams over the last seconds: audio
// streams as a filled min/max band, value streams as a line through each
// column's mid value. A timer pulls the streams into one window per stream
// and rebuilds only the new columns' geometry on the message thread; the
// OpenGL pass draws it, Paint draws the grid lines.
class StreamFeedbackTracer : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::IViewControlledWithParamList,
                             public juce::Timer
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/signals/StreamFeedbackTracer";

    StreamFeedbackTracer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         std::size_t audioStreams, std::size_t valueStreams,
                         const std::vector<std::string>& expectedNames,
                         const std::vector<std::uint32_t>& paramIds,
                         const std::vector<std::string>& boundNames);
    ~StreamFeedbackTracer() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics& g) override;
    void DrawOpenGL() override;
    void UpdateChildBounds() override;
    virtual void OnParamValueChanged(std::uint32_t paramId);
    void OnParameterChanged(std::uint32_t paramId) override;
    void timerCallback() override;

    // Moves the new samples of every stream into its window; false while a
    // stream is unbound or has no window.
    bool PullStreams();
    // Recomputes the pending columns and rebuilds the drawn geometry.
    void UpdateGeometry();

    std::size_t GetStreamCount() const noexcept { return mAudioCount + mValueCount; }
    float GetStreamRate() const noexcept { return mRate; }
    const boost::circular_buffer<float>* GetWindow(std::size_t i) const { return mWindows.at(i).get(); }
    const std::vector<juce::Point<float>>& GetTracePoints(std::size_t i) const { return mPoints.at(i); }
    std::size_t GetPendingColumns() const noexcept { return mPending; }
    juce::Colour GetColour(std::size_t i) const { return mColours.at(i); }
    juce::Colour GetLineColour(std::size_t i) const { return mLineColours.at(i); }
    const std::vector<float>& GetXGridLines() const noexcept { return mXGrid; }
    const std::vector<float>& GetYGridLines() const noexcept { return mYGrid; }
    // Height from the bottom edge of a value.
    float HeightOf(float value) const;

private:
    void ReadAttributes(const Node* node, DeclarativeUI::SShared& shared);
    std::size_t SamplesPerColumn() const;

    std::size_t mAudioCount;
    std::size_t mValueCount;
    std::vector<WrapperLib::IFeedbackStream*> mStreams;
    std::vector<std::unique_ptr<boost::circular_buffer<float>>> mWindows;
    std::size_t mPending = 0;
    float mRate = 0.0f;
    bool mBipolar = false;
    float mSecondsShown = 3.0f;
    std::vector<juce::Colour> mColours;
    std::vector<std::vector<float>> mFills;
    std::vector<std::vector<float>> mOutlines;
    std::vector<juce::Colour> mLineColours;
    std::vector<std::vector<juce::Point<float>>> mPoints;
    std::vector<float> mDefaults;
    std::vector<bool> mInvert;
    std::vector<float> mThickness;
    float mMargin = 0.05f;
    float mInnerHeight = 0.0f;
    std::vector<float> mXGrid;
    std::vector<float> mYGrid;
    float mGridThickness = 1.0f;
    juce::Colour mGridColour{0xFFFFE4C4u};
    std::vector<float> mPullScratch;
};

} // namespace Velkaro::JuceVelkaroLib
