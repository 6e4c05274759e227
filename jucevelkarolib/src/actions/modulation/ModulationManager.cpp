/*
 * Runs a modulation matrix for the interface: each source and destination pair owns a cell in
 * consecutive parameter ids, and widgets are re-pointed at the cells of whichever source or
 * destination is selected or hovered. Selection arrives through OnParameterChanged, hovering
 * through mouse events and one-shot timers; both end in ShowSource or ShowDestination. The manager
 * reads and writes cells through its own bound positions, which PointOwn moves to a cell first, so
 * a position holds just the last cell it was pointed at. Source and destination indices are
 * 0-based with -1 for none, while the selector parameters and focus signals use 0 for none and
 * index + 1 otherwise.
 */
#include "jucevelkarolib/src/actions/modulation/ModulationManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "basictools/Exception.h"
#include "basictools/Logger.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/actions/dispatch/SignalDispatcher.h"
#include "jucevelkarolib/src/actions/modulation/ModulationManagerDest.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SignalConnector.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/widgets/controls/ButtonControlled.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::IViewControlled;
using DeclarativeUI::SmartComponent;

// ---------------------------------------------------------------------------
// Cells and own positions

bool ModulationManager::IsBound(std::size_t position) const noexcept
{
    // A position is a slot in the manager's own parameter list, and a slot left out of the binding
    // reports the kNoParamId marker. Code touching optional slots such as kCurrentDest tests this
    // first.
    return GetParamIdAt(position) != DeclarativeUI::IViewControlled::kNoParamId;
}

// Maps a source and destination to a parameter id, laid out as one block of mNbSrcs ids per
// destination. With first 100 and 4 sources, source 2 on destination 3 gives 100 + 3 * 4 + 2 =
// 114. Every failure returns -1, which PointOwn and the Show methods treat as "leave this binding
// alone".
std::int64_t ModulationManager::CellId(std::int64_t first, std::size_t src, std::size_t dest) const
{
    if (src >= mNbSrcs)
    {
        GetLogger().Log("param", CLog::Error, DeclarativeUI::GuiLogLocation(kSource, __LINE__, "CellId"),
                        "ModulationManager: out of range src index.");
        return -1;
    }
    if (dest >= mNbDests)
    {
        GetLogger().Log("param", CLog::Error, DeclarativeUI::GuiLogLocation(kSource, __LINE__, "CellId"),
                        "ModulationManager: out of range dest index.");
        return -1;
    }
    // A negative base means the matrix has no such block. Unlike a bad index this is an ordinary
    // case, so it isn't logged.
    if (first < 0)
        return -1;
    const auto id = first + static_cast<std::int64_t>(dest * mNbSrcs + src);
    // Callers narrow the result to 32 bits, so an id that would reach the kNoParamId marker is
    // refused here instead of being mistaken for "no parameter".
    return id < static_cast<std::int64_t>(DeclarativeUI::IViewControlled::kNoParamId) ? id : -1;
}

// Gives the normalised amount that counts as "no modulation" for a destination. The first entry
// with this index decides; 0.5, the middle of the range, stands in when the destination isn't
// registered or its entry has no dest object. Assigned-or-not tests and resets of the amount cells
// both go through this value, so they must keep agreeing on it.
float ModulationManager::NeutralAmountOf(std::size_t dest) const
{
    for (const ModDestEntry& entry : mDests)
        if (entry.index == dest)
            return entry.dest != nullptr ? entry.dest->GetNeutralAmount() : 0.5f;
    return 0.5f;
}

// Decodes a selector parameter whose item 0 means "none" into a 0-based index. With 5 items, a
// value of 0.5 gives 2.5, truncated to item 2, so index 1 is returned; 0.1 gives item 0 and so -1.
std::int64_t ModulationManager::ItemOf(std::size_t position)
{
    const std::uint32_t id = GetParamIdAt(position);
    if (id == DeclarativeUI::IViewControlled::kNoParamId)
        return -1;
    const int count = GetParamItemCount(id);
    if (count < 1)
        return -1;
    const float v = GetParamValue(id);
    // At a value of 1.0 the product equals count, one past the last item, so the clamp is what
    // keeps the top of the range on the last choice.
    const auto item = std::clamp(static_cast<std::int64_t>(v * static_cast<float>(count)), std::int64_t{0},
                                 static_cast<std::int64_t>(count - 1));
    return item >= 1 ? item - 1 : -1;
}

