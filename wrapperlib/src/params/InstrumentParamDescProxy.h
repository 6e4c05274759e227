#pragma once

#include "basictools/math/mapping/ParamMapping.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/params/ParameterIds.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace Velkaro::WrapperLib
{

// The plug-in object's map from processor slot to the descriptor tables of the
// instrument loaded in it, and the resolution of parameter ids, names and
// engine indexes through those tables. Reads take no lock: the slot map and
// the tables are complete before processing starts.
//
// Look-ups never fail hard: only GetInstrumentParamDesc throws
// std::out_of_range ("out of range slot id", "empty slot"); every other
// look-up turns that into its failure answer.
class InstrumentParamDescProxy
{
public:
    // Every slot empty, then slot 0 on instrument 0; the first proxy of the
    // process gives the array its first (empty) table.
    explicit InstrumentParamDescProxy(std::size_t slotCount = ParameterIds::kSlotCount);

    bool SetInstrumentIndexForSlot(uint32_t slot, int32_t instrumentIndex);
    int32_t GetInstrumentIndexForSlot(uint32_t slot) const noexcept;
    bool IsSlotMapped(uint32_t slot) const noexcept;
    std::size_t GetSlotCount() const noexcept { return mSlotToDescriptorsIndex.size(); }

    ParameterDescriptors& GetInstrumentParamDesc(uint32_t slot);
    const ParameterDescriptors& GetInstrumentParamDesc(uint32_t slot) const;

    // 0 for a missing or empty slot.
    std::size_t GetVstParamCount(uint32_t slot) const;
    std::size_t GetInternalParamCount(uint32_t slot) const;

    // 0xFFFFFFFF for a missing or empty slot (after the slot log).
    uint32_t GetFirstMIDICCHelperVstIndex(uint32_t slot) const;
    static bool IsInMidiHelperRange(uint32_t firstHelperIndex, uint32_t index) noexcept
    {
        return index >= firstHelperIndex &&
               uint64_t{index} < uint64_t{firstHelperIndex} + ParameterIds::kMidiCCHelperCount;
    }

    // The descriptor of index part idInSlot (bit 31 for internal) of a slot;
    // the proxy's default descriptor, silently, for a missing or empty slot.
    const ParamDescriptor& GetDescriptor(uint32_t slot, uint32_t idInSlot) const;
    ParamDescriptor& GetDescriptor(uint32_t slot, uint32_t idInSlot);
    const ParamDescriptor& GetDescriptor(uint32_t fullId) const;
    ParamDescriptor& GetDescriptor(uint32_t fullId);

    // Writes the id's slot; false with a log when that slot does not exist.
    bool GetSlotIdFromParamId(uint32_t fullId, uint32_t& slot) const;
    // The log line of a slot past the slotCount known ones, as every look-up
    // that derives a slot from an id writes it.
    static void LogSlotOutOfRange(uint32_t slot, std::size_t slotCount);

    // False when index lies inside the slot's chosen list; true (with a log)
    // otherwise, and for a missing or empty slot.
    bool IsSlotParamIndexOutOfRange(uint32_t slot, uint32_t index, bool hostVisible) const;

    bool GetParamId(uint32_t slot, uint32_t index, bool hostVisible, uint32_t& fullId) const;
    bool GetParamIdFromProcessorParamIndex(uint32_t slot, uint32_t engineParamIndex, uint32_t& fullId) const;

    // The id inside the slot (index, bit 31 for internal).
    bool FindParamIdByName(uint32_t slot, std::string_view name, uint32_t& idInSlot) const;
    bool FindParamIdByName(uint32_t slot, const char* name, std::size_t length, uint32_t* idInSlot) const;
    std::optional<uint32_t> GetParamIdByName(uint32_t slot, std::string_view name) const;
    // The same with the slot part added.
    bool FindFullParamIdByName(uint32_t slot, std::string_view name, uint32_t& fullId) const;
    std::optional<uint32_t> GetFullParamIdByName(uint32_t slot, std::string_view name) const;
    // "_Slot<n>_<name>" in slot n, anything else in slot 0.
    bool GetParamIdFromFullName(std::string_view fullName, uint32_t& fullId) const;

    // Host-interface results: 0 success (output written), 1 none. A missing or
    // empty slot answers 0 and leaves the output as it was.
    int32_t GetReservedMidiControllerParam(uint32_t slot, int32_t controller, uint32_t& vstIndex) const;
    int32_t GetChannelMidiControllerParam(uint32_t slot, int32_t channel, int32_t controller,
                                          uint32_t& id) const;

    void SetDescriptorMapping(uint32_t fullId, const MappingTools::ParamMapping& mapping);
    void SetDescriptorUnit(uint32_t fullId, const std::string& unit);
    void SetReversedLinkMaster(uint32_t fullId, uint32_t masterId);

    const std::regex& GetSlotNameRegex() const noexcept { return mSlotNameRegex; }

private:
    const ParameterDescriptors* FindSlotTables(uint32_t slot) const noexcept;

    std::vector<int32_t> mSlotToDescriptorsIndex;
    ParamDescriptor mDefaultDescriptor;
    // Written through by callers of the changeable look-ups for an empty slot,
    // so that the shared default stays default.
    ParamDescriptor mScratchDescriptor;
    std::regex mSlotNameRegex;
};

} // namespace Velkaro::WrapperLib
