#pragma once

#include "pluginterfaces/base/funknown.h"

namespace Velkaro {

// A plug-in object that tells its VST2 adapter which build of the instrument
// saved the state the host set last, asked of the component by
// kRestoredStateVersionIid. Under VST3 nothing calls this.
class IRestoredStateVersion : public Steinberg::FUnknown
{
public:
	// Whether the state set last was written by a build of the instrument
	// older than `version` (four dotted numbers), or by one from before
	// builds named themselves in it.
	virtual bool RestoredStateSavedBefore (const char* version) const = 0;

protected:
	~IRestoredStateVersion () = default;
};

inline constexpr Steinberg::TUID kRestoredStateVersionIid =
	INLINE_UID (0x6551AA4F, 0xD0364642, 0x8C122532, 0x393BF779);

} // namespace Velkaro
