#include "engine/voices/KeyboardZoneImpl.h"

namespace Velkaro::Processor
{

// The zone-local indices the voice parameters drive: stored presets and the
// engine's parameter table rely on them staying where they are.
static_assert(detail::LinkTargets<KeyboardZone>() ==
              std::array<uint32_t, 13>{83, 84, 69, 71, 73, 74, 87, 89, 91, 92, 119, 120, 277});
static_assert(detail::LfoRateSyncedTarget<KeyboardZone>() == 109);
static_assert(KeyboardZoneFX::kMemberParameterCount + KeyboardZoneFX::kDryWet ==
              KeyboardZoneTables::kEffectDryWet);

template class KeyboardZoneT<KeyboardZoneFX>;

} // namespace Velkaro::Processor
