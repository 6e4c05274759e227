#pragma once

// Control entry points of the test-only tuning master library
// (libFakeMtsMaster.so, built from FakeMtsMaster.cpp). The test programs that
// use it link it, so TuningClient's dlopen of the same file finds this very
// instance and the tests steer what the client reads. State lives for the
// whole program: each test starts with FakeMts_Reset.

#define FAKE_MTS_EXPORT __attribute__((visibility("default")))

extern "C"
{
    // No master, equal temperament on every channel, nothing filtered, no
    // channel in multi-channel mode, counters at 0.
    FAKE_MTS_EXPORT void FakeMts_Reset();
    FAKE_MTS_EXPORT void FakeMts_SetMaster(bool connected);
    // The plain table's entry of a note, Hz.
    FAKE_MTS_EXPORT void FakeMts_SetTuning(int note, double hz);
    // The multi-channel table's entry of a note on a channel, Hz.
    FAKE_MTS_EXPORT void FakeMts_SetChannelTuning(int channel, int note, double hz);
    // Whether the library tells the client to use the channel's own table.
    FAKE_MTS_EXPORT void FakeMts_SetUseMultiChannel(int channel, bool use);
    // Whether a note-on of the note on the channel is to be dropped; the
    // single-channel query answers channel 0's setting.
    FAKE_MTS_EXPORT void FakeMts_SetFiltered(int note, int channel, bool filtered);
    // Hide the plain table (MTS_GetTuningTable answers null).
    FAKE_MTS_EXPORT void FakeMts_SetNoTable(bool none);
    FAKE_MTS_EXPORT int FakeMts_RegisterCount();
    FAKE_MTS_EXPORT int FakeMts_DeregisterCount();
    // Calls that arrived with a note outside 0..127 or a channel outside
    // 0..15: a client must never send them.
    FAKE_MTS_EXPORT int FakeMts_BadQueryCount();
}
