#include "jucevelkarolib/src/actions/layout/MultipleStepComponentAnimator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/NumberText.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/actions/layout/AnimationClock.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

using Node = rapidxml::xml_node<char>;

float AnimatorStepNumber(const Node& step, const char* name, const DeclarativeUI::SShared& shared)
{
    const auto* attribute = step.first_attribute(name);
    if (attribute == nullptr)
        return 0.0f;
    return static_cast<float>(
        UIBuilderUtils::EvaluateExpression(xml_tools::ValueOf(*attribute), shared.mNumericConstants));
}

bool AnimatorStepFlag(const Node& step, const char* name, bool fallback)
{
    const auto* attribute = step.first_attribute(name);
    if (attribute == nullptr)
        return fallback;
    return xml_tools::ParseBool(xml_tools::ValueOf(*attribute), xml_tools::NameOf(step), name);
}

// One coordinate of a move: from a to b by the eased proportion, never
// past b.
int AnimatorInterpolate(float from, float to, float eased)
{
    const int a = static_cast<int>(from);
    const int b = static_cast<int>(to);
    const int n = static_cast<int>(static_cast<float>(b - a) * eased + static_cast<float>(a));
    if (b >= a ? n > b : n < b)
        return b;
    return n;
}

} // namespace

MultipleStepComponentAnimator::MultipleStepComponentAnimator(
    const std::string& name, SmartComponent* root, DeclarativeUI::IParameterControllerGenerator* generator,
    const std::vector<std::uint32_t>& paramIds)
    : ISmartComponentListener(name),
      IViewControlled(generator, paramIds.empty() ? std::vector<std::uint32_t>{kNoParam} : paramIds, nullptr),
      mRoot(root)
{
}

MultipleStepComponentAnimator::~MultipleStepComponentAnimator()
{
    stopTimer();
    ReleaseSlotConnections();
    for (auto& [component, steps] : mSteps)
        component->RemoveListener(this);
}

