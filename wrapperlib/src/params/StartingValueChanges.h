#pragma once

#include <string>

#include "jucevelkarolib/src/preset/PresetData.h"

namespace Velkaro::WrapperLib
{

// The sound of a preset or session saved before the instrument's starting
// values and the arpeggiator's free-rate knob curve changed. Such a record
// leaves out every value that sat at its starting value then; loaded today
// it would take today's. Brought up to date, it holds the old starting
// values it left out, and its free arpeggiator rate is the knob position
// giving the same rate in Hz under today's curve.
class StartingValueChanges
{
public:
    // The stored instrument version from which records hold the values of
    // today's starting values and curve.
    static constexpr const char* kFirstVersion = "1.1.0.1553";

    // Whether the record (its own identity or a part's) was saved by an
    // older instrument version. A record that names no version is not: it
    // was made in memory, never saved by an older build. A factory preset
    // is written by this tree against today's values; a host session that
    // holds one was saved by its build and is converted.
    static bool IsOlder(const JuceVelkaroLib::PresetData& preset,
                        const JuceVelkaroLib::PresetDataId& identity);

    // Brings the values under the key prefix ("" for slot 0) up to date;
    // true when the record was older.
    static bool Convert(JuceVelkaroLib::PresetData& preset, const JuceVelkaroLib::PresetDataId& identity,
                        const std::string& keyPrefix);
};

} // namespace Velkaro::WrapperLib
