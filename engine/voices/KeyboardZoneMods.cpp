/*
 * Compiles the 32-voice matrix here, as its header declares it extern.
 */
#include "engine/voices/KeyboardZoneMods.h"

namespace Velkaro::Processor
{

template class KeyboardZoneMods<32>;

} // namespace Velkaro::Processor
