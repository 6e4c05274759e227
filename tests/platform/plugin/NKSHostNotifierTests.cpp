// The NKS side of the VST2 adapter against a fake host callback: the three
// messages the plug-in sends (key state, key colour, one byte), when it may
// send them, and the host's set commands.

#include "platform/vst2/src/NKSHostNotifier.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Velkaro::NKSHostNotifier;

// Records every call it gets; answers the can-do and the messages as told.
struct NksFakeHost
{
	// One message as the callback received it. The defaulted equality compares all five fields, so
	// a test can check a whole list of calls, payload bytes included, with one comparison.
	struct Call
	{
		int opcode;
		int index;
		VstIntPtr value;
		std::vector<std::uint8_t> payload;
		float opt;
		bool operator== (const Call&) const = default;
	};
	// Given only for the one can-do string the notifier asks about; any other string is answered
	// with 0.
	VstIntPtr canDoAnswer {1};
	VstIntPtr messageAnswer {1};
	std::vector<Call> calls;
	std::vector<std::string> canDoAsked;
	// Overwritten on every callback, can-do questions included, so it holds the effect of the
	// latest one.
	AEffect* effectSeen {nullptr};
};
// The host callback is a plain function pointer with no room for user data, so its record has to
// be global. Tests replace it with a fresh one to forget earlier calls.
NksFakeHost gNksFakeHost;

VstIntPtr nksFakeHostCallback (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
	gNksFakeHost.effectSeen = effect;
	if (opcode == audioMasterCanDo)
	{
		// Recorded before the answer is chosen, so a refused question is counted as well.
		gNksFakeHost.canDoAsked.emplace_back (static_cast<const char*> (ptr));
		return std::strcmp (static_cast<const char*> (ptr), "NIMKPIVendorSpecificCallbacks") == 0 ? gNksFakeHost.canDoAnswer : 0;
	}
	const auto* bytes = static_cast<const std::uint8_t*> (ptr);
	// For a message, value is also the number of bytes behind ptr: NotifyHost20 (62, 0x2A) arrives
	// with value 2 and the bytes 62 and 0x2A. They are copied here because the sender's buffer
	// need not outlive the call.
	gNksFakeHost.calls.push_back ({opcode, index, value, std::vector<std::uint8_t> (bytes, bytes + value), opt});
	return gNksFakeHost.messageAnswer;
}

class NksHostMessages : public ::testing::Test
{
protected:
	void SetUp () override
	{
		gNksFakeHost = NksFakeHost {};
		// Without this flag the notifier sends nothing, so every test starts with it set.
		effect.flags = effFlagsHasEditor;
		notifier.setEffect (&effect, &nksFakeHostCallback);
	}

	// Declared before the notifier, which points to it, and therefore destroyed after it.
	AEffect effect {};
	NKSHostNotifier notifier;
};

TEST_F (NksHostMessages, EachMessageGoesOutAsOneVendorCallWithItsPayload)
{
	EXPECT_TRUE (notifier.NotifyHost19 (60, 1));
	EXPECT_TRUE (notifier.NotifyHost19 (61, 0));
	EXPECT_TRUE (notifier.NotifyHost20 (62, 0x2A));
	EXPECT_TRUE (notifier.NotifyHost22 (0x7F));
	using Call = NksFakeHost::Call;
	// The low byte of each index is the number in the method's name: 0x13 is 19, 0x14 is 20 and
	// 0x16 is 22.
	const std::vector<Call> expected {
	    {35, 0x4B490013, 2, {60, 1}, 0.0f},
	    {35, 0x4B490013, 2, {61, 0}, 0.0f},
	    {35, 0x4B490014, 2, {62, 0x2A}, 0.0f},
	    {35, 0x4B490016, 1, {0x7F}, 0.0f},
	};
	EXPECT_EQ (gNksFakeHost.calls, expected);
	EXPECT_EQ (gNksFakeHost.effectSeen, &effect);
	// The host is asked before every message; its answer is not kept.
	EXPECT_EQ (gNksFakeHost.canDoAsked, std::vector<std::string> (4, "NIMKPIVendorSpecificCallbacks"));
}

