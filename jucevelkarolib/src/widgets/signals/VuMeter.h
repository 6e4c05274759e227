#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// Shows one parameter's level (a linear amplitude on the meter's dB scale,
// or the parameter's own mapping) as a bar, a strip frame or a revealed
// part of an image, falling back to zero and holding a peak marker; the
// ballistics step every 40 ms. It only reads its parameter.
class VuMeter : public DeclarativeUI::SmartComponent,
                public DeclarativeUI::IViewControlled,
                public juce::Timer
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/VuMeter";
    static constexpr int kStepMs = 40;

    struct Settings
    {
        bool vertical = true;
        bool goBackToZero = true;
        int timeToZeroMs = 400;
        bool showPeak = false;
        int peakCursorSize = 3;
        int timeShowPeakMs = 400;
        bool useParamMapping = false;
        bool invert = false;
        int edgeSize = 4;
    };

    struct PeakSegment
    {
        VelkaroImageManager::ImageHandle image;
        float start = 0.0f;
        float size = 0.0f;
    };

    VuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
            std::uint32_t paramId, const Settings& settings);
    ~VuMeter() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // The meter scale of a linear amplitude: 0 dB is 1, -20 dB 0.5, -60 dB
    // 0.05, below -70 dB (and NaN) 0.
    static float LevelOfAmplitude(float amplitude);
    float LevelFromValue();
    void Update();

    void OnParameterChanged(std::uint32_t paramId) override;
    void timerCallback() override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;
    void Paint(juce::Graphics& g) override;

    float GetLevel() const noexcept { return mLevel; }
    float GetPeak() const noexcept { return mPeak; }
    int GetLevelFrame() const noexcept { return mLevelFrame; }
    std::size_t GetPeakSegmentCount() const noexcept { return mPeakSegments.size(); }
    // Paints asked for since construction: an unchanged frame asks none.
    int GetRepaintRequests() const noexcept { return mRepaintRequests; }

private:
    friend class VuMeterImageLoader;
    void RequestRepaint();
    juce::Rectangle<int> LevelArea(float v) const;

    bool mVertical;
    bool mInvert;
    float mTargetLevel = 0.0f;
    float mLevel = 0.0f;
    float mPeak = 0.0f;
    float mFallStep = 0.0f;
    bool mGoBackToZero;
    int mFallTicks;
    int mLevelCountdown = 0;
    int mPeakCountdown = 0;
    bool mShowPeak;
    int mPeakCursorSize;
    int mHoldTicks;
    int mFrameCount = 0;
    int mLevelFrame = 1;
    float mRelativeCursorSize = 0.1f;
    std::vector<PeakSegment> mPeakSegments;
    int mPeakSegmentIndex = -1;
    bool mUseParamMapping;
    int mEdgeSize;
    int mEdgePixels = 0;
    juce::Colour mEdgeColour{0u};
    std::string mPeakStripPath;
    int mRepaintRequests = 0;
};

// Lights an image, or a drawn ellipse, with the brightness of its parameter.
class Led : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    Led(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
        std::uint32_t paramId);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void OnParameterChanged(std::uint32_t paramId) override;
    void Paint(juce::Graphics& g) override;
    // Alpha of the inner ellipse for a value.
    static int InnerAlpha(float value);

private:
    bool mHasValue = false;
};

} // namespace Velkaro::JuceVelkaroLib
