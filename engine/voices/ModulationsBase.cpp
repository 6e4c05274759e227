#include "engine/voices/ModulationsBase.h"

namespace Velkaro::dsp
{

// The two matrix shapes of the engine: the synth's global matrix and the
// keyboard zones' per-voice matrix.
template class ModulationsBase<5, 6>;
template class ModulationsBase<14, 20>;

} // namespace Velkaro::dsp
