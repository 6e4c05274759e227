#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// The common part of the level meters that follow one parameter: the level
// position on a 0..1 scale (the meter's dB table, or the parameter's own
// range), a displayed level that rises at once and falls linearly, and a
// peak that holds and then falls linearly. Views derive from it and draw;
// they say which changes need a repaint. Ticks every 40 ms while a fall or
// a peak needs it. GUI message thread only.
class IVuMeter : public DeclarativeUI::SmartComponent,
                 public DeclarativeUI::IViewControlled,
                 public juce::Timer
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/signals/IVuMeter";
    static constexpr int kTickMs = 40;
    enum Mapping : std::int32_t
    {
        kPpmMapping = 0,
        kParamMapping = 1,
    };

    IVuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             std::uint32_t paramId);
    ~IVuMeter() override;

    // Builds a view of type T bound to the element's first parameter and
    // reads its attributes.
    template <class T>
    static std::unique_ptr<DeclarativeUI::SmartComponent>
    CreateView(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
    {
        auto meter = std::make_unique<T>(name, shared.mGenerator, BoundParamId(node, name, shared));
        meter->SetSpecificAttributes(node, shared);
        return meter;
    }

    void SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared) override;
    virtual bool NeedsRepaint(bool isPeak, float oldPosition, float newPosition) = 0;
    virtual void OnLevelChanged();
    virtual void OnPeakChanged();
    virtual float MapLevel(float normalised);
    virtual void OnParamValueChanged(std::uint32_t paramId);
    void timerCallback() override;
    void UpdateAfterChildrenLoading() override;
    void OnParameterChanged(std::uint32_t paramId) override;

    // One tick of the ballistics (or an immediate update without timer).
    void UpdateLevels();

    std::int32_t GetMapping() const noexcept { return mMapping; }
    bool IsVertical() const noexcept { return mVertical; }
    int GetReleaseSteps() const noexcept { return mReleaseSteps; }
    int GetPeakHoldTicks() const noexcept { return mPeakHoldTicks; }
    int GetPeakReleaseSteps() const noexcept { return mPeakReleaseSteps; }
    bool IsPeakEnabled() const noexcept { return mPeakEnabled; }
    float GetTargetLevel() const noexcept { return mTargetLevel; }
    float GetLevel() const noexcept { return mLevel; }
    float GetPeak() const noexcept { return mPeak; }
    float GetPeakCursorRatio() const noexcept { return mPeakCursorRatio; }

protected:
    static std::uint32_t BoundParamId(const Node* node, const std::string& name,
                                      DeclarativeUI::SShared& shared);

    std::int32_t mMapping = kPpmMapping;
    bool mVertical = true;
    std::int32_t mReleaseSteps = 0;
    std::int32_t mPeakHoldTicks = 0;
    std::int32_t mPeakReleaseSteps = 0;
    std::int32_t mPeakCursorSize = 0;
    bool mInvert = false;
    float mTargetLevel = 0.0f;
    float mLevel = 0.0f;
    float mPeak = 0.0f;
    std::int32_t mPeakHoldCounter = 0;
    bool mPeakEnabled = false;
    float mPeakCursorRatio = 0.1f;
};

} // namespace Velkaro::JuceVelkaroLib