// Moves one of the manager's own positions onto a cell, and must succeed before OwnValue or SetOwn
// is used for that cell. It returns false, changing nothing, when the position isn't bound or the
// id is the -1 of a failed CellId. The position stays on the new cell afterwards; callers re-point
// it before each use and don't restore it.
bool ModulationManager::PointOwn(std::size_t position, std::int64_t id)
{
    const std::size_t index = GetBoundIndexAt(position);
    if (index == kNotBound || id < 0)
        return false;
    const auto paramId = static_cast<std::uint32_t>(id);
    // A position already on the cell is left as it is, which spares the rebinding and the
    // OnParamIdChanged call during the loops over sources.
    if (GetBinding(index).paramId != paramId)
    {
        SetParamIdForIndex(static_cast<long long>(index), paramId, false);
        OnParamIdChanged(index, paramId);
    }
    return true;
}

// Reads whatever cell the position was last pointed at, so the result depends on the preceding
// PointOwn.
float ModulationManager::OwnValue(std::size_t position)
{
    return GetParamValue(GetParamIdAt(position));
}

void ModulationManager::SetOwn(std::size_t position, bool notify, float value)
{
    // A destination's neutral amount comes from outside: keep it normalised.
    SetParamValue(GetParamIdAt(position), notify, (value >= 0.0f ? std::min(value, 1.0f) : 0.0f));
}

// Sidechain cells are consulted only when the full set of positions is expected and both id blocks
// exist, because the sidechain selector and its amount are read as a pair.
bool ModulationManager::SidechainCheck() const
{
    return GetExpectedCount() >= kPositionCount && mFirstSidechainId != -1 && mFirstSidechainAmountId != -1;
}

// Replaces the normal text colour alone; the active and hover colours are read back and passed in
// again because the setter takes the three together.
void ModulationManager::ColourSource(ButtonControlled& button, juce::Colour colour)
{
    button.SetTextColours(colour, button.GetTextColourActive(), button.GetTextColourHover());
}

// ---------------------------------------------------------------------------
// Display

void ModulationManager::OnParameterChanged(std::uint32_t paramId)
{
    // Source and destination selection exclude each other: choosing one writes 0, the "none" item,
    // to the other. Should that write come back here, it decodes to -1, and the -1 paths write
    // nothing, so the two selectors can't keep resetting each other.
    DeclarativeUI::GuardGuiCallback("OnParameterChanged", GetListenerName(),
                                    [&]
                                    {
                                        if (paramId == GetParamIdAt(kCurrentSrc))
                                        {
                                            mCurrentSrc = ItemOf(kCurrentSrc);
                                            ShowSource(mCurrentSrc, -1);
                                            int focused = 0;
                                            if (mCurrentSrc != -1)
                                            {
                                                if (mCurrentDest != -1 && IsBound(kCurrentDest))
                                                    SetOwn(kCurrentDest, true, 0.0f);
                                                focused = static_cast<int>(mCurrentSrc + 1);
                                            }
                                            mFocusedSrcSignal(focused);
                                        }
                                        else if (IsBound(kCurrentDest) &&
                                                 paramId == GetParamIdAt(kCurrentDest))
                                        {
                                            mCurrentDest = ItemOf(kCurrentDest);
                                            ShowDestination(mCurrentDest);
                                            if (mCurrentDest != -1)
                                            {
                                                // Drops a pending hover preview, which would
                                                // otherwise fire after the selection and refresh the
                                                // display needlessly.
                                                mHoveredDest = -1;
                                                stopTimer(kDestHoverTimer);
                                                if (mCurrentSrc != -1)
                                                    SetOwn(kCurrentSrc, true, 0.0f);
                                            }
                                        }
                                    });
}

