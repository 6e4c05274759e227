#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/processor/ProcessorRecords.h"

namespace Velkaro::Processor
{

// The parameter changes and MIDI events queued for one engine block by a
// caller that drives a processor directly (the demo, benchmarks, tests); the
// plug-in's mixer keeps queues of its own.
using QueuedParameterChanges = std::vector<std::pair<uint32_t, float>>;
using QueuedMidiEvents = std::vector<VelkaroMIDIPacket>;

// Hands a block's queued inputs over in the order a processor expects of its
// host: BeginBlock, the parameter changes, EndParameterChanges, then the MIDI
// events. Both queues are emptied; the caller fills the block record and
// calls Process next.
template <class Processor>
void FeedBlockInputs(Processor& processor, QueuedParameterChanges& changes, QueuedMidiEvents& events)
{
    processor.BeginBlock();
    for (const auto& [index, value] : changes)
        processor.SetParameter(index, value);
    changes.clear();
    processor.EndParameterChanges();
    for (const VelkaroMIDIPacket& packet : events)
        processor.AddEvent(&packet);
    events.clear();
}

} // namespace Velkaro::Processor
