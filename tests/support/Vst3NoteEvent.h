#pragma once

#include "pluginterfaces/vst/ivstevents.h"

namespace Velkaro::Testing
{

// A note-on (velocity 0.8) or note-off of pitch at the block's first frame,
// on channel 0, without a note id, as a host sends a played key.
inline Steinberg::Vst::Event MakeNoteEvent(bool on, Steinberg::int16 pitch)
{
    Steinberg::Vst::Event event{};
    event.type = on ? Steinberg::Vst::Event::kNoteOnEvent : Steinberg::Vst::Event::kNoteOffEvent;
    if (on)
    {
        event.noteOn.pitch = pitch;
        event.noteOn.velocity = 0.8f;
        event.noteOn.noteId = -1;
    }
    else
    {
        event.noteOff.pitch = pitch;
        event.noteOff.velocity = 0.0f;
        event.noteOff.noteId = -1;
    }
    return event;
}

} // namespace Velkaro::Testing