TEST_F (NksHostMessages, NothingIsSentUnlessTheHostTakesTheCallbacksAndAnswersOne)
{
	struct Case
	{
		const char* what;
		VstIntPtr canDo;
		VstIntPtr answer;
		bool editor;
		bool sent;   // the message reached the host
		bool result; // what the plug-in was told
	};
	// Two gates stand before a message: a can-do answer above 0 and the editor flag. The host's
	// reply comes after them and decides only the result, where nothing but 1 counts as success:
	// an answer of 2 leaves one recorded call and a result of false.
	const Case cases[] = {
	    {"the host takes it", 1, 1, true, true, true},
	    {"the host refuses the message", 1, 0, true, true, false},
	    {"the host answers something else", 1, 2, true, true, false},
	    {"the host does not take the callbacks", 0, 1, true, false, false},
	    {"the host says it cannot", -1, 1, true, false, false},
	    {"the effect has no editor", 1, 1, false, false, false},
	};
	for (const Case& c : cases)
	{
		gNksFakeHost = NksFakeHost {};
		gNksFakeHost.canDoAnswer = c.canDo;
		gNksFakeHost.messageAnswer = c.answer;
		// Changed after setEffect has run, so the row without an editor passes only if the
		// notifier reads the flags anew for each message.
		effect.flags = c.editor ? effFlagsHasEditor : 0;
		EXPECT_EQ (notifier.NotifyHost20 (1, 2), c.result) << c.what;
		EXPECT_EQ (gNksFakeHost.calls.size (), c.sent ? 1u : 0u) << c.what;
		// This asks the can-do again, but that goes into canDoAsked and leaves the number of
		// recorded calls alone.
		EXPECT_EQ (notifier.HostSupportsNKSCallbacks (), c.canDo > 0 && c.editor) << c.what;
	}

	// setEffect was never called on this one, so it has to give up before it even asks the can-do.
	NKSHostNotifier empty;
	gNksFakeHost = NksFakeHost {};
	EXPECT_FALSE (empty.NotifyHost22 (1)) << "a notifier without effect or host";
	EXPECT_FALSE (empty.HostSupportsNKSCallbacks ());
	EXPECT_TRUE (gNksFakeHost.calls.empty ());
	EXPECT_TRUE (gNksFakeHost.canDoAsked.empty ());
}

// Runs a set command and returns what it printed.
std::string nksPrintedBy (NKSHostNotifier& notifier, int index, VstIntPtr size, void* ptr, VstIntPtr& result)
{
	// The capture has to be closed by GetCapturedStdout before another may start, so both stay in
	// this function. The command's own result goes out through the reference.
	testing::internal::CaptureStdout ();
	result = notifier.HandleVendorSpecific (index, size, ptr);
	return testing::internal::GetCapturedStdout ();
}

TEST_F (NksHostMessages, SetCommandsTakeOnlyTheirOwnSizeAndPrintWhatTheHostSaid)
{
	struct Case
	{
		const char* what;
		int index;
		std::int64_t data;
		VstIntPtr size;
		bool nullPointer;
		VstIntPtr result;
		const char* printed;
		bool viewSizeSet;
	};
	// A view command takes exactly 4 bytes and a host version exactly 8. The wrong-size rows carry
	// otherwise usable data, so only the size can be the reason for result 0, no output and no
	// view flag. Index 0x6E69000C ends in 12, a value that the description test below expects to
	// be reported as not settable.
	const Case cases[] = {
	    {"big view", 0x6E69000D, 1, 4, false, 1, "Set the plugin to big view\n", true},
	    {"compact view", 0x6E69000D, 2, 4, false, 1, "Set the plugin to compact view\n", true},
	    {"other view", 0x6E69000D, 7, 4, false, 1, "Set the plugin to not embedded view\n", true},
	    {"view with the wrong size", 0x6E69000D, 2, 8, false, 0, "", false},
	    {"view without data", 0x6E69000D, 2, 4, true, 0, "", false},
	    {"host version", 0x6E690020, 1234567890123, 8, false, 1, "Current host version is: 1234567890123\n", false},
	    {"host version with the wrong size", 0x6E690020, 5, 4, false, 0, "", false},
	    {"a value the host may not set", 0x6E69000C, 1, 4, false, 0, "", false},
	    {"the plug-in's own message code", 0x4B490013, 1, 2, false, 0, "", false},
	};
	for (const Case& c : cases)
	{
		// Always 64 bits wide, so a row that claims 8 bytes never points past the variable. On a
		// little-endian machine its first 4 bytes hold the small view numbers.
		std::int64_t data = c.data;
		VstIntPtr result = -1;
		const std::string printed = nksPrintedBy (notifier, c.index, c.size, c.nullPointer ? nullptr : &data, result);
		EXPECT_EQ (result, c.result) << c.what;
		EXPECT_EQ (printed, c.printed) << c.what;
		// Taking the flag also clears it, which keeps one row's view change from showing up in the
		// next.
		EXPECT_EQ (notifier.TakeViewSizeSet (), c.viewSizeSet) << c.what;
		EXPECT_FALSE (notifier.TakeViewSizeSet ()) << c.what << ": taking the flag clears it";
	}
	EXPECT_TRUE (gNksFakeHost.calls.empty ()) << "answering the host sent it something";
}

