/*
 * Drives a timed run of alpha values and frame images on one target component, as a listener that
 * can veto the target's visibility changes. Create reads and checks the settings, then stores one
 * image per step on the target. Start, or ComponentActivated for a button, resets the step counter
 * through BeginRun and makes the first timerCallback by hand; each tick applies one step and
 * rearms the timer until EndRun. mStep is the shared run state: -1 when idle, 0 or more while a
 * run is under way. mVisible holds the visibility the target is to have once the run is over,
 * which is why EndRun reads it. mComponent turns null when the target dies, so the entry points
 * test it.
 */
#include "jucevelkarolib/src/actions/layout/Animation.h"

#include <cstdlib>
#include <exception>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "basictools/Singleton.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/actions/layout/AnimationClock.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

constexpr const char* kBackgroundImage = "bg-image";

// The callers dereference the result straight away, so they rely on the check to leave by an
// exception when the attribute is missing.
const rapidxml::xml_attribute<char>* AnimationRequired(const rapidxml::xml_node<char>& node, const char* name)
{
    const auto* attribute = node.first_attribute(name);
    UIBuilderUtils::CheckRequiredAttribute(attribute, Animation::kSource, __LINE__, name, "");
    return attribute;
}

} // namespace

// The visibility and the background path are read once here. The visibility matters when the first
// notification may start a run: it is what that first request is compared with.
Animation::Animation(const std::string& name, SmartComponent* component,
                     const AnimationAttributes& attributes)
    : ISmartComponentListener(name), AnimationAttributes(attributes), mComponent(component)
{
    if (mComponent != nullptr)
    {
        mVisible = mComponent->isVisible();
        mOwnBackground = mComponent->GetBackgroundImagePath();
        mComponent->AddListener(this);
    }
    RegisterSignal("AnimationStarted", DeclarativeUI::e_void_void, &mAnimationStarted);
    RegisterSignal("AnimationEnded", DeclarativeUI::e_void_void, &mAnimationEnded);
    RegisterSignal("AnimationLastStep", DeclarativeUI::e_void_void, &mAnimationLastStep);
    RegisterSlot<void()>("TrigAnimation", DeclarativeUI::e_void_void,
                         [this]
                         {
                             // mPendingVisible is the last change held back by
                             // AllowVisibilityChange. Before there was one it is false, so the
                             // slot then acts like a request to hide.
                             if (mTrigOnSignal && mComponent != nullptr)
                                 Start(mPendingVisible);
                         });
    // Only sets a flag: a run under way plays on to its end, and it is the next Start that is
    // dropped.
    RegisterSlot<void()>("CancelAnimation", DeclarativeUI::e_void_void, [this] { mCancelled = true; });
    RegisterSlot<void()>("ResetAnimationCancelled", DeclarativeUI::e_void_void,
                         [this] { mCancelled = false; });
}

Animation::~Animation()
{
    stopTimer();
    if (mComponent != nullptr)
        mComponent->RemoveListener(this);
}

// The listener's name leads the key, so animations with different names can keep their frames on
// the same target.
std::string Animation::FrameKey(std::int32_t step) const
{
    return GetListenerName() + "img-path" + std::to_string(step);
}

std::string Animation::FrameFile(const AnimationAttributes& attributes, std::int32_t step)
{
    // Files are numbered from 1. With 4 steps, step 0 reads file 1 and step 3 file 4; reversed,
    // step 0 gives 4 - 0 = 4 and step 3 gives 4 - 3 = 1.
    const std::int32_t number = attributes.mReverse ? attributes.mNbStep - step : step + 1;
    return attributes.mImgPath + std::to_string(number) + attributes.mImgExt;
}