void MultipleStepComponentAnimator::RegisterSignals()
{
    RegisterSignal("mscompanim_isrunning", DeclarativeUI::e_void_int, &mIsRunningSignal);
    RegisterSignal("mscompanim_ended", DeclarativeUI::e_void_void, &mEndedSignal);
    RegisterSignal("mscompanim_direction", DeclarativeUI::e_void_int, &mDirectionSignal);
    RegisterSlot<void(int)>(
        "animate", DeclarativeUI::e_void_int,
        [this](int direction)
        { DeclarativeUI::GuardGuiCallback("animate", GetListenerName(), [&] { Animate(direction); }); });
    RegisterSlot<void()>(
        "animateVoid", DeclarativeUI::e_void_void,
        [this] { DeclarativeUI::GuardGuiCallback("animateVoid", GetListenerName(), [&] { Animate(1); }); });
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
MultipleStepComponentAnimator::Create(const Node* node, const std::string& name,
                                      DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for ms-component-animator " + name, {kSource});
    SmartComponent* root = shared.mRootView;
    if (const auto* component = node->first_attribute("component"))
    {
        const std::string text = xml_tools::ValueOf(*component);
        root = UIBuilderUtils::FindComponent(shared, text);
        if (root == nullptr)
            ThrowCException("The Animator root component " + text + " has not been found.", {kSource});
    }
    const auto parameters =
        DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared, "param");
    std::uint32_t disableId = kNoParam;
    std::uint32_t positionId = kNoParam;
    std::vector<std::uint32_t> ids = parameters.paramIds;
    if (!ids.empty())
    {
        // Names pair with ids only when every declaration has its title.
        const bool paired = parameters.paramNames.size() == ids.size();
        for (std::size_t i = 0; paired && i < ids.size(); ++i)
        {
            const std::string& declared = parameters.paramNames[i];
            if (declared.find("Disable") != std::string::npos)
                disableId = ids[i];
            else if (declared.find("Position") != std::string::npos)
                positionId = ids[i];
        }
    }
    else
    {
        disableId =
            parameters.currentParamId >= 0 ? static_cast<std::uint32_t>(parameters.currentParamId) : kNoParam;
        ids.push_back(disableId);
    }
    auto animator = std::make_unique<MultipleStepComponentAnimator>(name, root, shared.mGenerator, ids);
    animator->SetParamRoles(disableId, positionId);
    animator->RegisterSignals();
    animator->SetOneWay(
        UIBuilderUtils::GetAttributeBool("is-one-way", node, nullptr, false, shared.mNumericConstants));
    for (const Node* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (xml_tools::NameOf(*child) != "smartcomponent")
            continue;
        const std::string title =
            UIBuilderUtils::GetRequiredAttributeString("title", child, nullptr, shared.mTextConstants, name);
        SmartComponent* component = UIBuilderUtils::FindComponent(shared, title);
        if (component == nullptr)
            ThrowCException("[MultipleStepComponentAnimator] Unknown component " + title, {"Create"});
        for (const Node* step = child->first_node(); step != nullptr; step = step->next_sibling())
        {
            if (xml_tools::NameOf(*step) != "step")
                continue;
            const auto* time = step->first_attribute("time-ms");
            if (time == nullptr)
                continue;
            AnimationStep parsed;
            parsed.mTimeMs = Velkaro::NumberText::LeadingFloat(xml_tools::ValueOf(*time));
            if (const auto* easing = step->first_attribute("easing"))
                parsed.mEasing = EasingTypeFromName(xml_tools::ValueOf(*easing));
            parsed.mInitialX = AnimatorStepNumber(*step, "initial-pos-x", shared);
            parsed.mInitialY = AnimatorStepNumber(*step, "initial-pos-y", shared);
            parsed.mInitialWidth = AnimatorStepNumber(*step, "initial-width", shared);
            parsed.mInitialHeight = AnimatorStepNumber(*step, "initial-height", shared);
            parsed.mFinalX = AnimatorStepNumber(*step, "final-pos-x", shared);
            parsed.mFinalY = AnimatorStepNumber(*step, "final-pos-y", shared);
            parsed.mFinalWidth = AnimatorStepNumber(*step, "final-width", shared);
            parsed.mFinalHeight = AnimatorStepNumber(*step, "final-height", shared);
            parsed.mToFront = AnimatorStepFlag(*step, "to-front", false);
            parsed.mDrawAsImage = AnimatorStepFlag(*step, "draw-as-image", true);
            animator->AddStep(component, parsed);
        }
        if (child->first_attribute("init-step") != nullptr)
            animator->SetInitialStep(component,
                                     static_cast<std::size_t>(UIBuilderUtils::GetAttributeUInt(
                                         "init-step", child, nullptr, 0, shared.mNumericConstants)));
    }
    return animator;
}

void MultipleStepComponentAnimator::AddStep(SmartComponent* component, const AnimationStep& step)
{
    if (component == nullptr)
        return;
    mSteps[component].push_back(step);
    component->AddListener(this);
}

void MultipleStepComponentAnimator::SetInitialStep(SmartComponent* component, std::size_t index)
{
    if (component != nullptr)
        mInitialSteps[component] = index;
}

juce::Rectangle<float> MultipleStepComponentAnimator::Scaled(float x, float y, float width,
                                                             float height) const
{
    const float w = mRoot != nullptr ? static_cast<float>(mRoot->getWidth()) : 0.0f;
    const float h = mRoot != nullptr ? static_cast<float>(mRoot->getHeight()) : 0.0f;
    return {x * w, y * h, width * w, height * h};
}

void MultipleStepComponentAnimator::Place(SmartComponent* component, const juce::Rectangle<float>& bounds)
{
    component->setBounds(static_cast<int>(bounds.getX()), static_cast<int>(bounds.getY()),
                         static_cast<int>(bounds.getWidth()), static_cast<int>(bounds.getHeight()));
    // The root keeps the component where the animation left it when the
    // GUI is resized (only a component attached to it has a record).
    if (mRoot != nullptr)
        mRoot->SetAttachedComponentBounds(component, component->getBounds().toFloat());
}

void MultipleStepComponentAnimator::SetDrawnAsImage(SmartComponent* component, bool on)
{
    component->setBufferedToImage(on);
}

