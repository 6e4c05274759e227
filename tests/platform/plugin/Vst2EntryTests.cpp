// ctest-labels: tsan
// Drives the test instrument through its VST2 entry point, as a VST2 host
// would.
#include "PluginTestHost.h"

#include <fst/aeffectx.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <cstdio>
#include <vector>

namespace {

using namespace PluginTestHost;

using MainProc = AEffect* (*) (audioMasterCallback);

// The VST2 host opcode of a display refresh.
constexpr int kUpdateDisplay = 42;

// The VST2 callback carries no user pointer of the test's own, so what the host records and how it
// answers live in one global that hostCallback writes and the tests read. It keeps its counts from
// test to test until a HostKindScope clears it.
struct HostLog
{
	std::vector<std::pair<int, float>> automated;
	int sizeRequests {0};
	int displayUpdates {0};
	// What the host says of itself: its product string (null: it does not
	// answer the query) and whether it takes the NKS callbacks.
	const char* product {nullptr};
	// Answers audioMasterCanDo for the one capability string that hostCallback compares; other
	// strings get 0 either way.
	bool nksCallbacks {false};
};
HostLog gHost;

// A host of a given kind for one test; the default host again afterwards.
struct HostKindScope
{
	// Clears the log as well as setting the kind, so counts start at zero here. Declare it before
	// the Effect: the entry point and effOpen then already meet this host, and effClose still
	// does, since locals are destroyed in reverse order. The product pointer is kept, not copied,
	// so the text must outlive the scope.
	HostKindScope (const char* product, bool nksCallbacks)
	{
		gHost = HostLog {};
		gHost.product = product;
		gHost.nksCallbacks = nksCallbacks;
	}
	~HostKindScope () { gHost = HostLog {}; }
};

// Stands in for the host during every call the effect makes. A query it does not know gets 0, the
// VST2 way of saying unsupported.
VstIntPtr hostCallback (AEffect*, int opcode, int index, VstIntPtr, void* ptr, float opt)
{
	switch (opcode)
	{
		case audioMasterVersion:
			return 2400;
		case audioMasterAutomate:
			gHost.automated.emplace_back (index, opt);
			return 0;
		case audioMasterSizeWindow:
			++gHost.sizeRequests;
			return 1;
		case audioMasterGetProductString:
			if (gHost.product == nullptr || ptr == nullptr)
				return 0;
			// snprintf cuts the name to the size of the effect's buffer and ends it with a null
			// even when cut.
			std::snprintf (static_cast<char*> (ptr), kVstMaxProductStrLen, "%s", gHost.product);
			return 1;
		case audioMasterCanDo:
			return gHost.nksCallbacks && ptr != nullptr &&
			       std::strcmp (static_cast<const char*> (ptr), "NIMKPIVendorSpecificCallbacks") == 0;
		case kUpdateDisplay:
			++gHost.displayUpdates;
			return 1;
		default:
			return 0;
	}
}

// Answers 0 even to the version query; the entry point is expected to return no effect for such a
// host.
VstIntPtr refusingHost (AEffect*, int, int, VstIntPtr, void*, float)
{
	return 0;
}

// An opened effect, closed at the end of the test.
struct Effect
{
	// Stays null when the entry point is not exported or refuses the host. The constructor cannot
	// fail a test with a fatal assertion, so each test checks fx before it uses the effect; call,
	// start and render do not check it.
	AEffect* fx {nullptr};