AnimationAttributes Animation::GetAnimationAttributes(const Node& node, const std::string& name,
                                                      DeclarativeUI::SShared& shared)
{
    AnimationAttributes attributes;
    // atoi turns text that is no number into 0: such an nb-step is refused below, while such a
    // time-ms passes as a duration of 0.
    attributes.mTimeMs = std::atoi(xml_tools::ValueOf(*AnimationRequired(node, "time-ms")).c_str());
    attributes.mNbStep = std::atoi(xml_tools::ValueOf(*AnimationRequired(node, "nb-step")).c_str());
    attributes.mType = xml_tools::ValueOf(*AnimationRequired(node, "type"));
    // The timer period and the fade position divide by nb-step - 1, and a
    // negative period would never tick.
    if (attributes.mNbStep < 2 || attributes.mTimeMs < 0)
        ThrowCException("Invalid time-ms or nb-step for animation " + name +
                            ": nb-step must be at least 2 and time-ms not negative",
                        {"GetAnimationAttributes"});

    if (const auto* path = node.first_attribute("img-path"))
    {
        if (const auto* ext = node.first_attribute("img-ext"))
            attributes.mImgExt = "." + xml_tools::ValueOf(*ext);
        attributes.mImgPath =
            UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*path), shared.mTextConstants);
        auto* images = CSingleton<VelkaroImageManager>::GetInstance();
        // Frames 1 to nb-step are looked up in forward order; a reversed run uses the same set of
        // files, so one pass covers both directions and a missing frame fails at build time
        // instead of in mid-run.
        AnimationAttributes forward = attributes;
        forward.mReverse = false;
        for (std::int32_t step = 0; step < attributes.mNbStep; ++step)
        {
            const std::string file = FrameFile(forward, step);
            std::string found;
            if (!images->FindImageFile(file, found, false, false))
                ThrowCException("Can't find image " + file + " for animation. ", {"GetAnimationAttributes"});
        }
    }

    // Its flags are "0" or "1" as written: no numeric constant stands for one.
    const UIBuilderUtils::NumericConstants literalsOnly;
    attributes.mReverse = UIBuilderUtils::GetAttributeBool("reverse", &node, nullptr, false, literalsOnly);
    const bool fading = UIBuilderUtils::GetAttributeBool("alpha-fading", &node, nullptr, false, literalsOnly);
    attributes.mDrawAsImage =
        UIBuilderUtils::GetAttributeBool("draw-as-image", &node, nullptr, false, literalsOnly);
    // These are only the defaults: alpha-begin and alpha-end below overwrite them. The fade runs
    // only if both ends are 0 or more, so giving just one of the two without alpha-fading leaves
    // the other at -1 and the opacity untouched.
    if (fading)
    {
        attributes.mAlphaBegin = attributes.mType == "show" ? 0.0f : 1.0f;
        attributes.mAlphaEnd = attributes.mType == "show" ? 1.0f : 0.0f;
    }
    if (const auto* begin = node.first_attribute("alpha-begin"))
        attributes.mAlphaBegin =
            static_cast<float>(Velkaro::NumberText::LeadingDouble(xml_tools::ValueOf(*begin)));
    if (const auto* end = node.first_attribute("alpha-end"))
        attributes.mAlphaEnd =
            static_cast<float>(Velkaro::NumberText::LeadingDouble(xml_tools::ValueOf(*end)));
    if (const auto* easing = node.first_attribute("easing"))
        attributes.mEasing = EasingTypeFromName(xml_tools::ValueOf(*easing));
    attributes.mTrigOnSignal =
        UIBuilderUtils::GetAttributeBool("trig-on-signal", &node, nullptr, false, literalsOnly);
    attributes.mTrigEvenOnFirstTime =
        UIBuilderUtils::GetAttributeBool("trig-even-on-first-time", &node, nullptr, false, literalsOnly);
    attributes.mLoop = UIBuilderUtils::GetAttributeBool("loop", &node, nullptr, false, literalsOnly);
    attributes.mRealTime = UIBuilderUtils::GetAttributeBool("real-time", &node, nullptr, false, literalsOnly);
    return attributes;
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener> Animation::Create(const Node* node,
                                                                          const std::string& name,
                                                                          SmartComponent* component,
                                                                          DeclarativeUI::SShared& shared)
{
    if (node == nullptr || component == nullptr)
        ThrowCException("No element or target for animation " + name, {"Create"});
    const AnimationAttributes attributes = GetAnimationAttributes(*node, name, shared);
    // The types "on" and "off" are started by ComponentActivated, which reads the toggle state of
    // a Button and ignores other components.
    if (attributes.mType == "on" || attributes.mType == "off")
    {
        if (dynamic_cast<Button*>(component) == nullptr)
            ThrowCException(name + " should be a button to have access to type on or off", {"Create"});
    }
    else if (attributes.mType != "show" && attributes.mType != "hide")
        ThrowCException("Type not known for animation " + name + ". Enabled are show or hide", {"Create"});

    auto animation = std::make_unique<Animation>(name, component, attributes);
    if (!attributes.mImgPath.empty())
    {
        animation->mFramePaths.reserve(static_cast<std::size_t>(attributes.mNbStep));
        for (std::int32_t step = 0; step < attributes.mNbStep; ++step)
        {
            // FrameFile already applies the reversal, so mFramePaths is in playing order and a
            // tick can index it by step. The path is read back from the target's image list under
            // the same key; if the key is not there, an empty path is stored to keep the indexes
            // aligned.
            const std::string key = animation->FrameKey(step);
            component->AddImage(key, FrameFile(attributes, step), true);
            std::string path;
            for (const auto& image : component->GetImages())
                if (image.first == key)
                    path = image.second;
            animation->mFramePaths.push_back(path);
        }
    }
    return animation;
}

