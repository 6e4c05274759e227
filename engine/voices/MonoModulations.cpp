#include "engine/voices/MonoModulations.h"

namespace Velkaro::dsp
{

// The synth's global matrix: five performance sources, six effect inputs.
template class MonoModulations<5, 6, false>;

} // namespace Velkaro::dsp