void MultipleStepComponentAnimator::InitAfterAllGUILoaded(juce::Component*)
{
    DeclarativeUI::GuardGuiCallback(
        "InitAfterAllGUILoaded", GetListenerName(),
        [this]
        {
            for (const auto& [component, index] : mInitialSteps)
            {
                const auto found = mSteps.find(component);
                if (found == mSteps.end() || index >= found->second.size())
                    continue;
                const AnimationStep& s = found->second[index];
                Place(component, Scaled(s.mInitialX, s.mInitialY, s.mInitialWidth, s.mInitialHeight));
            }
            if (mPositionParamId == kNoParam)
                return;
            const bool disabled = mDisabled;
            mDisabled = true;
            ApplyParameter(mPositionParamId);
            mDisabled = disabled;
        });
}

void MultipleStepComponentAnimator::OnParameterChanged(std::uint32_t paramId)
{
    DeclarativeUI::GuardGuiCallback("OnParameterChanged", GetListenerName(),
                                    [&] { ApplyParameter(paramId); });
}

void MultipleStepComponentAnimator::ApplyParameter(std::uint32_t paramId)
{
    if (paramId == kNoParam)
        return;
    DeclarativeUI::IParameterController* controller = nullptr;
    for (std::size_t i = 0; i < GetBindingCount(); ++i)
        if (GetBinding(i).paramId == paramId)
        {
            controller = GetBinding(i).controller.get();
            break;
        }
    if (controller == nullptr)
        return;
    const float v = std::clamp(controller->GetValue(), 0.0f, 1.0f);
    if (paramId == mDisableParamId)
    {
        mDisabled = v > 0.0f;
        return;
    }
    if (paramId != mPositionParamId)
        return;
    const bool forward = v >= 0.5f;
    if (forward == mPosition && !mForceNextPosition)
        return;
    mPosition = forward;
    stopTimer();
    for (auto& [component, steps] : mSteps)
        Start(component, forward ? 1 : 0);
    mDirectionSignal(forward ? 1 : 0);
    Tick();
    mForceNextPosition = false;
}

void MultipleStepComponentAnimator::Animate(int direction)
{
    stopTimer();
    if (direction >= 2)
        direction = 1;
    for (auto& [component, steps] : mSteps)
        Start(component, direction);
    mDirectionSignal(direction);
    Tick();
}

void MultipleStepComponentAnimator::Start(SmartComponent* component, int direction)
{
    const auto found = mSteps.find(component);
    if (found == mSteps.end() || found->second.empty())
        return;
    const std::vector<AnimationStep>& steps = found->second;
    if (direction == 0 && mOneWay)
        return;
    if (mDisabled || mTutorialRunning)
    {
        const AnimationStep& s = direction != 0 ? steps.back() : steps.front();
        if (s.mToFront)
            component->toFront(false);
        Place(component, direction != 0
                             ? Scaled(s.mFinalX, s.mFinalY, s.mFinalWidth, s.mFinalHeight)
                             : Scaled(s.mInitialX, s.mInitialY, s.mInitialWidth, s.mInitialHeight));
        return;
    }
    const auto run = mRuns.find(component);
    if (run != mRuns.end())
    {
        RunState& state = run->second;
        if (state.mRunning)
        {
            state.mDirection = 1 - state.mDirection;
            std::swap(state.mFrom, state.mTo);
            state.mElapsedMs = static_cast<double>(state.mDurationMs) - state.mElapsedMs;
        }
        return;
    }
    if (steps.front().mDrawAsImage)
        SetDrawnAsImage(component, true);
    SetUpStepAfter(component, direction != 0 ? -1 : static_cast<int>(steps.size()), direction);
}

