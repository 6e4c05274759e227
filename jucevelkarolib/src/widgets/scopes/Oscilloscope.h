#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "wrapperlib/interfaces/IFeedbackStream.h"

namespace Velkaro::JuceVelkaroLib
{

// "oscilloscope": the instrument's output as a steady waveform. Every 20 ms
// it pulls the samples owed since the last read (elapsed time x rate) from
// the feedback stream bound to its first parameter, finds a trigger crossing
// and resamples exactly one display period across its width. The period
// follows the note frequencies of its second (data) parameter so that a held
// note or chord stands still. GUI message thread only; the stream is the
// plug-in's and never owned here.
class Oscilloscope : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::IViewControlled,
                     public juce::Timer
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/Oscilloscope";
    static constexpr std::uint32_t kTraceArgb = 0xFF21DD98u;

    Oscilloscope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<std::uint32_t>& paramIds);
    ~Oscilloscope() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // The period that makes every note of the list repeat on screen: the
    // longest period, widened by whole periods of the worst-fitting others,
    // at most 0.08 s. False (and nothing written) without a positive
    // frequency.
    static bool ComputeDisplayPeriod(const std::vector<float>& frequencies, float& period);
    // The 4-point, 5th-order, second-order-osculating interpolation between
    // y0 (t = 0) and y1 (t = 1).
    static float Interpolate(float ym1, float y0, float y1, float y2, float t) noexcept;

    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;
    void OnParameterChanged(std::uint32_t paramId) override;
    virtual void OnParamValueChanged(std::uint32_t paramId);
    void NotifyVisibilityChanged(bool showing) override;
    void Paint(juce::Graphics& g) override;
    void timerCallback() override;
    // One acquisition and trigger step; the timer's work.
    void Tick();

    float GetZoom() const noexcept { return mZoom; }
    void SetZoom(float zoom) noexcept { mZoom = zoom; }
    float GetSampleRate() const noexcept { return mSampleRate; }
    float GetDisplayPeriod() const noexcept { return mDisplayPeriod; }
    int GetPeriodSamples() const noexcept { return mPeriodSamples; }
    const std::vector<float>& GetDisplay() const noexcept { return mDisplay; }
    const std::vector<float>& GetHistory() const noexcept { return mHistory; }
    const std::vector<float>& GetFrequencies() const noexcept { return mFrequencies; }
    float GetTriggerPosition() const noexcept { return mTriggerPosition; }
    bool HasStream() const noexcept { return mStream != nullptr; }
    bool IsInitTimerRunning() const noexcept { return mInitTimer.isTimerRunning(); }
    int GetRedrawCount() const noexcept { return mRedraws; }
    // For the timing of a test or a benchmark: the last read happened this
    // long ago.
    void SetLastReadAgo(std::chrono::nanoseconds ago);

protected:
    // Time of the last read, shared with the OpenGL variant's tests.
    using Clock = std::chrono::steady_clock;

private:
    class InitTimer : public juce::Timer
    {
    public:
        InitTimer(Oscilloscope& owner, std::uint32_t streamId) : mOwner(owner), mStreamId(streamId) {}
        void timerCallback() override;

    private:
        Oscilloscope& mOwner;
        std::uint32_t mStreamId;
    };

    void ApplyDisplayPeriod();
    bool FindTrigger();

    std::uint32_t mStreamId;
    std::uint32_t mFrequenciesId;
    std::vector<float> mDisplay;
    float mZoom = 1.0f;
    bool mLastFrameSilent = false;
    bool mForceRedraw = false;
    float mSampleRate = 44100.0f;
    float mDisplayPeriod = 0.02f;
    int mPeriodSamples = 882;
    std::vector<float> mFrequencies;
    bool mFrequenciesChanged = false;
    float mTriggerPosition = 0.0f;
    std::uint64_t mSearchStart = 0;
    bool mFrameConsumed = false;
    Clock::time_point mLastRead;
    int mNewSamples = 0;
    int mMaxHistory = 2 * 882 + 4;
    WrapperLib::IFeedbackStream* mStream = nullptr;
    std::vector<float> mHistory;
    InitTimer mInitTimer;
    int mRedraws = 0;
};

// "opengl_oscilloscope": the same scope drawn in the OpenGL pass as a
// glowing line with soft halos around it.
class OpenGLOscilloscope : public Oscilloscope
{
public:
    // A strip between two point lists, the first list in one colour, the
    // second in another.
    struct Strip
    {
        std::vector<juce::Point<float>> a;
        std::vector<juce::Point<float>> b;
        std::uint32_t argbA = 0;
        std::uint32_t argbB = 0;
    };

    OpenGLOscilloscope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<std::uint32_t>& paramIds);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void Paint(juce::Graphics& g) override;
    void DrawOpenGL() override;
    // The strips in drawing order for a glow width factor; only strips of
    // two equally long lists of more than one point are kept.
    std::vector<Strip> BuildStrips(float scale) const;
};

} // namespace Velkaro::JuceVelkaroLib
