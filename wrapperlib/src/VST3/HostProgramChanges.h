#pragma once

#include "wrapperlib/src/VST3/FactoryPrograms.h"
#include "wrapperlib/src/VST3/ReservedParamNames.h"

#include "jucevelkarolib/src/Preset/PresetData.h"

#include "pluginterfaces/base/ftypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{

class InstrumentParamDescProxy;
class PresetManager;
class VstParam;

// The host's program list and its program changes: the factory presets in
// the order the host's list shows them, slot 0's program-change parameters
// (one a MIDI channel) that read as the program last chosen, a program
// change a host sent off the message thread, and whether a bank select came
// after the last program change. The waiting change and the bank-select
// mark are written by any host thread; the rest runs on the message thread.
class HostProgramChanges
{
public:
    // hostParams holds slot 0's host parameters by id (null for an id
    // without one); presets is the owner of the preset manager (empty before
    // initialize and after terminate); reserved holds slot 0's reserved rows.
    HostProgramChanges(const InstrumentParamDescProxy& descriptors, ReservedParamNames::ReservedRows reserved,
                       const std::vector<VstParam*>& hostParams,
                       const std::unique_ptr<PresetManager>& presets)
        : mDescriptors(descriptors), mReserved(reserved), mHostParams(hostParams), mPresets(presets)
    {
    }

    HostProgramChanges(const HostProgramChanges&) = delete;
    HostProgramChanges& operator=(const HostProgramChanges&) = delete;

    // Lists the factory presets under folder as the host's programs.
    const std::vector<FactoryProgram>& ListPrograms(const std::string& folder);
    const std::vector<FactoryProgram>& GetPrograms() const { return mPrograms; }
    // The value a program-change parameter has for the "Init" preset; none
    // without it or with fewer than two programs.
    std::optional<double> InitProgramValue() const;

    // A program-change parameter of slot 0, and the MIDI channel it stands for.
    bool IsProgramChangeParam(std::uint32_t tag, std::int32_t& channel) const;
    // The id of the first channel's program-change parameter, -1 when none.
    std::int32_t FirstProgramChangeParam() const;
    // Every channel's program-change parameter reads as value.
    void PublishProgramValue(double value);
    // A host writes value to the program-change parameter tag: every channel's
    // parameter reads as it, and the answer is whether it chooses a program
    // anew. A host restoring the controls it saved sends back the program it
    // read: that chooses nothing, unless a bank select came in between.
    bool TakeProgramValue(std::uint32_t tag, double value);
    // A program change: counted for the usage statistics; with a playlist of
    // entries it selects the entry of that program number, otherwise it
    // loads the factory preset of that place in the host's program list.
    // Message thread.
    Steinberg::tresult SelectProgram(float value);
    // A restored state whose preset is a factory program: the program-change
    // parameters read as that program, so a host that chooses again the
    // program it read when it saved (as it restores its session) loads
    // nothing over the restored sound. Message thread.
    void ShowProgramOfRestoredPreset(const JuceVelkaroLib::PresetDataId& id);

    // A program change sent off the message thread waits here (-1: none).
    void Defer(float value) { mPending.store(value, std::memory_order_release); }
    bool HasPending() const { return mPending.load(std::memory_order_acquire) >= 0.0f; }
    float TakePending() { return mPending.exchange(-1.0f, std::memory_order_acq_rel); }
    void DropPending() { mPending.store(-1.0f, std::memory_order_release); }
    // The waiting change itself, for the state, which drops it when it
    // replaces the parameters.
    std::atomic<float>& PendingProgram() { return mPending; }

    // A bank select came after the last program change: the next one loads
    // even when it names the same program.
    void SetBankSelected(bool selected) { mBankSelected.store(selected, std::memory_order_release); }
    bool IsBankSelected() const { return mBankSelected.load(std::memory_order_acquire); }

private:
    VstParam* FindHostParam(std::uint32_t id) const noexcept
    {
        return id < mHostParams.size() ? mHostParams[id] : nullptr;
    }

    const InstrumentParamDescProxy& mDescriptors;
    ReservedParamNames::ReservedRows mReserved;
    const std::vector<VstParam*>& mHostParams;
    const std::unique_ptr<PresetManager>& mPresets;

    // The factory presets, in the order of the host's program list.
    std::vector<FactoryProgram> mPrograms;
    std::atomic<float> mPending{-1.0f};
    std::atomic<bool> mBankSelected{false};
};

} // namespace Velkaro::WrapperLib
