#pragma once

// The two abstract levels between the module container of the synth's
// members and the product synth: ConstructionHelper (own-parameter tables
// and the microtuning client) and SynthProcessor (state flags, output lists,
// the per-block flow). The product class supplies the seven operations that
// stay pure here.

#include "dsplib/framework/ModuleContainer.h"
#include "dsplib/framework/ModuleParameter.h"
#include "engine/processor/ProcessorSynth.h"
#include "engine/processor/SynthOwnParameters.h"
#include "platform/mts/TuningClient.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Velkaro::Processor
{

namespace detail
{

// Own records 0..61 and the microtuning client on top of the members.
template <uint32_t ValueCapacity, uint32_t DataCapacity, bool WithTuning, class... Members>
class ConstructionHelper : public dsp::ModuleContainer<Members...>
{
    using Container = dsp::ModuleContainer<Members...>;

public:
    template <class... MemberArgs>
    explicit ConstructionHelper(MemberArgs&&... memberArgs)
        : Container("", 0, 2, {}, std::forward<MemberArgs>(memberArgs)...)
    {
        for (dsp::ModuleParameter& record : SynthOwnParameters::MakeBaseRecords())
            this->AddOwnParameter(std::move(record));
        for (dsp::ModuleParameter& record : SynthOwnParameters::MakeChannelRecords())
            this->AddOwnParameter(std::move(record));
        if constexpr (WithTuning)
            mTuningClient = std::make_unique<Mts::TuningClient>();
    }

    // Null only when the synth is built without microtuning.
    Mts::TuningClient* GetTuningClient() const noexcept { return mTuningClient.get(); }

private:
    // Deregistered and freed before the members go (declared after the
    // container base, destroyed first).
    std::unique_ptr<Mts::TuningClient> mTuningClient;
};

} // namespace detail

// The synth's per-block frame: the "PresetLoading", "GUI Visible" and
// "MTS_HasMaster" records before every block, the panic rule on parameter
// sets, and the outgoing lists the processor hands to the plug-in.
template <uint32_t ValueCapacity, uint32_t DataCapacity, bool WithTuning, class... Members>
class SynthProcessor : public detail::ConstructionHelper<ValueCapacity, DataCapacity, WithTuning, Members...>
{
    using Helper = detail::ConstructionHelper<ValueCapacity, DataCapacity, WithTuning, Members...>;
    using Container = dsp::ModuleContainer<Members...>;

    static_assert(ValueCapacity == SynthOutputList<ParamValueChange>::kCapacity &&
                      DataCapacity == SynthOutputList<ParamDataChange>::kCapacity,
                  "the processor hands out lists of this capacity");

public:
    using Helper::Helper;

    float GetMaxSampleRate() const noexcept override { return 192000.0f; }

    // The container's set, then: a "Panic" value of 0.5 or more resets the
    // synth fully and then softly.
    bool SetParameter(uint32_t index, float normalized) noexcept override
    {
        const bool result = Container::SetParameter(index, normalized);
        if (index >= Container::kMemberParameterCount &&
            index - Container::kMemberParameterCount < this->GetOwnParameterCount())
            OnOwnParameterSet(index - Container::kMemberParameterCount, normalized);
        if (index == Container::kMemberParameterCount + SynthOwnParameters::kPanic && normalized >= 0.5f)
        {
            this->Reset(true);
            OnPanic();
        }
        return result;
    }

    // Own record `own` set as the container does, without the panic rule
    // (the processor applies that itself).
    bool SetOwnParameter(uint32_t own, float normalized) noexcept
    {
        const bool result = Container::SetParameter(Container::kMemberParameterCount + own, normalized);
        if (own < this->GetOwnParameterCount())
            OnOwnParameterSet(own, normalized);
        return result;
    }

    virtual void OnPanic() noexcept {}
    // Every set of own record `own`, after the record took the value; the
    // value may equal the one it held (a pulse sets 1 and then 0).
    virtual void OnOwnParameterSet(uint32_t /*own*/, float /*normalized*/) noexcept {}
    virtual bool SetParameterData(uint32_t, const void*, uint32_t*) noexcept { return false; }
    virtual void GetParameterDisplayText(uint32_t, std::size_t capacity, char* buffer) noexcept
    {
        if (capacity != 0 && buffer != nullptr)
            buffer[0] = '\0';
    }
    // No data parameter of this synth hands its content out.
    SynthParameterData GetParameterData(uint32_t) noexcept { return {}; }

    SynthOutputList<ParamValueChange>& GetOutputValueChanges() noexcept { return mOutputValues; }
    SynthOutputList<ParamDataChange>& GetOutputDataChanges() noexcept { return mOutputData; }

    bool IsPresetLoading() const noexcept { return mPresetLoading; }
    bool HasPresetLoadEnded() const noexcept { return mPresetLoadEnded; }
    bool IsGuiVisible() const noexcept { return mGuiVisible; }

protected:
    // The last block's preparation wrote a new value into the
    // "MTS_HasMaster" record (a tuning master came or went).
    bool DidTuningRecordMove() const noexcept { return mTuningRecordMoved; }

    virtual void OnSampleRate(float rate) = 0;
    virtual void OnReset() noexcept = 0;
    virtual bool Render(dsp::ProcessBlock& block) noexcept = 0;
    virtual bool ApplyHostParameters() noexcept = 0;

    void SetSampleRateImpl(float rate) override { OnSampleRate(rate); }
    void ResetImpl(bool) noexcept override { OnReset(); }
    bool ProcessImpl(dsp::ProcessBlock& block) noexcept override { return Render(block); }

    bool Prepare(dsp::ProcessBlock&) noexcept override
    {
        using namespace SynthOwnParameters;
        if (this->IsOwnParameterChanged(kPresetLoading))
        {
            const float value = this->GetOwnParameterRecord(kPresetLoading).GetNormalizedValue();
            mPresetLoading = value >= 0.5f;
            if (value < 0.5f)
            {
                // A full reset: every record then reads as changed, so each
                // module takes its values again from the records that drive
                // it. A preset also holds the records a module derives from
                // others (an envelope's sustain from its zone's own level);
                // applied as they were saved, they would stand in for the
                // derived values until the driving record next changed.
                this->Reset(true);
                mPresetLoadEnded = true;
            }
        }
        if (this->IsOwnParameterChanged(kGuiVisible))
            mGuiVisible = this->GetOwnParameterRecord(kGuiVisible).GetNormalizedValue() >= 0.5f;
        mTuningRecordMoved = false;
        if (const Mts::TuningClient* client = this->GetTuningClient())
        {
            // Whatever the host wrote, the record tells whether a master is connected.
            // Written only when it moves: an idle block then leaves the
            // record's line and its plain value as they were.
            dsp::ModuleParameter& record = this->GetOwnParameterRecord(kMtsHasMaster);
            const float before = record.GetNormalizedValue();
            const float connected = client->HasMaster() ? 1.0f : 0.0f;
            if (!(connected == before))
            {
                record.SetNormalizedValue(connected);
                mTuningRecordMoved = !(record.GetNormalizedValue() == before);
            }
        }
        return ApplyHostParameters();
    }

private:
    static SynthOutputList<ParamValueChange> EmptyValueList() noexcept
    {
        SynthOutputList<ParamValueChange> list;
        for (ParamValueChange& entry : list.mEntries)
            entry.mId = kNoParameterId;
        return list;
    }
    static SynthOutputList<ParamDataChange> EmptyDataList() noexcept
    {
        SynthOutputList<ParamDataChange> list;
        for (ParamDataChange& entry : list.mEntries)
            entry.mId = kNoParameterId;
        return list;
    }

    static constexpr uint32_t kNoParameterId = 0xFFFFFFFFu;

    bool mPresetLoadEnded = false;
    bool mPresetLoading = false;
    bool mGuiVisible = false;
    bool mTuningRecordMoved = false;
    SynthOutputList<ParamValueChange> mOutputValues = EmptyValueList();
    SynthOutputList<ParamDataChange> mOutputData = EmptyDataList();
};

} // namespace Velkaro::Processor
