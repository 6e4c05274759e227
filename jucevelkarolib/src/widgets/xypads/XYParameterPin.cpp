/*
 * Keeps a component's place in its parent and two parameter values in step, in both directions. A
 * parameter change re-reads both values and, with an animation set, starts a glide that the timer
 * advances through StepAnimation; layout changes place the pin at once. A drag goes the other way:
 * pixels become values from 0 to 1, go to the controllers, and the pin is placed from what these
 * then report. Drags write only while the edit gesture opened by the press lasts.
 */
#include "jucevelkarolib/src/widgets/xypads/XYParameterPin.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

XYParameterPin::XYParameterPin(const std::string& name,
                               DeclarativeUI::IParameterControllerGenerator* generator,
                               const std::vector<std::uint32_t>& paramIds, int animationMs)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mParamIds(paramIds),
      mAnimationMs(animationMs)
{
    // The other methods index the first two ids without a test and rely on this check.
    if (mParamIds.size() < 2)
        ThrowCException("xyparameterpin " + name + " needs 2 parameters (x, y), has " +
                            std::to_string(mParamIds.size()),
                        {"XYParameterPin"});
    if (mAnimationMs < 0)
        ThrowCException("xyparameterpin " + name + ": time-ms must not be negative", {"XYParameterPin"});
    FindParent();
    if (mAnimationMs > 0)
        mAnimationTimer = std::make_unique<XYParameterPinTimer>(this);
}

XYParameterPin::~XYParameterPin()
{
    // The timer's callback uses the pin, and as the first declared member it would otherwise be
    // destroyed after all the others.
    mAnimationTimer.reset();
}

std::unique_ptr<DeclarativeUI::SmartComponent>
XYParameterPin::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for xyparameterpin " + name, {"XYParameterPin::Create"});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    int animationMs = 0;
    if (const auto* time = element.Find("time-ms"))
    {
        const std::string text = xml_tools::ValueOf(*time);
        // The whole text is the number: "20ms" is refused, not read as 20.
        std::size_t used = 0;
        try
        {
            animationMs = std::stoi(text, &used);
        }
        catch (const std::exception&)
        {
            // stoi throws on text without a leading number, empty text included, and on a number
            // too large for int; both end in the error below. A negative number passes here and is
            // refused by the constructor.
            used = 0;
        }
        if (used == 0 || used != text.size())
            ThrowCException("xyparameterpin " + name + ": time-ms is not a number: " + text,
                            {"XYParameterPin::Create"});
    }
    std::vector<std::uint32_t> ids = parameters.ListedOrCurrentIds();
    return std::make_unique<XYParameterPin>(name, shared.mGenerator, ids, animationMs);
}

// Repeated before each use because a pin under construction has no parent yet; once a fitting
// parent is found, the pointer is kept.
void XYParameterPin::FindParent()
{
    if (mParent == nullptr)
        mParent = dynamic_cast<DeclarativeUI::SmartComponent*>(getParentComponent());
}

void XYParameterPin::UpdatePosition(bool animate)
{
    FindParent();
    mX = GetParameterController(mParamIds[0])->GetValue();
    mY = GetParameterController(mParamIds[1])->GetValue();
    juce::Point<int> target;
    if (mParent != nullptr)
    {
        // Room is the travel left after the pin's own size. A 200 by 100 parent and a 20 by 20 pin
        // leave 180 by 80, so values 0.25 and 0.75 give left 45 and top 80 - 60 = 20: y grows
        // upwards, pixels downwards.
        const int roomX = mParent->getWidth() - getWidth();
        const int roomY = mParent->getHeight() - getHeight();
        target = {static_cast<int>(static_cast<float>(roomX) * mX),
                  roomY - static_cast<int>(mY * static_cast<float>(roomY))};
    }
    // The first placement jumps, as the pin has no earlier place to glide from.
    if (mAnimationMs != 0 && animate && mPlaced)
    {
        // A change in mid-glide starts a new glide from where the pin stands now, with the full
        // duration ahead of it.
        mAnimFrom = getPosition();
        mAnimTo = target;
        mAnimStart = Clock::now();
        if (mAnimationTimer != nullptr)
        {
            mAnimationTimer->stopTimer();
            mAnimationTimer->startTimer(kAnimationStepMs);
        }
        return;
    }
    mPlaced = true;
    setTopLeftPosition(target);
}

