#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// The progress of a long operation, 0..1 (outside: an indeterminate
// amount), with a status text. Code that drives a bar hands it a value to
// watch; the value may be written by another thread, so it is atomic.
// Timer 0 hides the bar (Stop), timer 1 polls the watched value.
class IStatusBar : public DeclarativeUI::SmartComponent, public juce::MultiTimer
{
public:
    using Watched = std::atomic<double>;
    static constexpr int kHideTimer = 0;
    static constexpr int kPollTimer = 1;

    explicit IStatusBar(const std::string& name) : SmartComponent(name) {}
    ~IStatusBar() override;

    virtual void Stop();
    virtual bool IsActive() const = 0;
    void timerCallback(int timerId) override;
    virtual void Start(const Watched* watched, bool showPercentage, const std::string& text) = 0;

    void SetValue(double value, bool showPercentage);
    void UpdateAfterChildrenLoading() override {}
    void Paint(juce::Graphics& g) override;

    const std::string& GetStatusText() const noexcept { return mStatusText; }

protected:
    Watched mValue{0.0};
    std::string mStatusText;
};

// Hosts the toolkit's progress bar, made again on every Start.
class StatusBar : public IStatusBar
{
public:
    explicit StatusBar(const std::string& name) : IStatusBar(name) {}
    ~StatusBar() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void Start(const Watched* watched, bool showPercentage, const std::string& text) override;
    void Stop() override;
    bool IsActive() const override { return mBar != nullptr; }
    void timerCallback(int timerId) override;
    juce::ProgressBar* GetToolkitBar() const noexcept { return mBar.get(); }

private:
    // The toolkit bar reads a plain double; the watched atomic is copied
    // into it on the message thread.
    double mShown = 0.0;
    const Watched* mWatched = nullptr;
    std::unique_ptr<juce::ProgressBar> mBar;
};

// A bar that polls its watched value and draws itself.
class IPollingStatusBar : public IStatusBar
{
public:
    explicit IPollingStatusBar(const std::string& name) : IStatusBar(name) {}

    void Start(const Watched* watched, bool showPercentage, const std::string& text) override;
    void Stop() override;
    bool IsActive() const override { return mActive; }
    void timerCallback(int timerId) override;
    void visibilityChanged() override;

    void SetConcatenate(bool on) noexcept { mConcatenate = on; }
    double GetLastValue() const noexcept { return mLastValue; }
    // The text of a progress: the percentage (rounded half away from zero),
    // after prefix + ": " when concatenating; prefix alone when v is outside
    // 0..1.
    static std::string PercentText(double v, const std::string& prefix, bool concatenate);

protected:
    const Watched* mWatched = nullptr;
    double mLastValue = 0.0;
    bool mActive = false;
    bool mShowPercentage = false;
    bool mConcatenate = false;
    std::uint32_t mPollingInterval = 100;
};

class ProgressBar : public IPollingStatusBar
{
public:
    explicit ProgressBar(const std::string& name) : IPollingStatusBar(name) {}
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    void Paint(juce::Graphics& g) override;
    void SetFullHide(bool on) noexcept { mFullHide = on; }

private:
    bool mFullHide = false;
};

class CircularStatusBar : public IPollingStatusBar
{
public:
    explicit CircularStatusBar(const std::string& name) : IPollingStatusBar(name) {}
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    void Paint(juce::Graphics& g) override;
    void SetRadius(float radius) noexcept { mRadius = radius; }
    float GetRadius() const noexcept { return mRadius; }
    void SetThickness(float thickness) noexcept { mThickness = thickness; }
    float GetThickness() const noexcept { return mThickness; }

private:
    float mRadius = 0.0f;
    float mThickness = 1.0f;
};

// A bar bound to a progress parameter and an optional status-text one: it
// shows itself while the progress runs and stops a while after it ended.
template <typename T> class StatusBarControlled : public T, public DeclarativeUI::IViewControlled
{
public:
    StatusBarControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<std::uint32_t>& ids, int timeToHideMs);

    void OnParameterChanged(std::uint32_t paramId) override;
    std::uint32_t GetProgressParamId() const noexcept { return mProgressParamId; }

    DeclarativeUI::ViewControlledExtras mExtras;

private:
    std::uint32_t mProgressParamId = 0xFFFFFFFFu;
    std::uint32_t mStatusParamId = 0xFFFFFFFFu;
    int mTimeToHide;
};

} // namespace Velkaro::JuceVelkaroLib