// Points destination widgets at the cells of one source. A dest of -1 covers every registered
// destination, while another value restricts the work to that one, as when hovering a source's
// amount knob. A src of -1 only clears the assigned state: widgets keep the parameter ids they
// last had.
void ModulationManager::ShowSource(std::int64_t src, std::int64_t dest)
{
    for (const ModDestEntry& entry : mDests)
    {
        if (dest != -1 && static_cast<std::int64_t>(entry.index) != dest)
            continue;
        if (src == -1)
        {
            if (entry.dest != nullptr)
                entry.dest->SetModulationAssigned(false);
            continue;
        }
        if (entry.component == nullptr || entry.controlled == nullptr || entry.dest == nullptr)
            continue;
        const auto s = static_cast<std::size_t>(src);
        const std::int64_t amount = CellId(mFirstAmountId, s, entry.index);
        if (amount >= 0)
            entry.controlled->SetParamIdForIndex(entry.dest->GetAmountParamIdx(),
                                                 static_cast<std::uint32_t>(amount), true);
        // The activation cell is optional on both sides: the matrix may have no such block, and a
        // destination may report -1 for having no matching parameter slot.
        if (mFirstActivatedId != -1 && entry.dest->GetActivatedParamIdx() != -1)
        {
            const std::int64_t activated = CellId(mFirstActivatedId, s, entry.index);
            if (activated >= 0)
                entry.controlled->SetParamIdForIndex(entry.dest->GetActivatedParamIdx(),
                                                     static_cast<std::uint32_t>(activated), true);
        }
        entry.dest->SetModulationAssigned(true);
    }
}

// Points the per-source widgets at the cells of one destination and refreshes the source colours
// and assigned signals. A negative dest resets colours and signals to the unassigned state without
// re-pointing widgets.
void ModulationManager::ShowDestination(std::int64_t dest)
{
    // A selected destination takes precedence over a hovered one, so the hover signal is 0
    // whenever something is selected. Hovering destination 2 with no selection sends 3.
    mHoveredDestSignal(mHoveredDest == -1 || mCurrentDest != -1 ? 0 : static_cast<int>(mHoveredDest + 1));
    if (dest < 0)
    {
        if (mUseSrcColors)
            for (const ModSrcEntry& entry : mSrcs)
                if (entry.button != nullptr)
                    ColourSource(*entry.button, mSrcColorDefault);
        if (mSignalAssignedToDst)
            for (std::size_t s = 0; s < mNbSrcs; ++s)
                mSrcAssignedSignal(0, static_cast<int>(s));
        return;
    }
    const auto d = static_cast<std::size_t>(dest);
    // A destination whose widgets were deleted, or that was never registered, has nothing to show;
    // the hover signal above has already gone out by then.
    if (std::none_of(mDests.begin(), mDests.end(),
                     [d](const ModDestEntry& entry) { return entry.index == d; }))
        return;
    const float neutral = NeutralAmountOf(d);
    for (const ModSrcEntry& entry : mSrcs)
    {
        const auto cell = [&](std::int32_t first) { return CellId(first, entry.index, d); };
        const std::int64_t amount = cell(mFirstAmountId);
        // PointOwn comes first because OwnValue reads the cell it selects. The comparison with
        // neutral is exact, so the slightest departure from it shows the source as assigned.
        if (PointOwn(kFirstAmount, amount) && mUseSrcColors && entry.button != nullptr)
            ColourSource(*entry.button,
                         OwnValue(kFirstAmount) != neutral ? mSrcColorAssigned : mSrcColorDefault);
        // The cast also covers a knob that ComponentBeingDeleted set to null, since casting a null
        // pointer yields null and the step is skipped.
        if (auto* knob = dynamic_cast<IViewControlled*>(entry.amount); knob != nullptr && amount >= 0)
            knob->SetParamIdForIndex(0, static_cast<std::uint32_t>(amount), true);
        if (entry.scAmount != nullptr)
            if (const std::int64_t id = cell(mFirstSidechainAmountId); id >= 0)
                entry.scAmount->SetParamIdForIndex(entry.scAmountParamIndex, static_cast<std::uint32_t>(id),
                                                   true);
        if (entry.sidechain != nullptr)
            if (const std::int64_t id = cell(mFirstSidechainId); id >= 0)
                entry.sidechain->SetParamIdForIndex(0, static_cast<std::uint32_t>(id), true);
        if (entry.activated != nullptr)
            if (const std::int64_t id = cell(mFirstActivatedId); id >= 0)
                entry.activated->SetParamIdForIndex(0, static_cast<std::uint32_t>(id), true);
    }
    if (mSignalAssignedToDst)
        NotifySrcsAssignedToDest(d, neutral);
}

