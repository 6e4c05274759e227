#pragma once

// The fixed answers of the stand-in tuning master library
// (TuningMasterStandIn.cpp), shared with the cases that listen to a host
// session playing at its tuning.

#include <cmath>

namespace TuningMasterStandIn
{

// The note whose note-on the stand-in master drops.
constexpr int kFilteredNote = 62;

// Cents the master moves a note by against equal temperament.
constexpr double Cents(int note)
{
    return note % 2 == 0 ? 50.0 : -40.0;
}

// The master's pitch of a note, Hz.
inline double Hz(int note)
{
    return 440.0 * std::exp2((static_cast<double>(note - 69) + Cents(note) / 100.0) / 12.0);
}

} // namespace TuningMasterStandIn
