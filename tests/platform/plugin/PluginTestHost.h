#pragma once

// Host-side helpers shared by the plug-in layer tests: loading the test
// instrument's binary, a minimal host context, X11 parent windows.

#include "platform/vst3/src/EventList.h"
#include "platform/vst3/src/ParameterChanges.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <string>
#include <vector>

namespace PluginTestHost {

// The test instrument's binary, opened once per test process and never
// closed (except by the test that checks unloading).
void* pluginHandle ();

void* lookup (const char* name);
template <typename Fn>
Fn symbol (const char* name)
{
	return reinterpret_cast<Fn> (lookup (name));
}

Steinberg::IPtr<Steinberg::IPluginFactory> factory ();

class HostContext final : public Steinberg::Vst::IHostApplication
{
public:
	Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
	Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** obj) override;
	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
	Steinberg::uint32 PLUGIN_API addRef () override { return 1; }
	Steinberg::uint32 PLUGIN_API release () override { return 1; }
};

// A created, initialised instance with its interfaces.
struct Instance
{
	Steinberg::IPtr<Steinberg::Vst::IComponent> component;
	Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
	Steinberg::IPtr<Steinberg::Vst::IEditController> controller;
	HostContext context;

	Instance ();
	~Instance ();
	// setupProcessing + activate, 32-bit realtime.
	void start (double sampleRate, int maxBlock);
	// One stereo block; events and parameter changes may be null.
	std::vector<float> processStereo (int frames, Steinberg::Vst::IEventList* events,
	                                  Steinberg::Vst::IParameterChanges* changes, std::vector<float>* right = nullptr);
	std::vector<char> state ();
};

Steinberg::Vst::Event noteOn (int pitch, float velocity, int offset);
Steinberg::Vst::Event noteOff (int pitch, int offset);

// Frequency from upward zero crossings, skipping `skip` leading samples.
double estimateFrequency (const std::vector<float>& x, double sampleRate, size_t skip = 0);
float peak (const std::vector<float>& x, size_t from = 0, size_t to = static_cast<size_t> (-1));

// An X11 window to embed editors in; skips the test when there is no display.
struct ParentWindow
{
	// Xlib's Display* and Window, kept opaque so its macros stay out of tests.
	void* display {nullptr};
	unsigned long window {0};
	ParentWindow ();
	~ParentWindow ();
	// Waits for the window's child count to become `count`, for at most
	// timeoutMs: the bound of a failing run, which a loaded machine never
	// comes near.
	bool waitForChildren (unsigned count, int timeoutMs = 60000);
};

} // namespace PluginTestHost
