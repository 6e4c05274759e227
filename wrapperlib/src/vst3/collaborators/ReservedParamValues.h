#pragma once

#include <cstdint>

namespace Velkaro::WrapperLib
{

class HostParamTable;
class IParamActionHost;
class InstrumentParamDescProxy;
class ReservedParamRows;

// Slot 0's reserved parameters read by role, as the collaborators that react
// to them ask: an id by its reserved name, a value (-1 for an absent
// parameter; a 4-byte data value reads as the float it holds, other data as
// -1), a list's item as an index (0 for a list without items), and whether
// an id is one of the host's parameters. A host-visible value is read from
// its atomically published copy, so a host's MIDI controller may ask on the
// host's thread while the message thread asks too.
class ReservedParamValues
{
public:
    struct Parts
    {
        const InstrumentParamDescProxy& descriptors;
        const ReservedParamRows& reserved;
        // Where the parameter objects are found by id.
        IParamActionHost& params;
        const HostParamTable& hostParams;
    };

    explicit ReservedParamValues(const Parts& parts) : mParts(parts) {}

    ReservedParamValues(const ReservedParamValues&) = delete;
    ReservedParamValues& operator=(const ReservedParamValues&) = delete;

    std::int32_t IdByName(const char* name) const;
    float Read(std::int32_t id) const;
    std::int32_t ItemIndex(std::int32_t id) const;
    bool IsHostParameter(std::uint32_t id) const;

private:
    Parts mParts;
};

} // namespace Velkaro::WrapperLib