void MultipleStepComponentAnimator::SetUpStepAfter(SmartComponent* component, int index, int direction)
{
    const auto found = mSteps.find(component);
    if (found == mSteps.end() || found->second.empty())
        return;
    const std::vector<AnimationStep>& steps = found->second;
    const int i = direction == 1 ? index + 1 : index - 1;
    RunState& state = mRuns[component];
    if (i >= 0 && i < static_cast<int>(steps.size()))
    {
        const AnimationStep& s = steps[static_cast<std::size_t>(i)];
        const juce::Rectangle<float> initial =
            Scaled(s.mInitialX, s.mInitialY, s.mInitialWidth, s.mInitialHeight);
        const juce::Rectangle<float> final = Scaled(s.mFinalX, s.mFinalY, s.mFinalWidth, s.mFinalHeight);
        state.mFrom = direction != 0 ? initial : final;
        state.mTo = direction != 0 ? final : initial;
        if (s.mToFront)
            component->toFront(false);
        state.mStepIndex = i;
        state.mDirection = direction;
        state.mDurationMs = s.mTimeMs;
        state.mEasing = s.mEasing;
        state.mLastTickTime = 0;
        state.mElapsedMs = 0.0;
        state.mRunning = true;
        return;
    }
    state.mFrom = state.mTo = juce::Rectangle<float>(-1.0f, -1.0f, -1.0f, -1.0f);
    state.mDurationMs = 0.0f;
    state.mEasing = kLinear;
    state.mElapsedMs = 0.0;
    state.mRunning = false;
    if (steps.front().mDrawAsImage)
        SetDrawnAsImage(component, false);
}

void MultipleStepComponentAnimator::Advance(SmartComponent* component, RunState& run, std::int64_t now)
{
    run.mElapsedMs += static_cast<double>(now - run.mLastTickTime);
    run.mLastTickTime = now;
    if (run.mFrom.getX() != run.mTo.getX() || run.mFrom.getY() != run.mTo.getY())
    {
        const int duration = static_cast<int>(run.mDurationMs);
        const float t =
            duration == 0
                ? 1.0f
                : std::min(1.0f, static_cast<float>(run.mElapsedMs / static_cast<double>(duration)));
        const float e = ApplyEasing(run.mEasing, t);
        const juce::Rectangle<float> moved(
            static_cast<float>(AnimatorInterpolate(run.mFrom.getX(), run.mTo.getX(), e)),
            static_cast<float>(AnimatorInterpolate(run.mFrom.getY(), run.mTo.getY(), e)),
            static_cast<float>(AnimatorInterpolate(run.mFrom.getWidth(), run.mTo.getWidth(), e)),
            static_cast<float>(AnimatorInterpolate(run.mFrom.getHeight(), run.mTo.getHeight(), e)));
        Place(component, moved);
        component->repaint();
    }
    if (run.mDurationMs == 0.0f || run.mElapsedMs > static_cast<double>(run.mDurationMs))
        SetUpStepAfter(component, run.mStepIndex, run.mDirection);
}

void MultipleStepComponentAnimator::timerCallback()
{
    DeclarativeUI::GuardGuiCallback("timerCallback", GetListenerName(), [this] { Tick(); });
}

void MultipleStepComponentAnimator::Tick()
{
    if (mDisabled || mTutorialRunning)
    {
        stopTimer();
        mIsRunningSignal(0);
        mEndedSignal();
        return;
    }
    if (mRuns.empty())
        return;
    const std::int64_t now = AnimationClock::NowMs();
    bool running = false;
    for (auto& [component, run] : mRuns)
    {
        if (run.mLastTickTime == 0)
            run.mLastTickTime = now;
        Advance(component, run, now);
        running = running || run.mRunning;
    }
    startTimer(kTimerPeriodMs);
    // Signalled once the walk is over: a slot that starts a new request
    // must not change the runs under it.
    const std::size_t count = mRuns.size();
    for (std::size_t i = 0; i < count; ++i)
        mIsRunningSignal(1);
    if (running)
        return;
    mRuns.clear();
    stopTimer();
    mIsRunningSignal(0);
    mEndedSignal();
}

void MultipleStepComponentAnimator::ComponentBeingDeleted(SmartComponent* component)
{
    mRuns.erase(component);
    mSteps.erase(component);
    mInitialSteps.erase(component);
}

void RegisterMultipleStepComponentAnimatorActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("ms-component-animator", &MultipleStepComponentAnimator::Create);
}

} // namespace Velkaro::JuceVelkaroLib
