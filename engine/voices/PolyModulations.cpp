#include "engine/voices/PolyModulations.h"

namespace Velkaro::dsp
{

// The keyboard zones' per-voice matrix: 14 sources, 20 destinations, 32 voices.
template class PolyModulations<14, 20, 32, true>;

} // namespace Velkaro::dsp
