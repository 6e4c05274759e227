/*
 * Loads the plug-in binary and drives it as a host would, so that tests can work with the real
 * module. An instance is created through the module's factory and initialised with a small host
 * context; it must then be started before blocks are processed, and it is deactivated and
 * terminated when destroyed. Other helpers build note events, measure the rendered audio and
 * provide an X11 window for an editor to sit in. Creation reports failure by leaving the component
 * null, so tests should check that first.
 */
#include "PluginTestHost.h"

#include "pluginterfaces/base/ustring.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <dlfcn.h>
#include <thread>

#include <X11/Xlib.h>

namespace PluginTestHost {

using namespace Steinberg;

void* pluginHandle ()
{
	// Loaded on the first call and kept until the process ends. A failed load is remembered too:
	// later calls do not try again, but each adds a test failure. RTLD_NOW makes unresolved
	// symbols fail here instead of in the middle of a test.
	static void* handle = dlopen (TAVORIN_TESTPLUGIN_BINARY, RTLD_NOW | RTLD_LOCAL);
	if (handle == nullptr)
		ADD_FAILURE () << "dlopen failed: " << dlerror ();
	return handle;
}

// Null means either that the module did not load or that it has no symbol of that name.
void* lookup (const char* name)
{
	void* handle = pluginHandle ();
	return handle != nullptr ? dlsym (handle, name) : nullptr;
}

IPtr<IPluginFactory> factory ()
{
	auto get = symbol<GetFactoryProc> ("GetPluginFactory");
	if (get == nullptr)
		return {};
	// The entry point hands over a reference of its own, so the pointer takes it without adding
	// another.
	return IPtr<IPluginFactory> (get (), false);
}

tresult PLUGIN_API HostContext::getName (Vst::String128 name)
{
	UString (name, 128).fromAscii ("Plug-in layer tests");
	return kResultOk;
}

tresult PLUGIN_API HostContext::createInstance (TUID, TUID, void** obj)
{
	*obj = nullptr;
	return kNotImplemented;
}

tresult PLUGIN_API HostContext::queryInterface (const TUID iid, void** obj)
{
	// Each macro returns from the function when the id matches, so the lines below them run only
	// for an unknown interface.
	QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IHostApplication)
	QUERY_INTERFACE (iid, obj, Vst::IHostApplication::iid, Vst::IHostApplication)
	*obj = nullptr;
	return kNoInterface;
}

// Takes the first class of the factory. The processor and controller are queried from the
// component object itself, so a plug-in with a separate controller class would leave controller
// null.
Instance::Instance ()
{
	IPtr<IPluginFactory> f = factory ();
	if (f == nullptr)
		return;
	PClassInfo info {};
	if (f->getClassInfo (0, &info) != kResultOk)
		return;
	void* obj = nullptr;
	if (f->createInstance (info.cid, Vst::IComponent::iid, &obj) != kResultOk)
		return;
	component = IPtr<Vst::IComponent> (static_cast<Vst::IComponent*> (obj), false);
	processor = FUnknownPtr<Vst::IAudioProcessor> (component);
	controller = FUnknownPtr<Vst::IEditController> (component);
	// Dropping the component here also keeps the destructor from terminating something that was
	// never initialised.
	if (component->initialize (&context) != kResultOk)
		component = nullptr;
}

Instance::~Instance ()
{
	if (component == nullptr)
		return;
	// Deactivation has to come before terminate. The members still hold their references while
	// this body runs.
	component->setActive (false);
	component->terminate ();
}

// The setup has to be given while the component is inactive, hence before setActive. A failed
// ASSERT leaves only this function, and the calling test goes on.
void Instance::start (double sampleRate, int maxBlock)
{
	Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, maxBlock, sampleRate};
	ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
	ASSERT_EQ (component->setActive (true), kResultOk);
	processor->setProcessing (true);
}

std::vector<float> Instance::processStereo (int frames, Vst::IEventList* events, Vst::IParameterChanges* changes,
                                            std::vector<float>* right)
{
	// Filled with 7, far outside normal audio, so samples the plug-in failed to write stand out
	// instead of passing for silence.
	std::vector<float> l (static_cast<size_t> (frames), 7.0f);
	std::vector<float> r (static_cast<size_t> (frames), 7.0f);
	float* channels[2] = {l.data (), r.data ()};
	Vst::AudioBusBuffers out {};
	out.numChannels = 2;
	out.channelBuffers32 = channels;
	// Zeroed, so there are no input buses. The frame count must not exceed the maxBlock given to
	// start.
	Vst::ProcessData data {};
	data.processMode = Vst::kRealtime;
	data.symbolicSampleSize = Vst::kSample32;
	data.numSamples = frames;
	data.numOutputs = 1;
	data.outputs = &out;
	data.inputEvents = events;
	data.inputParameterChanges = changes;
	EXPECT_EQ (processor->process (data), kResultOk);
	if (right != nullptr)
		*right = r;
	return l;
}