// Works out, for each source, whether it acts on the destination, either directly through a
// non-neutral amount or as the sidechain of another source's cell. Flags are gathered completely
// before a signal is sent, because a later cell can still mark an earlier source.
void ModulationManager::NotifySrcsAssignedToDest(std::size_t dest, float neutral)
{
    const bool sidechain = SidechainCheck();
    std::vector<int> flags(mNbSrcs, 0);
    for (std::size_t s = 0; s < mNbSrcs; ++s)
    {
        if (PointOwn(kFirstAmount, CellId(mFirstAmountId, s, dest)) && OwnValue(kFirstAmount) != neutral)
            flags[s] = 1;
        // The cell's own amount isn't a condition here: a sidechain choice is examined even when
        // the amount of that cell is neutral.
        if (!sidechain || !PointOwn(kFirstSidechain, CellId(mFirstSidechainId, s, dest)))
            continue;
        const std::uint32_t scId = GetParamIdAt(kFirstSidechain);
        const int items = GetParamItemCount(scId);
        // Item 0 means no sidechain and item m means source m - 1. With 5 items and a value of
        // 0.5, m is 2 and source 1 gets the flag. The clamp keeps a value of 1.0 on the last item,
        // and a parameter without items counts as no sidechain.
        const int m =
            items < 1
                ? 0
                : std::clamp(static_cast<int>(GetParamValue(scId) * static_cast<float>(items)), 0, items - 1);
        if (m == 0 || !PointOwn(kFirstSidechainAmount, CellId(mFirstSidechainAmountId, s, dest)))
            continue;
        const std::uint32_t amountId = GetParamIdAt(kFirstSidechainAmount);
        // The sidechain amount is judged in plain units, where 0 means no effect, so the
        // normalised value has to go through the parameter's own mapping first.
        const float plain =
            GetParameterController(amountId)->GetMapping().NormalizedToPlain(GetParamValue(amountId));
        // The selector may offer more items than there are sources, so the index is checked before
        // it is used on flags.
        if (plain != 0.0f && static_cast<std::size_t>(m - 1) < mNbSrcs)
            flags[static_cast<std::size_t>(m - 1)] = 1;
    }
    for (std::size_t s = 0; s < mNbSrcs; ++s)
        mSrcAssignedSignal(flags[s], static_cast<int>(s));
}

// ---------------------------------------------------------------------------
// Mouse and timers

void ModulationManager::MouseEntered(SmartComponent* component, const juce::MouseEvent&)
{
    // Records what is under the mouse and starts a timer instead of changing the display at once,
    // so sweeping across widgets doesn't re-point bindings at each step. Starting a timer that is
    // already running restarts its delay. The order of the searches matters: source buttons, then
    // amount knobs, then destinations.
    DeclarativeUI::GuardGuiCallback("MouseEntered", GetListenerName(),
                                    [&]
                                    {
                                        if (component == nullptr)
                                            return;
                                        for (const ModSrcEntry& entry : mSrcs)
                                            if (entry.button != nullptr && entry.button == component)
                                            {
                                                mHoveredSrc = static_cast<std::int64_t>(entry.index);
                                                startTimer(kSrcHoverTimer, kHoverTimerMs);
                                                return;
                                            }
                                        for (const ModSrcEntry& entry : mSrcs)
                                            if (entry.amount == component)
                                            {
                                                // An amount knob belongs to a cell only while a
                                                // destination is selected; without one there is no
                                                // pair to preview.
                                                if (mCurrentDest == -1)
                                                    return;
                                                mHoveredSrc = static_cast<std::int64_t>(entry.index);
                                                mHoveredDest = mCurrentDest;
                                                startTimer(kSrcOnDestTimer, kHoverTimerMs);
                                                return;
                                            }
                                        // A selected destination pins the display, so hovering
                                        // others is ignored until it is deselected.
                                        if (mCurrentDest != -1)
                                            return;
                                        for (const ModDestEntry& entry : mDests)
                                            if (entry.component == component || entry.select == component)
                                            {
                                                mHoveredDest = static_cast<std::int64_t>(entry.index);
                                                startTimer(kDestHoverTimer, kHoverTimerMs);
                                                return;
                                            }
                                    });
}

