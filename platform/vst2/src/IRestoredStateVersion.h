#pragma once

namespace Velkaro {

// A plug-in object that tells its VST2 adapter which build of the instrument
// saved the state the host set last. Under VST3 nothing calls this.
class IRestoredStateVersion
{
public:
	// Whether the state set last was written by a build of the instrument
	// older than `version` (four dotted numbers), or by one from before
	// builds named themselves in it.
	virtual bool RestoredStateSavedBefore (const char* version) const = 0;

protected:
	~IRestoredStateVersion () = default;
};

} // namespace Velkaro
