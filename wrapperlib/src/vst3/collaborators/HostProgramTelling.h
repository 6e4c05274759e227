#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace Steinberg::Vst
{
class IComponentHandler;
}

namespace Velkaro::JuceVelkaroLib
{
class PresetDataId;
}

namespace Velkaro::WrapperLib
{

class HostProgramChanges;

// Which of its programs the instance plays, told to the host. After a preset
// load's restart the host learns which of its programs the loaded preset
// is, when it is the one the program parameter reads: a host that reads
// every moved value as the user's edit of the program (Ardour marks its
// preset modified) learns that they are the program's own. Ardour is also
// told, once, the program the instance starts with, unless a load told it
// first: it passes a MIDI program change on to the plug-in only once it has
// listed the plug-in's programs, which it does when it shows or chooses a
// preset or is told of the program list, so a fresh session's program
// change would otherwise never arrive. Message thread, but for
// NoteTransport (audio thread: atomics only, no allocation).
class HostProgramTelling
{
public:
    struct Calls
    {
        // The host's component handler, null until the host sets one.
        std::function<Steinberg::Vst::IComponentHandler*()> handler;
        // The object may tell the start-up program: it runs under Ardour,
        // is set up and processing, its sound is unedited since its program
        // loaded (Ardour would take an edited one as that program), and no
        // state or load is under way.
        std::function<bool()> startUpMayBeTold;
        // The identity of the preset in force.
        std::function<const JuceVelkaroLib::PresetDataId&()> currentPresetId;
        // The normalised value of a parameter.
        std::function<float(std::uint32_t)> paramValue;
        // Wakes the message thread's engine-output tick; any thread.
        std::function<void()> wakeTick;
    };

    HostProgramTelling(const HostProgramChanges& programs, Calls calls);

    HostProgramTelling(const HostProgramTelling&) = delete;
    HostProgramTelling& operator=(const HostProgramTelling&) = delete;

    // After a preset load's restart: the host is told which of its programs
    // the loaded preset is, when it is the one the program parameter reads.
    void TellProgramLoaded();
    // At the engine-output tick: the start-up program, when it may be told.
    // Not before the host's first block (Ardour sets the instance up before
    // it listens to what the plug-in tells it), and only while its transport
    // runs (playing, or rendering offline): Ardour takes the program list's
    // change on the thread that tells it and walks every plug-in of its
    // session there, so a tell while it builds, loads or closes a session
    // faults inside it.
    void TellStartUpProgram();
    // Audio thread, each block: whether the host's transport runs; the first
    // run wakes the tick that tells the start-up program.
    void NoteTransport(bool running) noexcept;

private:
    const HostProgramChanges& mPrograms;
    Calls mCalls;
    // The host has been told which of its programs the instance plays.
    std::atomic<bool> mTold{false};
    // The host's last block had its transport running.
    std::atomic<bool> mTransportRuns{false};
};

} // namespace Velkaro::WrapperLib
