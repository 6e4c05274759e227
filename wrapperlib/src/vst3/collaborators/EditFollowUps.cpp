/*
 * Carries out what follows from a parameter edit, through the callbacks in mCalls rather than by
 * changing parameters itself. An edit goes first to the held tabs: Live stops it, a part tab turns
 * it into a transfer toggle, and with none held its value is copied to the linked parameters. The
 * channel-change pulse and the voice limit are separate entry points that share only the object
 * references in mParts. LimitVoices alone makes no callback: it rewrites the caller's value and
 * reports that it did.
 */
#include "wrapperlib/src/vst3/collaborators/EditFollowUps.h"

#include "wrapperlib/src/actions/PolyLimiter.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/vst3/collaborators/ControllerParamLinks.h"
#include "wrapperlib/src/vst3/collaborators/HostingParamViews.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/speech/ITextToSpeechManager.h"

#include <vector>

namespace Velkaro::WrapperLib
{
namespace
{

// Tab 0 is Live, 1 and 2 the part tabs.
constexpr std::uint32_t kLiveTab = 0;

} // namespace

void EditFollowUps::FollowTransfersAndLinks(std::uint32_t c, std::uint32_t p,
                                            const ParamDescriptor& descriptor, const ParamValue& v)
{
    // Live is tested first, so it wins over a part tab held at the same time.
    if (mParts.mappings.IsSlotButtonHeld(kLiveTab))
        return;
    const bool part1 = mParts.mappings.IsSlotButtonHeld(1);
    const bool part2 = mParts.mappings.IsSlotButtonHeld(2);
    if (part1 || part2)
    {
        // The return holds even when the toggle finds no switch or was already done, so links are
        // not followed while a part tab is held.
        ToggleHeldPartTransfers(p, descriptor, part1, part2);
        return;
    }
    std::vector<std::uint32_t> linked;
    mParts.links.GetLinkedParamIds(p, linked);
    for (const std::uint32_t target : linked)
    {
        // setValue takes a non-const reference, so each target gets its own copy and a change made
        // to one cannot reach the next.
        ParamValue copy = v;
        mCalls.setValue(c, target, copy);
    }
}

void EditFollowUps::ToggleHeldPartTransfers(std::uint32_t p, const ParamDescriptor& descriptor, bool part1,
                                            bool part2)
{
    // A held part tab turns the edit into a toggle of that part's
    // transfer switch for the parameter, once per tab gesture (both
    // parts' switches when both tabs are held).
    std::vector<std::uint32_t> transfers;
    for (const std::uint32_t part : {1u, 2u})
        if (mParts.mappings.IsSlotButtonHeld(part))
            if (const auto transfer = FindSlotParamId(
                    mParts.descriptors, 0, "SlotTransfer" + std::to_string(part) + "_" + descriptor.mName))
                transfers.push_back(*transfer);
    // The order matters: a parameter without a transfer switch never reaches AddUniqueId, and a
    // true result from it ends the call before anything is flipped.
    if (transfers.empty() || mParts.mappings.AddUniqueId(static_cast<std::int32_t>(p)))
        return;
    mParts.mappings.SetSlotTransferDone(true);
    float lastValue = 0.0f;
    for (const std::uint32_t transfer : transfers)
    {
        // The switch is inverted as 1 - value, so 0 becomes 1 and 1 becomes 0. It is read again
        // after the set, so the text reports what the switch then holds.
        ParamValue flipped(1.0f - mParts.links.ReadLinkSwitch(transfer));
        mCalls.setValue(InternalOrigin, transfer, flipped);
        lastValue = mParts.links.ReadLinkSwitch(transfer);
    }
    const std::string prefix = part1 && part2 ? "Part 1 & 2 : " : (part1 ? "Part 1 " : "Part 2 ");
    const std::string state = lastValue == 1.0f ? "On" : "Off";
    mCalls.showDisplayText(descriptor.mDisplayName + ":\n" + prefix + state);
    // Spoken as well when speech is on; without a browser controller
    // there is nothing to speak through.
    const std::unique_ptr<PresetManager>& presets = mParts.presetManager;
    if (presets != nullptr && presets->HasPresetBrowserController())
        presets->GetPresetBrowserController().GetTextToSpeechManager().Speak(descriptor.mDisplayName +
                                                                             prefix + state);
}

void EditFollowUps::PulseAllSoundsOffOnChannelChange(std::uint32_t c, std::uint32_t p)
{
    if (c < kFirstListenerId)
        return;
    const std::int64_t channel = mParts.hosting.GetMidiChannelParamId();
    // The -1 test must come before the cast, which would turn it into 4294967295, a possible value
    // of p.
    if (channel == -1 || static_cast<std::uint32_t>(channel) != p)
        return;
    const auto allSoundsOff = FindSlotParamId(mParts.descriptors, 0, "VST3_CtrlAllSoundsOff");
    if (!allSoundsOff)
        return;
    // Notes held on the old channel would never hear their note-offs.
    for (const float pulse : {1.0f, 0.0f})
    {
        // The second pass puts the control back to 0, so the next channel change can raise it
        // again.
        ParamValue value(pulse);
        mCalls.setValue(InternalOrigin, *allSoundsOff, value);
    }
    // Nor would the keyboard display let go of them.
    for (std::uint32_t note = 0; note < 128; ++note)
        mCalls.releaseKeyboardNote(note);
}

bool EditFollowUps::LimitVoices(std::uint32_t slot, std::uint32_t p, ParamValue& v) const
{
    if (slot >= kSlotCount)
        return false;
    const PolyLimiter* limiter = mParts.actions[slot].mPolyLimiter.get();
    // A limited value of 0 still applies; only a negative one means there is nothing to impose. On
    // each false return v is left as the caller passed it.
    if (limiter == nullptr || limiter->GetMaxVoices() <= 0 || limiter->GetLimitedValue() < 0.0f ||
        limiter->GetPolyParam() != p)
        return false;
    v = ParamValue(limiter->GetLimitedValue());
    return true;
}

} // namespace Velkaro::WrapperLib