bool Animation::AllowVisibilityChange(SmartComponent*, bool visible)
{
    // The first notification normally just records the state and lets it through, so the initial
    // show or hide plays nothing.
    if (!mNotified)
    {
        mNotified = true;
        if (!mTrigEvenOnFirstTime)
        {
            mVisible = visible;
            return true;
        }
    }
    // Nothing to change, or the run towards this state is already under way: refusing keeps a
    // repeated request from restarting it.
    if (visible == mVisible)
        return false;
    if (!mTrigOnSignal)
        return Start(visible);
    // The change waits for "TrigAnimation" only in the direction the type animates. With type
    // "hide", a request to hide is refused and remembered, and Start(false) plays it later; a
    // request to show goes through at once. mVisible keeps its old value while a change is
    // waiting.
    mPendingVisible = visible;
    if ((visible && mType == "hide") || (!visible && mType == "show"))
    {
        mVisible = visible;
        return true;
    }
    return false;
}

bool Animation::Start(bool visible)
{
    // A cancel swallows one start and is then used up. The false also refuses the visibility
    // change, and mVisible stays as it was.
    if (mCancelled)
    {
        mCancelled = false;
        return false;
    }
    if (mComponent == nullptr)
        return true;
    if (!mImgPath.empty())
        for (std::int32_t step = 0; step < mNbStep; ++step)
            mComponent->GetImage(FrameKey(step));
    // Set before the run begins, since EndRun hides the target or not according to this value.
    mVisible = visible;
    GetLogger().Log("gui", CLog::Notice, "I'm visible ", visible ? 1 : 0, " :", mComponent->getName(),
                    " for animation ", GetListenerName());
    // Every start ends the run under way, also one whose change is let
    // through at once: a target shown again in the middle of its fade-out
    // stays shown. What the run switched on for itself is switched off.
    if (mStep >= 0)
    {
        stopTimer();
        mStep = -1;
        if (mDrawAsImage)
        {
            mComponent->setBufferedToImage(false);
            mComponent->repaint();
        }
        RestoreBackground();
    }
    // The target must be visible before the first tick, or its fade-in would run unseen. A
    // direction that the type does not animate returns here without a run: showing with type
    // "hide", or hiding with a type other than "hide".
    if (visible)
    {
        // The toolkit's own setter: it asks no listener, this one included.
        mComponent->juce::Component::setVisible(true);
        if (mType == "hide")
            return true;
        if (mType != "show")
            return false;
    }
    else if (mType != "hide")
        return true;

    // Only a run that starts leaves the idle state: a change let through at
    // once keeps the step at -1.
    BeginRun();
    if (mDrawAsImage)
    {
        mComponent->setBufferedToImage(true);
        mComponent->repaint();
    }
    // A slot may destroy the target here; timerCallback tests mComponent again before using it.
    mAnimationStarted();
    // Draws step 0 now rather than one period later. The false returned after it holds a hide
    // back: EndRun carries it out.
    timerCallback();
    return false;
}

void Animation::BeginRun()
{
    mStep = 0;
    mStartTime = AnimationClock::NowMs();
    stopTimer();
}

void Animation::ComponentActivated(SmartComponent* component)
{
    const auto* button = dynamic_cast<const Button*>(component);
    if (button == nullptr || mComponent == nullptr)
        return;
    // Goes on only for a button just switched on with type "on" or switched off with type "off";
    // "show" and "hide" fail both tests.
    if ((button->GetToggleState() && mType != "on") || (!button->GetToggleState() && mType != "off"))
        return;
    BeginRun();
    timerCallback();
}

void Animation::ComponentBeingDeleted(SmartComponent* component)
{
    if (component != mComponent)
        return;
    // Clearing the pointer also keeps the destructor from calling RemoveListener on a dead
    // component.
    stopTimer();
    mComponent = nullptr;
}

