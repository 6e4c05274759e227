#pragma once

#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/velkaroprocessor/IHostingParams.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace Velkaro::WrapperLib
{

class InstrumentParamDescProxy;
class MidiCCHelpers;
class ReservedParamRows;
class ParamDescriptor;
struct ControllerSlot;

// The descriptor views processor hosting reads of the plug-in's parameters,
// possibly on the audio thread: plain look-ups into tables that are complete
// before processing starts, no allocation, no lock. The binding side writes
// engine keys, send marks and stream ids into the slot's descriptors while
// the slot is locked against processing.
class HostingParamViews final : public IHostingParams
{
public:
    // slots tells which slots hold an instrument; reserved and helpers are
    // the object's reserved rows and slot 0's MIDI CC helpers.
    HostingParamViews(InstrumentParamDescProxy& descriptors, const ReservedParamRows& reserved,
                      const MidiCCHelpers& helpers,
                      const std::array<ControllerSlot, ParameterIds::kSlotCount>& slots)
        : mDescriptors(descriptors), mReserved(reserved), mHelpers(helpers), mSlots(slots)
    {
    }

    HostingParamViews(const HostingParamViews&) = delete;
    HostingParamViews& operator=(const HostingParamViews&) = delete;

    bool Describe(std::uint32_t id, HostingParamInfo& info) const noexcept override;
    bool SlotHasInstrument(std::uint32_t slot) const noexcept override;
    std::uint32_t GetVstParamCount(std::uint32_t slot) const noexcept override;
    std::uint32_t GetInternalParamCount(std::uint32_t slot) const noexcept override;
    bool GetParamIdFromProcessorParamId(std::uint32_t slot, std::uint32_t engineKey,
                                        std::uint32_t& id) const noexcept override;
    bool FindParamIdByName(std::uint32_t slot, std::string_view name,
                           std::uint32_t& id) const noexcept override;
    std::uint32_t GetFirstMIDICCHelperVstIndex(std::uint32_t slot) const noexcept override;
    std::int64_t GetReservedParamId(std::uint32_t slot, std::uint32_t reservedIndex) const noexcept override;
    std::int64_t GetMidiChannelParamId() const noexcept override;
    bool IsReservedParam(std::uint32_t slot, std::uint32_t withinSlotId) const noexcept override;
    bool SetEngineKey(std::uint32_t slot, std::uint32_t withinSlotId, std::uint32_t engineKey) override;
    void SetShouldBeSentToEngine(std::uint32_t slot, std::uint32_t withinSlotId, bool send) override;
    void AddStreamParam(std::uint32_t slot, std::uint32_t withinSlotId) override;

    // A value the engine sets itself and the plug-in only shows: a read-only
    // host parameter the engine writes.
    static bool IsShownOnly(std::uint32_t id, const ParamDescriptor& descriptor) noexcept;
    // A data parameter whose value may take any length (a text that starts
    // as empty data among them).
    static bool AcceptsAnyDataLength(const ParamDescriptor& descriptor);
    // A reserved row entry as the 32-bit id it stands for (internal ids have
    // their top bit set, so they must not be sign-extended); -1 stays none.
    static std::int64_t FullIdOrNone(std::int32_t entry) noexcept;

private:
    InstrumentParamDescProxy& mDescriptors;
    const ReservedParamRows& mReserved;
    const MidiCCHelpers& mHelpers;
    const std::array<ControllerSlot, ParameterIds::kSlotCount>& mSlots;
};

} // namespace Velkaro::WrapperLib
