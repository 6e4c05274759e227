#pragma once

// The hardware controllers' MIDI configurations are read from the same
// shipped file by every instance of a process and never edited: one
// immutable copy of each distinct list serves them all.

#include "jucevelkarolib/src/midi/MidiConfigData.h"

#include <memory>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{

// A process-wide store of immutable configuration lists. A list is freed
// with the last holder; the store keeps weak references only, so any thread
// may ask for a list while another lets its last reference go: it then gets
// that list whole, or a new one.
class SharedMidiConfigList
{
public:
    using List = std::vector<MidiConfigData>;

    // The live list of the process equal to list (same configurations, in
    // the same order), or list itself made the shared one.
    static std::shared_ptr<const List> For(List list);
    // The empty list every holder starts with.
    static std::shared_ptr<const List> Empty();

    // Whether two configurations hold the same name, tables and settings.
    static bool Same(const MidiConfigData& a, const MidiConfigData& b);
};

} // namespace Velkaro::JuceVelkaroLib
