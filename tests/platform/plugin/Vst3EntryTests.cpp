// ctest-labels: tsan
// Drives the test instrument through its VST3 entry points, as a host would.
#include "PluginTestHost.h"

#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

namespace {

using namespace Steinberg;
using namespace PluginTestHost;

// Nearly every test drives the plug-in through its published interfaces only, starting from the
// module's factory or from an Instance that bundles the component, processor and controller of one
// object. The audio tests start the instance, put notes and parameter points in front of one
// block, and measure peak and frequency in the samples that come back. The state tests pass saved
// bytes between instances or damage them, and the editor tests attach the view to a real X window
// and skip without a display. Asserts guard what later lines dereference, while expects let a
// table of cases run to its end.
constexpr Vst::ParamID kGain = 0;
constexpr Vst::ParamID kDetune = 1;

// Narrows the UTF-16 text of the VST3 structures so that it compares with ordinary literals.
// UString takes a mutable pointer, hence the cast, although the text is only read here.
std::string ascii (const Vst::TChar* text)
{
	char buffer[256] = {};
	UString (const_cast<Vst::TChar*> (text), 128).toAscii (buffer, sizeof (buffer));
	return buffer;
}

TEST (Vst3Factory, DescribesOneInstrumentClass)
{
	IPtr<IPluginFactory> f = factory ();
	ASSERT_NE (f, nullptr);
	PFactoryInfo info {};
	ASSERT_EQ (f->getFactoryInfo (&info), kResultOk);
	EXPECT_STREQ (info.vendor, "Velkaro");
	ASSERT_EQ (f->countClasses (), 1);

	// FUnknownPtr asks the object for the interface and stays null when it is not offered, so each
	// newer factory interface is checked before use.
	FUnknownPtr<IPluginFactory2> f2 (f);
	ASSERT_NE (f2, nullptr);
	PClassInfo2 c2 {};
	ASSERT_EQ (f2->getClassInfo2 (0, &c2), kResultOk);
	EXPECT_STREQ (c2.category, kVstAudioEffectClass);
	EXPECT_STREQ (c2.name, "Tavorin Test Synth");
	EXPECT_NE (std::strstr (c2.subCategories, "Instrument"), nullptr);
	EXPECT_STREQ (c2.version, "1.0.0");
	EXPECT_STREQ (c2.vendor, "Velkaro");

	FUnknownPtr<IPluginFactory3> f3 (f);
	ASSERT_NE (f3, nullptr);
	PClassInfoW cw {};
	ASSERT_EQ (f3->getClassInfoUnicode (0, &cw), kResultOk);
	EXPECT_EQ (ascii (cw.name), "Tavorin Test Synth");
	// The narrow and the Unicode description must carry the same class id, or a host would take
	// them for two different classes.
	EXPECT_EQ (std::memcmp (cw.cid, c2.cid, sizeof (TUID)), 0);
	EXPECT_EQ (f3->setHostContext (nullptr), kResultOk);

	// With one class, index 1 is the first past the end and -1 lies below the start.
	PClassInfo beyond {};
	EXPECT_NE (f->getClassInfo (1, &beyond), kResultOk);
	EXPECT_NE (f->getClassInfo (-1, &beyond), kResultOk);
}

TEST (Vst3Factory, HandsOutTheSameFactoryWhileReferenced)
{
	IPtr<IPluginFactory> a = factory ();
	IPtr<IPluginFactory> b = factory ();
	// Both references are still held here, so the second call must find the living factory rather
	// than make another.
	EXPECT_EQ (a.get (), b.get ());
}

TEST (Vst3Factory, RefusesUnknownClassesAndInterfaces)
{
	IPtr<IPluginFactory> f = factory ();
	ASSERT_NE (f, nullptr);
	PClassInfo info {};
	ASSERT_EQ (f->getClassInfo (0, &info), kResultOk);
	TUID unknown = {};
	// Each row spoils one thing: the class, then the interface of a class that exists, then a real
	// interface that this class does not offer.
	struct Case
	{
		const char* what;
		const char* cid;
		const char* iid;
	} cases[] = {
		{"unknown class", unknown, Vst::IComponent::iid},
		{"unknown interface", info.cid, unknown},
		{"connection point", info.cid, Vst::IConnectionPoint::iid},
	};
	for (const Case& c : cases)
	{
		// Starts as a non-null value, so the null check below passes only if createInstance itself
		// clears the pointer on failure.
		void* obj = reinterpret_cast<void*> (0x1);
		EXPECT_NE (f->createInstance (c.cid, c.iid, &obj), kResultOk) << c.what;
		EXPECT_EQ (obj, nullptr) << c.what;
	}
}

TEST (Vst3Module, EntryAndExitAreCounted)
{
	using Entry = bool (*) (void*);
	using Exit = bool (*) ();
	// The entry points are looked up by their exported names, as a host does after loading the
	// module.
	auto entry = symbol<Entry> ("ModuleEntry");
	auto exit = symbol<Exit> ("ModuleExit");
	ASSERT_NE (entry, nullptr);
	ASSERT_NE (exit, nullptr);
	EXPECT_TRUE (entry (pluginHandle ()));
	EXPECT_TRUE (entry (pluginHandle ()));
	EXPECT_TRUE (exit ());
	EXPECT_TRUE (exit ());
	// Two entries allow two exits and the third finds the count at zero. This holds only while no
	// other entry is outstanding.
	EXPECT_FALSE (exit ()) << "an exit without an entry must be refused";
}

TEST (Vst3Component, IsProcessorAndControllerInOneObject)
{
	Instance inst;
	ASSERT_NE (inst.component, nullptr);
	ASSERT_NE (inst.processor, nullptr);
	ASSERT_NE (inst.controller, nullptr);
	FUnknownPtr<Vst::IUnitInfo> units (inst.component);
	EXPECT_NE (units, nullptr);
	FUnknownPtr<Vst::IConnectionPoint> connection (inst.component);
	EXPECT_EQ (connection, nullptr) << "no peer exists, so no connection point is offered";

	// One identity whichever interface is asked for FUnknown.
	FUnknownPtr<FUnknown> viaComponent (inst.component);
	// Pointers to different interfaces of one object may differ in value, so identity is compared
	// only after asking each for FUnknown.
	FUnknownPtr<FUnknown> viaController (inst.controller);
	EXPECT_EQ (viaComponent.get (), viaController.get ());

	TUID controllerClass = {};
	// A component that is its own controller has no separate controller class to name, so the call
	// must fail and the host falls back to querying the component.
	EXPECT_NE (inst.component->getControllerClassId (controllerClass), kResultOk);
	EXPECT_NE (inst.component->initialize (&inst.context), kResultOk) << "a second initialize is refused";
}

TEST (Vst3Component, DeclaresStereoOutAndEventIn)
{
	Instance inst;
	ASSERT_NE (inst.component, nullptr);
	EXPECT_EQ (inst.component->getBusCount (Vst::kAudio, Vst::kInput), 0);
	ASSERT_EQ (inst.component->getBusCount (Vst::kAudio, Vst::kOutput), 1);
	ASSERT_EQ (inst.component->getBusCount (Vst::kEvent, Vst::kInput), 1);
	Vst::BusInfo bus {};
	ASSERT_EQ (inst.component->getBusInfo (Vst::kAudio, Vst::kOutput, 0, bus), kResultTrue);
	EXPECT_EQ (bus.channelCount, 2);
	EXPECT_EQ (bus.mediaType, Vst::kAudio);
	EXPECT_EQ (bus.direction, Vst::kOutput);
	// Starts at a value other than stereo, so the comparison shows that the call wrote it.
	Vst::SpeakerArrangement arr = 0;
	ASSERT_EQ (inst.processor->getBusArrangement (Vst::kOutput, 0, arr), kResultTrue);
	EXPECT_EQ (arr, Vst::SpeakerArr::kStereo);

	// Covers one past the last bus, a negative index, and index 0 for the two kinds of bus that do
	// not exist here.
	struct Case
	{
		Vst::MediaType type;
		Vst::BusDirection dir;
		int32 index;
	} outOfRange[] = {
		{Vst::kAudio, Vst::kOutput, 1}, {Vst::kAudio, Vst::kOutput, -1}, {Vst::kAudio, Vst::kInput, 0},
		{Vst::kEvent, Vst::kInput, 1},  {Vst::kEvent, Vst::kOutput, 0},
	};
	for (const Case& c : outOfRange)
	{
		EXPECT_EQ (inst.component->getBusInfo (c.type, c.dir, c.index, bus), kInvalidArgument) << c.index;
		// Activation must apply the same bounds as the description, since a host may call it
		// without asking for the bus info first.
		EXPECT_EQ (inst.component->activateBus (c.type, c.dir, c.index, true), kInvalidArgument) << c.index;
	}
}

TEST (Vst3Component, AcceptsOnlyItsOwnBusArrangement)
{
	Instance inst;
	ASSERT_NE (inst.processor, nullptr);
	// The last row names a stereo arrangement but gives a count of 0, so it leaves the one output
	// bus undescribed and is refused.
	struct Case
	{
		Vst::SpeakerArrangement out;
		int32 numOuts;
		tresult expected;
	} cases[] = {
		{Vst::SpeakerArr::kStereo, 1, kResultTrue},
		{Vst::SpeakerArr::kMono, 1, kResultFalse},
		{Vst::SpeakerArr::k51, 1, kResultFalse},
		{Vst::SpeakerArr::kStereo, 0, kResultFalse},
	};
	// Each case is copied because setBusArrangements takes a pointer to non-const arrangements.
	for (Case c : cases)
		EXPECT_EQ (inst.processor->setBusArrangements (nullptr, 0, &c.out, c.numOuts), c.expected) << c.out;
	EXPECT_EQ (inst.processor->canProcessSampleSize (Vst::kSample32), kResultTrue);
	EXPECT_EQ (inst.processor->canProcessSampleSize (Vst::kSample64), kResultFalse);
}

TEST (Vst3Component, RefusesProcessSetupItCannotHonour)
{
	Instance inst;
	ASSERT_NE (inst.processor, nullptr);
	// Every refused row differs from the accepted one in a single field: sample size, block size
	// or sample rate.
	struct Case
	{
		Vst::ProcessSetup setup;
		bool accepted;
	} cases[] = {
		{{Vst::kRealtime, Vst::kSample32, 512, 48000.0}, true},
		{{Vst::kRealtime, Vst::kSample64, 512, 48000.0}, false},
		{{Vst::kRealtime, Vst::kSample32, 0, 48000.0}, false},
		{{Vst::kRealtime, Vst::kSample32, 512, 0.0}, false},
	};
	for (Case c : cases)
		EXPECT_EQ (inst.processor->setupProcessing (c.setup) == kResultOk, c.accepted) << c.setup.maxSamplesPerBlock;
}

TEST (Vst3Processing, HeldNotesSoundAtTheirPitchFromTheirOffset)
{
	// Pitch 69 is 440 Hz and twelve semitones double or halve it, giving 880 Hz for 81 and 220 Hz
	// for 57. The offsets place the note at the start of the block and inside it.
	struct Case
	{
		int pitch;
		int offset;
		double expectedHz;
	} cases[] = {
		{69, 0, 440.0},
		{81, 100, 880.0},
		{57, 700, 220.0},
	};
	for (const Case& c : cases)
	{
		Instance inst;
		ASSERT_NE (inst.processor, nullptr);
		inst.start (48000.0, 4096);
		Velkaro::Vst3::EventList events;
		// The event needs a name because addEvent takes a non-const reference.
		Vst::Event on = noteOn (c.pitch, 1.0f, c.offset);
		events.addEvent (on);
		std::vector<float> right;
		const std::vector<float> left = inst.processStereo (4096, &events, nullptr, &right);
		// The samples before the offset must be exactly zero, which shows that the note is not
		// moved to the block's start. At offset 0 the range is empty.
		EXPECT_EQ (peak (left, 0, static_cast<size_t> (c.offset)), 0.0f) << "silent before the note, pitch " << c.pitch;
		EXPECT_GT (peak (left, static_cast<size_t> (c.offset)), 0.05f) << c.pitch;
		// The estimate starts at the offset so that the leading silence does not count. For pitch
		// 57 that leaves 3396 samples, about 15 periods of 220 Hz.
		EXPECT_NEAR (estimateFrequency (left, 48000.0, static_cast<size_t> (c.offset)), c.expectedHz, 0.5) << c.pitch;
		EXPECT_EQ (left, right) << "both channels carry the same signal";
	}
}

TEST (Vst3Processing, NoteOffSilencesTheVoice)
{
	Instance inst;
	ASSERT_NE (inst.processor, nullptr);
	inst.start (48000.0, 512);
	Velkaro::Vst3::EventList events;
	Vst::Event on = noteOn (60, 1.0f, 0);
	// The note ends in the middle of the block, so one block shows both the sounding half and the
	// silent half.
	Vst::Event off = noteOff (60, 256);
	events.addEvent (on);
	events.addEvent (off);
	const std::vector<float> block = inst.processStereo (512, &events, nullptr);
	EXPECT_GT (peak (block, 0, 256), 0.05f);
	// Exactly zero from sample 256 on: the voice stops at the event's offset without a release
	// tail.
	EXPECT_EQ (peak (block, 256), 0.0f);
	// A further block without events shows that the voice has ended for good and not just for the
	// rest of its block.
	EXPECT_EQ (peak (inst.processStereo (512, nullptr, nullptr)), 0.0f);
}

TEST (Vst3Processing, ParametersShapeGainAndPitch)
{
	// At gain 0.5 the level is -30 dB, a factor of about 0.0316, so the peak is about 0.0079.
	// Detune 0.75 is +50 cents, which raises 440 Hz to about 452.9 Hz.
	struct Case
	{
		double gain;   // normalised
		double detune; // normalised
		double expectedPeak;
		double expectedHz;
	} cases[] = {
		// Peak = 0.25 (per voice) * velocity 1 * 10^(dB/20), dB = -60 + 60 * gain.
		{1.0, 0.5, 0.25, 440.0},
		{0.5, 0.5, 0.25 * std::pow (10.0, -30.0 / 20.0), 440.0},
		// Detune spans -100..+100 cents.
		{1.0, 1.0, 0.25, 440.0 * std::pow (2.0, 100.0 / 1200.0)},
		{1.0, 0.0, 0.25, 440.0 * std::pow (2.0, -100.0 / 1200.0)},
		{1.0, 0.75, 0.25, 440.0 * std::pow (2.0, 50.0 / 1200.0)},
	};
	for (const Case& c : cases)
	{
		Instance inst;
		ASSERT_NE (inst.processor, nullptr);
		inst.start (48000.0, 8192);
		Velkaro::Vst3::ParameterChanges changes (4, 4);
		int32 index = 0;
		// The point sits at offset 0, so the value applies from the first sample, together with
		// the note. Both calls write to index, and the test has no use for what they leave there.
		changes.addParameterData (kGain, index)->addPoint (0, c.gain, index);
		changes.addParameterData (kDetune, index)->addPoint (0, c.detune, index);
		Velkaro::Vst3::EventList events;
		Vst::Event on = noteOn (69, 1.0f, 0);
		events.addEvent (on);
		const std::vector<float> out = inst.processStereo (8192, &events, &changes);
		// The tolerance is a thousandth of the expected peak. A fixed one of 0.00025, right for a
		// peak of 0.25, would allow about 3 percent at 0.0079.
		EXPECT_NEAR (peak (out), c.expectedPeak, c.expectedPeak * 1e-3) << c.gain << " " << c.detune;
		EXPECT_NEAR (estimateFrequency (out, 48000.0), c.expectedHz, 0.5) << c.gain << " " << c.detune;
	}
}

TEST (Vst3State, RoundTripsBitExactly)
{
	// Both values have more digits than a float can hold, so a detour through float or short
	// decimal text would show in the exact comparisons below.
	const double oddGain = 0.12345678901234567;
	const double oddDetune = 0.9876543210987654;
	std::vector<char> saved;
	{
		// This instance lives only inside the block, so the restored one can know the values only
		// from the saved bytes.
		Instance inst;
		ASSERT_NE (inst.processor, nullptr);
		inst.start (48000.0, 64);
		Velkaro::Vst3::ParameterChanges changes (4, 4);
		int32 index = 0;
		changes.addParameterData (kGain, index)->addPoint (0, oddGain, index);
		changes.addParameterData (kDetune, index)->addPoint (0, oddDetune, index);
		// Parameter changes reach the processor with a process call, so one block must run before
		// the state is read.
		inst.processStereo (64, nullptr, &changes);
		saved = inst.state ();
	}
	ASSERT_FALSE (saved.empty ());

	Instance restored;
	ASSERT_NE (restored.component, nullptr);
	// MemoryStream works on the given memory without owning it, so saved has to outlive the
	// stream.
	MemoryStream stream (saved.data (), static_cast<TSize> (saved.size ()));
	ASSERT_EQ (restored.component->setState (&stream), kResultOk);
	// Saving again must give the same bytes, and the controller must report the same doubles
	// without a separate call to pass it the state.
	EXPECT_EQ (restored.state (), saved);
	EXPECT_EQ (restored.controller->getParamNormalized (kGain), oddGain);
	EXPECT_EQ (restored.controller->getParamNormalized (kDetune), oddDetune);
}

TEST (Vst3State, RefusesDamagedStateAndKeepsTheCurrentOne)
{
	Instance inst;
	ASSERT_NE (inst.component, nullptr);
	const std::vector<char> good = inst.state ();
	// The cases below write at fixed offsets into these 24 bytes: the magic begins at 0, the
	// version at 4, the gain is the double at 8 and the detune the double at 16.
	ASSERT_EQ (good.size (), 24u);

	// Returns a copy of the good state with one double overwritten. It uses memcpy because the
	// bytes are a char buffer and not an array of doubles.
	auto withDouble = [&] (size_t at, double v) {
		std::vector<char> s = good;
		std::memcpy (s.data () + at, &v, sizeof (v));
		return s;
	};
	// Each row breaks the good state in one way. The truncated one ends at byte 20, in the middle
	// of the detune value.
	struct Case
	{
		const char* what;
		std::vector<char> bytes;
	} cases[] = {
		{"empty", {}},
		{"truncated", std::vector<char> (good.begin (), good.begin () + 20)},
		{"wrong magic", [&] { auto s = good; s[0] ^= 0x55; return s; }()},
		{"unknown version", [&] { auto s = good; s[4] = 9; return s; }()},
		{"gain not a number", withDouble (8, std::nan (""))},
		{"detune above range", withDouble (16, 1.5)},
		{"gain below range", withDouble (8, -0.25)},
	};
	for (const Case& c : cases)
	{
		// A copy, because the stream takes a pointer to mutable memory and the case is const.
		std::vector<char> bytes = c.bytes;
		MemoryStream stream (bytes.empty () ? nullptr : bytes.data (), static_cast<TSize> (bytes.size ()));
		EXPECT_NE (inst.component->setState (&stream), kResultOk) << c.what;
		// All cases run on the same instance, so a refused state that left a trace would show here
		// and in the cases after it.
		EXPECT_EQ (inst.state (), good) << c.what;
	}
	EXPECT_NE (inst.component->setState (nullptr), kResultOk);
}

TEST (Vst3Parameters, DescribeAndConvertGainAndDetune)
{
	Instance inst;
	ASSERT_NE (inst.controller, nullptr);
	ASSERT_EQ (inst.controller->getParameterCount (), 2);
	// Gain maps 0..1 to -60..0 dB, so 0.5 is -60 + 60 * 0.5 = -30. Detune maps 0..1 to -100..100
	// cents, so 0.25 is -100 + 200 * 0.25 = -50.
	struct Case
	{
		int32 index;
		Vst::ParamID id;
		const char* title;
		const char* units;
		double normalized;
		double plain;
		const char* display;
	} cases[] = {
		{0, kGain, "Gain", "dB", 0.5, -30.0, "-30.0"},
		{0, kGain, "Gain", "dB", 1.0, 0.0, "0.0"},
		{1, kDetune, "Detune", "cents", 0.25, -50.0, "-50.0"},
		{1, kDetune, "Detune", "cents", 1.0, 100.0, "100.0"},
	};
	for (const Case& c : cases)
	{
		Vst::ParameterInfo info {};
		ASSERT_EQ (inst.controller->getParameterInfo (c.index, info), kResultOk);
		EXPECT_EQ (info.id, c.id);
		EXPECT_EQ (ascii (info.title), c.title);
		EXPECT_EQ (ascii (info.units), c.units);
		EXPECT_NE (info.flags & Vst::ParameterInfo::kCanAutomate, 0);
		EXPECT_DOUBLE_EQ (inst.controller->normalizedParamToPlain (c.id, c.normalized), c.plain);
		EXPECT_DOUBLE_EQ (inst.controller->plainParamToNormalized (c.id, c.plain), c.normalized);
		Vst::String128 text {};
		ASSERT_EQ (inst.controller->getParamStringByValue (c.id, c.normalized, text), kResultOk);
		EXPECT_EQ (ascii (text), c.display);
		// Starts outside the normalised range, so a call that reports success without writing a
		// value fails the comparison.
		Vst::ParamValue parsed = -1.0;
		ASSERT_EQ (inst.controller->getParamValueByString (c.id, text, parsed), kResultOk);
		// The text has one decimal, which is enough for the plain values chosen here to come back
		// through parsing.
		EXPECT_NEAR (parsed, c.normalized, 1e-9);
		ASSERT_EQ (inst.controller->setParamNormalized (c.id, c.normalized), kResultOk);
		EXPECT_EQ (inst.controller->getParamNormalized (c.id), c.normalized);
	}
	Vst::ParameterInfo info {};
	// Two parameters exist, so 2 is the first index past the end.
	EXPECT_EQ (inst.controller->getParameterInfo (2, info), kInvalidArgument);
	EXPECT_EQ (inst.controller->getParameterInfo (-1, info), kInvalidArgument);
	FUnknownPtr<Vst::IUnitInfo> units (inst.component);
	Vst::UnitInfo unit {};
	EXPECT_EQ (units->getUnitInfo (5, unit), kInvalidArgument);
}

TEST (Vst3Editor, OffersAnX11ViewOfFixedSize)
{
	Instance inst;
	ASSERT_NE (inst.controller, nullptr);
	EXPECT_EQ (inst.controller->createView ("no such view"), nullptr);
	// createView returns a reference that the caller owns. The false makes IPtr take it over
	// without adding another, which would keep the view alive for ever.
	IPtr<IPlugView> view (inst.controller->createView (Vst::ViewType::kEditor), false);
	ASSERT_NE (view, nullptr);
	EXPECT_EQ (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);
	EXPECT_EQ (view->isPlatformTypeSupported (kPlatformTypeHWND), kResultFalse);
	ViewRect size {};
	ASSERT_EQ (view->getSize (&size), kResultOk);
	EXPECT_EQ (size.getWidth (), 320);
	EXPECT_EQ (size.getHeight (), 120);
	EXPECT_EQ (view->canResize (), kResultFalse);
	// Without a parent window there is nothing to embed into, so attaching must fail although the
	// platform type is supported.
	EXPECT_NE (view->attached (nullptr, kPlatformTypeX11EmbedWindowID), kResultTrue);
}

TEST (Vst3Editor, EmbedsItsWindowInTheHostsParent)
{
	ParentWindow parent;
	if (parent.display == nullptr)
		GTEST_SKIP () << "no X display";
	Instance inst;
	ASSERT_NE (inst.controller, nullptr);
	IPtr<IPlugView> view (inst.controller->createView (Vst::ViewType::kEditor), false);
	ASSERT_NE (view, nullptr);
	// No frame is set in this test, so the host offers no run loop and the window has to appear
	// without one.
	ASSERT_EQ (view->attached (reinterpret_cast<void*> (parent.window), kPlatformTypeX11EmbedWindowID), kResultTrue);
	EXPECT_TRUE (parent.waitForChildren (1)) << "the editor's window is a child of the host's";
	EXPECT_NE (view->attached (reinterpret_cast<void*> (parent.window), kPlatformTypeX11EmbedWindowID), kResultTrue)
		<< "attaching twice is refused";
	ASSERT_EQ (view->removed (), kResultOk);
	EXPECT_TRUE (parent.waitForChildren (0)) << "removing the view takes its window away";
}

// A plug-frame whose host run loop records what the plug-in registers.
class RecordingFrame final : public IPlugFrame, public Linux::IRunLoop
{
public:
	std::set<int> fds;
	// Only the handler registered last is kept, and likewise the timer below. Unregistering is
	// matched against these pointers.
	Linux::IEventHandler* handler {nullptr};
	Linux::ITimerHandler* timer {nullptr};
	int unregisteredHandlers {0};
	int unregisteredTimers {0};

