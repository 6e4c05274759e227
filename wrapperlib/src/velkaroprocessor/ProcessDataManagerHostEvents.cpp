// The host's notes, and the notes the message thread queued, on their way
// into a slot's block record, with the part slots' key range, channel and
// transposition applied.

#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"

#include "basictools/MidiBytes.h"
#include "wrapperlib/interfaces/IParametersModifier.h"
#include "wrapperlib/src/velkaroprocessor/IProcessDataOwner.h"

#include "pluginterfaces/vst/ivstevents.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velkaro::WrapperLib
{

using Processor::ParamDataChange;
using Processor::ParamValueChange;
using Processor::VelkaroMIDIPacket;
using Processor::VelkaroProcessData;

namespace
{

// Reserved per-slot parameters of slot 0 that set up slots 1 and 2.
constexpr uint32_t kReservedSlot1LowNote = 29;
constexpr uint32_t kReservedSlotStride = 5; // slot 2's five follow slot 1's

} // namespace

void ProcessDataManager::ProcessMidiEventInSlots(uint32_t slot, VelkaroProcessData& record,
                                                 const VelkaroMIDIPacket& packet, bool fromQueue) noexcept
{
    const auto append = [&record, this](const VelkaroMIDIPacket& out)
    {
        if (record.mEvents == nullptr || record.mEventCount >= kBlockMidiCapacity)
        {
            mOverflows.Count(mOverflows.mHostMidi, 1, std::memory_order_relaxed);
            return;
        }
        record.mEvents[record.mEventCount++] = out;
    };
    if (slot == 0)
    {
        append(packet);
        return;
    }
    if (slot >= kProcessorSlotCount || mParams == nullptr || !mParams->SlotHasInstrument(slot))
        return;
    const uint32_t base = kReservedSlot1LowNote + (slot - 1) * kReservedSlotStride;
    int32_t low = 0;
    int32_t high = 127;
    int32_t channel = 0;
    int32_t transpose = 0;
    int32_t octave = 0;
    GetReservedParamItem(low, base, false);
    GetReservedParamItem(high, base + 1, false);
    GetReservedParamItem(channel, base + 2, false);
    GetReservedParamItem(transpose, base + 3, true);
    GetReservedParamItem(octave, base + 4, true);

    const uint8_t status = packet.mData[0];
    const uint8_t key = Midi::DataOf(packet.mData[1]);
    const uint8_t velocity = Midi::DataOf(packet.mData[2]);
    const int32_t channelUsed = fromQueue ? (channel == 0 ? 0 : channel - 1) : Midi::ChannelOf(status);
    const bool noteOn = Midi::IsNoteOn(status, velocity);
    // While slot 0's mappings are edited the parts start no note; what ends
    // a note still passes, so none is left hanging.
    const IRuntimeMappingQueries* mapping = mOwner != nullptr ? mOwner->GetMappingManager() : nullptr;
    if (noteOn && mapping != nullptr && mapping->IsMappingEdit(0))
        return;
    if (noteOn && (key < low || key > high))
        return;
    if (channel != 0 && channel - 1 != channelUsed)
        return;
    int32_t played = key + transpose + 12 * octave;
    uint8_t& remembered = mStorage[slot].mPlayedNotes[key];
    if (noteOn)
    {
        remembered = (played >= 0 && played <= 127) ? static_cast<uint8_t>(played) : kNoRememberedNote;
    }
    else if (remembered != kNoRememberedNote && remembered != played)
    {
        // The key's pressure reaches the note it started as well; only its
        // release ends what is remembered, so the release finds it too.
        played = remembered;
        if (Midi::KindOf(status) != Midi::kPolyPressure)
            remembered = kNoRememberedNote;
    }
    if (played < 0 || played > 127)
        return;
    VelkaroMIDIPacket out = packet;
    if (Midi::KindOf(status) == Midi::kPolyPressure)
    {
        out.mData[1] = static_cast<uint8_t>(played);
    }
    else
    {
        out.mData[0] = Midi::NoteStatus(noteOn, static_cast<uint8_t>(channelUsed));
        out.mData[1] = static_cast<uint8_t>(played);
        out.mData[2] = velocity;
    }
    append(out);
}

namespace
{

// One host event as a MIDI packet at the event's frame (not yet clamped to
// the block). Host events are checked before they become MIDI bytes: a
// channel outside 0..15 or a key outside 0..127 is dropped, velocities are
// clamped to 0..1. False for what is not a valid note; controllers reach
// the plug-in as parameters.
bool SteinbergToVelkaroMIDIPacket(const Steinberg::Vst::Event& event, int32_t& channel,
                                  VelkaroMIDIPacket& packet) noexcept
{
    const auto scale = [](float v)
    { return static_cast<uint8_t>(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 127.0f); };
    int32_t pitch = 0;
    uint8_t status = 0;
    uint8_t data2 = 0;
    switch (event.type)
    {
    case Steinberg::Vst::Event::kNoteOnEvent:
        channel = event.noteOn.channel;
        pitch = event.noteOn.pitch;
        status = Midi::kNoteOn;
        data2 = scale(event.noteOn.velocity);
        break;
    case Steinberg::Vst::Event::kNoteOffEvent:
        channel = event.noteOff.channel;
        pitch = event.noteOff.pitch;
        status = Midi::kNoteOff;
        data2 = scale(event.noteOff.velocity);
        break;
    case Steinberg::Vst::Event::kPolyPressureEvent:
        channel = event.polyPressure.channel;
        pitch = event.polyPressure.pitch;
        status = Midi::kPolyPressure;
        data2 = scale(event.polyPressure.pressure);
        break;
    default:
        return false;
    }
    if (channel < 0 || channel > 15 || pitch < 0 || pitch > 127)
        return false;
    packet = Processor::MakeMidiPacket(static_cast<uint8_t>(status | channel), static_cast<uint8_t>(pitch),
                                       data2, event.sampleOffset);
    return true;
}

// What a host event the instrument does not play carries; Count for a note
// (a note that is not valid is dropped without a word).
IgnoredHostEvent IgnoredKindOf(const Steinberg::Vst::Event& event) noexcept
{
    switch (event.type)
    {
    case Steinberg::Vst::Event::kNoteOnEvent:
    case Steinberg::Vst::Event::kNoteOffEvent:
    case Steinberg::Vst::Event::kPolyPressureEvent:
        return IgnoredHostEvent::Count;
    case Steinberg::Vst::Event::kDataEvent:
        break;
    default:
        return IgnoredHostEvent::OtherType;
    }
    const Steinberg::Vst::DataEvent& data = event.data;
    const int first = data.size > 0 && data.bytes != nullptr ? data.bytes[0] : -1;
    switch (first >= 0 ? first & 0xF0 : -1)
    {
    case 0xA0:
        return IgnoredHostEvent::PolyPressureData;
    case 0xB0:
        return IgnoredHostEvent::Controller;
    case 0xC0:
        return IgnoredHostEvent::ProgramChange;
    case 0xD0:
        return IgnoredHostEvent::ChannelPressure;
    case 0xE0:
        return IgnoredHostEvent::PitchBend;
    case 0xF0:
        return IgnoredHostEvent::SystemExclusive;
    default:
        return data.type == Steinberg::Vst::DataEvent::kMidiSysEx ? IgnoredHostEvent::SystemExclusive
                                                                  : IgnoredHostEvent::OtherData;
    }
}

// A host event left out, and its type.
struct IgnoredEvent
{
    IgnoredHostEvent mKind = IgnoredHostEvent::Count;
    int32_t mType = 0;
};

// Event index of the host's list as a MIDI packet; `unreadable` set when
// the host did not give the event, `ignored` what it carries when it is
// not a note.
bool HostEventAsPacket(Steinberg::Vst::IEventList& events, int32_t index, int32_t& channel,
                       VelkaroMIDIPacket& packet, bool* unreadable = nullptr,
                       IgnoredEvent* ignored = nullptr) noexcept
{
    Steinberg::Vst::Event event{};
    if (events.getEvent(index, event) != Steinberg::kResultOk)
    {
        if (unreadable != nullptr)
            *unreadable = true;
        return false;
    }
    if (SteinbergToVelkaroMIDIPacket(event, channel, packet))
        return true;
    if (ignored != nullptr)
        *ignored = IgnoredEvent{IgnoredKindOf(event), static_cast<int32_t>(event.type)};
    return false;
}

// A key's release: a note-off, or a note-on at velocity 0.
bool IsHostNoteOff(Steinberg::Vst::IEventList& events, int32_t index) noexcept
{
    int32_t channel = 0;
    VelkaroMIDIPacket packet{};
    return HostEventAsPacket(events, index, channel, packet) &&
           Midi::IsNoteOff(packet.mData[0], packet.mData[2]);
}

} // namespace

// The MIDI channel the plug-in listens to, 1..16, or 0 for all.
int32_t ProcessDataManager::SelectedMidiChannel() noexcept
{
    int32_t selected = 0;
    const int64_t channelParam = mParams != nullptr ? mParams->GetMidiChannelParamId() : -1;
    if (channelParam >= 0 && mOwner != nullptr)
        if (IParametersModifier* values = mOwner->GetParametersModifier())
        {
            int32_t size = 0;
            const void* data = nullptr;
            values->GetParamData(static_cast<uint32_t>(channelParam), size, data);
            float selection = 0.0f;
            if (size == 4 && data != nullptr)
                std::memcpy(&selection, data, 4);
            if (std::isfinite(selection))
                selected = std::clamp(static_cast<int32_t>(16.0f * selection), 0, 16);
        }
    return selected;
}

// The host's note events as MIDI packets, as many as the block has room for.
// When the host sends more, its note-offs are all taken and the latest of its
// other events give way: a note-off left out would leave its key sounding.
void ProcessDataManager::TakeHostEvents(Steinberg::Vst::IEventList& events, VelkaroProcessData& record,
                                        uint32_t slot) noexcept
{
    const int32_t count = events.getEventCount();
    // A block without notes reads no channel selection.
    if (count < 1)
        return;
    const int32_t room = std::max<int32_t>(0, static_cast<int32_t>(kBlockMidiCapacity - record.mEventCount));
    const bool overflow = count > room;
    int32_t othersAllowed = count;
    if (overflow)
    {
        mOverflows.Count(mOverflows.mHostMidi, static_cast<uint64_t>(count - room),
                         std::memory_order_relaxed);
        int32_t noteOffs = 0;
        for (int32_t i = 0; i < count; ++i)
            if (IsHostNoteOff(events, i))
                ++noteOffs;
        othersAllowed = room - std::min(noteOffs, room);
    }
    const int32_t selected = SelectedMidiChannel();
    const int32_t lastFrame = std::max<int32_t>(0, static_cast<int32_t>(record.mFrameCount) - 1);
    int32_t taken = 0;
    int32_t others = 0;
    for (int32_t i = 0; i < count && taken < room; ++i)
    {
        if (overflow && !IsHostNoteOff(events, i))
        {
            if (others == othersAllowed)
                continue;
            ++others;
        }
        ++taken;
        int32_t channel = 0;
        VelkaroMIDIPacket packet{};
        bool unreadable = false;
        IgnoredEvent ignored;
        if (!HostEventAsPacket(events, i, channel, packet, &unreadable, &ignored))
        {
            if (unreadable)
                mOverflows.Count(mOverflows.mUnreadableHostInput, 1, std::memory_order_relaxed);
            else if (ignored.mKind != IgnoredHostEvent::Count)
                mOverflows.NoteIgnoredHostEvent(ignored.mKind, ignored.mType);
            continue;
        }
        packet.mSampleOffset = std::clamp<int32_t>(packet.mSampleOffset, 0, lastFrame);
        if (selected == 0 || selected == channel + 1)
            ProcessMidiEventInSlots(slot, record, packet, false);
    }
}

void ProcessDataManager::CarryHostEvents(Steinberg::Vst::IEventList* events) noexcept
{
    if (events != nullptr)
        KeepHostEvents(*events, mCarriedHostMidi);
}

void ProcessDataManager::KeepMissedHostEvents(uint32_t slot, Steinberg::Vst::IEventList* events) noexcept
{
    if (slot >= kStorageSlotCount)
        return;
    KeptHostNotes& store = mMissedHostMidi[slot];
    for (uint32_t i = 0; i < mCarriedHostMidi.GetCount(); ++i)
        KeepHostNote(mCarriedHostMidi[i], store);
    if (events != nullptr)
        KeepHostEvents(*events, store);
}

void ProcessDataManager::KeepHostEvents(Steinberg::Vst::IEventList& events, KeptHostNotes& store) noexcept
{
    const int32_t count = events.getEventCount();
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t channel = 0;
        VelkaroMIDIPacket packet{};
        if (!HostEventAsPacket(events, i, channel, packet))
            continue;
        packet.mSampleOffset = 0;
        KeepHostNote(packet, store);
    }
}

