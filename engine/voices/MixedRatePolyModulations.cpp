#include "engine/voices/MixedRatePolyModulations.h"

namespace Velkaro::dsp
{

// The keyboard zones' matrix: 3 audio-rate of 14 sources, 4 audio-rate of 20
// destinations, 32 voices.
template class MixedRatePolyModulations<14, 20, 32, 3, 4>;

} // namespace Velkaro::dsp