	tresult PLUGIN_API resizeView (IPlugView*, ViewRect*) override { return kResultOk; }
	tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* h, Linux::FileDescriptor fd) override
	{
		handler = h;
		fds.insert (fd);
		return kResultOk;
	}
	tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* h) override
	{
		// The call names a handler but no descriptor, so it ends the watch on all of that
		// handler's descriptors at once.
		if (h == handler)
		{
			++unregisteredHandlers;
			fds.clear ();
		}
		return kResultOk;
	}
	tresult PLUGIN_API registerTimer (Linux::ITimerHandler* t, Linux::TimerInterval) override
	{
		timer = t;
		return kResultOk;
	}
	tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* t) override
	{
		if (t == timer)
			++unregisteredTimers;
		return kResultOk;
	}
	tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
	{
		// Each macro returns on a match, so the lines after them are reached only for unknown
		// interfaces. FUnknown is reached through IPlugFrame because the class inherits it twice
		// and a direct cast would be ambiguous.
		QUERY_INTERFACE (iid, obj, FUnknown::iid, IPlugFrame)
		QUERY_INTERFACE (iid, obj, IPlugFrame::iid, IPlugFrame)
		QUERY_INTERFACE (iid, obj, Linux::IRunLoop::iid, Linux::IRunLoop)
		*obj = nullptr;
		return kNoInterface;
	}
	// The frame lives on the test's stack, so reference counting must not delete it and the counts
	// are constant.
	uint32 PLUGIN_API addRef () override { return 1; }
	uint32 PLUGIN_API release () override { return 1; }
};