// Clears the hover state and restarts the delay, after which timerCallback falls back to the
// selection. Entering a neighbouring widget before the delay ends sets a new hover index, so the
// display goes straight to the neighbour without first showing the selection.
void ModulationManager::MouseExited(SmartComponent* component, const juce::MouseEvent&)
{
    DeclarativeUI::GuardGuiCallback("MouseExited", GetListenerName(),
                                    [&]
                                    {
                                        if (component == nullptr)
                                            return;
                                        for (const ModSrcEntry& entry : mSrcs)
                                            if (entry.button != nullptr && entry.button == component)
                                            {
                                                if (mHoveredSrc != -1)
                                                {
                                                    mHoveredSrc = -1;
                                                    startTimer(kSrcHoverTimer, kHoverTimerMs);
                                                }
                                                return;
                                            }
                                        for (const ModSrcEntry& entry : mSrcs)
                                            if (entry.amount == component)
                                            {
                                                mHoveredSrc = -1;
                                                // The knob's preview came from kSrcOnDestTimer, but
                                                // the way back goes through kSrcHoverTimer, whose
                                                // branch for "nothing hovered" restores the selected
                                                // source.
                                                startTimer(kSrcHoverTimer, kHoverTimerMs);
                                                return;
                                            }
                                        if (mCurrentDest != -1)
                                            return;
                                        for (const ModDestEntry& entry : mDests)
                                            if (entry.component == component || entry.select == component)
                                            {
                                                if (mHoveredDest != -1)
                                                {
                                                    mHoveredDest = -1;
                                                    startTimer(kDestHoverTimer, kHoverTimerMs);
                                                }
                                                return;
                                            }
                                    });
}

void ModulationManager::timerCallback(int timerId)
{
    DeclarativeUI::GuardGuiCallback("timerCallback", GetListenerName(),
                                    [&]
                                    {
                                        // JUCE timers repeat until stopped, so stopping before the
                                        // work turns each one into a single delayed action.
                                        stopTimer(timerId);
                                        switch (timerId)
                                        {
                                        case kSrcHoverTimer:
                                            if (mHoveredSrc == -1)
                                            {
                                                mFocusedSrcSignal(static_cast<int>(mCurrentSrc + 1));
                                                // Calling the change handler with the source
                                                // selector's id replays the selection path: it
                                                // decodes the parameter again and re-points the
                                                // destinations that the hover had moved to another
                                                // source.
                                                OnParameterChanged(GetParamIdAt(kCurrentSrc));
                                            }
                                            else
                                            {
                                                mFocusedSrcSignal(static_cast<int>(mHoveredSrc + 1));
                                                ShowSource(mHoveredSrc, -1);
                                            }
                                            break;
                                        case kDestHoverTimer:
                                            // With neither a selection nor a hover this passes -1,
                                            // which clears the source colours and signals after
                                            // the mouse has left.
                                            ShowDestination(mCurrentDest != -1 ? mCurrentDest : mHoveredDest);
                                            break;
                                        case kSrcOnDestTimer:
                                            // The mouse may have left the knob before the delay
                                            // ended, and then mHoveredSrc is already -1 and no
                                            // preview is due.
                                            if (mHoveredSrc != -1 && mHoveredDest != -1)
                                            {
                                                mFocusedSrcSignal(static_cast<int>(mHoveredSrc + 1));
                                                ShowSource(mHoveredSrc, mHoveredDest);
                                            }
                                            break;
                                        default:
                                            break;
                                        }
                                    });
}

