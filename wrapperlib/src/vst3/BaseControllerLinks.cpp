// What one parameter edit sets off beyond its own value: the part-slot
// links of the host controller parameters and the panic control (kept by
// ControllerParamLinks), the transfer switches of a held hardware tab, the
// all-sounds-off pulse of a MIDI channel change, and the reactions of the
// macro mapping manager.
#include "wrapperlib/src/vst3/BaseController.h"

#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/speech/ITextToSpeechManager.h"

#include "wrapperlib/src/actions/PolyLimiter.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/Preferences.h"

#include "basictools/Log.h"

#include <string>

namespace Velkaro::WrapperLib
{
namespace
{

// Tab 0 is Live, 1 and 2 the part tabs.
constexpr std::uint32_t kLiveTab = 0;

} // namespace

void BaseController::FollowTransfersAndLinks(std::uint32_t c, std::uint32_t p,
                                             const ParamDescriptor& descriptor, const ParamValue& v)
{
    if (mParamMappingMgr.IsTabHeld(kLiveTab))
        return;
    const bool part1 = mParamMappingMgr.IsTabHeld(1);
    const bool part2 = mParamMappingMgr.IsTabHeld(2);
    if (part1 || part2)
    {
        // A held part tab turns the edit into a toggle of that part's
        // transfer switch for the parameter, once per tab gesture (both
        // parts' switches when both tabs are held).
        std::vector<std::uint32_t> transfers;
        for (const std::uint32_t part : {1u, 2u})
            if (mParamMappingMgr.IsTabHeld(part))
                if (const auto transfer = FindSlotParamId(
                        mDescProxy, 0, "SlotTransfer" + std::to_string(part) + "_" + descriptor.mName))
                    transfers.push_back(*transfer);
        if (transfers.empty() || mParamMappingMgr.AddTransferredId(p))
            return;
        mParamMappingMgr.SetTabGestureConsumed(true);
        float lastValue = 0.0f;
        for (const std::uint32_t transfer : transfers)
        {
            ParamValue flipped(1.0f - mParamLinks.ReadLinkSwitch(transfer));
            SetParamValue(InternalOrigin, transfer, flipped);
            lastValue = mParamLinks.ReadLinkSwitch(transfer);
        }
        const std::string prefix = part1 && part2 ? "Part 1 & 2 : " : (part1 ? "Part 1 " : "Part 2 ");
        const std::string state = lastValue == 1.0f ? "On" : "Off";
        ShowHardwareDisplayText(descriptor.mDisplayName + ":\n" + prefix + state);
        // Spoken as well when speech is on; without a browser controller
        // there is nothing to speak through.
        if (mPresetManager != nullptr && mPresetManager->HasPresetBrowserController())
            mPresetManager->GetPresetBrowserController().GetTextToSpeechManager().Speak(
                descriptor.mDisplayName + prefix + state);
        return;
    }
    std::vector<std::uint32_t> linked;
    GetLinkedParamIds(p, linked);
    for (const std::uint32_t target : linked)
    {
        ParamValue copy = v;
        SetParamValue(c, target, copy);
    }
}

void BaseController::PulseAllSoundsOffOnChannelChange(std::uint32_t c, std::uint32_t p)
{
    if (c < kFirstListenerId)
        return;
    const std::int64_t channel = mHostingParams.GetMidiChannelParamId();
    if (channel == -1 || static_cast<std::uint32_t>(channel) != p)
        return;
    const auto allSoundsOff = FindSlotParamId(mDescProxy, 0, "VST3_CtrlAllSoundsOff");
    if (!allSoundsOff)
        return;
    // Notes held on the old channel would never hear their note-offs.
    for (const float pulse : {1.0f, 0.0f})
    {
        ParamValue value(pulse);
        SetParamValue(InternalOrigin, *allSoundsOff, value);
    }
    // Nor would the keyboard display let go of them.
    for (std::uint32_t note = 0; note < 128; ++note)
        SendKeyboardNote(note, false, false);
}

void BaseController::SendKeyboardNote(std::uint32_t note, bool press, bool force)
{
    const std::int32_t first = mReservedRows.Ids(0)[ReservedParamNames::kKeyboardNote1];
    if (first == -1 || note > 127)
        return;
    const std::uint32_t id = static_cast<std::uint32_t>(first) + note;
    if (!press && !force)
    {
        // A key that is not sounding needs no release.
        BaseParameter* param = FindParameter(id);
        if (param == nullptr || (param->GetValue().IsFloat() && param->GetValue().GetFloat() == 0.0f))
            return;
    }
    BeginEdit(InternalOrigin, id);
    ParamValue value(press ? kKeyboardPressVelocity : 0.0f);
    SetParamValue(InternalOrigin, id, value);
    EndEdit(InternalOrigin, id);
}

void BaseController::ApplyMappingReactions(std::uint32_t c, std::uint32_t p,
                                           const ParamDescriptor& descriptor, const ParamValue& v)
{
    if (c == HostStateOrigin || c == PresetLoadOrigin || c == MidiTakeoverOrigin || c == MacroOrigin ||
        c == MacroTargetOrigin)
        return;
    // A macro moves its targets; an edit of a proxy goes on to what it
    // points at, as an edit of that parameter (undo, the host's gesture).
    if (descriptor.mMappable && v.IsFloat())
    {
        if (descriptor.mNbMapping >= 2)
            mParamMappingMgr.SetMacroValue(static_cast<std::int32_t>(c), p, v);
        else
            mParamMappingMgr.SetProxyValue(static_cast<std::int32_t>(c), p, v);
    }
    // What the audio thread reads of the mappings follows every change of a
    // row's companion, a source or a target made here, once the targets
    // have moved with it: a target's base is its value without the rows.
    if (descriptor.mMappable || descriptor.mIsMappingParam || descriptor.mIsMappingAmountParam ||
        descriptor.mIsMappingAmountEnvParam || descriptor.mIsMappingMinValueParam ||
        descriptor.mIsMappingMaxValueParam)
        mParamMappingMgr.RefreshPublished();
    else if (v.IsFloat() && mParamMappingMgr.IsWatchedTarget(p))
    {
        // The manager hears the change of a target its rows drive.
        mParamMappingMgr.ParamChanged(p, v, static_cast<std::int32_t>(c));
        mParamMappingMgr.RefreshPublishedTarget(p, v.GetFloat());
    }
    // A line's amount, envelope or range edited by the user (or restored):
    // the range becomes the amount again and the target follows,
    // before a base or total value of the same row is applied over it.
    if (descriptor.mIsMappingAmountParam || descriptor.mIsMappingAmountEnvParam ||
        descriptor.mIsMappingMinValueParam || descriptor.mIsMappingMaxValueParam)
        mParamMappingMgr.OnMappingLineParamChanged(static_cast<std::int32_t>(c), p);
    // A line's base or total value goes to the target of that line of its
    // mappable.
    if (descriptor.mIsMappingBaseValueParam || descriptor.mIsMappingTotalValueParam)
    {
        std::uint32_t mapped = 0;
        if (descriptor.mMappingIndex >= 0 &&
            mParamMappingMgr.ResolveMappingByName(descriptor.mMappableParamName, mapped,
                                                  static_cast<std::uint32_t>(descriptor.mMappingIndex)))
        {
            ParamValue copy = v;
            SetParamValue(c, mapped, copy);
        }
    }
    // A renamed macro keeps its mappings: only the names are refreshed.
    if (descriptor.mIsMacroNameParam)
        mParamMappingMgr.OnMacroNameParamChanged(p);
}

bool BaseController::LimitVoices(std::uint32_t slot, std::uint32_t p, ParamValue& v) const
{
    if (slot >= kSlotCount)
        return false;
    const PolyLimiter* limiter = mSlotActions[slot].mPolyLimiter.get();
    if (limiter == nullptr || limiter->GetMaxVoices() <= 0 || limiter->GetLimitedValue() < 0.0f ||
        limiter->GetPolyParam() != p)
        return false;
    v = ParamValue(limiter->GetLimitedValue());
    return true;
}

bool BaseController::IsDrivenThroughMappings(std::uint32_t c, std::uint32_t slot, std::uint32_t p) const
{
    if (c < kFirstListenerId || slot == 0)
        return false;
    return !mParamMappingMgr.GetAllMappablesAndAmountsForMapped(p).empty();
}

const std::unordered_multimap<std::uint32_t, ParamLink>& BaseController::GetParamLinks() const
{
    return mParamLinks.GetParamLinks();
}

void BaseController::GetLinkedParamIds(std::uint32_t id, std::vector<std::uint32_t>& ids)
{
    mParamLinks.GetLinkedParamIds(id, ids);
}

} // namespace Velkaro::WrapperLib
