/*
 * Splits a vendor-specific index into an identifier in the high half and a sub-command in the low
 * half to pick an answer, and joins the two again for messages to the host. Incoming calls end in
 * HandleVendorSpecific, which passes set commands on to HandleHostSetCommand; outgoing ones all go
 * through NotifyHost. Sending needs setEffect to have run first, while the answers are constants
 * and need neither pointer.
 */
#include "platform/vst2/src/NKSHostNotifier.h"

#include <cstdio>
#include <cstring>

namespace Velkaro {

namespace {

// The VST2 host opcode of vendor-specific calls (the open headers leave it
// unnumbered).
constexpr int kHostVendorSpecific = 35;

// Copies bytes because a host's pointer need not be aligned for T; T alone decides how many bytes
// are written.
template <typename T>
void writeAt (void* ptr, T value)
{
	std::memcpy (ptr, &value, sizeof value);
}

} // namespace

bool NKSHostNotifier::HostSupportsNKSCallbacks () const
{
	// The editor flag is set late in Vst2Adapter::open, so a message sent while the object
	// initialises returns false.
	if (mEffect == nullptr || mHostCallback == nullptr || (mEffect->flags & effFlagsHasEditor) == 0)
		return false;
	return mHostCallback (mEffect, audioMasterCanDo, 0, 0, const_cast<char*> (kVendorCallbacks), 0.0f) > 0;
}

bool NKSHostNotifier::NotifyHost (std::uint16_t subCommand, const void* payload, std::size_t size) const
{
	if (! HostSupportsNKSCallbacks ())
		return false;
	// Sub-command 20 gives 0x4B490014.
	const auto index = static_cast<int> (kMessage + subCommand);
	return mHostCallback (mEffect, kHostVendorSpecific, index, static_cast<VstIntPtr> (size),
	                      const_cast<void*> (payload), 0.0f) == 1;
}

bool NKSHostNotifier::NotifyHost20 (std::uint8_t a, std::uint8_t b) const
{
	const std::uint8_t payload[2] = {a, b};
	return NotifyHost (kKeyColour, payload, sizeof payload);
}

bool NKSHostNotifier::NotifyHost19 (std::uint8_t a, std::uint8_t b) const
{
	const std::uint8_t payload[2] = {a, b};
	return NotifyHost (kKeyState, payload, sizeof payload);
}

bool NKSHostNotifier::NotifyHost22 (std::uint8_t a) const
{
	return NotifyHost (kOneByte, &a, 1);
}

VstIntPtr NKSHostNotifier::HandleVendorSpecific (int index, VstIntPtr value, void* ptr)
{
	// Unsigned, so the masks work on plain bits: 0x6E69000D splits into kSetValue and 13.
	const auto code = static_cast<std::uint32_t> (index);
	const std::uint32_t high = code & 0xFFFF0000u;
	const auto sub = static_cast<std::uint16_t> (code & 0xFFFFu);
	if (high == kGetValue)
	{
		if (ptr == nullptr)
			return 0;
		switch (sub)
		{
			case 12: writeAt<std::int32_t> (ptr, 3); return 1;
			case 13: writeAt<std::int32_t> (ptr, 0); return 1;
			case 28: writeAt<std::uint8_t> (ptr, 1); return 1;
			case 32: writeAt<std::int64_t> (ptr, 1); return 1;
			default: return 0;
		}
	}
	if (high == kDescribeValue)
	{
		std::int64_t size = 0;
		std::uint8_t settable = 0;
		switch (sub)
		{
			case 12: size = 4; break;
			case 13: size = 4; settable = 1; break;
			case 22: size = 1; break;
			case 28: size = 1; break;
			case 32: size = 8; settable = 1; break;
			default: return 0;
		}
		if (ptr != nullptr)
		{
			writeAt (ptr, size);
			// The flag goes at byte 8, right after the size, so the host's buffer needs 9 bytes; a
			// struct would add padding.
			writeAt (static_cast<char*> (ptr) + sizeof size, settable);
		}
		return 1;
	}
	if (high == kSetValue)
		return HandleHostSetCommand (sub, ptr, value);
	return 0;
}

VstIntPtr NKSHostNotifier::HandleHostSetCommand (std::uint16_t sub, void* ptr, VstIntPtr size)
{
	if (sub == 13)
	{
		// The size must equal the 4 bytes kDescribeValue reports for 13.
		if (ptr == nullptr || size != 4)
			return 0;
		std::int32_t mode = 0;
		std::memcpy (&mode, ptr, sizeof mode);
		std::printf ("Set the plugin to %s view\n", mode == 1 ? "big" : mode == 2 ? "compact" : "not embedded");
		std::fflush (stdout);
		// Set even when the mode is unchanged, as the mode itself is not kept.
		mViewSizeSet = true;
		return 1;
	}
	if (sub == 32)
	{
		if (ptr == nullptr || size != 8)
			return 0;
		std::uint64_t version = 0;
		std::memcpy (&version, ptr, sizeof version);
		std::printf ("Current host version is: %llu\n", static_cast<unsigned long long> (version));
		std::fflush (stdout);
		return 1;
	}
	return 0;
}

// Matches case exactly, unlike most queries in canDo.
bool NKSHostNotifier::IsNKSCallbacksCanDo (const char* text)
{
	return text != nullptr && std::strcmp (text, "NKSCallbacks") == 0;
}

} // namespace Velkaro
