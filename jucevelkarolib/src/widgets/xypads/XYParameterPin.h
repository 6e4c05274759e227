#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/xypads/XYParameterPinTimer.h"

namespace Velkaro::JuceVelkaroLib
{

// "xyparameterpin": a child that sits in its parent at the point of two
// bound parameters (x from the left, y from the bottom), gliding there over
// "time-ms" when given; dragging it writes both, one gesture per press.
class XYParameterPin : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr int kAnimationStepMs = 20;
    using Clock = std::chrono::steady_clock;

    // Throws Velkaro::CException for fewer than two ids or a negative
    // animation length.
    XYParameterPin(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<std::uint32_t>& paramIds, int animationMs);
    ~XYParameterPin() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void parentSizeChanged() override;
    void UpdateChildBounds() override;
    bool GetShouldSaveBounds() const override { return false; }
    void OnParameterChanged(std::uint32_t paramId) override;

    // Reads both values and moves there, gliding when asked and the pin has
    // an animation and was placed before.
    void UpdatePosition(bool animate);
    // One glide step at the current time; true once the target is reached.
    bool StepAnimation();
    bool StepAnimationAt(Clock::time_point now);

    float GetX() const noexcept { return mX; }
    float GetY() const noexcept { return mY; }
    XYParameterPinTimer* GetAnimationTimer() const noexcept { return mAnimationTimer.get(); }
    Clock::time_point GetAnimationStart() const noexcept { return mAnimStart; }

private:
    void FindParent();

    std::unique_ptr<XYParameterPinTimer> mAnimationTimer;
    DeclarativeUI::SmartComponent* mParent = nullptr;
    std::vector<std::uint32_t> mParamIds;
    float mX = 0.0f;
    float mY = 0.0f;
    int mAnimationMs = 0;
    juce::Point<int> mAnimFrom;
    juce::Point<int> mAnimTo;
    bool mPlaced = false;
    Clock::time_point mAnimStart{};
    juce::Point<int> mDragStart;
    bool mEditing = false;
};

} // namespace Velkaro::JuceVelkaroLib