TEST (Vst3Editor, IsDrivenByTheHostRunLoopWhileAttached)
{
	ParentWindow parent;
	if (parent.display == nullptr)
		GTEST_SKIP () << "no X display";
	Instance inst;
	ASSERT_NE (inst.controller, nullptr);
	IPtr<IPlugView> view (inst.controller->createView (Vst::ViewType::kEditor), false);
	ASSERT_NE (view, nullptr);
	RecordingFrame frame;
	// The frame has to be set before attaching, since the handler and the timer are expected to be
	// registered by the time attached returns.
	ASSERT_EQ (view->setFrame (&frame), kResultTrue);
	ASSERT_EQ (view->attached (reinterpret_cast<void*> (parent.window), kPlatformTypeX11EmbedWindowID), kResultTrue);
	ASSERT_NE (frame.handler, nullptr);
	EXPECT_FALSE (frame.fds.empty ()) << "the toolkit's fds are watched by the host";
	ASSERT_NE (frame.timer, nullptr);

	// The host dispatches: its callbacks are what make the editor appear.
	bool shown = false;
	// The rounds are bounded so that an editor that never appears fails the test instead of
	// hanging it.
	for (int i = 0; i < 150 && ! shown; ++i)
	{
		// Walks a copy, because a callback may register or unregister and so change the set during
		// the loop.
		for (int fd : std::set<int> (frame.fds))
			frame.handler->onFDIsSet (fd);
		frame.timer->onTimer ();
		shown = parent.waitForChildren (1, 20);
	}
	EXPECT_TRUE (shown);

	ASSERT_EQ (view->removed (), kResultOk);
	// Counts only calls that name the recorded handler, so unregistering some other pointer would
	// not satisfy it.
	EXPECT_GE (frame.unregisteredHandlers, 1);
	EXPECT_GE (frame.unregisteredTimers, 1);
	EXPECT_TRUE (frame.fds.empty ()) << "nothing stays registered with the host after removal";
	// The frame is declared after the view and is therefore destroyed first, so the view must let
	// go of it here.
	view->setFrame (nullptr);
}

} // namespace
