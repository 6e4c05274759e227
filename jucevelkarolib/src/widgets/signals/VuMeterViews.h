#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/signals/IVuMeter.h"

namespace Velkaro::JuceVelkaroLib
{

// A drawn level meter: a bar of colour zones separated by small gaps, with
// an optional lightened band across it, a soft glow beside it, a clipping
// colour that follows the peak and a rectangular peak cursor.
class SoftVuMeter : public IVuMeter
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/signals/VuMeterViews";

    struct ColourZone
    {
        float position = 0.0f;
        juce::Colour colour;
    };

    using IVuMeter::IVuMeter;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared)
    {
        return CreateView<SoftVuMeter>(node, name, shared);
    }

    void Paint(juce::Graphics& g) override;
    void SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared) override;
    bool NeedsRepaint(bool isPeak, float oldPosition, float newPosition) override;

    const std::vector<ColourZone>& GetColourZones() const noexcept { return mColourZones; }
    float GetClipPosition() const noexcept { return mClipPosition; }
    juce::Colour GetClipColour() const noexcept { return mClipColour; }

private:
    void DrawSegment(juce::Graphics& g, juce::Colour colour, bool first, float from, float to);
    void FillBody(juce::Graphics& g, juce::Colour colour, juce::Rectangle<int> area) const;

    std::vector<ColourZone> mColourZones;
    float mClipPosition = 0.0f;
    juce::Colour mClipColour{0u};
    float mBacklight = 0.0f;
    float mGlow = 0.0f;
    float mSeparation = 1.0f;
};

// A level meter drawn from pictures: one picture revealed in proportion to
// the level, or a strip of which one picture is shown per level step; the
// peak is a band cut from a picture or a picture of its own per step.
class ImageVuMeter : public IVuMeter
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/signals/VuMeterViews";

    struct PeakFrame
    {
        VelkaroImageManager::ImageHandle image;
        float offset = 0.0f;
        float size = 1.0f;
    };

    using IVuMeter::IVuMeter;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared)
    {
        return CreateView<ImageVuMeter>(node, name, shared);
    }

    void Paint(juce::Graphics& g) override;
    void SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared) override;
    bool NeedsRepaint(bool isPeak, float oldPosition, float newPosition) override;
    void OnLevelChanged() override;
    void OnPeakChanged() override;

    // The step of a position on a strip of count pictures, 0..count - 1.
    static int StepIndex(int count, float position);
    // The path with the decimal number put before its extension.
    static std::string NumberedPath(const std::string& path, int number);

    int GetFrameCount() const noexcept { return mFrameCount; }
    int GetLevelFrame() const noexcept { return mLevelFrame; }
    int GetPeakFrame() const noexcept { return mPeakFrame; }
    const std::vector<PeakFrame>& GetPeakFrames() const noexcept { return mPeakFrames; }
    // Where the peak is drawn; empty when it is not.
    juce::Rectangle<int> PeakArea() const;

private:
    void BuildPeakFrames(int overlap);

    std::int32_t mFrameCount = 0;
    std::int32_t mLevelFrame = 0;
    std::int32_t mPeakFrame = 0;
    std::vector<PeakFrame> mPeakFrames;
};

// A latching clip light: a toggle that goes on when the watched level
// reaches full scale and stays on until clicked or, in a timed reset mode,
// until a delay has passed after the level fell back. A second parameter
// chooses the reset mode.
class VuMeterClip : public Button, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/signals/VuMeterViews";
    static constexpr float kClipThreshold = 0.999f;

    VuMeterClip(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                const std::vector<std::uint32_t>& paramIds);
    ~VuMeterClip() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // The delay of the automatic reset; 0 or less: reset by click only.
    void SetResetDelay(std::int32_t milliseconds);
    virtual void OnParamValueChanged(std::uint32_t paramId);
    void OnParameterChanged(std::uint32_t paramId) override;
    void timerCallback() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void Paint(juce::Graphics& g) override;

    bool IsClipped() const noexcept { return mClipped; }
    bool IsAutoReset() const noexcept { return mAutoReset; }
    std::int32_t GetResetDelayMs() const noexcept { return mResetDelayMs; }
    // Where the picture is drawn inside the light.
    juce::Rectangle<int> PictureArea() const;

private:
    // Starts the timer with the delay in force, then puts the new one in
    // force; a delay of 0 fires at the first tick.
    void StartReset(std::int32_t newDelayMs);

    std::int64_t mPeakParamId = -1;
    std::int64_t mResetModeParamId = -1;
    std::int32_t mResetMode = 0;
    std::int32_t mResetDelayMs = 0;
    bool mClipped = false;
    bool mAutoReset = false;
    float mGlowMarginVertical = 0.0f;
    float mGlowMarginHorizontal = 0.0f;
};

} // namespace Velkaro::JuceVelkaroLib
