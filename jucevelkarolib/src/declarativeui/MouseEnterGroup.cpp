#include "jucevelkarolib/src/declarativeui/MouseEnterGroup.h"

#include <exception>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

MouseEnterGroup::MouseEnterGroup(juce::Component& owner) : mComponent(owner)
{
    mComponent.addMouseListener(&mHelper, true);
}

MouseEnterGroup::~MouseEnterGroup()
{
    mHelper.cancelPendingUpdate();
    mComponent.removeMouseListener(&mHelper);
}

void MouseEnterGroup::OnMouseEnterGroup(const juce::MouseEvent&) {}

void MouseEnterGroup::OnMouseExitGroup(const juce::MouseEvent&) {}

void MouseEnterGroup::Helper::mouseEnter(const juce::MouseEvent& event)
{
    mGroup.Note(true, event);
}

void MouseEnterGroup::Helper::mouseExit(const juce::MouseEvent& event)
{
    mGroup.Note(false, event);
}

void MouseEnterGroup::Helper::handleAsyncUpdate()
{
    // Runs from the toolkit's dispatch: nothing may escape into it.
    GuardGuiCallback("MouseEnterGroup", &mGroup.mComponent, [this] { mGroup.Update(); });
}

void MouseEnterGroup::Note(bool inside, const juce::MouseEvent& event)
{
    mInside = inside;
    mLastEvent.reset();
    mLastEvent.emplace(event.getEventRelativeTo(&mComponent));
    // Coalesced: a pending update is not posted again.
    mHelper.triggerAsyncUpdate();
}

void MouseEnterGroup::Update()
{
    if (mInside == mReportedInside || !mLastEvent)
        return;
    mReportedInside = mInside;
    // A copy: a hook may cause further events that replace the kept one.
    const juce::MouseEvent event = *mLastEvent;
    if (mReportedInside)
        OnMouseEnterGroup(event);
    else
        OnMouseExitGroup(event);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
