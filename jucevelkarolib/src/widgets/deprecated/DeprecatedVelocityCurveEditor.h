#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/widgets/deprecated/DeprecatedBasicCurveEditor.h"

namespace Velkaro::JuceVelkaroLib
{

// The velocity curve editor of older instrument views. It binds 128
// indicator parameters, a point-count parameter and an x, y pair of
// parameters per point. An indicator that receives a value in (0, 1] shows
// a fading light-grey bar from the curve down at that horizontal position
// for 20 ticks of 60 ms.
class DeprecatedVelocityCurveEditor : public DeprecatedBasicCurveEditor,
                                      public DeclarativeUI::IViewControlled,
                                      public juce::Timer
{
public:
    static constexpr const char* kSource =
        "jucevelkarolib/src/widgets/deprecated/DeprecatedVelocityCurveEditor";
    static constexpr std::size_t kIndicatorCount = 128;
    static constexpr int kMarkerTicks = 20;
    static constexpr int kTimerPeriodMs = 60;

    DeprecatedVelocityCurveEditor(const std::string& name,
                                  DeclarativeUI::IParameterControllerGenerator* generator,
                                  const std::vector<std::uint32_t>& ids, bool firstFixed, bool lastFixed,
                                  int gapSize);
    ~DeprecatedVelocityCurveEditor() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void PointMoved(int index, int x, int y) override;
    void PointPressed(int index, const juce::MouseEvent& event) override;
    void PointReleased(int index) override;
    void ResetPoints() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics& g) override;

    virtual void OnParamValueChanged(std::uint32_t paramId);
    void OnParameterChanged(std::uint32_t paramId) override { OnParamValueChanged(paramId); }
    virtual void TimerTick();
    void timerCallback() override { TimerTick(); }

    // Writes the point count and every point to the parameters.
    void WriteParams();

    int GetIndicatorCounter(std::size_t index) const { return mIndicatorCounters.at(index); }
    float GetIndicatorValue(std::size_t index) const { return mIndicatorValues.at(index); }

private:
    std::uint32_t mPointCountParam;
    std::vector<std::uint32_t> mCurveParams;
    std::vector<std::uint32_t> mIndicatorParams;
    std::vector<int> mIndicatorCounters;
    std::vector<float> mIndicatorValues;
    bool mWritingParams = false;
    // A point's press opens one edit gesture over every parameter the
    // editor writes; its release (or the point's removal) closes it.
    void BeginPointsGesture();
    void EndPointsGesture();
    bool mInGesture = false;
};

} // namespace Velkaro::JuceVelkaroLib
