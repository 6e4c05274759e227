#include "jucevelkarolib/src/actions/layout/KnobMover.h"

#include <algorithm>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/actions/layout/AnimationClock.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/sliders/Slider.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

constexpr const char* kSliderImage = "image";

// Callers dereference the result at once, so they rely on CheckRequiredAttribute not returning
// when the attribute is missing.
const rapidxml::xml_attribute<char>* MoverRequired(const rapidxml::xml_node<char>& node, const char* name)
{
    const auto* attribute = node.first_attribute(name);
    UIBuilderUtils::CheckRequiredAttribute(attribute, KnobMover::kSource, __LINE__, name, "");
    return attribute;
}

// Takes the bounds of the component it stands for, as that one has them in
// its own parent.
void FollowBounds(SmartComponent& fake, const juce::Component* real)
{
    if (real != nullptr && fake.getBounds() != real->getBounds())
        fake.setBounds(real->getBounds());
}

} // namespace

// A null slider is tolerated: the name falls back to "Fake " alone and Paint draws nothing.
FakeSlider::FakeSlider(Slider* slider)
    : SmartComponent("Fake " + (slider != nullptr ? slider->getName().toStdString() : std::string())),
      mRealSlider(slider)
{
}

void FakeSlider::Paint(juce::Graphics& g)
{
    if (mRealSlider == nullptr)
        return;
    const int w = getWidth();
    const int h = getHeight();
    const int frames = mRealSlider->GetImageCount();
    const Slider::SliderStyle kind = mRealSlider->GetStyle();
    const float x = mCurrentValue;
    // Rotary knobs are drawn from a strip of frames in any case, faders only when they have
    // frames. Other faders move a single image, and remaining styles draw nothing.
    const bool strip = kind == Slider::kRotaryKnob ||
                       ((kind == Slider::kVerticalFader || kind == Slider::kHorizontalFader) && frames > 0);
    if (strip)
    {
        // Frames count from 1. With 101 frames, 0.5 gives 50 and so frame 51; 1.0 gives 101, which
        // the clamp lowers to 100, so the last frame is used. Without a frame count, frame 1 is
        // requested.
        const int frame =
            frames <= 0 ? 1 : 1 + std::clamp(static_cast<int>(static_cast<float>(frames) * x), 0, frames - 1);
        const auto image = mRealSlider->GetImageFromStrip(kSliderImage, frame);
        if (image != nullptr && image->isValid())
            g.drawImage(*image, 0, 0, w, h, 0, 0, image->getWidth(), image->getHeight(), false);
        return;
    }
    if (kind != Slider::kVerticalFader && kind != Slider::kHorizontalFader)
        return;
    const auto image = mRealSlider->GetImage(kSliderImage);
    if (image == nullptr || !image->isValid() || image->getWidth() <= 0 || image->getHeight() <= 0)
        return;
    const int iw = image->getWidth();
    const int ih = image->getHeight();
    if (kind == Slider::kVerticalFader)
    {
        // The image is scaled to the fader's width and keeps its proportions, multiplying before
        // dividing so that integer division loses less. A 40 x 20 image on a 20 x 100 fader
        // becomes 10 high and travels 90 pixels: value 1 puts it at y = 0, value 0 at y = 90, as y
        // grows downwards.
        const int dh = ih * w / iw;
        const int y = static_cast<int>(static_cast<float>(h - dh) * (1.0f - x));
        g.drawImage(*image, 0, y, w, dh, 0, 0, iw, ih, false);
    }
    else
    {
        // Here the height fixes the scale, and value 0 is at the left edge, so the value needs no
        // inversion.
        const int dw = iw * h / ih;
        const int px = static_cast<int>(static_cast<float>(w - dw) * x);
        g.drawImage(*image, px, 0, dw, h, 0, 0, iw, ih, false);
    }
}

FakeComponent::FakeComponent(SmartComponent* component)
    : SmartComponent("Fake " + (component != nullptr ? component->getName().toStdString() : std::string())),
      mRealComponent(component)
{
}

// The real component paints itself into the fake's graphics context. It draws by its own size,
// which is why the fake's bounds are kept equal to the real ones.
void FakeComponent::Paint(juce::Graphics& g)
{
    if (mRealComponent != nullptr)
        mRealComponent->Paint(g);
}

KnobMover::KnobMover(const std::string& name, SmartComponent* target, std::int32_t timeMs,
                     std::int32_t stepCount, const std::string& type)
    : ISmartComponentListener(name), mTarget(target), mTimeMs(timeMs), mStepCount(stepCount), mType(type)
{
    // Listening to the target brings ComponentBeingDeleted, which clears mTarget before the
    // pointer could dangle.
    if (mTarget != nullptr)
        mTarget->AddListener(this);
    RegisterSlot<void()>("StartAnimation", DeclarativeUI::e_void_void, [this] { StartAnimation(); });
    RegisterSlot<void()>("StopAnimation", DeclarativeUI::e_void_void, [this] { StopAnimation(); });
    RegisterSignal("AnimationEnded", DeclarativeUI::e_void_void, &mAnimationEnded);
    RegisterSignal("AnimationLastStep", DeclarativeUI::e_void_void, &mAnimationLastStep);
}

