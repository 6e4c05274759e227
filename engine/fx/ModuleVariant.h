#pragma once

#include "basictools/AlignedAllocator.h"
#include "basictools/Exception.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/ModuleContainer.h"
#include "dsplib/framework/ModuleParameter.h"
#include "dsplib/framework/ProcessBlock.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/generators/PlainIndex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::engine
{

// An effect slot: one instance of each of its module types, alive for the
// slot's whole life, of which exactly one (the active type) runs per block.
// "ModuleType" picks the type; a change may fade the old type out and the
// new one in (0.025 s each), "Bypass" may crossfade against the dry input
// (0.05 s). The flat parameter index lists every type's parameters, active
// or not, then the slot's own records, so a host can edit an effect that is
// not selected.
//
// kSharedInputs leading input channels reach every type (its inputs 0 ..
// kSharedInputs - 1); each type's further inputs are private channels of the
// slot that follow in type order. kOutputs output channels (2) are shared.
//
// Type 0 is the slot's no-effect type. The concrete slot appends its own
// records after the five of this class, links them to type parameters, and
// declares kParameterCount = kMemberParameterCount + its own count.
//
// Audio thread only. Every type is built with the slot, so a type change
// constructs, destroys and allocates nothing; the fade buffer is sized in
// SetSampleRateImpl. Prepare and ProcessImpl take no locks.
template <uint32_t kSharedInputs, uint32_t kOutputs, class... Types>
class ModuleVariant : public dsp::ModuleContainer<Types...>
{
    using Container = dsp::ModuleContainer<Types...>;

public:
    static constexpr uint32_t kNumTypes = static_cast<uint32_t>(sizeof...(Types));
    static_assert(kNumTypes > 0, "a slot holds at least its no-effect type");
    static_assert(kOutputs > 0);

    using Container::kMemberOffsets;
    using Container::kMemberParameterCount;

    // The slot's own records, in flat order after the types' bands.
    enum OwnParameter : uint32_t
    {
        kModuleType = 0,
        kBypass,
        kCopyOnBypass,
        kCrossfadeOnBypass,
        kFadeOnModuleChange,
        kBaseOwnCount,
    };

    static constexpr double kBypassFadeSeconds = 0.05;
    static constexpr double kTypeFadeSeconds = 0.025;
    // A slot whose audio input has been exact silence and whose output has
    // stayed below kRestLevel (-120 dBFS) for kRestHoldSeconds clears its
    // type's state and rests: it writes silence without running the type
    // until sound reaches its input again. The hold is longer than the
    // longest echo any type keeps (the delay's 4 s line), so a tail that is
    // quiet only between its echoes rings out in full.
    static constexpr double kRestHoldSeconds = 4.5;
    static constexpr float kRestLevel = 1.0e-6f;

    // Flat index of an own record.
    static constexpr uint32_t OwnIndex(uint32_t own) noexcept { return kMemberParameterCount + own; }

    // Types default-constructed. inputCount is the slot's channel count,
    // kSharedInputs + the sum of every type's private inputs; a count that
    // disagrees with the types' own capacities throws CException, as does a
    // type that accepts fewer than the shared channels.
    ModuleVariant(std::string name, uint32_t inputCount, std::vector<dsp::ModuleParameter> extraOwn = {})
        : Container(std::move(name), inputCount, kOutputs, {})
    {
        Build(std::move(extraOwn));
    }

    // Types built from one argument tuple each, in type order.
    template <class... TypeArgs>
    requires(sizeof...(TypeArgs) == sizeof...(Types))
        ModuleVariant(std::string name, uint32_t inputCount, std::vector<dsp::ModuleParameter> extraOwn,
                      TypeArgs&&... typeArgs)
        : Container(std::move(name), inputCount, kOutputs, {}, std::forward<TypeArgs>(typeArgs)...)
    {
        Build(std::move(extraOwn));
    }

    ~ModuleVariant() override = default;

    ModuleVariant(const ModuleVariant&) = delete;
    ModuleVariant& operator=(const ModuleVariant&) = delete;

    // Type index that "ModuleType" selects: its plain value truncated and
    // clamped to 0 .. kNumTypes - 1 (a plain value set directly may lie
    // anywhere, NaN included).
    uint32_t GetSelectedType() noexcept
    {
        return static_cast<uint32_t>(
            dsp::PlainToIndex(OwnPlain(kModuleType), static_cast<int32_t>(kNumTypes) - 1));
    }
    uint32_t GetActiveType() const noexcept { return mActiveType; }
    // True while the slot rests (see kRestHoldSeconds).
    bool IsAtRest() const noexcept { return mAtRest; }
    // True when the last block ran the active type; false when the slot
    // rested, stayed bypassed without a crossfade to hear, or was refused.
    bool RanTypeLastBlock() const noexcept { return mRanType; }
    // Resting on (the product) or off (every block runs its type: what a
    // test compares a resting slot with). Audio thread.
    void SetRestAllowed(bool allowed) noexcept
    {
        mRestAllowed = allowed;
        Wake();
    }
    uint32_t GetBlockLength() const noexcept { return mBlockLength; }
    // Gains of the two fades, for owners and inspection.
    const dsp::SmootherSRL& GetBypassGain() const noexcept { return mBypassGain; }
    const dsp::SmootherSRL& GetTypeGain() const noexcept { return mTypeGain; }
    // Slot channel of type t's first private input (its input kSharedInputs).
    uint32_t GetPrivateInputStart(uint32_t type) const noexcept
    {
        return mPrivateStart[type < kNumTypes ? type : 0];
    }

    // Resets the type that is to play (the one "ModuleType" selects: a reset
    // makes it active at once), then the slot's own state; the other types
    // keep theirs.
    void Reset(bool full) noexcept override
    {
        mActiveType = GetSelectedType();
        ResetType(mActiveType, full);
        ResetImpl(full);
        this->SetFirstBlock(true);
        if (full)
            for (uint32_t own = 0; own < this->GetOwnParameterCount(); ++own)
                this->MarkOwnParameterChanged(own);
        // A full reset leaves the type as a rest does, so the slot rests
        // until sound reaches it: the silent blocks a host plays first never
        // move its modulation, and the first sound finds the phases the
        // reset set, however long the host waited.
        mRestsFromReset = full && mRestAllowed;
    }

protected:
    void SetSampleRateImpl(float rate) override
    {
        mBypassGain.SetSampleRate(1, rate);
        mTypeGain.SetSampleRate(1, rate);
        mBypassGain.Jump(0.0f);
        mTypeGain.Jump(1.0f);
        mActiveType = GetSelectedType();
        mBlockLength = dsp::GetEngineBlockSize(rate);
        mFadeBuffer.assign(2u * mBlockLength, 0.0f);
        mFadeBuffer.shrink_to_fit();
        mRestHoldFrames = static_cast<uint32_t>(kRestHoldSeconds * static_cast<double>(rate));
        Wake();
    }

    void ResetImpl(bool) noexcept override
    {
        const bool bypassed = IsOn(kBypass);
        mBypassGain.Jump(IsOn(kCrossfadeOnBypass) && !bypassed ? 1.0f : 0.0f);
        mTypeGain.Jump(1.0f);
        mActiveType = GetSelectedType();
        mBypassApplied = bypassed;
        Wake();
    }

    // The slot's parameter hook before every block: applies the changed own
    // records to the fades and the active type. Always true.
    bool Prepare(dsp::ProcessBlock&) noexcept override
    {
        mRanType = false;
        const bool fade = IsOn(kFadeOnModuleChange);
        const uint32_t selected = GetSelectedType();

        if (this->IsOwnParameterChanged(kFadeOnModuleChange) && !fade)
        {
            mTypeGain.Jump(1.0f);
            mActiveType = selected;
        }

        const bool typeChanged = this->IsOwnParameterChanged(kModuleType);
        const bool bypassChanged = this->IsOwnParameterChanged(kBypass);
        // A new type, bypass or fade setting is run at once: only a slot
        // whose own settings hold still may rest.
        for (uint32_t own = 0; own < kBaseOwnCount; ++own)
            if (this->IsOwnParameterChanged(own))
                Wake();
        const bool bypassed = IsOn(kBypass);
        if (typeChanged || (bypassChanged && !bypassed))
        {
            bool resetSelected = true;
            if (typeChanged && selected != mActiveType)
            {
                if (fade)
                    mTypeGain.SetTarget(0.0f); // the switch waits for the fade-out
                else
                {
                    mActiveType = selected;
                    mTypeGain.Jump(1.0f);
                }
            }
            else if (typeChanged && fade && mTypeGain.GetTarget() == 0.0f)
            {
                // Back to the type that is fading out: it fades in again from
                // where it stands and keeps its state. Resetting it, or letting
                // the fade end at 0 and then playing at full level, would click.
                mTypeGain.SetTarget(1.0f);
                resetSelected = false;
            }
            else if (!typeChanged && selected == mActiveType && mBypassGain.GetCurrent() > 0.0f)
            {
                // Leaving bypass while the crossfade still lets the type be
                // heard: clearing its state mid-crossfade would click.
                resetSelected = false;
            }
            if (resetSelected)
                ResetType(selected, false);
        }

        const bool crossfade = IsOn(kCrossfadeOnBypass);
        const bool crossfadeChanged = this->IsOwnParameterChanged(kCrossfadeOnBypass);
        if (crossfadeChanged && crossfade)
        {
            // The gain starts from what is heard now. Left at 0 (its value
            // while crossfading is off), the first bypass would switch at
            // once and the first return would fade in from silence.
            mBypassGain.Jump(mBypassApplied ? 0.0f : 1.0f);
        }
        if (crossfade && bypassChanged)
            mBypassGain.SetTarget(bypassed ? 0.0f : 1.0f);
        else if (crossfadeChanged && !crossfade)
            mBypassGain.Jump(0.0f);
        mBypassApplied = bypassed;
        // The own records a full reset marked woke the slot above; it rests
        // all the same until sound reaches it.
        if (mRestsFromReset)
        {
            mRestsFromReset = false;
            mAtRest = true;
        }
        return true;
    }

    // Refuses (false, outputs untouched) a block whose input count is not
    // the slot's or that is longer than the fade buffer (no sample rate yet).
    bool ProcessImpl(dsp::ProcessBlock& block) noexcept override
    {
        if (block.mNumInputs != this->GetMaxInputs() || block.mNumFrames > mBlockLength)
            return false;
        const bool bypassed = IsOn(kBypass);
        const bool fading = !mBypassGain.IsSettled();
        const bool crossfade = IsOn(kCrossfadeOnBypass);

        if (!bypassed && !fading)
        {
            const bool silentInput = IsInputSilent(block);
            if (mAtRest && silentInput)
            {
                WriteSilence(block);
                return true;
            }
            // Waking: what was set while the slot rested holds from the
            // first frame, its smoothers' included, as in a type reset here
            // (the slot wrote silence, so nothing steps).
            if (mAtRest)
                ResetType(mActiveType, true);
            mAtRest = false;
            const bool result = ProcessActiveType(block);
            if (result)
                FollowTail(block, silentInput);
            return result;
        }
        mQuietFrames = 0;

        // Bypassed or crossfading: the type runs only while the crossfade
        // lets it be heard; otherwise its output counts as silence (the
        // output buffers hold whatever the host left there).
        const bool typeOutput = crossfade && fading && ProcessActiveType(block);
        float* gains = mFadeBuffer.data();
        FillGains(mBypassGain, gains, block.mNumFrames);
        if (IsOn(kCopyOnBypass))
            Blend(block, gains, typeOutput);
        else
            Scale(block, gains, typeOutput);
        return true;
    }

    // Runs the active type (switching first when no fade holds the switch
    // back) on the shared channels and its private ones, then applies the
    // type-change fade. The type's result is the slot's.
    bool ProcessActiveType(dsp::ProcessBlock& block) noexcept
    {
        const bool fade = IsOn(kFadeOnModuleChange);
        const uint32_t selected = GetSelectedType();
        if (selected != mActiveType && !fade)
            mActiveType = selected;
        mRanType = true;
        const bool result = RunType(mActiveType, block);

        if (fade && !mTypeGain.IsSettled())
        {
            float* gains = mFadeBuffer.data() + mBlockLength;
            FillGains(mTypeGain, gains, block.mNumFrames);
            const uint32_t channels = std::min(kOutputs, block.mNumOutputs);
            for (uint32_t c = 0; c < channels; ++c)
            {
                float* out = block.mOutputs[c];
                if (out == nullptr)
                    continue;
                for (uint32_t i = 0; i < block.mNumFrames; ++i)
                    out[i] *= gains[i];
            }
            if (mTypeGain.IsSettled() && mTypeGain.GetTarget() == 0.0f && selected != mActiveType)
            {
                mActiveType = selected; // fades in from the next block
                mTypeGain.SetTarget(1.0f);
            }
        }
        return result;
    }

    // Runs type t as Module::Process does, on its own view of the block.
    bool RunType(uint32_t type, dsp::ProcessBlock& block) noexcept
    {
        bool result = false;
        VisitType(type,
                  [&](auto& module)
                  {
                      const uint32_t inputs = module.GetMaxInputs();
                      float** table = mTypeInputs.data();
                      for (uint32_t i = 0; i < kSharedInputs; ++i)
                          table[i] = block.mInputs != nullptr ? block.mInputs[i] : nullptr;
                      for (uint32_t i = kSharedInputs; i < inputs; ++i)
                          table[i] = block.mInputs != nullptr
                                         ? block.mInputs[mPrivateStart[type] + i - kSharedInputs]
                                         : nullptr;
                      dsp::ProcessBlock inner = block;
                      inner.mInputs = table;
                      inner.mNumInputs = inputs;
                      inner.mSideChainInputs = nullptr;
                      inner.mNumSideChainInputs = 0;
                      inner.mAuxOutputs = nullptr;
                      inner.mNumAuxOutputs = 0;
                      result = module.Process(inner);
                  });
        return result;
    }

    // Reset of one type. full = false keeps its parameters (no change flag is
    // raised): a newly chosen type starts from a cleared state.
    void ResetType(uint32_t type, bool full) noexcept
    {
        VisitType(type, [full](auto& module) { module.Reset(full); });
    }

    // The audio channels (the shared inputs that feed the outputs) hold
    // nothing but exact zeros; an absent channel is silent.
    bool IsInputSilent(const dsp::ProcessBlock& block) const noexcept
    {
        if (block.mInputs == nullptr)
            return true;
        constexpr uint32_t kAudio = std::min(kSharedInputs, kOutputs);
        for (uint32_t c = 0; c < kAudio && c < block.mNumInputs; ++c)
        {
            const float* in = block.mInputs[c];
            if (in == nullptr)
                continue;
            uint32_t loud = 0;
            for (uint32_t i = 0; i < block.mNumFrames; ++i)
                loud |= in[i] != 0.0f ? 1u : 0u;
            if (loud != 0)
                return false;
        }
        return true;
    }

    // After a block the type ran: counts the frames of silent input and
    // quiet output; once the hold is reached the type's state is cleared
    // and the slot rests. A type fade in progress holds the count back.
    void FollowTail(const dsp::ProcessBlock& block, bool silentInput) noexcept
    {
        if (!mRestAllowed || !silentInput || !mTypeGain.IsSettled() || GetSelectedType() != mActiveType)
        {
            mQuietFrames = 0;
            return;
        }
        const uint32_t channels = std::min(kOutputs, block.mNumOutputs);
        float peak = 0.0f;
        for (uint32_t c = 0; c < channels; ++c)
        {
            const float* out = block.mOutputs[c];
            if (out == nullptr)
                continue;
            for (uint32_t i = 0; i < block.mNumFrames; ++i)
                peak = std::max(peak, std::fabs(out[i]));
        }
        // NaN never counts as quiet.
        if (!(peak < kRestLevel))
        {
            mQuietFrames = 0;
            return;
        }
        mQuietFrames += block.mNumFrames;
        if (mQuietFrames < mRestHoldFrames)
            return;
        // A full reset: every parameter is applied again at the wake, so the
        // type starts as a newly set one does.
        ResetType(mActiveType, true);
        mAtRest = true;
    }

    void WriteSilence(dsp::ProcessBlock& block) noexcept
    {
        const uint32_t channels = std::min(kOutputs, block.mNumOutputs);
        for (uint32_t c = 0; c < channels; ++c)
            if (float* out = block.mOutputs[c])
                std::fill(out, out + block.mNumFrames, 0.0f);
    }

    void Wake() noexcept
    {
        mAtRest = false;
        mQuietFrames = 0;
    }

    float OwnPlain(uint32_t own) noexcept { return this->GetOwnParameterRecord(own).GetPlainValue(); }
    // Switches are on above 0.5 (NaN is off).
    bool IsOn(uint32_t own) noexcept { return OwnPlain(own) > 0.5f; }

    // Calls f(type module) for type index t (nothing beyond the list).
    template <class F> void VisitType(uint32_t type, F&& f) noexcept
    {
        VisitTypeImpl(type, f, std::make_index_sequence<sizeof...(Types)>{});
    }

private:
    void Build(std::vector<dsp::ModuleParameter> extraOwn)
    {
        this->AddOwnParameter(dsp::ModuleParameter("ModuleType", kNumTypes, 0.0f, 1.0f));
        this->AddOwnParameter(dsp::ModuleParameter("Bypass", 2, 0.0f, 1.0f));
        this->AddOwnParameter(dsp::ModuleParameter("CopyOnBypass", 2, 0.0f, 1.0f));
        this->AddOwnParameter(dsp::ModuleParameter("CrossfadeOnBypass", 2, 0.0f, 1.0f));
        this->AddOwnParameter(dsp::ModuleParameter("FadeOnModuleChange", 2, 0.0f, 1.0f));
        for (dsp::ModuleParameter& record : extraOwn)
            this->AddOwnParameter(std::move(record));

        uint32_t next = kSharedInputs;
        uint32_t widest = kSharedInputs;
        uint32_t type = 0;
        bool fits = true;
        this->ForEachMember(
            [&](auto& module)
            {
                const uint32_t inputs = module.GetMaxInputs();
                fits = fits && inputs >= kSharedInputs;
                mPrivateStart[type++] = next;
                next += inputs >= kSharedInputs ? inputs - kSharedInputs : 0;
                widest = std::max(widest, inputs);
            });
        if (!fits)
            ThrowCException("Module variant type accepts fewer than the shared input channels.");
        if (next != this->GetMaxInputs())
            ThrowCException("Module variant input count differs from its types' channels.");
        mTypeInputs.assign(widest, nullptr);
    }

    template <class F, std::size_t... I>
    void VisitTypeImpl(uint32_t type, F& f, std::index_sequence<I...>) noexcept
    {
        (void)((type == I ? (f(this->template GetMember<I>()), true) : false) || ...);
    }

    // count gains into out: the target while settled, else one ramp step
    // per frame (a reversed ramp continues from its current value).
    static void FillGains(dsp::SmootherSRL& gain, float* out, uint32_t count) noexcept
    {
        if (gain.IsSettled())
        {
            std::fill(out, out + count, gain.GetTarget());
            return;
        }
        for (uint32_t i = 0; i < count; ++i)
            out[i] = gain.Next();
    }

    // The dry signal of output channel c: its own shared input, or input 0
    // when that one is absent (a mono source feeds both sides), or nothing.
    static const float* DrySource(const dsp::ProcessBlock& block, uint32_t c) noexcept
    {
        if (block.mInputs == nullptr)
            return nullptr;
        if (c < kSharedInputs && c < block.mNumInputs && block.mInputs[c] != nullptr)
            return block.mInputs[c];
        return block.mInputs[0];
    }

    // out = g x wet + (1 - g) x dry; without a wet signal, (1 - g) x dry.
    static void Blend(dsp::ProcessBlock& block, const float* gains, bool typeOutput) noexcept
    {
        const uint32_t channels = std::min(kOutputs, block.mNumOutputs);
        for (uint32_t c = 0; c < channels; ++c)
        {
            float* out = block.mOutputs[c];
            if (out == nullptr)
                continue;
            const float* dry = DrySource(block, c);
            for (uint32_t i = 0; i < block.mNumFrames; ++i)
            {
                const float wet = typeOutput ? gains[i] * out[i] : 0.0f;
                out[i] = wet + (dry != nullptr ? (1.0f - gains[i]) * dry[i] : 0.0f);
            }
        }
    }

    // out = g x wet; without a wet signal, silence.
    static void Scale(dsp::ProcessBlock& block, const float* gains, bool typeOutput) noexcept
    {
        const uint32_t channels = std::min(kOutputs, block.mNumOutputs);
        for (uint32_t c = 0; c < channels; ++c)
        {
            float* out = block.mOutputs[c];
            if (out == nullptr)
                continue;
            for (uint32_t i = 0; i < block.mNumFrames; ++i)
                out[i] = typeOutput ? out[i] * gains[i] : 0.0f;
        }
    }

    dsp::SmootherSRL mBypassGain{kBypassFadeSeconds, 1.0};
    dsp::SmootherSRL mTypeGain{kTypeFadeSeconds, 1.0};
    // Resting: frames of silent input and quiet output so far, the hold in
    // frames at the rate, and whether the slot rests.
    uint32_t mQuietFrames = 0;
    uint32_t mRestHoldFrames = 0;
    bool mAtRest = false;
    bool mRestsFromReset = false;
    bool mRestAllowed = true;
    bool mRanType = true;
    // Bypass gains in the first mBlockLength floats, type-change gains in the next.
    simd::AlignedFloatVector mFadeBuffer;
    uint32_t mBlockLength = 0;
    uint32_t mActiveType = 0;
    // "Bypass" as last applied, so that enabling the crossfade starts there.
    bool mBypassApplied = false;
    std::array<uint32_t, sizeof...(Types)> mPrivateStart{};
    // Input table handed to the running type, as wide as the widest type.
    std::vector<float*> mTypeInputs;
};

} // namespace Velkaro::engine
