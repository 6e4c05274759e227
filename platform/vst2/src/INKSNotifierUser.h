#pragma once

#include "pluginterfaces/base/funknown.h"

namespace Velkaro {

class NKSHostNotifier;

// A plug-in object that talks to an NKS host through its VST2 adapter's
// notifier, asked of the component by kNKSNotifierUserIid. The adapter
// hands the notifier over before the object is initialised; it outlives the
// object. Under VST3 nothing calls this.
class INKSNotifierUser : public Steinberg::FUnknown
{
public:
	virtual void SetNKSHostNotifier (NKSHostNotifier* notifier) = 0;

protected:
	~INKSNotifierUser () = default;
};

inline constexpr Steinberg::TUID kNKSNotifierUserIid =
	INLINE_UID (0x850A8C79, 0x27D44D66, 0x9F028471, 0x3B821613);

} // namespace Velkaro
