#include "engine/voices/KeyboardZone.h"

namespace Velkaro::Processor
{

template class KeyboardZoneT<KeyboardZoneFX>;

} // namespace Velkaro::Processor
