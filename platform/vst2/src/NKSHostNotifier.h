#pragma once

#include <fst/aeffectx.h>

#include <cstddef>
#include <cstdint>

namespace Velkaro {

// The plug-in's side of the NKS vendor-specific calls of a VST2 host: it
// answers the host's questions (passed on by the VST2 adapter) and sends
// short messages to a host that declares the callbacks, such as the key
// lights of a controller keyboard. The adapter keeps one by value, made empty
// and given the effect and the host callback once the effect exists.
//
// Threads: whichever thread the host uses for the VST2 call; no locks.
class NKSHostNotifier
{
public:
	// Vendor-specific identifiers, in the high 16 bits of the call's index;
	// the low 16 bits carry the sub-command.
	static constexpr std::uint32_t kMessage = 0x4B490000u;
	static constexpr std::uint32_t kGetValue = 0x4E490000u;
	static constexpr std::uint32_t kDescribeValue = 0x4E690000u;
	static constexpr std::uint32_t kSetValue = 0x6E690000u;
	// The host's can-do that declares the NKS callbacks.
	static constexpr const char* kVendorCallbacks = "NIMKPIVendorSpecificCallbacks";
	// The messages this plug-in sends.
	static constexpr std::uint16_t kKeyState = 19;
	static constexpr std::uint16_t kKeyColour = 20;
	static constexpr std::uint16_t kOneByte = 22;

	void setEffect (AEffect* effect, audioMasterCallback host)
	{
		mEffect = effect;
		mHostCallback = host;
	}

	// The host asks for the callbacks and the effect has an editor.
	bool HostSupportsNKSCallbacks () const;

	// One message to the host; false when the host does not take NKS
	// messages or did not answer exactly 1. The host is asked every time.
	bool NotifyHost (std::uint16_t subCommand, const void* payload, std::size_t size) const;
	// The fixed-size messages: sub-command 20 and 19 with two bytes (a key
	// and its colour; a key and 1 for on, 0 for off), 22 with one.
	bool NotifyHost20 (std::uint8_t a, std::uint8_t b) const;
	bool NotifyHost19 (std::uint8_t a, std::uint8_t b) const;
	bool NotifyHost22 (std::uint8_t a) const;

	// A vendor-specific call the adapter does not handle itself: 1 when the
	// notifier answered it, 0 for anything it does not know.
	VstIntPtr HandleVendorSpecific (int index, VstIntPtr value, void* ptr);

	// Whether the host changed the view mode since the last call; clears it.
	bool TakeViewSizeSet ()
	{
		const bool set = mViewSizeSet;
		mViewSizeSet = false;
		return set;
	}

	static bool IsNKSCallbacksCanDo (const char* text);

private:
	VstIntPtr HandleHostSetCommand (std::uint16_t sub, void* ptr, VstIntPtr size);

	AEffect* mEffect {nullptr};
	audioMasterCallback mHostCallback {nullptr};
	bool mViewSizeSet {false};
};

} // namespace Velkaro