// Handles two separate clicks. Clicking a destination's component while a source is selected
// enforces onlyOneSrc, and a popup click on its select widget opens the removal menu. A component
// match ends the handling, so a widget registered in both roles doesn't reach the menu.
void ModulationManager::ComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    DeclarativeUI::GuardGuiCallback(
        "ComponentClicked", GetListenerName(),
        [&]
        {
            if (component == nullptr)
                return;
            const auto dest =
                std::find_if(mDests.begin(), mDests.end(),
                             [component](const ModDestEntry& entry) { return entry.component == component; });
            if (dest != mDests.end())
            {
                if (!dest->onlyOneSrc || mCurrentSrc == -1 || mNbSrcs == 0)
                    return;
                const float neutral = NeutralAmountOf(dest->index);
                // Resets the amounts of the other sources and leaves the selected one alone: with
                // 4 sources and source 2 selected, cells 0, 1 and 3 go to neutral.
                for (std::size_t t = 0; t < mNbSrcs; ++t)
                    if (static_cast<std::int64_t>(t) != mCurrentSrc &&
                        PointOwn(kFirstAmount, CellId(mFirstAmountId, t, dest->index)))
                        SetOwn(kFirstAmount, false, neutral);
                return;
            }
            // A popup click is the right button, or the left one with control held.
            if (!mAllowRmPopup || !(event.mods.isRightButtonDown() || event.mods.isCtrlDown()))
                return;
            const auto select =
                std::find_if(mDests.begin(), mDests.end(),
                             [component](const ModDestEntry& entry) { return entry.select == component; });
            if (select != mDests.end())
                RunRemovalPopup(select->index, *component);
        });
}

// Builds the menu together with the list that gives its item ids meaning: id i + 1 removes
// sources[i], and one id past the end removes them all. For sources 0 and 3, id 1 removes source
// 0, id 2 removes source 3 and id 3 is "Remove All".
ModulationManager::RemovalMenu ModulationManager::BuildRemovalMenu(std::size_t dest,
                                                                   juce::LookAndFeel* lookAndFeel)
{
    RemovalMenu result;
    const float neutral = NeutralAmountOf(dest);
    for (const ModSrcEntry& entry : mSrcs)
        if (std::find(result.sources.begin(), result.sources.end(), entry.index) == result.sources.end() &&
            PointOwn(kFirstAmount, CellId(mFirstAmountId, entry.index, dest)) &&
            OwnValue(kFirstAmount) != neutral)
            result.sources.push_back(entry.index);
    result.menu.setLookAndFeel(lookAndFeel);
    if (result.sources.empty())
    {
        // JUCE reserves id 0 for a dismissed menu, so ids start at 1. This entry is disabled, and
        // the callback ignores results when its source list is empty.
        result.menu.addItem(1, "No modulation assigned", false);
        return result;
    }
    result.menu.addSectionHeader("Modulators");
    const std::vector<std::string> items = GetParameterController(GetParamIdAt(kCurrentSrc))->GetItemNames();
    for (std::size_t i = 0; i < result.sources.size(); ++i)
    {
        // The selector's item names begin with the "none" entry, hence the shift by one. A source
        // without a name still gets its entry, so the ids stay aligned with the list.
        const std::size_t item = result.sources[i] + 1;
        result.menu.addItem(static_cast<int>(i + 1),
                            "Remove " + (item < items.size() ? items[item] : std::string()));
    }
    if (result.sources.size() > 1)
    {
        result.menu.addSeparator();
        result.menu.addItem(static_cast<int>(result.sources.size() + 1), "Remove All");
    }
    return result;
}

// Builds the handler for a result that can arrive long after the menu was opened. It holds the
// manager and widget weakly, since either may be gone by then, and keeps its own copy of the
// source list so that ids still mean what the menu displayed even if amounts have changed since.
std::function<void(int)> ModulationManager::RemovalMenuCallback(std::size_t dest, SmartComponent* select,
                                                                std::vector<std::size_t> sources)
{
    std::weak_ptr<ModulationManager*> lifetime = mLifetime;
    juce::Component::SafePointer<SmartComponent> widget(select);
    return [lifetime, widget, dest, sources](int result)
    {
        const auto alive = lifetime.lock();
        if (!alive || widget == nullptr || sources.empty() || result <= 0)
            return;
        ModulationManager& manager = **alive;
        SmartComponent* component = widget.getComponent();
        // The widget can outlive its registration or serve another destination by now; acting on
        // the old index would then clear cells the user no longer sees.
        const bool stillSelects = std::any_of(manager.mDests.begin(), manager.mDests.end(),
                                              [component, dest](const ModDestEntry& entry)
                                              { return entry.select == component && entry.index == dest; });
        if (!stillSelects)
            return;
        const auto r = static_cast<std::size_t>(result);
        DeclarativeUI::GuardGuiCallback("RemovalMenu", manager.GetListenerName(),
                                        [&]
                                        {
                                            // "Remove All" exists only for two or more sources.
                                            // With a single source, result 2 matches neither
                                            // branch and nothing is cleared.
                                            if (sources.size() > 1 && r == sources.size() + 1)
                                                manager.ClearSources(dest, sources);
                                            else if (r <= sources.size())
                                                manager.ClearSources(dest, {sources[r - 1]});
                                        });
    };
}

