#include "jucevelkarolib/src/actions/layout/MouseBoundsScroll.h"

#include <algorithm>

#include "basictools/Exception.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/actions/layout/IMouseBoundsScrollComp.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/curves/DraggablePoint.h"
#include "jucevelkarolib/src/widgets/scopes/TimeRuler.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

MouseBoundsScroll::MouseBoundsScroll(const std::string& name, SmartComponent* dragged,
                                     IMouseBoundsScrollComp* scrollComp, TimeRuler* ruler)
    : ISmartComponentListener(name), mRuler(ruler), mTimeRuler(ruler), mScrollComp(scrollComp),
      mDragged(dragged)
{
    if (mDragged != nullptr)
        mDragged->AddListener(this);
}

MouseBoundsScroll::~MouseBoundsScroll()
{
    stopTimer();
    if (mDragged != nullptr)
        mDragged->RemoveListener(this);
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
MouseBoundsScroll::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException(std::string("Rapid xml node must not be null : ") + kSource, {kSource});
    const auto* draggedAttribute = node->first_attribute("dragged-comp");
    UIBuilderUtils::CheckRequiredAttribute(draggedAttribute, kSource, __LINE__, "dragged-comp", "");
    const std::string draggedName =
        UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*draggedAttribute), shared.mTextConstants);
    const auto dragged = shared.mComponents.find(draggedName);
    if (dragged == shared.mComponents.end() || dragged->second == nullptr)
        ThrowCException("Dragged Comp " + draggedName + " not found for MouseBoundsScroll " + name,
                        {kSource});
    auto* scrollComp = dynamic_cast<IMouseBoundsScrollComp*>(dragged->second);
    if (scrollComp == nullptr)
        ThrowCException("Dragged Comp " + draggedName + " is not a IMouseDragAutoComp ", {kSource});

    const auto* rulerAttribute = node->first_attribute("time-ruler");
    UIBuilderUtils::CheckRequiredAttribute(rulerAttribute, kSource, __LINE__, "time-ruler", "");
    const std::string rulerText = xml_tools::ValueOf(*rulerAttribute);
    const std::string rulerName = UIBuilderUtils::ResolveConstants(rulerText, shared.mTextConstants);
    const auto ruler = shared.mComponents.find(rulerName);
    if (ruler == shared.mComponents.end() || ruler->second == nullptr)
        ThrowCException("TimeRuler " + rulerName + " not found for MouseBoundsScroll " + name, {kSource});
    auto* timeRuler = dynamic_cast<TimeRuler*>(ruler->second);
    if (timeRuler == nullptr)
        ThrowCException("TimerRuler " + rulerText + " is not a TimeRuler ", {kSource});
    return std::make_unique<MouseBoundsScroll>(name, dragged->second, scrollComp, timeRuler);
}

int MouseBoundsScroll::StepSize(int p, int h, int x, int w, int V)
{
    const int pos = p + x;
    const int c = h - pos > 0 ? h - pos : std::min(0, V - h - pos);
    if (c > -x)
        return -x;
    if (V - x - c > w)
        return V - x - w;
    return c;
}

int MouseBoundsScroll::CurrentStepSize()
{
    int h = 0;
    if (auto* point =
            dynamic_cast<DraggablePoint*>(mScrollComp->GetDraggedComponent(mScrollComp->mDraggedPointIndex)))
        h = static_cast<int>(point->GetDiameter() / 2.0f);
    return StepSize(mScrollComp->mDraggedPointX, h, mTimeRuler->getX(), mTimeRuler->getWidth(),
                    mTimeRuler->GetReferenceWidth());
}

void MouseBoundsScroll::Drag()
{
    if (mRuler == nullptr || mScrollComp == nullptr)
        return;
    if (!mStepping)
        Step();
    if (isTimerRunning() || mRuler == nullptr || mScrollComp == nullptr)
        return;
    mCurrentStep = CurrentStepSize();
    startTimer(kStepIntervalMs);
}

void MouseBoundsScroll::Step()
{
    if (mRuler == nullptr || mScrollComp == nullptr)
        return;
    mStepping = true;
    if (mCurrentStep != 0 && mScrollComp->mDraggedPointIndex != -1 && mScrollComp->mLastDragEvent != nullptr)
    {
        if (auto* point = dynamic_cast<DraggablePoint*>(
                mScrollComp->GetDraggedComponent(mScrollComp->mDraggedPointIndex)))
        {
            point->MoveDragOrigin(-mCurrentStep);
            // The editor replaces its stored event while handling this one.
            const juce::MouseEvent event = *mScrollComp->mLastDragEvent;
            point->mouseDrag(event);
        }
    }
    // The re-sent drag may have destroyed the editor.
    if (mRuler != nullptr && mScrollComp != nullptr)
    {
        mCurrentStep = CurrentStepSize();
        if (mCurrentStep != 0)
            mTimeRuler->Scroll(mCurrentStep);
    }
    mStepping = false;
}

void MouseBoundsScroll::MouseDragged(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == mDragged)
        Drag();
}

void MouseBoundsScroll::MouseReleased(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == mDragged)
        stopTimer();
}

void MouseBoundsScroll::ComponentBeingDeleted(SmartComponent* component)
{
    if (component != mDragged)
        return;
    mDragged = nullptr;
    mScrollComp = nullptr;
    stopTimer();
}

void RegisterMouseBoundsScrollActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("mouseboundsscroll", &MouseBoundsScroll::Create);
}

} // namespace Velkaro::JuceVelkaroLib
