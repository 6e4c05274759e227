// A stand-in tuning master library for the tests: exports the master
// library's C entry points and answers from tables the tests set through the
// FakeMts_ controls. Built as a shared library on its own, never part of a
// deliverable.

#include "tests/support/FakeMtsMaster.h"

#include <array>
#include <cmath>

namespace
{

// Every entry point below works on one shared state: the FakeMts_ controls write it and read its
// counters, the MTS_ queries answer from it. A query checks its note and channel before indexing a
// table, and a failed check is counted and answered with false or null. The stored switches are
// independent: a query still answers from its table while no master is set.
constexpr int kNotes = 128;
constexpr int kChannels = 16;

struct State
{
    bool master = false;
    bool noTable = false;
    std::array<double, kNotes> plain{};
    std::array<std::array<double, kNotes>, kChannels> channel{};
    std::array<bool, kChannels> useChannel{};
    std::array<std::array<bool, kNotes>, kChannels> filtered{};
    int registered = 0;
    int deregistered = 0;
    int badQueries = 0;
};

State& Get()
{
    // Built on the first call and never replaced, only assigned to, so table pointers handed to a
    // client stay valid across a reset.
    static State state;
    return state;
}

double EqualTempered(int note)
{
    // Note 69 gives 440 Hz, and twelve notes up doubles it: note 81 gives 880 Hz.
    return 440.0 * std::exp2((note - 69) / 12.0);
}

bool ValidNote(int note)
{
    return note >= 0 && note < kNotes;
}

bool ValidChannel(int channel)
{
    return channel >= 0 && channel < kChannels;
}

bool Check(bool valid)
{
    // Counts one per failed call, so a query with both note and channel out of range adds 1, not
    // 2.
    if (!valid)
        ++Get().badQueries;
    return valid;
}

} // namespace

extern "C"
{

    FAKE_MTS_EXPORT void FakeMts_Reset()
    {
        State& s = Get();
        // A fresh state has all its tables at 0 Hz, so the loop must follow to fill in equal
        // temperament.
        s = State{};
        for (int n = 0; n < kNotes; ++n)
        {
            s.plain[static_cast<size_t>(n)] = EqualTempered(n);
            for (auto& table : s.channel)
                table[static_cast<size_t>(n)] = EqualTempered(n);
        }
    }

    FAKE_MTS_EXPORT void FakeMts_SetMaster(bool connected)
    {
        Get().master = connected;
    }

    FAKE_MTS_EXPORT void FakeMts_SetTuning(int note, double hz)
    {
        // An out-of-range note is ignored here without touching the bad query counter, which is
        // kept for the client's calls.
        if (ValidNote(note))
            Get().plain[static_cast<size_t>(note)] = hz;
    }

    FAKE_MTS_EXPORT void FakeMts_SetChannelTuning(int channel, int note, double hz)
    {
        if (ValidChannel(channel) && ValidNote(note))
            Get().channel[static_cast<size_t>(channel)][static_cast<size_t>(note)] = hz;
    }

    FAKE_MTS_EXPORT void FakeMts_SetUseMultiChannel(int channel, bool use)
    {
        if (ValidChannel(channel))
            Get().useChannel[static_cast<size_t>(channel)] = use;
    }

    // The note comes first here, while FakeMts_SetChannelTuning takes the channel first; both are
    // ints, so swapped arguments still compile.
    FAKE_MTS_EXPORT void FakeMts_SetFiltered(int note, int channel, bool filtered)
    {
        if (ValidChannel(channel) && ValidNote(note))
            Get().filtered[static_cast<size_t>(channel)][static_cast<size_t>(note)] = filtered;
    }

    FAKE_MTS_EXPORT void FakeMts_SetNoTable(bool none)
    {
        Get().noTable = none;
    }

    FAKE_MTS_EXPORT int FakeMts_RegisterCount()
    {
        return Get().registered;
    }

    FAKE_MTS_EXPORT int FakeMts_DeregisterCount()
    {
        return Get().deregistered;
    }

    FAKE_MTS_EXPORT int FakeMts_BadQueryCount()
    {
        return Get().badQueries;
    }

    // The master library's own interface.

    FAKE_MTS_EXPORT void MTS_RegisterClient(void)
    {
        ++Get().registered;
    }

    FAKE_MTS_EXPORT void MTS_DeregisterClient(void)
    {
        // Counted apart from registrations, which never go down.
        ++Get().deregistered;
    }

    FAKE_MTS_EXPORT bool MTS_HasMaster(void)
    {
        return Get().master;
    }

    FAKE_MTS_EXPORT bool MTS_ShouldFilterNote(char midinote)
    {
        const int note = midinote;
        // The check runs first, so a bad note never reaches the index.
        return Check(ValidNote(note)) && Get().filtered[0][static_cast<size_t>(note)];
    }

    FAKE_MTS_EXPORT bool MTS_ShouldFilterNoteMultiChannel(char midinote, char midichannel)
    {
        const int note = midinote;
        const int channel = midichannel;
        return Check(ValidNote(note) && ValidChannel(channel)) &&
               Get().filtered[static_cast<size_t>(channel)][static_cast<size_t>(note)];
    }

    FAKE_MTS_EXPORT const double* MTS_GetTuningTable(void)
    {
        // The client gets the live table, so a later FakeMts_SetTuning shows through a pointer it
        // already holds.
        return Get().noTable ? nullptr : Get().plain.data();
    }

    FAKE_MTS_EXPORT const double* MTS_GetMultiChannelTuningTable(char midichannel)
    {
        const int channel = midichannel;
        // Neither the channel's multi-channel switch nor the hidden plain table affects this
        // answer.
        return Check(ValidChannel(channel)) ? Get().channel[static_cast<size_t>(channel)].data() : nullptr;
    }

    FAKE_MTS_EXPORT bool MTS_UseMultiChannelTuning(char midichannel)
    {
        const int channel = midichannel;
        return Check(ValidChannel(channel)) && Get().useChannel[static_cast<size_t>(channel)];
    }

} // extern "C"