bool XYParameterPin::StepAnimation()
{
    return StepAnimationAt(Clock::now());
}

// Works from the time elapsed, not from a count of ticks, so late ticks do not lengthen the glide.
// Going from 0 to 100 over 200 ms, a tick at 50 ms has t = 0.25 and places the pin at 25; from 200
// ms on it lands exactly on the target.
bool XYParameterPin::StepAnimationAt(Clock::time_point now)
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - mAnimStart).count();
    const float t = mAnimationMs > 0 ? static_cast<float>(elapsed) / static_cast<float>(mAnimationMs) : 1.0f;
    if (t < 1.0f)
    {
        setTopLeftPosition(static_cast<int>(static_cast<float>(mAnimFrom.x) * (1.0f - t) +
                                            static_cast<float>(mAnimTo.x) * t),
                           static_cast<int>(static_cast<float>(mAnimFrom.y) * (1.0f - t) +
                                            static_cast<float>(mAnimTo.y) * t));
        return false;
    }
    setTopLeftPosition(mAnimTo);
    return true;
}

void XYParameterPin::OnParameterChanged(std::uint32_t)
{
    UpdatePosition(true);
}

void XYParameterPin::UpdateChildBounds()
{
    // The pin's own size enters the placement, so the base class does its layout first.
    SmartComponent::UpdateChildBounds();
    UpdatePosition(false);
}

void XYParameterPin::parentSizeChanged()
{
    UpdatePosition(false);
}

void XYParameterPin::mouseEnter(const juce::MouseEvent&)
{
    repaint();
}

void XYParameterPin::mouseExit(const juce::MouseEvent&)
{
    repaint();
}

void XYParameterPin::mouseDown(const juce::MouseEvent& event)
{
    mDragStart = getPosition();
    // Without an open gesture mouseDrag writes nothing and mouseUp ends nothing, which is how a
    // disabled pin stays put.
    if (!mEditing && !IsDisabledInTree())
    {
        // Both values change on every step: one gesture for the press.
        for (std::size_t i = 0; i < 2; ++i)
            GetParameterController(mParamIds[i])->BeginEdit();
        mEditing = true;
    }
    SmartComponent::mouseDown(event);
}

void XYParameterPin::mouseUp(const juce::MouseEvent& event)
{
    // Tests the gesture and not the disabled state, so a pin disabled in mid-drag still ends what
    // the press began.
    if (mEditing)
    {
        mEditing = false;
        for (std::size_t i = 0; i < 2; ++i)
            GetParameterController(mParamIds[i])->EndEdit();
    }
    SmartComponent::mouseUp(event);
}

void XYParameterPin::mouseDrag(const juce::MouseEvent& event)
{
    if (!mEditing)
        return;
    FindParent();
    if (mParent != nullptr)
    {
        // The offset counts from the press and is added to the position held then, so rounding
        // does not build up over a long drag.
        const juce::Point<float> offset = event.position - event.mouseDownPosition;
        const int x = mDragStart.x + static_cast<int>(std::nearbyint(offset.x));
        const int y = mDragStart.y + static_cast<int>(std::nearbyint(offset.y));
        const int roomX = mParent->getWidth() - getWidth();
        const int roomY = mParent->getHeight() - getHeight();
        // A pin as wide (or high) as its parent has nowhere to go that way:
        // that value stays.
        if (roomX > 0)
            mX = std::clamp(static_cast<float>(x) / static_cast<float>(roomX), 0.0f, 1.0f);
        if (roomY > 0)
            mY = 1.0f - std::clamp(static_cast<float>(y) / static_cast<float>(roomY), 0.0f, 1.0f);
    }
    // The first write may come straight back and re-read both values.
    const float x = mX;
    const float y = mY;
    SetParamValue(mParamIds[0], false, x);
    SetParamValue(mParamIds[1], false, y);
    UpdatePosition(false);
    SmartComponent::mouseDrag(event);
}

} // namespace Velkaro::JuceVelkaroLib
