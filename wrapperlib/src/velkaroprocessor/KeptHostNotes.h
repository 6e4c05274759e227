#pragma once

// Host notes waiting for a later block: those of a call without audio, or
// of a block a slot sat out (another thread held it). They reach the block
// at its first frame, in the order they came, ahead of its own.
//
// Audio thread only; fixed capacity, nothing allocates or locks. A full
// store still takes a note-off, in place of the latest kept event that ends
// no note, so that no note is left hanging; whatever it cannot take is
// counted.

#include "basictools/MidiBytes.h"
#include "engine/processor/ProcessorRecords.h"
#include "wrapperlib/src/velkaroprocessor/ProcessingLimits.h"

#include <array>
#include <cstdint>

namespace Velkaro::WrapperLib
{

class KeptHostNotes
{
public:
    static constexpr uint32_t kCapacity = kBlockMidiCapacity;

    // False when a packet was lost: `packet` itself, or the event a note-off
    // took the place of.
    bool Keep(const Processor::VelkaroMIDIPacket& packet) noexcept
    {
        if (mCount < kCapacity)
        {
            mPackets[mCount++] = packet;
            return true;
        }
        if (!EndsNote(packet))
            return false;
        for (uint32_t i = mCount; i-- > 0;)
            if (!EndsNote(mPackets[i]))
            {
                for (uint32_t j = i; j + 1 < mCount; ++j)
                    mPackets[j] = mPackets[j + 1];
                mPackets[mCount - 1] = packet;
                return false;
            }
        return false;
    }
    uint32_t GetCount() const noexcept { return mCount; }
    const Processor::VelkaroMIDIPacket& operator[](uint32_t index) const noexcept { return mPackets[index]; }
    void Clear() noexcept { mCount = 0; }

private:
    static bool EndsNote(const Processor::VelkaroMIDIPacket& packet) noexcept
    {
        return Midi::IsNoteOff(packet.mData[0], Midi::DataOf(packet.mData[2]));
    }

    std::array<Processor::VelkaroMIDIPacket, kCapacity> mPackets{};
    uint32_t mCount = 0;
};

} // namespace Velkaro::WrapperLib