	Effect ()
	{
		auto main = symbol<MainProc> ("VSTPluginMain");
		if (main != nullptr)
			fx = main (hostCallback);
		if (fx != nullptr)
			call (effOpen);
	}
	// effClose ends the effect's life under VST2, so neither fx nor memory the effect handed out
	// may be used after it.
	~Effect ()
	{
		if (fx != nullptr)
			call (effClose);
	}
	VstIntPtr call (int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
	{
		return fx->dispatcher (fx, opcode, index, value, ptr, opt);
	}
	// The rate travels in the float argument and the block size in the value argument. Both are
	// set before effMainsChanged switches processing on, because an effect prepares for them at
	// that moment.
	void start (float rate, int block)
	{
		call (effSetSampleRate, 0, 0, nullptr, rate);
		call (effSetBlockSize, 0, block);
		call (effMainsChanged, 0, 1);
	}
	// Hands over a single event, to be heard in the next render. The event and its list live in
	// this stack frame, so the effect has to copy what it needs before the call returns.
	void sendNote (int status, int pitch, int velocity, int delta)
	{
		VstMidiEvent midi {};
		midi.type = kVstMidiType;
		midi.byteSize = sizeof (VstMidiEvent);
		midi.deltaFrames = delta;
		midi.midiData[0] = static_cast<unsigned char> (status);
		midi.midiData[1] = static_cast<unsigned char> (pitch);
		midi.midiData[2] = static_cast<unsigned char> (velocity);
		// VstEvents ends in a flexible array: room for one pointer.
		alignas (VstEvents) unsigned char storage[sizeof (VstEvents) + sizeof (VstEvent*)] = {};
		auto* events = reinterpret_cast<VstEvents*> (storage);
		events->numEvents = 1;
		// VST2 events share their leading fields, type and byteSize, by which the receiver tells
		// that this one is a MIDI event.
		events->events[0] = reinterpret_cast<VstEvent*> (&midi);
		call (effProcessEvents, 0, 0, events);
	}
	// The prefill makes missing output visible. When replacing, a sample the effect leaves alone
	// stays at 9.0 and breaks checks for silence; when accumulating, the buffer starts at 1.0, so
	// a correct sample is 1.0 plus the signal. The input pointer is null because the instrument
	// has no inputs.
	std::vector<float> render (int frames, std::vector<float>* right = nullptr, bool accumulate = false)
	{
		std::vector<float> l (static_cast<size_t> (frames), accumulate ? 1.0f : 9.0f);
		std::vector<float> r (static_cast<size_t> (frames), accumulate ? 1.0f : 9.0f);
		float* outs[2] = {l.data (), r.data ()};
		if (accumulate)
			fx->process (fx, nullptr, outs, frames);
		else
			fx->processReplacing (fx, nullptr, outs, frames);
		if (right != nullptr)
			*right = r;
		return l;
	}
	// The effect owns the memory it points data at, so the bytes are copied out at once. An empty
	// result means that no state was given.
	std::vector<char> chunk ()
	{
		void* data = nullptr;
		const VstIntPtr size = call (effGetChunk, 0, 0, &data);
		if (size <= 0 || data == nullptr)
			return {};
		return std::vector<char> (static_cast<char*> (data), static_cast<char*> (data) + size);
	}
	// The buffer starts zeroed, so an opcode that writes nothing reads as an empty string, as the
	// name of parameter 2 does in the tests.
	std::string text (int opcode, int index = 0)
	{
		char buffer[256] = {};
		call (opcode, index, 0, buffer);
		return buffer;
	}
};

TEST (Vst2Entry, RefusesHostsThatAreNotVst2Hosts)
{
	auto main = symbol<MainProc> ("VSTPluginMain");
	ASSERT_NE (main, nullptr);
	// Without a callback there is no host to ask for its version, and the entry point must notice
	// that before calling it.
	EXPECT_EQ (main (nullptr), nullptr);
	EXPECT_EQ (main (refusingHost), nullptr);
}

TEST (Vst2Entry, DescribesTheInstrument)
{
	Effect e;
	ASSERT_NE (e.fx, nullptr);
	EXPECT_EQ (e.fx->magic, kEffectMagic);
	EXPECT_EQ (e.fx->uniqueID, CCONST ('T', 'v', 'T', 's'));
	EXPECT_EQ (e.fx->numInputs, 0);
	EXPECT_EQ (e.fx->numOutputs, 2);
	EXPECT_EQ (e.fx->numParams, 2);
	EXPECT_EQ (e.fx->version, 0x010000);
	for (VstIntPtr flag : {effFlagsIsSynth, effFlagsCanReplacing, effFlagsProgramChunks, effFlagsHasEditor})
		EXPECT_NE (e.fx->flags & flag, 0) << flag;

	// With two parameters the valid indices are 0 and 1, so the name at index 2 checks the first
	// one past the end.
	struct Case
	{
		int opcode;
		int index;
		const char* expected;
	} strings[] = {
		{effGetVendorString, 0, "Velkaro"},
		{effGetProductString, 0, "Tavorin Test Synth"},
		{effGetEffectName, 0, "Tavorin Test Synth"},
		{effGetParamName, 0, "Gain"},
		{effGetParamName, 1, "Detune"},
		{effGetParamLabel, 0, "dB"},
		{effGetParamLabel, 1, "cents"},
		{effGetParamName, 2, ""},
		{effGetProgramName, 0, "Default"},
	};
	for (const Case& c : strings)
		EXPECT_EQ (e.text (c.opcode, c.index), c.expected) << c.opcode << "/" << c.index;

	EXPECT_EQ (e.call (effGetPlugCategory), kPlugCategSynth);
	EXPECT_EQ (e.call (effGetVstVersion), 2400);
	EXPECT_EQ (e.call (effGetVendorVersion), 0x010000);
	// effCanDo takes its query through a non-const pointer, hence arrays and not literals. The
	// answers are 1 for yes, -1 for no and 0 for not known.
	char receive[] = "receiveVstMidiEvent";
	char send[] = "sendVstMidiEvent";
	char unknown[] = "somethingElse";
	EXPECT_EQ (e.call (effCanDo, 0, 0, receive), 1);
	EXPECT_EQ (e.call (effCanDo, 0, 0, send), -1);
	EXPECT_EQ (e.call (effCanDo, 0, 0, unknown), 0);
}

// The host's capability queries: the first eight ignore letter case, the
// two host-specific ones are compared exactly.
TEST (Vst2Entry, AnswersTheHostsCanDoQueries)
{
	Effect e;
	ASSERT_NE (e.fx, nullptr);
	struct Case
	{
		const char* query;
		// The 0xBEEF0000 answer is widened from an unsigned literal, so with a 64-bit VstIntPtr it
		// is a positive number; an answer sign-extended from 32 bits would not equal it.
		VstIntPtr answer;
	} const cases[] = {
		{"sendVstEvents", -1},
		{"SENDVSTEVENTS", -1},
		{"sendVstMidiEvent", -1}, // no event output bus
		{"receiveVstEvents", 1},
		{"receiveVstMidiEvent", 1},
		{"ReceiveVstTimeInfo", 1},
		{"offline", 1},
		{"OFFLINE", 1},
		{"midiProgramNames", -1}, // no unit names the event input
		{"bypass", -1},
		{"NKSCallbacks", 1},
		{"nkscallbacks", 0},
		{"hasCockosViewAsConfig", static_cast<VstIntPtr> (0xBEEF0000u)},
		{"hascockosviewasconfig", 0},
		{"somethingElse", 0},
	};
	for (const Case& c : cases)
	{
		std::string query = c.query;
		EXPECT_EQ (e.call (effCanDo, 0, 0, query.data ()), c.answer) << c.query;
	}
	// Asked while processing runs, the processor is not set up anew.
	e.start (48000.0f, 512);
	char offline[] = "offline";
	// The same query got 1 above, before start; only the running state differs.
	EXPECT_EQ (e.call (effCanDo, 0, 0, offline), 0);
	e.sendNote (0x90, 69, 127, 0);
	// Setting up the processor anew for the query could stop it or lose its state, which the note
	// would reveal as silence.
	EXPECT_GT (peak (e.render (512)), 0.05f) << "still plays after the offline question";
}

// A host that takes the NKS callbacks lists the editor only when one can be
// made; others get it unasked.
TEST (Vst2Entry, ChecksTheEditorOnlyForNksHosts)
{
	for (bool nks : {false, true})
	{
		HostKindScope host ("Some Host", nks);
		Effect e;
		ASSERT_NE (e.fx, nullptr);
		EXPECT_NE (e.fx->flags & effFlagsHasEditor, 0) << nks;
	}
}

// New values after a state load reach the host as a display refresh, never
// as automation, whatever the host's name.
TEST (Vst2Entry, RestoredValuesRefreshTheHostsDisplayWithoutAutomation)
{
	for (const char* product : {"Live 11", "Other Host"})
	{
		// The source effect is closed before the host scope below clears the log, so callbacks
		// caused by its setParameter do not count against the restored one.
		std::vector<char> saved;
		{
			Effect source;
			ASSERT_NE (source.fx, nullptr);
			source.fx->setParameter (source.fx, 0, 0.25f);
			saved = source.chunk ();
		}
		HostKindScope host (product, false);
		Effect e;
		ASSERT_NE (e.fx, nullptr);
		ASSERT_FALSE (saved.empty ());
		e.call (effSetChunk, 0, static_cast<VstIntPtr> (saved.size ()), saved.data ());
		// The count began before the effect was made, so a refresh asked for while opening would
		// show up here too: the state load must bring exactly one.
		EXPECT_EQ (gHost.displayUpdates, 1) << product;
		EXPECT_TRUE (gHost.automated.empty ()) << product;
	}
}

// The NKS host's questions, asked through the vendor-specific call: the
// query's code in the index's high 16 bits, its question in the low ones.
TEST (Vst2Entry, AnswersTheNksVendorQueries)
{
	Effect e;
	ASSERT_NE (e.fx, nullptr);
	char nks[] = "NKSCallbacks";
	char nksLower[] = "nkscallbacks";
	EXPECT_EQ (e.call (effCanDo, 0, 0, nks), 1);
	EXPECT_EQ (e.call (effCanDo, 0, 0, nksLower), 0) << "the NKS query is compared exactly";

	struct Query
	{
		const char* what;
		// For example 0x4E49000C splits into the code 0x4E49 and the question 0x000C, which is 12.
		// The codes in the table are 0x4E49 for get, 0x4E69 for describe and 0x6E69 for set. Each
		// value is below 0x80000000, so the cast to int at the call keeps it.
		std::uint32_t index;
		VstIntPtr value;
		VstIntPtr answer;
		// A lone 0xAA is the fill byte and means that nothing was written at the start. In the
		// describe rows the first eight bytes hold the size, low byte first, and the ninth says
		// whether the value can be set.
		std::vector<std::uint8_t> written; // the first bytes at the pointer
	};
	const Query queries[] = {
		{"get 12", 0x4E49000Cu, 0, 1, {3, 0, 0, 0}},
		{"get 28", 0x4E49001Cu, 0, 1, {1}},
		{"get 32", 0x4E490020u, 0, 1, {1, 0, 0, 0, 0, 0, 0, 0}},
		{"get unknown", 0x4E490005u, 0, 0, {0xAA}},
		{"describe 13: four bytes, settable", 0x4E69000Du, 0, 1, {4, 0, 0, 0, 0, 0, 0, 0, 1}},
		{"describe 22: one byte, fixed", 0x4E690016u, 0, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
		{"set 13 with the wrong size", 0x6E69000Du, 8, 0, {0xAA}},
		{"another vendor", 0x12340001u, 0, 0, {0xAA}},
	};
	for (const Query& q : queries)
	{
		std::uint8_t buffer[16];
		std::memset (buffer, 0xAA, sizeof (buffer));
		EXPECT_EQ (e.call (effVendorSpecific, static_cast<int> (q.index), q.value, buffer), q.answer) << q.what;
		// Only as many bytes as the row lists are compared; later ones are not looked at.
		EXPECT_EQ (std::vector<std::uint8_t> (buffer, buffer + q.written.size ()), q.written) << q.what;
	}
	EXPECT_EQ (e.call (effVendorSpecific, 0x4E49000C, 0, nullptr), 0) << "a get query wrote through a null pointer";
}

// The adapter's own vendor calls: the class id of the plug-in, in either
// spelling of the interface code, and the mouse wheel.
TEST (Vst2Entry, HandsOutItsClassIdThroughItsOwnVendorCall)
{
	Effect e;
	ASSERT_NE (e.fx, nullptr);
	// Packs four characters with the first in the top byte: 's', 't', 'C', 'A' gives 0x73744341,
	// and the spelling with 'a' gives 0x73744361.
	const auto code = [] (char a, char b, char c, char d) {
		return static_cast<int> ((static_cast<std::uint32_t> (a) << 24) | (static_cast<std::uint32_t> (b) << 16) |
		                         (static_cast<std::uint32_t> (c) << 8) | static_cast<std::uint32_t> (d));
	};
	std::uint8_t upper[16] = {};
	std::uint8_t lower[16] = {};
	EXPECT_EQ (e.call (effVendorSpecific, code ('s', 't', 'C', 'A'), code ('F', 'U', 'I', 'D'), upper), 1);
	EXPECT_EQ (e.call (effVendorSpecific, code ('s', 't', 'C', 'a'), code ('F', 'U', 'I', 'D'), lower), 1);
	EXPECT_EQ (std::vector<std::uint8_t> (upper, upper + 16), std::vector<std::uint8_t> (lower, lower + 16));
	// Two untouched arrays would also be equal, so this check is what proves that an id was
	// written.
	EXPECT_NE (std::vector<std::uint8_t> (upper, upper + 16), std::vector<std::uint8_t> (16, 0)) << "no class id";
	EXPECT_EQ (e.call (effVendorSpecific, code ('s', 't', 'C', 'A'), code ('F', 'U', 'I', 'D'), nullptr), 0);
	// The wheel call needs no pointer: its distance travels in the float argument, so null is
	// accepted here though the class id call above refuses it.
	EXPECT_EQ (e.call (effVendorSpecific, code ('s', 't', 'C', 'A'), code ('W', 'h', 'e', 'e'), nullptr, 1.0f), 1);
}

// Hosts hand buffers far larger than the ABI's eight bytes and show what
// they get: the texts are whole, and never longer than the 64 bytes, end
// included, that every common host's buffer holds.
TEST (Vst2Entry, ParamStringsAreWholeWithinTheBytesHostsHold)
{
	Effect e;
	ASSERT_NE (e.fx, nullptr);
	const struct
	{
		int opcode;
		int index;
		const char* text;
	} cases[] = {
		{effGetParamName, 0, "Gain"},
		{effGetParamName, 1, "Detune"},
		{effGetParamLabel, 0, "dB"},
		{effGetParamLabel, 1, "cents"},
		{effGetParamDisplay, 0, "-6.0"},
	};
	for (const auto& c : cases)
	{
		char buffer[256];
		std::memset (buffer, 'x', sizeof (buffer));
		e.call (c.opcode, c.index, 0, buffer);
		// Fatal on purpose: the comparison below reads up to the null and could run off the end of
		// a buffer that has none. The non-zero fill keeps a missing terminator from being hidden.
		ASSERT_NE (std::memchr (buffer, '\0', 64), nullptr) << c.opcode << "/" << c.index << ": not ended within 64 bytes";
		EXPECT_STREQ (buffer, c.text) << c.opcode << "/" << c.index;
		EXPECT_EQ (buffer[64], 'x') << "wrote past 64 bytes, opcode " << c.opcode;
	}
}

TEST (Vst2Entry, MidiNotesBecomeSoundAtTheirDelta)
{
	struct Case
	{
		// In the last case 2000 frames cut at 256 make seven full slices and one of 208. The note
		// at 600 then falls into the third slice, 88 frames in (600 - 2 * 256), so its delta has
		// to be carried over from the whole block to the slice.
		int hostBlock;   // announced via effSetBlockSize
		int frames;      // actually rendered
		int delta;
		int pitch;
		double expectedHz;
	} cases[] = {
		{1024, 1024, 0, 69, 440.0},
		{1024, 1024, 300, 81, 880.0},
		// Blocks longer than announced are rendered in slices.
		{256, 2000, 600, 69, 440.0},
	};
	for (const Case& c : cases)
	{
		Effect e;
		ASSERT_NE (e.fx, nullptr);
		e.start (48000.0f, c.hostBlock);
		e.sendNote (0x90, c.pitch, 127, c.delta);
		std::vector<float> right;
		const std::vector<float> left = e.render (c.frames, &right);
		// The end of the range is exclusive, so the sample at the delta itself may already sound.
		// For a delta of 0 the range is empty.
		EXPECT_EQ (peak (left, 0, static_cast<size_t> (c.delta)), 0.0f) << c.delta;
		EXPECT_GT (peak (left, static_cast<size_t> (c.delta)), 0.05f) << c.delta;
		EXPECT_NEAR (estimateFrequency (left, 48000.0, static_cast<size_t> (c.delta)), c.expectedHz, 1.0) << c.pitch;
		EXPECT_EQ (left, right);

		e.sendNote (0x80, c.pitch, 0, 0);
		// The note off sits at frame 0 and the whole block must be silent, so the test instrument
		// has no release tail.
		EXPECT_EQ (peak (e.render (256)), 0.0f) << "note off silences";
	}
}

TEST (Vst2Entry, RendersSilenceWhileSuspended)
{
	Effect e;
	ASSERT_NE (e.fx, nullptr);
	// Sent before processing was ever switched on; the render must still write zeros over the 9.0
	// fill.
	e.sendNote (0x90, 69, 127, 0);
	EXPECT_EQ (peak (e.render (512)), 0.0f);
	e.start (48000.0f, 512);
	e.call (effMainsChanged, 0, 0);
	EXPECT_EQ (peak (e.render (512)), 0.0f);
}

// Two instances get the same note at the same offset, so their signals match and differ only in
// how they reach the buffer.
TEST (Vst2Entry, AccumulatingProcessAddsToTheHostBuffer)
{
	Effect replacing;
	Effect accumulating;
	ASSERT_NE (replacing.fx, nullptr);
	ASSERT_NE (accumulating.fx, nullptr);
	replacing.start (48000.0f, 512);
	accumulating.start (48000.0f, 512);
	replacing.sendNote (0x90, 64, 100, 10);
	accumulating.sendNote (0x90, 64, 100, 10);
	const std::vector<float> replaced = replacing.render (512);
	const std::vector<float> added = accumulating.render (512, nullptr, true);
	for (size_t i = 0; i < replaced.size (); ++i)
		ASSERT_FLOAT_EQ (added[i], replaced[i] + 1.0f) << i;
}

TEST (Vst2Entry, ParametersReachControllerAndProcessor)
{
	Effect e;
	ASSERT_NE (e.fx, nullptr);
	e.start (48000.0f, 4096);
	e.fx->setParameter (e.fx, 0, 0.5f);
	EXPECT_FLOAT_EQ (e.fx->getParameter (e.fx, 0), 0.5f);
	EXPECT_EQ (e.text (effGetParamDisplay, 0), "-30.0");
	// Index 1 is the detune, left at its upper end of 1.0 for the frequency check below.
	e.fx->setParameter (e.fx, 1, 2.0f);
	EXPECT_FLOAT_EQ (e.fx->getParameter (e.fx, 1), 1.0f) << "clamped to the normalised range";
	// No parameter has index 7: setting it is ignored and reading it gives 0.
	e.fx->setParameter (e.fx, 7, 0.5f);
	EXPECT_EQ (e.fx->getParameter (e.fx, 7), 0.0f);

	e.sendNote (0x90, 69, 127, 0);
	const std::vector<float> out = e.render (4096);
	// At -30 dB the full level of 0.25 shrinks to about 0.0079, so the tolerance of 1e-4 is a
	// little over one percent.
	EXPECT_NEAR (peak (out), 0.25 * std::pow (10.0, -30.0 / 20.0), 1e-4);
	// Full detune is 100 cents, one semitone: 440 Hz becomes about 466.2 Hz, far outside the 1 Hz
	// tolerance if the value never reached the processor.
	EXPECT_NEAR (estimateFrequency (out, 48000.0), 440.0 * std::pow (2.0, 100.0 / 1200.0), 1.0);
}

TEST (Vst2Entry, ChunksRoundTripTheState)
{
	std::vector<char> saved;
	{
		Effect e;
		ASSERT_NE (e.fx, nullptr);
		e.start (44100.0f, 64);
		e.fx->setParameter (e.fx, 0, 0.3f);
		e.fx->setParameter (e.fx, 1, 0.8f);
		e.render (64);
		saved = e.chunk ();
	}
	ASSERT_EQ (saved.size (), 24u);

	Effect restored;
	ASSERT_NE (restored.fx, nullptr);
	// Shows that a fresh instance has another state, so the equality after the load can only come
	// from the load.
	EXPECT_NE (restored.chunk (), saved);
	EXPECT_EQ (restored.call (effSetChunk, 0, static_cast<VstIntPtr> (saved.size ()), saved.data ()), 1);
	EXPECT_EQ (restored.chunk (), saved);
	EXPECT_FLOAT_EQ (restored.fx->getParameter (restored.fx, 0), 0.3f);
	EXPECT_FLOAT_EQ (restored.fx->getParameter (restored.fx, 1), 0.8f);

	// Ten of the 24 bytes: a chunk cut short has to be refused as a whole, not applied as far as
	// it goes.
	std::vector<char> damaged (saved.begin (), saved.begin () + 10);
	EXPECT_EQ (restored.call (effSetChunk, 0, static_cast<VstIntPtr> (damaged.size ()), damaged.data ()), 0);
	EXPECT_EQ (restored.call (effSetChunk, 0, 0, nullptr), 0);
	EXPECT_EQ (restored.chunk (), saved) << "a refused chunk changes nothing";
}

// The host's name for the one program, kept to the 24 bytes a host's
// buffer holds: a UTF-8 sequence that would be cut there is left off whole.
TEST (Vst2Entry, KeepsTheProgramName)
{
	// The limit counts bytes of text. The first name is cut after exactly 24. In the second, 23
	// bytes plus a two-byte character make 25, so that character goes; in the third, 22 plus three
	// make 25 as well. The last has five bytes and stays as it is.
	const struct
	{
		std::string name;
		std::string kept;
	} cases[] = {
	    {"A name longer than twenty-four characters", "A name longer than twent"},
	    {"Twenty-three characters\xC3\xA9 and more", "Twenty-three characters"},
	    {"Twenty-two characters \xE2\x82\xAC", "Twenty-two characters "},
	    {"Caf\xC3\xA9", "Caf\xC3\xA9"},
	};
	for (const auto& c : cases)
	{
		Effect e;
		ASSERT_NE (e.fx, nullptr);
		std::string name = c.name;
		e.call (effSetProgramName, 0, 0, name.data ());
		const std::string stored = e.text (effGetProgramName);
		EXPECT_EQ (stored, c.kept) << c.name;
		EXPECT_EQ (e.text (effGetProgramNameIndexed, 0), stored) << c.name;
	}
}

TEST (Vst2Entry, OpensTheEditorInTheHostsWindow)
{
	// Made before the effect, so it is destroyed after it and the editor never outlives its parent
	// window, even when an assertion ends the test early.
	ParentWindow parent;
	if (parent.display == nullptr)
		GTEST_SKIP () << "no X display";
	Effect e;
	ASSERT_NE (e.fx, nullptr);
	ERect* rect = nullptr;
	// The effect sets rect to point at its own rectangle; the size is available before the editor
	// is open, so that a host can size its window first.
	ASSERT_EQ (e.call (effEditGetRect, 0, 0, &rect), 1);
	ASSERT_NE (rect, nullptr);
	EXPECT_EQ (rect->right - rect->left, 320);
	EXPECT_EQ (rect->bottom - rect->top, 120);
	// On X11 the pointer argument carries the window's id itself, not the address of a variable.
	ASSERT_EQ (e.call (effEditOpen, 0, 0, reinterpret_cast<void*> (parent.window)), 1);
	EXPECT_TRUE (parent.waitForChildren (1));
	e.call (effEditIdle);
	e.call (effEditClose);
	// Checked while the effect is still open, so it is effEditClose, not the effect's end, that
	// must remove the child window.
	EXPECT_TRUE (parent.waitForChildren (0));
}

} // namespace
