#pragma once

// What processor hosting reads and writes of the plug-in's parameter
// descriptors, by full parameter id (slot * 1000000 + index, bit 31 for
// internal parameters). Everything here may be called on the audio thread
// and must answer without allocating or locking; the tables are complete
// before processing starts. The binding writes engine keys through it while
// the slot is locked against processing.

#include <cstdint>
#include <string>
#include <string_view>

#include "wrapperlib/src/velkaroprocessor/EngineParamRef.h"

namespace Velkaro::WrapperLib
{

// The descriptor properties processor hosting uses, as one plain view.
struct HostingParamInfo
{
    std::string_view name; // empty: no such parameter
    std::string_view processorParamName;
    int32_t processorIndex = -1;
    EngineParamRef engine; // engineKey 0xFFFFFFFF while not bound
    bool transmittedToProcessor = false;
    bool stream = false;
    bool engineListener = false;
    // A value the engine sets itself and the plug-in only shows: nothing
    // from the plug-in or the host is sent to the engine for it.
    bool shownOnly = false;
    uint32_t flags = 0;     // kSavedInState, kSavedInPreset, kFlag4, kIgnoreOnLoad, kOptimizeLoad
    bool floatValue = true; // else a data parameter
    float defaultValue = 0.0f;
    const void* defaultData = nullptr;
    uint32_t defaultSize = 4;
    bool variableSize = false;
    uint32_t reversedLinkMaster = 0xFFFFFFFFu;
    bool mappable = false;
    int32_t mappingCount = 1;
    bool mapAssignable = true;
    bool canLoseMessageFromProcessor = false;
    bool realtimeMidi = false;

    static constexpr uint32_t kSavedInState = 0x1;
    static constexpr uint32_t kSavedInPreset = 0x2;
    static constexpr uint32_t kFlag4 = 0x4;
    static constexpr uint32_t kIgnoreOnLoad = 0x10;
    static constexpr uint32_t kOptimizeLoad = 0x800;
};

class IHostingParams
{
public:
    virtual ~IHostingParams() = default;

    // False when the id names no parameter (info.name stays empty).
    virtual bool Describe(uint32_t id, HostingParamInfo& info) const noexcept = 0;
    virtual bool SlotHasInstrument(uint32_t slot) const noexcept = 0;
    virtual uint32_t GetVstParamCount(uint32_t slot) const noexcept = 0;
    virtual uint32_t GetInternalParamCount(uint32_t slot) const noexcept = 0;
    // The plug-in id of the parameter bound to an engine key in a slot.
    virtual bool GetParamIdFromProcessorParamId(uint32_t slot, uint32_t engineKey,
                                                uint32_t& id) const noexcept = 0;
    // Within-slot id by name (bit 31 for internal parameters).
    virtual bool FindParamIdByName(uint32_t slot, std::string_view name, uint32_t& id) const noexcept = 0;
    // First of the 2080 MIDI CC helper parameters of a slot, 0xFFFFFFFF none.
    virtual uint32_t GetFirstMIDICCHelperVstIndex(uint32_t slot) const noexcept = 0;
    // One of the 47 reserved internal parameters of a slot (full id), -1 none.
    virtual int64_t GetReservedParamId(uint32_t slot, uint32_t reservedIndex) const noexcept = 0;
    // The reserved parameter that selects the MIDI input channel (full id),
    // -1 none.
    virtual int64_t GetMidiChannelParamId() const noexcept = 0;
    // Whether a descriptor (within-slot id) is one of the reserved ones.
    virtual bool IsReservedParam(uint32_t slot, uint32_t withinSlotId) const noexcept = 0;

    // Binding side (controller thread, slot locked).
    virtual bool SetEngineKey(uint32_t slot, uint32_t withinSlotId, uint32_t engineKey) = 0;
    virtual void SetShouldBeSentToEngine(uint32_t slot, uint32_t withinSlotId, bool send) = 0;
    virtual void AddStreamParam(uint32_t slot, uint32_t withinSlotId) = 0;
};

// Full parameter ids.
constexpr uint32_t HostingSlotOfParam(uint32_t id) noexcept
{
    return (id & 0x7FFFFFFFu) / 1000000u;
}
constexpr uint32_t HostingIndexOfParam(uint32_t id) noexcept
{
    return (id & 0x7FFFFFFFu) % 1000000u;
}
constexpr bool HostingIsInternalParam(uint32_t id) noexcept
{
    return (id & 0x80000000u) != 0;
}
constexpr uint32_t HostingMakeParamId(uint32_t slot, uint32_t index, bool internal) noexcept
{
    return (slot * 1000000u + index) | (internal ? 0x80000000u : 0u);
}

} // namespace Velkaro::WrapperLib
