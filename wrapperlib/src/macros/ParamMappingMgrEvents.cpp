// How the mapping manager follows its reserved parameters: the connected
// controller keyboard, map-assign mode, MIDI learn, the macro being edited,
// the part shown by the mapping editor and the keyboard's three slot
// buttons.
#include "wrapperlib/src/macros/ParamMappingMgr.h"

#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/interfaces/IUndoSystem.h"
#include "wrapperlib/src/macros/MacroContentPanel.h"
#include "wrapperlib/src/macros/ParamSelector.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/ReservedParamNames.h"

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <string>

namespace Velkaro::WrapperLib
{

// A null result only skips the browser's part: a tab change still loads its slot, and a released
// slot button falls back to sending the current tab again.
JuceVelkaroLib::PresetBrowserController* ParamMappingMgr::FindBrowserController() const
{
    if (mPresetManager == nullptr)
        return nullptr;
    if (mPresetManager->HasPresetBrowserController())
        return &mPresetManager->GetPresetBrowserController();
    // Thrown at the one who set the parameter (a host, a controller) this
    // would end the plug-in: the mapping goes on without the browser.
    GetLogger().Log("internal", CLog::Error, "The preset Browser Controller hasn't been created yet");
    return nullptr;
}

// Cuts the 0 to 1 range into thirds by truncation. OnSlotButton writes 0, 0.5 and 1 for its
// buttons: 0.5 * 3 = 1.5 gives tab 1, and 1 * 3 = 3 is held at tab 2. Negative values end at tab
// 0.
uint32_t ParamMappingMgr::MappingTabOfValue(const ParamValue& value)
{
    const auto third = static_cast<int64_t>(value.GetFloat() * 3.0f);
    return third > 1 ? 2u : (third == 1 ? 1u : 0u);
}

// Calling this twice with true adds no second listener, since parameters that already have this
// one are passed over. Removal works from the ids recorded while adding, so it does not look up
// the reserved parameters again.
void ParamMappingMgr::RegisterReservedListeners(bool on)
{
    if (mParamManager == nullptr)
        return;
    if (!on)
    {
        for (const uint32_t id : mListenedIds)
            mParamManager->GetParamInterface(id).RemoveListener(this);
        mListenedIds.clear();
        return;
    }
    const auto listen = [&](BaseParameter* param)
    {
        if (param == nullptr || param->HasListener(this))
            return;
        param->AddListener(this);
        mListenedIds.push_back(param->GetId());
    };
    for (const std::size_t index :
         {std::size_t{ReservedParamNames::kMapAssignModeOn},
          std::size_t{ReservedParamNames::kMapControllerTab}, std::size_t{ReservedParamNames::kMacroEdited}})
        listen(FindReservedParam(index));
    // Only the first button is looked up as reserved. The others are expected at the ids right
    // after it, which is also how ParamChanged turns an id back into a button number.
    if (BaseParameter* first = FindReservedParam(ReservedParamNames::kControllerTabSelect1))
        for (uint32_t b = 0; b < kSlotCount; ++b)
        {
            // Caught per button, so one missing id does not keep the remaining buttons from being
            // followed.
            try
            {
                listen(&mParamManager->GetParamInterface(first->GetId() + b));
            }
            catch (const std::exception&)
            {
                // Logged when the configuration was read.
            }
        }
    for (const std::size_t index :
         {std::size_t{ReservedParamNames::kMidiAssign}, std::size_t{ReservedParamNames::kMidiControllerName}})
        if (mParamManager->HasReservedInternalParam(static_cast<uint32_t>(index), 0))
            listen(&mParamManager->GetReservedInternalParamInterface(static_cast<uint32_t>(index), 0));
}

// Tests the reserved parameters first; only a change that none of those branches returns on gets
// to the watched-target test at the end. Changes with the MIDI takeover or macro origin are
// dropped before all of this, even for reserved parameters.
void ParamMappingMgr::ParamChanged(uint32_t id, const ParamValue& value, int32_t origin)
{
    if (origin == MidiTakeoverOrigin || origin == MacroOrigin || mParamManager == nullptr)
        return;
    const auto isInternal = [&](std::size_t index)
    {
        return mParamManager->HasReservedInternalParam(static_cast<uint32_t>(index), 0) &&
               mParamManager->GetReservedInternalParamInterface(static_cast<uint32_t>(index), 0).GetId() ==
                   id;
    };
    const auto idOf = [&](std::size_t index)
    {
        const BaseParameter* param = FindReservedParam(index);
        return param == nullptr ? kNoParam : static_cast<int32_t>(param->GetId());
    };
    const auto is = [&](std::size_t index)
    {
        const int32_t reserved = idOf(index);
        // The marker is tested before the cast, so an absent reserved parameter cannot match an id
        // equal to the converted marker.
        return reserved != kNoParam && id == static_cast<uint32_t>(reserved);
    };

    if (isInternal(ReservedParamNames::kMidiControllerName))
    {
        // A name change during a preset load or a GUI rebuild is consumed without updating the
        // macros. Otherwise the flag marks the update as coming from the controller for the length
        // of the call.
        if (origin != PresetLoadOrigin && !mGuiRebuild)
        {
            mUpdatingFromController = true;
            UpdateMacrosFromParameters(0);
            mUpdatingFromController = false;
        }
        return;
    }
    if (is(ReservedParamNames::kMapAssignModeOn))
    {
        if (value.IsFloat() && value.GetFloat() > 0.0f)
        {
            // Map-assign mode and MIDI learn exclude each other.
            const auto write = [&](std::size_t index, float number)
            {
                if (!mParamManager->HasReservedInternalParam(static_cast<uint32_t>(index), 0))
                    return;
                ParamValue v(number);
                mParamManager->SetParamValue(
                    InternalOrigin,
                    mParamManager->GetReservedInternalParamInterface(static_cast<uint32_t>(index), 0).GetId(),
                    v);
            };
            // If this write comes back here as a change, its 0 fails the test for values above 0
            // in the learn branch below, so ending learn does not close the mapping edit.
            write(ReservedParamNames::kMidiAssign, 0.0f);
            write(ReservedParamNames::kCurrentParamIdSelectedForMidiCCAssignment, -1.0f);
            BeginAssign(static_cast<uint32_t>(kNoParam));
        }
        // Stored before the selectors are signalled, because EmitMapAssignModeToSelectors reads
        // the member.
        mMapAssignMode = value.GetFloat() > 0.0f;
        EmitMapAssignModeToSelectors();
        return;
    }
    // Only origins from kFirstListenerId upwards count as an edit. This branch does not return, so
    // the change also runs through the tests below.
    if (is(ReservedParamNames::kMacroEdited) && origin >= static_cast<int32_t>(kFirstListenerId))
    {
        if (mPresetManager != nullptr)
            mPresetManager->IncrementUsageStatistic("Macro", "Edit");
        SetCurrentMapAssignTarget(kNoParam);
        if (mMacroPanel != nullptr)
            mMacroPanel->RefreshContent();
    }
    // The other half of the exclusion: switching learn on ends the mapping edit. Switching it off
    // needs nothing here.
    if (isInternal(ReservedParamNames::kMidiAssign) && value.IsFloat() && value.GetFloat() > 0.0f)
    {
        SetMappingEditParam(false);
        if (mMacroPanel != nullptr)
            mMacroPanel->RefreshMacroRowsVisibility();
        return;
    }
    if (is(ReservedParamNames::kMapControllerTab))
    {
        if (origin == PresetLoadOrigin || mGuiRebuild)
            return;
        const uint32_t tab = MappingTabOfValue(value);
        // This also ends the echo of the resend in OnSlotButton: writing 0.5 again while tab 1 is
        // shown gives tab 1, and nothing is reloaded.
        if (tab == mCurrentTab)
            return;
        // Both move together and before the refreshes below, since queries such as
        // GetAllMappingEntries read mCurrentSlot.
        mCurrentTab = mCurrentSlot = tab;
        LoadCurrentSlot(InternalOrigin, false, false, 0, false);
        if (JuceVelkaroLib::PresetBrowserController* browser = FindBrowserController())
            browser->OnMappingTabChanged(tab);
        if (mMacroPanel != nullptr)
            mMacroPanel->RefreshContent();
        SetMappingEditParam(false);
        return;
    }
    const int32_t tabId = idOf(ReservedParamNames::kMapControllerTab);
    const int32_t firstButton = idOf(ReservedParamNames::kControllerTabSelect1);
    // The lower bound is tested before the subtraction, which would wrap around for a smaller
    // unsigned id. With the first button at id 500, id 502 is button 2. The tab parameter must
    // exist too, as OnSlotButton reads and writes it.
    if (tabId != kNoParam && firstButton != kNoParam && value.IsFloat() &&
        id >= static_cast<uint32_t>(firstButton) && id - static_cast<uint32_t>(firstButton) < kSlotCount)
    {
        OnSlotButton(id - static_cast<uint32_t>(firstButton), value.GetFloat(), static_cast<uint32_t>(tabId));
        return;
    }
    // A target the rows drive, moved from outside the mappings (the host,
    // a controller keyboard, the editor, an undo or redo of such a move):
    // the new total splits into base and contributions again, so the next
    // macro move starts from it.
    const WrapperLib::IUndoSystem* undo =
        mPresetManager != nullptr ? mPresetManager->GetUndoSystem() : nullptr;
    // An internal write counts only while the undo system applies a step outside a preset load or
    // GUI rebuild. The preset manager needs no null test of its own here, since a non-null undo
    // system came from it.
    const bool undoing = origin == InternalOrigin && undo != nullptr && undo->IsApplying() &&
                         !mPresetManager->IsLoading() && !mGuiRebuild;
    if ((origin == HostOrigin || origin == MidiControllerOrigin ||
         origin >= static_cast<int32_t>(kFirstListenerId) || undoing) &&
        IsWatchedTarget(id))
        SetBaseValueFromTotal(origin, id, value);
}

// Sends one signal per selector for each record of the current slot, so a source with several rows
// is signalled several times. When the mode ends, each selector gets its own defined state back.
void ParamMappingMgr::EmitMapAssignModeToSelectors()
{
    for (const MappingRecord& record : GetAllMappingEntries())
    {
        const auto selectors = mSelectors.find(record.source);
        if (selectors == mSelectors.end())
            continue;
        // A copy: a signal's receiver may add or remove selectors.
        const std::vector<ParamSelector*> list = selectors->second;
        for (ParamSelector* selector : list)
            selector->Emit(ParamSelector::kParamDefined,
                           mMapAssignMode || selector->IsParamDefined() ? 1 : 0);
    }
}

// A value of 1 is a press and 0 a release. The slot is chosen at the release, so that a second
// button or a transfer during the hold can still cancel the choice.
void ParamMappingMgr::OnSlotButton(uint32_t button, float value, uint32_t tabId)
{
    const auto resend = [&]
    {
        // Whatever shows the tab, the keyboard's lights included, shows it
        // again.
        ParamValue current = mParamManager->GetParamInterface(tabId).GetValue();
        mParamManager->SetParamValue(InternalOrigin, tabId, current);
    };
    if (mMapAssignMode)
    {
        GetLogger().Log("gui", CLog::Notice, "Cannot process hw event to select slot : mapping in progress");
        resend();
        return;
    }
    if (value == 1.0f)
    {
        SetSlotButtonHeld(button, true);
        resend();
        return;
    }
    if (value != 0.0f)
    {
        resend();
        return;
    }
    // A release without a recorded press selects nothing, for example when the press came during
    // map-assign mode and the release after it.
    if (!IsSlotButtonHeld(button))
        return;
    mSlots[button].mButtonHeld = false;
    mTransferIds.clear();
    // Example: buttons 0 and 1 are held as a combination. Releasing 0 keeps the flags because 1 is
    // still down; releasing 1 clears them, and neither release selects a slot.
    if (mButtonsCombined || mTransferDuringHold)
    {
        // A press of both part buttons, or one during which parameters were
        // transferred, selects nothing up to its last release; then the
        // next press starts afresh, whichever of the two it was.
        if (!mSlots[0].mButtonHeld && !mSlots[1].mButtonHeld && !mSlots[2].mButtonHeld)
            mButtonsCombined = mTransferDuringHold = false;
        resend();
        return;
    }
    if (JuceVelkaroLib::PresetBrowserController* browser = FindBrowserController())
    {
        std::string text;
        // Raised only around the browser call; the catch lowers it before passing the exception
        // on, so a failed selection does not leave it set.
        mSlotSelectPending = true;
        bool selected = false;
        try
        {
            selected = browser->SelectSlotFromHardware(mCurrentTab, button, text);
        }
        catch (...)
        {
            mSlotSelectPending = false;
            throw;
        }
        mSlotSelectPending = false;
        if (selected)
        {
            GetLogger().Log("gui", CLog::Info, "Process hw event to select slot - idx = ", button);
            // The slot is not switched here. The written value reaches ParamChanged through the
            // listener, and its tab branch loads the slot: button 2 writes 1.0, which
            // MappingTabOfValue reads as tab 2.
            ParamValue tab(static_cast<float>(button) * 0.5f);
            mParamManager->SetParamValue(InternalOrigin, tabId, tab);
            if (!text.empty())
                mPresetManager->ShowHardwareDisplayText(text);
            return;
        }
    }
    // Reached without a browser controller or when it selected nothing: the tab stays, and the
    // keyboard is told so.
    resend();
}

} // namespace Velkaro::WrapperLib