KnobMover::~KnobMover()
{
    // The timer stops first so that no tick meets half-removed fakes. DeleteFakes still needs
    // mTarget, to detach them from it.
    stopTimer();
    DeleteFakes();
    if (mTarget != nullptr)
        mTarget->RemoveListener(this);
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener> KnobMover::Create(const Node* node,
                                                                          const std::string& name,
                                                                          SmartComponent* target,
                                                                          DeclarativeUI::SShared& shared)
{
    if (node == nullptr || target == nullptr)
        ThrowCException("No element or target for knob mover " + name, {kSource});
    // atoi gives 0 for text without digits, so an unreadable nb-step is refused below, while an
    // unreadable time-ms passes as 0 and runs at the default frame period.
    const std::int32_t timeMs = std::atoi(xml_tools::ValueOf(*MoverRequired(*node, "time-ms")).c_str());
    const std::int32_t steps = std::atoi(xml_tools::ValueOf(*MoverRequired(*node, "nb-step")).c_str());
    const std::string type = xml_tools::ValueOf(*MoverRequired(*node, "type"));
    if (type != "show" && type != "hide")
        ThrowCException("Invalid type for knob mover: valid types are 'show' and 'hide'.", {kSource});
    // The timer period and every step of the move divide by the step count.
    if (steps < 1 || timeMs < 0)
        ThrowCException("Invalid nb-step or time-ms for knob mover " + name +
                            ": nb-step must be at least 1 and time-ms not negative",
                        {kSource});
    auto mover = std::make_unique<KnobMover>(name, target, timeMs, steps, type);
    mover->GetComponents(*node, shared);
    return mover;
}

void KnobMover::DeleteFakes()
{
    // With the target already gone there is nothing to detach from, and the fakes are simply
    // freed.
    const auto detach = [this](SmartComponent& fake)
    {
        if (mTarget != nullptr)
            mTarget->removeChildComponent(&fake);
    };
    for (auto& fake : mFakeSliders)
        detach(*fake);
    for (auto& fake : mFakeComponents)
        detach(*fake);
    mFakeSliders.clear();
    mFakeComponents.clear();
}

void KnobMover::GetComponents(const Node& node, DeclarativeUI::SShared& shared)
{
    DeleteFakes();
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        // XML comments and text between the elements are skipped, so only a real element can raise
        // the unknown node error.
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string element = xml_tools::NameOf(*child);
        if (element != "knob" && element != "smartcomponent")
            ThrowCException("[Fake Animator] Unknown node " + element, {kSource});
        const std::string title = UIBuilderUtils::ResolveConstants(
            xml_tools::ValueOf(*MoverRequired(*child, "title")), shared.mTextConstants);
        SmartComponent* component = UIBuilderUtils::FindComponent(shared, title);
        if (component == nullptr)
            ThrowCException("The child component " + title + " has not been found.", {kSource});
        if (element == "knob")
        {
            auto* slider = dynamic_cast<Slider*>(component);
            if (slider == nullptr)
                ThrowCException("The child component " + title + " is not a slider.", {kSource});
            mFakeSliders.push_back(std::make_unique<FakeSlider>(slider));
        }
        else
            mFakeComponents.push_back(std::make_unique<FakeComponent>(component));
    }
    // The fake becomes a child of the target but takes bounds measured in the real component's
    // parent, so the two line up when that parent and the target share the same origin. The
    // qualified setVisible call bypasses any override in derived classes.
    const auto place = [this](SmartComponent& fake, const juce::Component* real)
    {
        FollowBounds(fake, real);
        mTarget->addChildComponent(&fake);
        fake.toFront(false);
        fake.juce::Component::setVisible(false);
    };
    for (auto& fake : mFakeSliders)
        place(*fake, fake->mRealSlider);
    for (auto& fake : mFakeComponents)
        place(*fake, fake->mRealComponent);
    mTarget->juce::Component::setVisible(false);
}

float KnobMover::SliderValue(Slider* slider)
{
    // An unbound slider rests at the middle, which is also the neutral end of every move, so its
    // fake stands still.
    if (slider == nullptr || slider->GetBindingCount() == 0)
        return 0.5f;
    DeclarativeUI::IParameterController* controller =
        slider->GetParameterController(DeclarativeUI::IViewControlled::kNoParamId);
    float v = controller->GetValue();
    const int positions = slider->GetDiscreteCount();
    if (positions > 0)
    {
        const int texts = controller->GetItemCount();
        // Snaps the value to a discrete position. With 4 texts and 4 positions, 0.5 gives index 2
        // and the value 2/3; 1.0 would give index 4, and the clamp makes it 3, hence 1.0. A single
        // position is handled apart, since it would divide by zero.
        const int index =
            texts < 1 ? 0 : std::clamp(static_cast<int>(v * static_cast<float>(texts)), 0, texts - 1);
        v = positions == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(positions - 1);
    }
    return slider->IsReversed() ? 1.0f - v : v;
}

