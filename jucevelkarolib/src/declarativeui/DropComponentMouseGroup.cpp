/*
 * Turns the toolkit's drag callbacks into signals that slots elsewhere in the GUI can connect to.
 * RegisterSignalImpl creates a signal when its name is requested, so every emission first tests
 * the pointer. itemDragEnter and itemDragExit share mDragOver, which pairs them: a repeated enter,
 * or an exit without an enter, emits nothing.
 */
#include "jucevelkarolib/src/declarativeui/DropComponentMouseGroup.h"

#include <exception>

#include "basictools/Log.h"
#include "jucevelkarolib/src/declarativeui/GroupSignal.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

DropComponentMouseGroup::DropComponentMouseGroup(const std::string& name) : SmartComponent(name) {}

DropComponentMouseGroup::~DropComponentMouseGroup()
{
    // The registry was given raw pointers to these signals, which end here, before the base
    // classes are destroyed.
    mItemDragIsOverGroup.reset();
    mItemDragExitVoid.reset();
    mItemDragEnterVoid.reset();
}

std::unique_ptr<SmartComponent> DropComponentMouseGroup::Create(const Node*, const std::string& name,
                                                                SShared&)
{
    return std::make_unique<DropComponentMouseGroup>(name);
}

void DropComponentMouseGroup::InitAfterAllGUILoaded(juce::Component* rootView)
{
    // The base class finishes its own set-up first; the 0 then gives connected slots a defined
    // starting state. This emission runs outside GuardGuiCallback, so an exception from a slot
    // reaches the caller.
    SmartComponent::InitAfterAllGUILoaded(rootView);
    if (mItemDragIsOverGroup)
        (*mItemDragIsOverGroup)(0);
}

bool DropComponentMouseGroup::isInterestedInDragSource(const SourceDetails&)
{
    return true;
}

void DropComponentMouseGroup::itemDropped(const SourceDetails&) {}

void DropComponentMouseGroup::itemDragEnter(const SourceDetails&)
{
    GuardGuiCallback("itemDragEnter", this,
                     [this]
                     {
                         if (mDragOver)
                             return;
                         // The state changes before any slot runs, so a slot that asks IsDragOver
                         // sees the new value. If the first signal throws, the guard logs it and
                         // the second is not emitted, but the state stays set.
                         mDragOver = true;
                         if (mItemDragEnterVoid)
                             (*mItemDragEnterVoid)();
                         if (mItemDragIsOverGroup)
                             (*mItemDragIsOverGroup)(1);
                     });
}

void DropComponentMouseGroup::itemDragExit(const SourceDetails& details)
{
    GuardGuiCallback("itemDragExit", this,
                     [&]
                     {
                         // An exit at (5, 3) returns here with mDragOver still true, so the next
                         // enter is also ignored until an exit at (0, 0) arrives.
                         if (!mDragOver || details.localPosition != juce::Point<int>())
                             return;
                         mDragOver = false;
                         if (mItemDragExitVoid)
                             (*mItemDragExitVoid)();
                         if (mItemDragIsOverGroup)
                             (*mItemDragIsOverGroup)(0);
                     });
}

bool DropComponentMouseGroup::RegisterSignalImpl(const std::string& name)
{
    // Asking again for a signal that exists returns true and keeps the same object, so earlier
    // connections survive. Names not matched here go to the base class.
    if (name == "ItemDragEnterVoid")
        return CreateGroupSignal<e_void_void>(*this, mItemDragEnterVoid, name);
    if (name == "ItemDragExitVoid")
        return CreateGroupSignal<e_void_void>(*this, mItemDragExitVoid, name);
    if (name == "ItemDragIsOverGroup")
        return CreateGroupSignal<e_void_int>(*this, mItemDragIsOverGroup, name);
    return SmartComponent::RegisterSignalImpl(name);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
