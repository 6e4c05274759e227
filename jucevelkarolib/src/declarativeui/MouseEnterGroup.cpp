#include "jucevelkarolib/src/declarativeui/MouseEnterGroup.h"

#include <exception>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

MouseEnterGroup::MouseEnterGroup(juce::Component& owner) : mOwner(owner)
{
    mOwner.addMouseListener(&mListener, true);
}

MouseEnterGroup::~MouseEnterGroup()
{
    mUpdater.cancelPendingUpdate();
    mOwner.removeMouseListener(&mListener);
}

void MouseEnterGroup::OnMouseEnterGroup(const juce::MouseEvent&) {}

void MouseEnterGroup::OnMouseExitGroup(const juce::MouseEvent&) {}

void MouseEnterGroup::GroupListener::mouseEnter(const juce::MouseEvent& event)
{
    mGroup.Note(true, event);
}

void MouseEnterGroup::GroupListener::mouseExit(const juce::MouseEvent& event)
{
    mGroup.Note(false, event);
}

void MouseEnterGroup::Updater::handleAsyncUpdate()
{
    // Runs from the toolkit's dispatch: nothing may escape into it.
    GuardGuiCallback("MouseEnterGroup", &mGroup.mOwner, [this] { mGroup.Update(); });
}

void MouseEnterGroup::Note(bool over, const juce::MouseEvent& event)
{
    mNotedOver = over;
    mLastEvent.reset();
    mLastEvent.emplace(event.getEventRelativeTo(&mOwner));
    // Coalesced: a pending update is not posted again.
    mUpdater.triggerAsyncUpdate();
}

void MouseEnterGroup::Update()
{
    if (mNotedOver == mOverGroup || !mLastEvent)
        return;
    mOverGroup = mNotedOver;
    // A copy: a hook may cause further events that replace the kept one.
    const juce::MouseEvent event = *mLastEvent;
    if (mOverGroup)
        OnMouseEnterGroup(event);
    else
        OnMouseExitGroup(event);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
