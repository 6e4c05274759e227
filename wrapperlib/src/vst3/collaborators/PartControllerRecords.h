#pragma once

#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/vst3/tables/ParamLink.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Velkaro::WrapperLib
{

class InstrumentParamDescProxy;

// Where a part slot's instrument takes each host controller
// (kVst3ControllerParamNames): its instrument's own parameter of that name,
// else what the part's MIDI configuration (in the part's folder of the
// user's configuration folder) assigns to the controller of slot 0's
// parameter. Message thread.
class PartControllerRecords
{
public:
    explicit PartControllerRecords(const InstrumentParamDescProxy& descriptors) : mDescriptors(descriptors) {}

    PartControllerRecords(const PartControllerRecords&) = delete;
    PartControllerRecords& operator=(const PartControllerRecords&) = delete;

    // Fills the records of the slot whose instrument is name (found: its
    // contents file was read); without found every record reads unassigned.
    // Nothing for a slot out of range.
    void Fill(std::uint32_t slot, const std::string& name, bool found);
    // Throws std::out_of_range for a slot or index out of range.
    const MidiControllerParam& Get(std::uint32_t slot, std::size_t index) const
    {
        return mMidiControllerParams.at(slot).at(index);
    }

private:
    const InstrumentParamDescProxy& mDescriptors;
    std::array<std::array<MidiControllerParam, kVst3ControllerParamNames.size()>, ParameterIds::kSlotCount>
        mMidiControllerParams{};
};

} // namespace Velkaro::WrapperLib