std::vector<char> Instance::state ()
{
	MemoryStream stream;
	if (component->getState (&stream) != kResultOk)
		return {};
	return std::vector<char> (stream.getData (), stream.getData () + stream.getSize ());
}

Vst::Event noteOn (int pitch, float velocity, int offset)
{
	Vst::Event e {};
	e.type = Vst::Event::kNoteOnEvent;
	e.sampleOffset = offset;
	// Channel 0, and note id -1 for a note without an id. The field order differs from noteOff,
	// where the id comes before the tuning.
	e.noteOn = {0, static_cast<int16> (pitch), 0.0f, velocity, 0, -1};
	return e;
}

Vst::Event noteOff (int pitch, int offset)
{
	Vst::Event e {};
	e.type = Vst::Event::kNoteOffEvent;
	e.sampleOffset = offset;
	e.noteOff = {0, static_cast<int16> (pitch), 0.0f, -1, 0.0f};
	return e;
}

// Divides whole periods by the time they span. If the first upward crossing is at 100 and the
// tenth after it at 1060, then at 48000 Hz the result is 10 * 48000 / 960 = 500. Fewer than two
// crossings give 0.
double estimateFrequency (const std::vector<float>& x, double sampleRate, size_t skip)
{
	// Linear interpolation between the samples around each upward crossing.
	double first = -1.0;
	double last = -1.0;
	int crossings = 0;
	for (size_t i = skip + 1; i < x.size (); ++i)
	{
		if (x[i - 1] < 0.0f && x[i] >= 0.0f)
		{
			// With samples -0.25 and 0.75 the crossing lies 0.25 after the earlier one. The
			// condition above rules out a zero divisor.
			const double t = (i - 1) + x[i - 1] / static_cast<double> (x[i - 1] - x[i]);
			if (first < 0.0)
				first = t;
			else
				++crossings;
			last = t;
		}
	}
	if (crossings == 0)
		return 0.0;
	return crossings * sampleRate / (last - first);
}

float peak (const std::vector<float>& x, size_t from, size_t to)
{
	// Clamped, so a caller may pass a huge end to mean the rest; an empty range gives 0.
	if (to > x.size ())
		to = x.size ();
	float p = 0.0f;
	for (size_t i = from; i < to; ++i)
		p = std::max (p, std::fabs (x[i]));
	return p;
}

namespace {
// Hosts install a tolerant handler: the default one exits the process on any
// protocol error, including the harmless ones a toolkit triggers on a bare
// X server without window manager atoms.
int tolerateXErrors (Display*, XErrorEvent*)
{
	return 0;
}
} // namespace

ParentWindow::ParentWindow ()
{
	// Runs once per process, and before the first XOpenDisplay here, because XInitThreads must
	// precede other Xlib calls.
	static const bool threadsReady = [] {
		XInitThreads ();
		XSetErrorHandler (tolerateXErrors);
		return true;
	}();
	(void) threadsReady;
	Display* d = XOpenDisplay (nullptr);
	if (d == nullptr)
		return;
	display = d;
	window = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, 400, 200, 0, 0, 0);
	XMapWindow (d, window);
	// Waits until the server has handled the requests, so the window id already works for another
	// connection.
	XSync (d, False);
}

ParentWindow::~ParentWindow ()
{
	if (display == nullptr)
		return;
	XDestroyWindow (static_cast<Display*> (display), window);
	XCloseDisplay (static_cast<Display*> (display));
}

// Polls for exactly this number of direct children, so a count of 0 can wait for an editor's
// window to disappear.
bool ParentWindow::waitForChildren (unsigned count, int timeoutMs)
{
	const auto deadline = std::chrono::steady_clock::now () + std::chrono::milliseconds (timeoutMs);
	while (std::chrono::steady_clock::now () < deadline)
	{
		Window root = 0;
		Window parent = 0;
		Window* children = nullptr;
		unsigned n = 0;
		XSync (static_cast<Display*> (display), False);
		if (XQueryTree (static_cast<Display*> (display), window, &root, &parent, &children, &n) != 0)
		{
			if (children != nullptr)
				XFree (children);
			if (n == count)
				return true;
		}
		std::this_thread::sleep_for (std::chrono::milliseconds (20));
	}
	return false;
}

} // namespace PluginTestHost