// Selects the destination before the menu opens, then hands the menu and its source list over as a
// matching pair.
void ModulationManager::RunRemovalPopup(std::size_t dest, SmartComponent& select)
{
    if (IsBound(kCurrentDest))
        SetOwn(kCurrentDest, true,
               mNbDests == 0 ? 0.0f : static_cast<float>(dest + 1) / static_cast<float>(mNbDests));
    RemovalMenu removal = BuildRemovalMenu(dest, &select.getLookAndFeel());
    auto callback = RemovalMenuCallback(dest, &select, removal.sources);
    LaunchPopupMenu(removal.menu, juce::PopupMenu::Options().withTargetComponent(&select),
                    std::move(callback));
}

// Returns the cells of the given sources to their resting state: amounts to neutral, activation to
// 1, sidechain choice to item 0, "none". Blocks that aren't bound are passed over. The writes use
// notify false, so the closing ShowDestination is what brings colours and assigned signals up to
// date.
void ModulationManager::ClearSources(std::size_t dest, const std::vector<std::size_t>& sources)
{
    const float neutral = NeutralAmountOf(dest);
    for (std::size_t s : sources)
    {
        if (PointOwn(kFirstAmount, CellId(mFirstAmountId, s, dest)))
            SetOwn(kFirstAmount, false, neutral);
        if (IsBound(kFirstActivated) && PointOwn(kFirstActivated, CellId(mFirstActivatedId, s, dest)))
            SetOwn(kFirstActivated, false, 1.0f);
        if (IsBound(kFirstSidechain) && PointOwn(kFirstSidechain, CellId(mFirstSidechainId, s, dest)))
            SetOwn(kFirstSidechain, false, 0.0f);
        if (IsBound(kFirstSidechainAmount) &&
            PointOwn(kFirstSidechainAmount, CellId(mFirstSidechainAmountId, s, dest)))
            SetOwn(kFirstSidechainAmount, false, neutral);
    }
    ShowDestination(static_cast<std::int64_t>(dest));
}

// Removes registrations that refer to a widget about to disappear, since the entries hold plain
// pointers. Losing a destination's component or select widget drops that destination entry, and
// losing a button drops the source entry.
void ModulationManager::ComponentBeingDeleted(SmartComponent* component)
{
    const auto dest = std::find_if(mDests.begin(), mDests.end(),
                                   [component](const ModDestEntry& entry)
                                   { return entry.component == component || entry.select == component; });
    if (dest != mDests.end())
        mDests.erase(dest);
    const auto src = std::find_if(mSrcs.begin(), mSrcs.end(),
                                  [component](const ModSrcEntry& entry)
                                  { return entry.button != nullptr && entry.button == component; });
    if (src != mSrcs.end())
        mSrcs.erase(src);
    const auto knob =
        std::find_if(mSrcs.begin(), mSrcs.end(),
                     [component](const ModSrcEntry& entry) { return entry.amount == component; });
    // Without its knob a source is still usable through its button, so the entry stays and only
    // the pointer is cleared.
    if (knob != mSrcs.end())
        knob->amount = nullptr;
}

void RegisterModulationManagerActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    // The key is the action name that leads to ModulationManager::Create, so changing it breaks
    // interface descriptions that use it.
    registry.Add("modulationmanager", &ModulationManager::Create);
}

} // namespace Velkaro::JuceVelkaroLib