void Animation::SetFrameAsBackground(std::int32_t step)
{
    // A step without a usable path shows no background at all, rather than leaving the previous
    // frame in place.
    if (step >= 0 && static_cast<std::size_t>(step) < mFramePaths.size() && !mFramePaths[step].empty())
        mComponent->AssignImage(kBackgroundImage, mFramePaths[static_cast<std::size_t>(step)]);
    else
        mComponent->RemoveImage(kBackgroundImage);
}

void Animation::RestoreBackground()
{
    // The run borrowed the target's background: its own image comes back
    // rather than none at all.
    if (mImgPath.empty())
        return;
    if (mOwnBackground.empty())
        mComponent->RemoveImage(kBackgroundImage);
    else
        mComponent->AssignImage(kBackgroundImage, mOwnBackground);
}

void Animation::timerCallback()
{
    if (mComponent == nullptr)
        return;
    std::int32_t step = mStep;
    // The step follows the clock, so late ticks skip frames instead of stretching the run. With 10
    // steps in 500 ms, 120 ms elapsed gives 10 * 120 / 500 = 2.4, step 2; from 500 ms on the step
    // is 10 and the run ends. A duration of 0 ends it on the first tick.
    if (mRealTime)
    {
        const std::int64_t elapsed = AnimationClock::NowMs() - mStartTime;
        step = mTimeMs <= 0
                   ? mNbStep
                   : static_cast<std::int32_t>(static_cast<float>(mNbStep) * static_cast<float>(elapsed) /
                                               static_cast<float>(mTimeMs));
        mStep = step;
    }
    if (step < 0 || step >= mNbStep)
    {
        EndRun();
        return;
    }
    if (step == mNbStep - 1)
        mAnimationLastStep();
    if (mAlphaBegin >= 0.0f && mAlphaEnd >= 0.0f)
    {
        // Dividing by nb-step - 1 makes the last step land exactly on alpha-end: from 1 to 0 in 5
        // steps gives 1, 0.75, 0.5, 0.25, 0. The easing is applied to this opacity value, not to
        // the elapsed time.
        const float position = mAlphaBegin + (mAlphaEnd - mAlphaBegin) * static_cast<float>(step) /
                                                 static_cast<float>(mNbStep - 1);
        mComponent->setAlpha(ApplyEasing(mEasing, position));
    }
    if (!mImgPath.empty() && !mDrawAsImage)
        SetFrameAsBackground(step);
    mComponent->repaint();
    ++mStep;
    // Integer division: 500 ms and 10 steps give 55 ms, so step 9 is due at 495 ms and one more
    // tick ends the run. With 5 ms and 10 steps the result is 0, and the frame period is used
    // instead.
    const int period = mTimeMs / (mNbStep - 1);
    startTimer(period > 0 ? period : AnimationClock::kFramePeriodMs);
}

void Animation::EndRun()
{
    // Sent while the target still has its run-time look and, for a hide, is still visible. The
    // pointer is tested only after it, because a slot can clear it through ComponentBeingDeleted.
    mAnimationEnded();
    mStep = -1;
    if (mComponent == nullptr) // a slot of "AnimationEnded" destroyed the target
    {
        stopTimer();
        return;
    }
    if (mDrawAsImage)
    {
        mComponent->setBufferedToImage(false);
        mComponent->repaint();
    }
    stopTimer();
    // Carries out the hide that Start held back. The toolkit's own setter is used so that the
    // request does not come back to AllowVisibilityChange.
    if (!mVisible)
        mComponent->juce::Component::setVisible(false);
    if (mLoop)
    {
        // mStep is already -1, so Start finds no run to end. If the cancel flag is set, this Start
        // begins no new run and the loop stops.
        Start(mVisible);
        return;
    }
    RestoreBackground();
    mComponent->repaint();
}

void RegisterAnimationActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add(
        "animation",
        [](const rapidxml::xml_node<char>* node, const std::string& name, DeclarativeUI::SShared& shared)
        {
            // The builder checked "component" and that it names a built
            // component before calling (kTargetComponent).
            const std::string target = UIBuilderUtils::ResolveConstants(
                xml_tools::ValueOf(*node->first_attribute("component")), shared.mTextConstants);
            return Animation::Create(node, name, UIBuilderUtils::FindComponent(shared, target), shared);
        },
        DeclarativeUI::ActionFactoryRegistry::kTargetComponent);
}

} // namespace Velkaro::JuceVelkaroLib
