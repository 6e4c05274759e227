#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/widgets/curves/BasicCurveEditor.h"

namespace Velkaro::JuceVelkaroLib
{

// "velocitycurveeditor": the basic curve editor whose handles live in
// parameters, quantised to 128 steps, with incoming velocities shown as
// fading bars under the curve. Bound ids: 128 monitor parameters, the
// point count (n / max points), then one (x, y) pair per possible handle.
// Every press-release is one edit gesture on the count and the pairs.
class VelocityCurveEditor : public BasicCurveEditor,
                            public DeclarativeUI::IViewControlled,
                            private juce::Timer
{
public:
    static constexpr std::size_t kMonitors = 128;
    static constexpr int kMonitorLife = 20;
    static constexpr int kTickMs = 60;

    // Throws Velkaro::CException for fewer than two pairs or an odd number
    // of pair ids.
    VelocityCurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<std::uint32_t>& paramIds);
    ~VelocityCurveEditor() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void SendPointsToParameters();
    void OnParameterChanged(std::uint32_t paramId) override;
    void timerCallback() override;
    bool IsMonitorRunning() const { return isTimerRunning(); }
    int GetMonitorLife(std::size_t slot) const { return mMonitorLife.at(slot); }

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics& g) override;
    void PointDragged(DraggablePoint* point, unsigned index, juce::Point<int> position,
                      const juce::MouseEvent& event) override;
    void PointPressed(DraggablePoint* point, unsigned index, juce::Point<int> position,
                      const juce::MouseEvent& event) override;
    void PointReleased(DraggablePoint* point, unsigned index, juce::Point<int> position,
                       const juce::MouseEvent& event) override;

private:
    void BeginGesture();
    void EndGesture();
    float ValueOf(std::uint32_t id) { return GetParameterController(id)->GetValue(); }

    std::uint32_t mCountParamId = kNoParamId;
    std::vector<std::uint32_t> mPointParamIds;
    std::vector<std::uint32_t> mMonitorParamIds;
    std::vector<int> mMonitorLife;
    std::vector<float> mMonitorValue;
    bool mGestureOpen = false;
};

} // namespace Velkaro::JuceVelkaroLib
