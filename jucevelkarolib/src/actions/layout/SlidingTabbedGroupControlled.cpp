#include "jucevelkarolib/src/actions/layout/SlidingTabbedGroupControlled.h"

#include <algorithm>
#include <cmath>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/overlays/BlurableComponent.h"

using Velkaro::ThrowCException;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

namespace Velkaro::JuceVelkaroLib
{

namespace
{

void SetShown(SmartComponent* page, bool shown)
{
    if (page == nullptr)
        return;
    if (shown)
        page->Show("");
    else
        page->Hide("");
}

} // namespace

SlidingTabbedGroupControlled::SlidingTabbedGroupControlled(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, std::uint32_t paramId)
    : TabbedGroupControlled(name, generator, paramId)
{
}

SlidingTabbedGroupControlled::~SlidingTabbedGroupControlled()
{
    stopTimer();
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
SlidingTabbedGroupControlled::Create(const Node* node, const std::string& name,
                                     DeclarativeUI::SShared& context)
{
    const std::uint32_t paramId = ReadDefaultParameter(node, name, context);
    auto group = std::make_unique<SlidingTabbedGroupControlled>(name, context.mGenerator, paramId);
    group->ReadAttributes(*node, name, context);
    return group;
}

void SlidingTabbedGroupControlled::ReadAttributes(const Node& node, const std::string& name,
                                                  DeclarativeUI::SShared& context)
{
    TabbedGroupControlled::ReadAttributes(node, name, context);
    const UIBuilderUtils::ElementReader element(&node, context);
    const auto& constants = context.mNumericConstants;
    const auto flag = [&](const char* attributeName, bool defaultValue)
    {
        const auto* attribute = element.Find(attributeName);
        if (attribute == nullptr)
            return defaultValue;
        return UIBuilderUtils::EvaluateExpression(xml_tools::ValueOf(*attribute), constants) != 0.0;
    };
    mCircularOrder = flag("circular-order", false);
    mHorizontal = flag("horizontal-sliding", true);
    if (element.Has("time-ms"))
    {
        mTimeMs = element.Int("time-ms", 0);
        const float steps = static_cast<float>(mTimeMs) / static_cast<float>(mTimerIntervalMs);
        // Shorter than one timer step: no step at all, a change snaps at once.
        mStepCount = std::max(0, static_cast<int>(steps));
    }
    if (const auto* attribute = element.Find("easing"))
    {
        mEasingName = xml_tools::ValueOf(*attribute);
        mEasing = EasingTypeFromName(mEasingName);
    }
}

SmartComponent* SlidingTabbedGroupControlled::Page(int index) const
{
    const auto& connections = GetConnections();
    if (index < 0 || static_cast<std::size_t>(index) >= connections.size())
        return nullptr;
    const auto& pages = connections[static_cast<std::size_t>(index)].mPages;
    return pages.empty() ? nullptr : pages.front();
}

void SlidingTabbedGroupControlled::StopBlur(SmartComponent* page)
{
    if (auto* blurable = dynamic_cast<BlurableComponent*>(page))
        blurable->SetBlur(BlurableComponent::kOff, 0.0f);
}

void SlidingTabbedGroupControlled::Blur(SmartComponent* page, float moved)
{
    if (auto* blurable = dynamic_cast<BlurableComponent*>(page))
    {
        if (mHorizontal)
            blurable->SetBlur(BlurableComponent::kHorizontal,
                              kBlurFactor * moved * static_cast<float>(blurable->getWidth()));
        else
            blurable->SetBlur(BlurableComponent::kVertical,
                              kBlurFactor * moved * static_cast<float>(blurable->getHeight()));
    }
}

void SlidingTabbedGroupControlled::SyncWithParameter()
{
    SelectTab(0, false);
}

void SlidingTabbedGroupControlled::SelectTab(int, bool)
{
    const int k = GetParameterItemIndex();
    const int count = static_cast<int>(GetConnections().size());
    const bool running = isTimerRunning();
    if (running)
    {
        if (k == mTargetIndex)
        {
            mInitialised = true;
            return;
        }
        StopBlur(Page(mCurrentIndex));
        mCurrentIndex = mTargetIndex;
    }
    else if (k == mCurrentIndex)
    {
        mInitialised = true;
        return;
    }
    mTargetIndex = k;
    if (k >= count || mCurrentIndex < 0 || mCurrentIndex >= count)
        return;
    SmartComponent* current = Page(mCurrentIndex);
    SetShown(current, true);
    for (int i = 0; i < count; ++i)
        if (SmartComponent* page = Page(i); page != nullptr && page != current && page->isVisible())
            SetShown(page, false);
    mStep = 0;
    if (mCircularOrder)
    {
        const int m = ((mTargetIndex - mCurrentIndex) % count + count) % count;
        mReverse = m > count - m;
    }
    else
        mReverse = mCurrentIndex > mTargetIndex;
    if (running)
        return;
    if (mInitialised && mStepCount == 0)
    {
        // Nothing to animate: the last step and the closing step at once.
        mStep = -1;
        Step();
        Step();
        return;
    }
    if (mInitialised)
    {
        mLastEased = mReverse ? 0.0f : 1.0f;
        startTimer(mTimerIntervalMs);
        return;
    }
    mInitialised = true;
    SmartComponent* target = Page(mTargetIndex);
    for (int i = 0; i < count; ++i)
        SetShown(Page(i), Page(i) == target);
    mCurrentIndex = mTargetIndex;
}

void SlidingTabbedGroupControlled::timerCallback()
{
    Guarded("timerCallback", [this] { Step(); });
}

void SlidingTabbedGroupControlled::Step()
{
    ++mStep;
    SmartComponent* out = Page(mCurrentIndex);
    if (out == nullptr)
    {
        stopTimer();
        return;
    }
    SmartComponent* in = Page(mTargetIndex);
    if (mStep < mStepCount)
    {
        const float e = ApplyEasing(mEasing, static_cast<float>(mStep) / static_cast<float>(mStepCount));
        const float w = static_cast<float>(out->getWidth());
        const float h = static_cast<float>(out->getHeight());
        const int xs = static_cast<int>(mReverse ? e * w : w - e * w);
        const int ys = static_cast<int>(mReverse ? e * h : h - e * h);
        if (in == nullptr)
            return;
        const float moved = std::fabs(e - mLastEased);
        mLastEased = e;
        Blur(out, moved);
        Blur(in, moved);
        const int wi = out->getWidth();
        const int hi = out->getHeight();
        if (mHorizontal)
        {
            out->setBounds(mReverse ? xs : xs - wi, 0, out->getWidth(), out->getHeight());
            in->setBounds(mReverse ? xs - wi : xs, 0, in->getWidth(), in->getHeight());
        }
        else
        {
            out->setBounds(0, mReverse ? ys : ys - hi, out->getWidth(), out->getHeight());
            in->setBounds(0, mReverse ? ys - hi : ys, in->getWidth(), in->getHeight());
        }
        if (!out->isVisible())
            SetShown(out, true);
        if (!in->isVisible())
            SetShown(in, true);
        return;
    }
    if (mStep == mStepCount)
    {
        StopBlur(out);
        StopBlur(in);
        EmitSwitchVisible(mTargetIndex);
        EmitChangeFinishedForComponent(mTargetIndex);
        SetShown(out, false);
        return;
    }
    stopTimer();
    if (in != nullptr)
    {
        in->setBounds(0, 0, in->getWidth(), in->getHeight());
        // A slide of a single step has no moving step that showed it.
        if (!in->isVisible())
            SetShown(in, true);
        in->repaint();
        mCurrentIndex = mTargetIndex;
    }
    EmitChangeFinished();
}

void SlidingTabbedGroupControlled::InitAfterAllGUILoaded(juce::Component* rootView)
{
    TabbedGroupControlled::InitAfterAllGUILoaded(rootView);
    for (const auto& connection : GetConnections())
        if (connection.mPages.size() > 1)
            ThrowCException(
                "SlidingTabbedGroupControlled can only deal with 1 component per controller. Name:" +
                    GetName(),
                {"onAllGUILoaded"});
}

} // namespace Velkaro::JuceVelkaroLib
