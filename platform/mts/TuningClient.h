#pragma once

#include <string>

namespace Velkaro::Mts
{

// The engine's one client of the microtuning master library, loaded at run
// time. Construction opens the library and registers with it; destruction
// deregisters and closes it. Without the library, or with one that lacks the
// registration entry, the object still exists and answers as a client that
// has no master: no note is filtered and every retuning is 0.
//
// Threads: construct and destroy off the audio thread (they load, log and
// register). The four queries are const, noexcept and only call into the
// library through the function pointers resolved at construction, so the
// audio thread may call them; the master may rewrite its tables meanwhile,
// which at worst gives one block an old or a new value.
class TuningClient
{
public:
    static constexpr const char* kLibraryName = "libMTS.so";

    // libraryName is a bare name searched by the system loader, or an
    // absolute path. A relative path holding a "/" is refused: it would
    // resolve against the working folder.
    explicit TuningClient(const std::string& libraryName = kLibraryName);
    ~TuningClient();

    TuningClient(const TuningClient&) = delete;
    TuningClient& operator=(const TuningClient&) = delete;

    // True while the library is open and this client is registered with it.
    bool IsLibraryLoaded() const noexcept { return mHandle != nullptr; }
    // True when the library reports a connected tuning master.
    bool HasMaster() const noexcept;
    // True when the master wants the note-on of this note on this MIDI
    // channel (0..15) dropped. Out-of-range values are clamped.
    bool ShouldFilterNote(int note, int channel) const noexcept;
    // The master's tuning of the note against equal temperament at A4 =
    // 440 Hz, in semitones; 0 without a master or a table. Out-of-range
    // notes and channels are clamped, so no table is indexed outside 0..127.
    double RetuningInSemitones(int note, int channel) const noexcept;

private:
    // The master library's C entry points (MIDI values passed as char).
    using VoidFunction = void (*)();
    using BoolFunction = bool (*)();
    using FilterFunction = bool (*)(char note);
    using FilterChannelFunction = bool (*)(char note, char channel);
    using TableFunction = const double* (*)();
    using ChannelTableFunction = const double* (*)(char channel);
    using ChannelFlagFunction = bool (*)(char channel);

    const double* TableFor(char channel) const noexcept;

    void* mHandle = nullptr;
    VoidFunction mDeregister = nullptr;
    BoolFunction mHasMaster = nullptr;
    FilterFunction mShouldFilterNote = nullptr;
    FilterChannelFunction mShouldFilterNoteMultiChannel = nullptr;
    TableFunction mGetTuningTable = nullptr;
    ChannelTableFunction mGetMultiChannelTuningTable = nullptr;
    ChannelFlagFunction mUseMultiChannelTuning = nullptr;
};

} // namespace Velkaro::Mts