void ProcessDataManager::KeepHostNote(const VelkaroMIDIPacket& packet, KeptHostNotes& store) noexcept
{
    if (!store.Keep(packet))
        mOverflows.Count(mOverflows.mHostMidi, 1, std::memory_order_relaxed);
}

// The notes of the blocks the slot sat out, and then the carried ones.
void ProcessDataManager::TakeCarriedHostEvents(VelkaroProcessData& record, uint32_t slot) noexcept
{
    if (slot < kStorageSlotCount)
    {
        TakeKeptHostEvents(mMissedHostMidi[slot], record, slot);
        mMissedHostMidi[slot].Clear();
    }
    TakeKeptHostEvents(mCarriedHostMidi, record, slot);
}

void ProcessDataManager::TakeKeptHostEvents(const KeptHostNotes& store, VelkaroProcessData& record,
                                            uint32_t slot) noexcept
{
    if (store.GetCount() == 0)
        return;
    const int32_t selected = SelectedMidiChannel();
    for (uint32_t i = 0; i < store.GetCount(); ++i)
    {
        const VelkaroMIDIPacket& packet = store[i];
        const int32_t channel = Midi::ChannelOf(packet.mData[0]);
        if (selected == 0 || selected == channel + 1)
            ProcessMidiEventInSlots(slot, record, packet, false);
    }
}

} // namespace Velkaro::WrapperLib