void KnobMover::StartAnimation()
{
    if (mTarget == nullptr)
        return;
    stopTimer();
    // A run stopped halfway starts over: every run takes its N ticks and
    // ends with its signals.
    mStep = 0;
    const bool show = mType == "show";
    for (auto& fake : mFakeSliders)
    {
        const float value = SliderValue(fake->mRealSlider);
        // Showing moves from the middle to the slider's value, hiding from the value to the
        // middle. The value is read at each start, so a run uses the parameter as it is then.
        fake->mStartValue = fake->mCurrentValue = show ? 0.5f : value;
        fake->mTargetValue = show ? value : 0.5f;
        // Bounds are taken again because the real component may have moved since the fakes were
        // built.
        FollowBounds(*fake, fake->mRealSlider);
        fake->juce::Component::setVisible(true);
    }
    for (auto& fake : mFakeComponents)
    {
        FollowBounds(*fake, fake->mRealComponent);
        fake->juce::Component::setVisible(true);
        fake->setAlpha(show ? 0.0f : 1.0f);
    }
    mTarget->juce::Component::setVisible(true);
    // 300 ms in 10 steps ticks every 30 ms. When there are fewer milliseconds than steps, the
    // integer division gives 0 and the frame period of AnimationClock is used.
    const int period = mTimeMs / mStepCount;
    startTimer(period > 0 ? period : AnimationClock::kFramePeriodMs);
}

// Only freezes the run: the target and the fakes stay visible as last drawn, and AnimationEnded is
// not sent.
void KnobMover::StopAnimation()
{
    stopTimer();
}

void KnobMover::timerCallback()
{
    if (mTarget == nullptr)
    {
        stopTimer();
        return;
    }
    const std::int32_t n = mStepCount;
    // Of N ticks, N - 1 move and the last one ends the run. With N = 10 and a move from 0.5 to
    // 0.9, each tick adds 0.04, so nine ticks reach 0.86 before the tenth hides the fakes. With N
    // = 1 the first tick already ends the run, and AnimationLastStep is not sent.
    if (mStep < n - 1)
    {
        // Sent before the final movement is applied, one tick ahead of AnimationEnded.
        if (mStep == n - 2)
            mAnimationLastStep();
        for (auto& fake : mFakeSliders)
            fake->mCurrentValue += (fake->mTargetValue - fake->mStartValue) / static_cast<float>(n);
        // Opacity is computed from the step, not added up. With N = 4, showing goes through 0,
        // 0.25 and 0.5, and hiding through 1, 0.75 and 0.5.
        const float progress = static_cast<float>(mStep) / static_cast<float>(n);
        const float alpha = mType == "hide" ? 1.0f - progress : progress;
        for (auto& fake : mFakeComponents)
            fake->setAlpha(alpha);
        mTarget->repaint();
        ++mStep;
        return;
    }
    stopTimer();
    for (auto& fake : mFakeSliders)
        fake->juce::Component::setVisible(false);
    mAnimationEnded();
    mStep = 0;
    // Tested again because a slot run by AnimationEnded may delete the target, which clears
    // mTarget. Hiding the target also takes the fake components out of sight, as they are its
    // children.
    if (mTarget != nullptr)
        mTarget->juce::Component::setVisible(false);
}

void KnobMover::ComponentBeingDeleted(SmartComponent* component)
{
    if (component != mTarget)
        return;
    stopTimer();
    // The fakes must be detached while mTarget is still set; clearing it first would skip that
    // step. Afterwards the null pointer makes StartAnimation, the timer and the destructor leave
    // the target alone.
    DeleteFakes();
    mTarget = nullptr;
}

void RegisterKnobMoverActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    // Create needs the target as an extra argument, so a lambda finds it by its resolved name and
    // passes it on. Create itself throws if the look-up gives null.
    registry.Add(
        "knob-mover",
        [](const rapidxml::xml_node<char>* node, const std::string& name, DeclarativeUI::SShared& shared)
        {
            // The builder checked "component" and that it names a built
            // component before calling (kTargetComponent).
            const std::string target = UIBuilderUtils::ResolveConstants(
                xml_tools::ValueOf(*node->first_attribute("component")), shared.mTextConstants);
            return KnobMover::Create(node, name, UIBuilderUtils::FindComponent(shared, target), shared);
        },
        DeclarativeUI::ActionFactoryRegistry::kTargetComponent);
}

} // namespace Velkaro::JuceVelkaroLib
