// A stand-in of the tuning master's client library as a musician's machine
// with a master running has it: built as libMTS.so in a folder of its own, so
// that a host started with that folder on its library path finds it by the
// plain name the engine opens. It always reports a connected master with one
// fixed table: even notes 50 cents above equal temperament at A4 = 440 Hz,
// odd notes 40 cents below; and it asks for the note-on of one note to be
// dropped. Never part of a deliverable.

#include "tests/support/TuningMasterStandIn.h"

#include <array>
#include <cmath>

namespace
{

const std::array<double, 128>& Table()
{
    static const std::array<double, 128> table = []
    {
        std::array<double, 128> hz{};
        for (int n = 0; n < 128; ++n)
            hz[static_cast<size_t>(n)] = TuningMasterStandIn::Hz(n);
        return hz;
    }();
    return table;
}

} // namespace

extern "C"
{

    __attribute__((visibility("default"))) void MTS_RegisterClient(void) {}

    __attribute__((visibility("default"))) void MTS_DeregisterClient(void) {}

    __attribute__((visibility("default"))) bool MTS_HasMaster(void)
    {
        return true;
    }

    __attribute__((visibility("default"))) bool MTS_ShouldFilterNote(char midinote)
    {
        return midinote == TuningMasterStandIn::kFilteredNote;
    }

    __attribute__((visibility("default"))) bool MTS_ShouldFilterNoteMultiChannel(char midinote, char)
    {
        return midinote == TuningMasterStandIn::kFilteredNote;
    }

    __attribute__((visibility("default"))) const double* MTS_GetTuningTable(void)
    {
        return Table().data();
    }

    __attribute__((visibility("default"))) const double* MTS_GetMultiChannelTuningTable(char)
    {
        return Table().data();
    }

    __attribute__((visibility("default"))) bool MTS_UseMultiChannelTuning(char)
    {
        return false;
    }

} // extern "C"
