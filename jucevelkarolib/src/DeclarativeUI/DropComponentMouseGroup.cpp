/*
 * Turns the toolkit's drag enter and exit callbacks into signals that other components can bind
 * to: one without argument for each direction, and a group signal carrying 1 or 0. The signals are
 * created by name in RegisterSignalImpl, so each is tested for null before it is fired. mDragOver
 * pairs the callbacks: enter, enter, then an accepted exit fires each enter signal once and each
 * exit signal once.
 */
#include "jucevelkarolib/src/DeclarativeUI/DropComponentMouseGroup.h"

#include <exception>

#include "basictools/Log.h"
#include "jucevelkarolib/src/DeclarativeUI/GroupSignal.h"
#include "jucevelkarolib/src/DeclarativeUI/GuiLogLocation.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{
// The drag callbacks come straight from the toolkit's dispatch; a slot that
// throws is logged there and goes no further.
template <typename Body>
void DropComponentMouseGroupGuarded(const juce::Component& component, const char* operation, Body&& body) noexcept
{
    try
    {
        body();
    }
    catch (const std::exception& error)
    {
        // Logging can throw as well; in a noexcept function that would end the process through
        // std::terminate, so a failure to log is dropped.
        try
        {
            CSingleton<CLog>::GetInstance()->Log("gui", CLog::Error, GuiLogLocation(__FILE__, __LINE__, operation),
                                                 "exception in ", component.getName().toStdString(), " : ",
                                                 error.what());
        }
        catch (...)
        {
        }
    }
    catch (...)
    {
        try
        {
            CSingleton<CLog>::GetInstance()->Log("gui", CLog::Error, GuiLogLocation(__FILE__, __LINE__, operation),
                                                 "unknown exception in ", component.getName().toStdString());
        }
        catch (...)
        {
        }
    }
}
} // namespace

DropComponentMouseGroup::DropComponentMouseGroup(const std::string& name) : SmartComponent(name) {}

DropComponentMouseGroup::~DropComponentMouseGroup()
{
    // Releases the signals before the SmartComponent base is destroyed, since a derived
    // destructor's body runs first.
    mItemDragIsOverGroup.reset();
    mItemDragExitVoid.reset();
    mItemDragEnterVoid.reset();
}

std::unique_ptr<SmartComponent> DropComponentMouseGroup::Create(const Node*, const std::string& name, SShared&)
{
    return std::make_unique<DropComponentMouseGroup>(name);
}

void DropComponentMouseGroup::InitAfterAllGUILoaded(juce::Component* rootView)
{
    // The base initialisation runs first; the group then receives 0, so its listeners start from
    // the state "no drag over".
    SmartComponent::InitAfterAllGUILoaded(rootView);
    if (mItemDragIsOverGroup)
        (*mItemDragIsOverGroup)(0);
}

bool DropComponentMouseGroup::isInterestedInDragSource(const SourceDetails&)
{
    // Accepts every drag source, since the toolkit sends enter and exit only to targets that
    // answer true.
    return true;
}

void DropComponentMouseGroup::itemDropped(const SourceDetails&) {}

void DropComponentMouseGroup::itemDragEnter(const SourceDetails&)
{
    DropComponentMouseGroupGuarded(*this, "itemDragEnter", [this] {
        if (mDragOver)
            return;
        // Set before the signals fire, so a slot that throws still leaves the drag marked as
        // entered; the signals after it are then skipped for this callback.
        mDragOver = true;
        if (mItemDragEnterVoid)
            (*mItemDragEnterVoid)();
        if (mItemDragIsOverGroup)
            (*mItemDragIsOverGroup)(1);
    });
}

void DropComponentMouseGroup::itemDragExit(const SourceDetails& details)
{
    DropComponentMouseGroupGuarded(*this, "itemDragExit", [&] {
        // An exit counts only after an enter and only with a local position of exactly (0, 0). One
        // reported at (5, 3) returns here, fires nothing and leaves mDragOver true.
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
    if (name == "ItemDragEnterVoid")
        return CreateGroupSignal<e_void_void>(*this, mItemDragEnterVoid, name);
    if (name == "ItemDragExitVoid")
        return CreateGroupSignal<e_void_void>(*this, mItemDragExitVoid, name);
    if (name == "ItemDragIsOverGroup")
        return CreateGroupSignal<e_void_int>(*this, mItemDragIsOverGroup, name);
    // Names other than these three go to the base class, which keeps its own signals available on
    // this component.
    return SmartComponent::RegisterSignalImpl(name);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
