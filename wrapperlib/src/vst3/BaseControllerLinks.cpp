// What one parameter edit sets off beyond its own value: the part-slot
// links of the host controller parameters and the panic control (kept by
// ControllerParamLinks), the transfer switches of a held hardware tab, the
// all-sounds-off pulse of a MIDI channel change; the reactions of the macro
// mapping manager are MappingReactions'.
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

const std::unordered_multimap<std::uint32_t, ParamLink>& BaseController::GetParamLinks() const
{
    return mParamLinks.GetParamLinks();
}

void BaseController::GetLinkedParamIds(std::uint32_t id, std::vector<std::uint32_t>& ids)
{
    mParamLinks.GetLinkedParamIds(id, ids);
}

} // namespace Velkaro::WrapperLib
