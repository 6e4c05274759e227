#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "envelopeeditor": a five-point envelope over eleven parameters (levels of
// the points, durations of four segments, a switch choosing which parameter
// holds the last duration). A press near a point opens edit gestures on its
// parameters, each drag writes them (the mouse movement divided by the
// precision, finer with ctrl or the right button) and the picture is
// rebuilt from the parameters.
class EnvelopeEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr std::size_t kParamCount = 11;
    static constexpr float kGap = 0.2f;

    struct Settings
    {
        int precision = -1;
        int finePrecision = -5;
        std::uint32_t lineColour = 0;
        bool levelFiveLocked = false;
    };

    // Throws Velkaro::CException for fewer than eleven ids or a precision
    // of 0.
    EnvelopeEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<std::uint32_t>& paramIds, const Settings& settings);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void OnParameterChanged(std::uint32_t paramId) override;
    // Re-reads one point's parameters (1..5).
    void RefreshPoint(int point);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void Paint(juce::Graphics& g) override;
    void UpdateChildBounds() override;

    int GetSelectedPoint() const noexcept { return mSelectedPoint; }
    int GetHandleSize() const noexcept { return mHandleSize; }
    juce::Point<float> GetPoint(int point) const { return mPoints.at(static_cast<std::size_t>(point - 1)); }
    juce::Point<float> ValueOfPixel(juce::Point<float> pixel) const;
    juce::Point<float> PixelOfValue(juce::Point<float> value) const;

private:
    // The parameter indexes a point's drag writes: (time, level), -1 none.
    std::pair<int, int> PointParams(int point) const;
    float Value(std::size_t index);
    void ComputePositions();

    std::vector<std::uint32_t> mParamIds;
    int mActivePrecision;
    int mPrecision;
    int mFinePrecision;
    juce::Point<float> mMouseDown;
    float mStartTime = 0.0f;
    float mStartLevel = 0.0f;
    std::array<float, 4> mDurations{};
    int mSwitch = 0;
    std::array<float, 5> mLevels{};
    std::array<juce::Point<float>, 5> mPoints{};
    std::uint32_t mLineColour;
    bool mLevelFiveLocked;
    int mSelectedPoint = -1;
    int mHandleSize = 0;
};

} // namespace Velkaro::JuceVelkaroLib
