/*
 * Turns control settings and voice parameters into modulation matrix amounts for the block.
 * RouteControls runs first: it places each control's amount in a matrix cell or a depth sum and
 * leaves the amounts and change marks in shared arrays. ApplyVoiceParameterLinks and
 * ApplyVelocityAmounts then add those amounts to their own base values and rewrite just the cells
 * whose inputs are marked. The first two also build the window limits together, so each must run
 * once per block in that order.
 */
#pragma once

// The performance controls' routes through the matrix, the voice-parameter
// links to the shared settings and the velocity amounts.

#include "engine/params/DerivedVoiceValues.h"
#include "engine/voices/KeyboardZoneDetail.h"

#include <algorithm>
#include <cmath>

namespace Velkaro::Processor
{

// Gives the matrix cell a control drives at a destination, or -1 when the control or destination
// lies outside the routable range; callers then write no cell.
template <class TZoneFX>
int32_t KeyboardZoneT<TZoneFX>::ControlEntry(uint32_t control, int32_t destination) noexcept
{
    using namespace detail;
    if (control >= kControlCount || destination < kToPitch || destination > kToEffect)
        return -1;
    uint32_t matrixDestination = kControlDestinations[destination];
    uint32_t source = kControlSources[control];
    if (control == kControlKeyboard && destination == kToCutoff)
    {
        // The keyboard drives the filter through its frequency control.
        matrixDestination = kDestFrequency;
        source = kSourceKeyboardScaled;
    }
    return static_cast<int32_t>(ZoneMods::EntryIndex(matrixDestination, source));
}

// Takes the first value of the control's source row, limited to -1..1, as its value for the whole
// block. Controls up to the keyboard read the current sources, later ones the global rows; a
// missing row counts as 0.
template <class TZoneFX> float KeyboardZoneT<TZoneFX>::ControlSourceValue(uint32_t control) noexcept
{
    using namespace detail;
    ZoneMods& mods = this->template GetMember<kModulations>();
    const float* row = nullptr;
    if (control <= kControlKeyboard)
    {
        const float* const* current = mods.GetCurrentSources();
        row = current != nullptr ? current[kControlSources[control]] : nullptr;
    }
    else if (control < kControlCount)
    {
        row = mods.GetGlobalSourceRow(kControlSources[control]);
    }
    return row != nullptr ? KeyboardZoneTables::ClampFinite(row[0], -1.0f, 1.0f) : 0.0f;
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::RouteControls() noexcept
{
    using namespace KeyboardZoneTables;
    using namespace detail;
    ZoneMods& mods = this->template GetMember<kModulations>();

    const auto mark = [this](int32_t destination)
    {
        if (destination >= 0 && destination <= kMaxControlDestination)
            mChangedDepths |= 1u << destination;
    };
    const auto place = [&](uint32_t control, int32_t destination, float amount)
    {
        // Depth destinations are marked for the summing loop below, on leaving as well as on
        // entering, so the sum a control has left drops its share.
        if (destination >= kFirstDepth && destination <= kLastDepth)
            mark(destination);
        const int32_t entry = ControlEntry(control, destination);
        if (entry < 0)
            return;
        mods.SetAmount(static_cast<uint32_t>(entry), amount);
        // The amount is kept beside the matrix because the link and velocity passes overwrite the
        // cell with their base value plus this amount.
        mCellAmounts[static_cast<uint32_t>(entry)] = amount;
        mChangedCells[static_cast<uint32_t>(entry)] = true;
    };

    // Rebuilt from zero on every call, even with nothing changed, because ApplyVoiceParameterLinks
    // adds to the same two limits afterwards.
    mWindowUpper = 0.0f;
    mWindowLower = 0.0f;
    std::array<float, 5> amounts{};
    for (uint32_t i = 0; i < kControlCount; ++i)
    {
        const uint32_t amountRecord = kVelocityControlAmount + i;
        const uint32_t destinationRecord = kVelocityControlDest + i;
        const float amount = ClampFinite(Plain(amountRecord), -1.0f, 1.0f);
        amounts[i] = amount;
        const int32_t destination = ClampStep(Plain(destinationRecord), 0, kMaxControlDestination);
        if (Changed(destinationRecord))
        {
            // The old cell is zeroed before the new one is written. If both are the same cell, the
            // amount still ends up in it.
            place(i, mControlDest[i], 0.0f);
            place(i, destination, amount);
            mControlDest[i] = destination;
        }
        if (Changed(amountRecord))
            place(i, destination, amount);
        if (mControlDest[i] == kWindowControl)
        {
            // A bipolar control widens both sides whatever its sign: -0.5 gives +0.5 above and
            // -0.5 below. Any other control widens the side of its sign, so -0.5 moves the lower
            // limit alone.
            if (kBipolarControl[i])
            {
                mWindowUpper += std::fabs(amount);
                mWindowLower -= std::fabs(amount);
            }
            else
            {
                mWindowUpper += std::max(amount, 0.0f);
                mWindowLower += std::min(amount, 0.0f);
            }
        }
    }

    // Sums every control routed to a marked depth: values 0.5 and 1 with amounts 0.8 and -0.1 give
    // 0.4 - 0.1 = 0.3. An unmarked depth keeps its last sum.
    for (int32_t t = kFirstDepth; t <= kLastDepth; ++t)
    {
        if ((mChangedDepths >> t & 1u) == 0)
            continue;
        float depth = 0.0f;
        for (uint32_t i = 0; i < kControlCount; ++i)
            if (mControlDest[i] == t)
                depth += ControlSourceValue(i) * amounts[i];
        mControlDepth[static_cast<uint32_t>(t - kFirstDepth)] = depth;
    }
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::ApplyVoiceParameterLinks() noexcept
{
    using namespace KeyboardZoneTables;
    using namespace detail;

    VoiceParams& owned = this->template GetMember<kOwned>();
    VoiceParams& offsets = this->template GetMember<kOffsets>();
    VoiceParams* shared = mSharedVoiceParams;
    const bool linkOn = shared != nullptr && Normalized(kLink) > 0.5f;
    const bool linkChanged = Changed(kLink);
    const VoiceParams::ChangeMask none;
    const VoiceParams::ChangeMask& sharedMask = shared != nullptr ? shared->GetChangeMask() : none;
    const VoiceParams::ChangeMask& offsetMask = offsets.GetChangeMask();
    const VoiceParams::ChangeMask& ownedMask = owned.GetChangeMask();
    static constexpr std::array<uint32_t, 13> kLinkTargets = LinkTargets<KeyboardZoneT>();

    for (uint32_t k = 0; k < kLinkTargets.size(); ++k)
    {
        // While linked, a change to the zone's own value is ignored here; while unlinked, changes
        // to the shared value and the offset are. Switching the link recomputes all thirteen.
        if (linkOn ? !(linkChanged || sharedMask[k] || offsetMask[k]) : !(linkChanged || ownedMask[k]))
            continue;
        const float x = DerivedVoiceValues::ZoneVoiceValue(
            linkOn, linkOn ? shared->GetParameter(k) : 0.0f,
            DerivedVoiceValues::OffsetPlain(offsets.GetParameter(k)), owned.GetParameter(k));
        // This is the same setter outside callers use, so it also marks the zone as touched and
        // clears the owner's still flag.
        this->SetParameter(kLinkTargets[k], x);
        if (k == kLfoRateParameter)
            this->SetParameter(LfoRateSyncedTarget<KeyboardZoneT>(), x);
    }

    // The limits come from the shared parameters whenever they exist, even with the link off.
    VoiceParams& ranges = shared != nullptr ? *shared : owned;
    for (uint32_t k = 13; k < VoiceParams::kParameterCount; ++k)
    {
        const uint32_t entry = kLinkEntries[k - 13];
        int32_t depth = -1;
        if (k == VoiceParams::kLFOVCAAmt)
            depth = kToLfoWindowDepth;
        else if (k == VoiceParams::kVibrato)
            depth = kToVibratoDepth;
        else if (k == VoiceParams::kLFOFilterAmt)
            depth = kToLfoFilterDepth;
        const float extra = depth >= 0 ? mControlDepth[static_cast<uint32_t>(depth - kFirstDepth)] : 0.0f;
        const bool depthChanged = depth >= 0 && (mChangedDepths >> depth & 1u) != 0;
        // Parameters without a depth destination are limited to -1..1, the others to their own
        // mapped range.
        float lo = -1.0f;
        float hi = 1.0f;
        if (depth >= 0)
        {
            lo = ranges.GetParameterRecord(k).GetMapping().mMin;
            hi = ranges.GetParameterRecord(k).GetMapping().mMax;
        }

        float x = 0.0f;
        if (linkOn)
        {
            if (!(linkChanged || mChangedCells[entry] || sharedMask[k] || depthChanged || offsetMask[k]))
                continue;
            const float sharedMin = shared->GetParameterRecord(k).GetMapping().mMin;
            const float sharedMax = shared->GetParameterRecord(k).GetMapping().mMax;
            // The sum of shared value and offset is limited before the modulation is added. With a
            // maximum of 1, 0.9 + 0.4 becomes 1, and a depth of -0.2 then gives 0.8; a single
            // limit at the end would give 1.
            const float base =
                ClampFinite(shared->GetParamValue(k) + offsets.GetParamValue(k), sharedMin, sharedMax);
            x = ClampFinite(base + extra + mCellAmounts[entry], lo, hi);
        }
        else
        {
            if (!(linkChanged || mChangedCells[entry] || ownedMask[k] || depthChanged))
                continue;
            x = ClampFinite(owned.GetParamValue(k) + extra + mCellAmounts[entry], lo, hi);
        }
        this->SetParameterPlain(MemberOffset(kModulations) + entry, x);
    }

    ZoneMods& mods = this->template GetMember<kModulations>();
    const float a13 = mods.GetAmount(kWindowLfoEntry);
    const float a14 = mods.GetAmount(kWindowVelocityEntry);
    // The LFO amount widens both sides, the velocity amount just the side of its sign: -0.3 and
    // 0.2 add 0.5 above and -0.3 below.
    mWindowUpper += std::fabs(a13);
    mWindowLower -= std::fabs(a13);
    mWindowUpper += std::max(a14, 0.0f);
    mWindowLower += std::min(a14, 0.0f);
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::ApplyVelocityAmounts() noexcept
{
    ZoneMods& mods = this->template GetMember<kModulations>();
    // A cell is rewritten when its own amount changed or RouteControls placed something there,
    // since that write replaced the sum. The limit covers the zone's own amount, not the total:
    // 0.8 with a routed 0.5 writes 1.3.
    for (const detail::VelocityAmountRow& row : detail::kVelocityAmounts)
        if (Changed(row.mOwn) || mChangedCells[row.mEntry])
            mods.SetAmount(row.mEntry, KeyboardZoneTables::ClampFinite(Plain(row.mOwn), -1.0f, 1.0f) +
                                           mCellAmounts[row.mEntry]);
}

} // namespace Velkaro::Processor