TEST_F (NksHostMessages, EveryValueTheHostGetsIsWrittenInItsOwnWidth)
{
	struct Case
	{
		std::uint16_t sub;
		VstIntPtr result;
		std::vector<std::uint8_t> written; // the bytes the answer takes, little-endian
	};
	// Values 22 and 14 cannot be fetched: the result is 0 and the buffer must stay untouched,
	// although 22 does have a description in the next test.
	const Case cases[] = {
	    {12, 1, {3, 0, 0, 0}},
	    {13, 1, {0, 0, 0, 0}},
	    {28, 1, {1}},
	    {32, 1, {1, 0, 0, 0, 0, 0, 0, 0}},
	    {22, 0, {}},
	    {14, 0, {}},
	};
	for (const Case& c : cases)
	{
		std::uint8_t buffer[16];
		// The filler shows any byte written beyond the answer. For value 28 the buffer must end as
		// a single 1 followed by fifteen 0xAA.
		std::memset (buffer, 0xAA, sizeof buffer);
		EXPECT_EQ (notifier.HandleVendorSpecific (static_cast<int> (0x4E490000u + c.sub), 0, buffer), c.result) << c.sub;
		std::vector<std::uint8_t> expected = c.written;
		expected.resize (sizeof buffer, 0xAA);
		EXPECT_EQ (std::vector<std::uint8_t> (buffer, buffer + sizeof buffer), expected) << c.sub;
		// Without a place for the answer nothing is answered.
		EXPECT_EQ (notifier.HandleVendorSpecific (static_cast<int> (0x4E490000u + c.sub), 0, nullptr), 0) << c.sub;
	}
	EXPECT_TRUE (gNksFakeHost.calls.empty ()) << "answering the host sent it something";
}

TEST_F (NksHostMessages, EveryDescribedValueGivesItsSizeAndWhetherTheHostMaySetIt)
{
	struct Case
	{
		std::uint16_t sub;
		std::int64_t size;
		std::uint8_t settable;
	};
	// The answer is nine bytes long: the size as a 64-bit number in bytes 0 to 7, then the
	// settable flag in byte 8. Byte 9 must keep its filler.
	const Case cases[] = {{12, 4, 0}, {13, 4, 1}, {22, 1, 0}, {28, 1, 0}, {32, 8, 1}};
	for (const Case& c : cases)
	{
		std::uint8_t buffer[16];
		std::memset (buffer, 0xAA, sizeof buffer);
		EXPECT_EQ (notifier.HandleVendorSpecific (static_cast<int> (0x4E690000u + c.sub), 0, buffer), 1) << c.sub;
		std::int64_t size = 0;
		std::memcpy (&size, buffer, sizeof size);
		EXPECT_EQ (size, c.size) << c.sub;
		EXPECT_EQ (buffer[8], c.settable) << c.sub;
		EXPECT_EQ (buffer[9], 0xAA) << c.sub << ": wrote past the answer";
		// Unlike fetching a value, describing a known one succeeds without a buffer.
		EXPECT_EQ (notifier.HandleVendorSpecific (static_cast<int> (0x4E690000u + c.sub), 0, nullptr), 1) << c.sub;
	}
	// 0x13 is 19, the number of a message the plug-in sends, not a value the host can ask about.
	EXPECT_EQ (notifier.HandleVendorSpecific (0x4E690013, 0, nullptr), 0) << "an unknown value described";
	// Starts at -1 so that the 0 read back must have been written by the notifier; no view has
	// been set on it yet.
	std::int32_t view = -1;
	EXPECT_EQ (notifier.HandleVendorSpecific (0x4E49000D, 0, &view), 1);
	EXPECT_EQ (view, 0);
}

} // namespace
