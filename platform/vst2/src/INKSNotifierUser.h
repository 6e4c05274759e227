#pragma once

namespace Velkaro {

class NKSHostNotifier;

// A plug-in object that talks to an NKS host through its VST2 adapter's
// notifier. The adapter hands the notifier over before the object is
// initialised; it outlives the object. Under VST3 nothing calls this.
class INKSNotifierUser
{
public:
	virtual void SetNKSHostNotifier (NKSHostNotifier* notifier) = 0;

protected:
	~INKSNotifierUser () = default;
};

} // namespace Velkaro
