#pragma once

#include "dsplib/framework/Module.h"
#include "dsplib/framework/ModuleParameter.h"
#include "dsplib/framework/ProcessBlock.h"
#include "dsplib/framework/UnitModule.h"
#include "dsplib/framework/WorkArea.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Velkaro::engine
{

// How a cloner relates its clones to voices. Only one relation exists: clone
// v serves voice v.
enum class ClonerMode : uint32_t
{
    kPerVoice = 0,
};

namespace detail
{

// The clones, held by value inside the cloner (no allocation per clone). A
// base of the cloner so the clones exist before the Module part is built:
// the cloner's channel limits are N times a clone's, known only from a clone.
template <class T, uint32_t N> struct ClonerStorage
{
    template <class... Args>
    explicit ClonerStorage(const Args&... args) : mClones(Make(std::make_index_sequence<N>{}, args...))
    {
    }

    template <std::size_t... I, class... Args>
    static std::array<T, N> Make(std::index_sequence<I...>, const Args&... args)
    {
        // Each element is built in place from the same arguments, in index
        // order; T need be neither copyable nor movable. The clones' records
        // are shaped alike: the later clones take the first one's shapes
        // rather than look each up in the process's pool.
        dsp::ModuleParameter::ShapeRounds rounds;
        return std::array<T, N>{(rounds.StartRound(I), T(args...))...};
    }

    // Before the clones, so that it outlives them.
    dsp::WorkArea mSharedWork;
    std::array<T, N> mClones;
};

} // namespace detail

// N copies of a module written for one voice, presented as one module. Sample
// rate, termination, reset and every parameter change reach all clones; one
// Process runs each clone on its own slice of a block that carries the
// channels of all N voices side by side (voice v owns inputs v x Cin ..
// v x Cin + Cin - 1 and outputs v x Cout .. v x Cout + Cout - 1, Cin and Cout
// being one clone's channel counts).
//
// The cloner's own parameter table mirrors clone 0's records, so reads and
// names answer for every clone at once; there is no per-voice parameter
// path through the cloner (owners reach clone v directly with GetClone).
//
// Audio thread only; nothing allocates after construction. The fan-out loops
// run over the compile-time clone count and sub-blocks live on the stack.
template <class T, uint32_t N = 32, ClonerMode Mode = ClonerMode::kPerVoice, uint32_t Options = 0>
class ModuleCloner : private detail::ClonerStorage<T, N>, public dsp::Module
{
    static_assert(std::is_base_of_v<dsp::Module, T>, "clones are modules");
    static_assert(N > 0, "a cloner holds at least one clone");
    static_assert(Mode == ClonerMode::kPerVoice && Options == 0, "only per-voice cloning is defined");

    using Storage = detail::ClonerStorage<T, N>;

public:
    static constexpr uint32_t kNumClones = N;
    static constexpr uint32_t kParameterCount = T::kParameterCount;

    // The clones are built in index order from cloneArgs (typically the
    // clone's module name); the cloner's table then copies clone 0's records.
    template <class... CloneArgs>
    explicit ModuleCloner(std::string name, const CloneArgs&... cloneArgs)
        : Storage(cloneArgs...), dsp::Module(std::move(name), N * Storage::mClones[0].GetMaxInputs(),
                                             N * Storage::mClones[0].GetMaxOutputs()),
          mParameters(kParameterCount), mChanged(kParameterCount, 0)
    {
        // Clones that only fill and read their work frames within a call
        // take turns in one area: the voices run one after another.
        if constexpr (requires(T & clone, dsp::WorkArea & lender) { clone.BorrowWork(lender); })
            for (T& clone : Storage::mClones)
                clone.BorrowWork(Storage::mSharedWork);
        CopyRecordsFromFirstClone();
    }

    ~ModuleCloner() override = default;

    ModuleCloner(const ModuleCloner&) = delete;
    ModuleCloner& operator=(const ModuleCloner&) = delete;

    // Clone of one voice. A voice number of N or more is clamped to the last
    // clone: a stray number must not address memory outside the array.
    T& GetClone(uint32_t voice) noexcept { return Storage::mClones[voice < N ? voice : N - 1]; }
    const T& GetClone(uint32_t voice) const noexcept { return Storage::mClones[voice < N ? voice : N - 1]; }

    // Re-copies clone 0's records into the table, for owners that configure
    // the clones themselves after construction. Set-up only (copies names).
    void CopyRecordsFromFirstClone()
    {
        if constexpr (std::is_base_of_v<dsp::UnitModule, T>)
        {
            T& first = Storage::mClones[0];
            const uint32_t count = std::min<uint32_t>(first.GetParameterCount(), kParameterCount);
            for (uint32_t i = 0; i < count; ++i)
                mParameters[i] = first.GetParameterRecord(i);
        }
    }

    // Each clone by its own rule (a rate above its maximum leaves it as it
    // was), then the cloner's own full reset, which resets every clone again.
    void SetSampleRate(float rate) override
    {
        for (T& clone : Storage::mClones)
            clone.SetSampleRate(rate);
        if (rate <= GetMaxSampleRate())
        {
            SetSampleRateImpl(rate);
            Reset(true);
        }
    }

    void Terminate() override
    {
        for (T& clone : Storage::mClones)
            clone.Terminate();
    }

    // Every clone, then the cloner; a full reset marks every parameter of
    // every clone and of the cloner changed.
    void Reset(bool full) noexcept override
    {
        for (T& clone : Storage::mClones)
            clone.Reset(full);
        dsp::Module::Reset(full);
        if (full)
            for (uint8_t& flag : mChanged)
                flag = 1;
    }

    // All clones in index order (their results ignored), then the mirror
    // record; false for an index beyond the table, which reaches no clone.
    bool SetParameter(uint32_t index, float normalized) noexcept override
    {
        if (index >= mParameters.size())
            return false;
        for (T& clone : Storage::mClones)
            clone.SetParameter(index, normalized);
        if (mParameters[index].UpdateNormalizedValue(normalized))
            mChanged[index] = 1;
        return true;
    }

    bool SetParameterPlain(uint32_t index, float plain) noexcept override
    {
        if (index >= mParameters.size())
            return false;
        for (T& clone : Storage::mClones)
            clone.SetParameterPlain(index, plain);
        if (mParameters[index].UpdatePlainValue(plain))
            mChanged[index] = 1;
        return true;
    }

    // Every clone has the same records: the first one's describe them.
    const dsp::ModuleParameter* FindParameterRecord(uint32_t index) const noexcept override
    {
        return index < mParameters.size() ? GetClone(0).FindParameterRecord(index) : nullptr;
    }

    // The mirror record's normalised value; 0 beyond the table.
    float GetParameter(uint32_t index) noexcept override
    {
        return index < mParameters.size() ? mParameters[index].GetNormalizedValue() : 0.0f;
    }

    // Cloner name and "_" (nothing when empty), then clone 0's full name of
    // the parameter; the bare prefix beyond the table.
    std::string GetParameterName(uint32_t index) const override
    {
        std::string name = GetName().empty() ? std::string() : GetName() + "_";
        if (index < mParameters.size())
            name += Storage::mClones[0].GetParameterName(index);
        return name;
    }

    uint32_t GetParameterCount() const noexcept override { return static_cast<uint32_t>(mParameters.size()); }

    // Prepare, then (channel counts permitting) every clone on its slice;
    // the cloner's changed flags are cleared whether the block ran or not,
    // unless Prepare refused it.
    bool Process(dsp::ProcessBlock& block) noexcept override
    {
        if (!Prepare(block))
            return false;
        bool result = false;
        if (AcceptsChannels(block))
        {
            result = ProcessImpl(block);
            SetFirstBlock(false);
        }
        ClearChanged();
        return result;
    }

    // Runs only the listed voices, in list order, on their slices of the
    // cloner-wide block. A voice number of N or more is skipped and makes the
    // result false, as does a block not shaped for N voices (no clone runs).
    bool ProcessVoices(dsp::ProcessBlock& block, const uint32_t* voices, uint32_t voiceCount) noexcept
    {
        if (!Prepare(block))
            return false;
        bool result = HasVoiceLayout(block) && (voiceCount == 0 || voices != nullptr);
        if (result)
        {
            for (uint32_t i = 0; i < voiceCount; ++i)
            {
                if (voices[i] >= N)
                {
                    result = false;
                    continue;
                }
                result = ProcessClone(block, voices[i]) && result;
            }
        }
        ClearChanged();
        return result;
    }

    // Re-shape a parameter of every clone and the mirror record alike
    // (values restart at normalised 0, marked changed). Set-up only; the
    // mapping form throws for an unknown kind. False beyond the table.
    bool SetParameterMapping(uint32_t index, uint32_t kind, bool inverted, float min, float max,
                             float shapeA = 1.0f, float shapeB = 0.5f)
    {
        if (index >= mParameters.size())
            return false;
        mParameters[index].SetMapping(kind, inverted, min, max, shapeA, shapeB);
        if constexpr (std::is_base_of_v<dsp::UnitModule, T>)
            for (T& clone : Storage::mClones)
                clone.SetParameterMapping(index, kind, inverted, min, max, shapeA, shapeB);
        mChanged[index] = 1;
        return true;
    }

    bool SetParameterDiscrete(uint32_t index, uint32_t count, float start, float step)
    {
        if (index >= mParameters.size())
            return false;
        mParameters[index].SetDiscrete(count, start, step);
        if constexpr (std::is_base_of_v<dsp::UnitModule, T>)
            for (T& clone : Storage::mClones)
                clone.SetParameterDiscrete(index, count, start, step);
        mChanged[index] = 1;
        return true;
    }

    bool IsParameterChanged(uint32_t index) const noexcept
    {
        return index < mChanged.size() && mChanged[index] != 0;
    }
    dsp::ModuleParameter& GetParameterRecord(uint32_t index) noexcept { return mParameters[index]; }
    const dsp::ModuleParameter& GetParameterRecord(uint32_t index) const noexcept
    {
        return mParameters[index];
    }

protected:
    void SetSampleRateImpl(float) override {}
    void ResetImpl(bool) noexcept override {}
    virtual bool Prepare(dsp::ProcessBlock&) noexcept { return true; }

    // Every clone on its slice; a refusing clone makes the result false
    // without stopping the others.
    bool ProcessImpl(dsp::ProcessBlock& block) noexcept override
    {
        if (!HasVoiceLayout(block))
            return false;
        bool result = true;
        for (uint32_t voice = 0; voice < N; ++voice)
            result = ProcessClone(block, voice) && result;
        return result;
    }

private:
    // Exactly N slices of a clone's channel counts: anything else would hand
    // a clone channels of another voice or read past the channel tables.
    bool HasVoiceLayout(const dsp::ProcessBlock& block) const noexcept
    {
        const T& first = Storage::mClones[0];
        return block.mNumInputs == N * first.GetMaxInputs() && block.mNumOutputs == N * first.GetMaxOutputs();
    }

    // The clone's own Process on a copy of the block that sees only its
    // voice's channels; every other field is the block's.
    bool ProcessClone(const dsp::ProcessBlock& block, uint32_t voice) noexcept
    {
        T& clone = Storage::mClones[voice];
        const uint32_t inputs = Storage::mClones[0].GetMaxInputs();
        const uint32_t outputs = Storage::mClones[0].GetMaxOutputs();
        dsp::ProcessBlock slice = block;
        slice.mInputs = block.mInputs != nullptr ? block.mInputs + voice * inputs : nullptr;
        slice.mOutputs = block.mOutputs != nullptr ? block.mOutputs + voice * outputs : nullptr;
        slice.mNumInputs = inputs;
        slice.mNumOutputs = outputs;
        return clone.Process(slice);
    }

    void ClearChanged() noexcept
    {
        for (uint8_t& flag : mChanged)
            flag = 0;
    }

    std::vector<dsp::ModuleParameter> mParameters;
    std::vector<uint8_t> mChanged;
};

} // namespace Velkaro::engine
