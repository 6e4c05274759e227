#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "histogram": the bar editor of a harmonic series, bar n for harmonic n
// (one bound parameter per bar). Five drawing tools (draw, line, erase,
// scale, by modifier keys), slots that load the spectra of the classic
// waveforms, a restriction mode that protects a family of harmonics from
// the tools, and an "Animate" slot that replays the bars growing. Bars are
// unipolar (0 at the bottom) or signed (0.5 in the middle). Every press to
// release is one edit gesture on each parameter it writes.
class Histogram : public DeclarativeUI::SmartComponent,
                  public DeclarativeUI::IViewControlled,
                  public juce::Timer
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/bareditors/Histogram";
    static constexpr int kAnimationMs = 50;

    enum Tool : int
    {
        kDraw = 0,
        kLine = 1,
        kErase = 2,
        kScale = 3,
        kByModifiers = 4,
    };

    Histogram(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
              std::vector<std::uint32_t> parameterIds, int barsCount, bool isSigned, float shift,
              bool feedbackMode);
    ~Histogram() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void OnParameterChanged(std::uint32_t paramId) override;
    void timerCallback() override;
    void Paint(juce::Graphics& g) override;

    // The slots, callable directly.
    void SwitchTool(int tool) noexcept { mTool = tool; }
    void SwitchRestriction(int mode);
    void ResetValues();
    void Animate();
    void SineHarmonics();
    void SawtoothHarmonics();
    void TriangleHarmonics();
    void SquareHarmonics();
    void TrianglePhases();

    int BarAt(float x) const noexcept;
    float ValueAt(float y) const noexcept;
    const std::vector<float>& GetValues() const noexcept { return mValues; }
    bool IsRestricted(int bar) const { return mRestricted.at(static_cast<std::size_t>(bar)); }
    float GetRestLevel() const noexcept { return mRestLevel; }
    bool IsAnimating() const noexcept { return isTimerRunning(); }

private:
    void ToolStep(const juce::MouseEvent& event);
    void SetBar(int bar, float value);
    // Sets every displayed value from f(harmonic) and sends them all.
    template <typename Shape> void SendSpectrum(Shape shape);
    void SendAll();
    void UpdateTooltip(float x);
    float Shifted(float value, float previous) const;
    void BeginGestureOn(std::uint32_t paramId);
    void EndGestures();

    std::vector<std::uint32_t> mParamIds;
    std::vector<float> mValues;
    std::vector<float> mBaseValues;
    std::vector<bool> mRestricted;
    std::vector<float> mTargets;
    int mBarsCount;
    bool mSigned;
    float mShift;
    bool mFeedbackMode;
    float mRestLevel;
    int mTool = kDraw;
    int mRestriction = 0;
    bool mPressed = false;
    bool mDragged = false;
    int mPressedBar = 0;
    int mCurrentBar = 0;
    float mPressValue = 0.0f;
    float mCurrentValue = 0.0f;
    float mScaleLastY = 0.0f;
    int mAnimationTick = 0;
    std::string mTooltipLabel;
    // Parameters written since the press, each with an open edit gesture.
    std::vector<std::uint32_t> mGestures;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mAnimationTriggered;
};

} // namespace Velkaro::JuceVelkaroLib
