#pragma once

// What the process-data manager needs of the plug-in object: where engine
// values go on the message thread, the MIDI-learn assignments, the parameter
// links, and whether the host has started processing.

#include <cstdint>
#include <vector>

namespace Velkaro::WrapperLib
{

class IParametersModifier;
class IRuntimeMappingQueries;
class IRuntimeMidiAssignments;

class IProcessDataOwner
{
public:
    virtual ~IProcessDataOwner() = default;

    // Message thread: a value or data value the engine reports for a
    // plug-in parameter (source: the engine).
    virtual bool SetParamValueFromEngine(uint32_t id, float value) = 0;
    virtual bool SetParamDataFromEngine(uint32_t id, const void* data, uint32_t size) = 0;
    // Message thread, at the end of every process-data timer tick.
    virtual void OnProcessDataTimer() = 0;
    // Audio thread: the ids linked to a parameter. `ids` arrives empty with
    // reserved capacity; the owner must not grow it beyond that.
    virtual void GetLinkedParamIds(uint32_t id, std::vector<uint32_t>& ids) = 0;
    // The MIDI-learn assignments (null: none). Audio thread, and the
    // takeover options on the message thread.
    virtual IRuntimeMidiAssignments* GetMidiAssignments() = 0;
    // The macro mapping manager (null: no macro fan-out). Audio thread: its
    // mapping queries must not allocate beyond the lists they are given.
    virtual IRuntimeMappingQueries* GetMappingManager() { return nullptr; }
    // Audio thread (no lock, no allocation): a process call took the host's
    // value `value` of `id` from its parameter changes.
    virtual void NoteHostValueTaken(uint32_t /*id*/, float /*value*/) noexcept {}
    virtual IParametersModifier* GetParametersModifier() = 0;
    // True from the host's first process call until processing stops;
    // before that, values reach the engine directly instead of through the
    // queues.
    virtual bool HasProcessingStarted() const = 0;
    // Message thread: false while the owner is still being set up, which
    // may happen on another thread; the engine's output then waits in its
    // queues and is delivered once this turns true.
    virtual bool IsReadyForEngineOutput() const { return true; }
};

} // namespace Velkaro::WrapperLib
