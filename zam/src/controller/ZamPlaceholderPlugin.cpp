/*
 * Runs as a silent stereo plug-in and tries to load the engine library from its own folder.
 * initialize adds the buses and opens the library, process clears the output buffers, and the
 * destructor closes the library. The handle therefore outlives terminate, and a later initialize
 * reuses it. A failed load is reported on stderr only, and initialize still succeeds.
 */
#include "zam/src/controller/ZamPlaceholderPlugin.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace Velkaro::Zam {
namespace {

using namespace Steinberg;

constexpr const char* kEngineFileName = "libzamProcessor.so";
constexpr const char* kEngineEntry = "GetProcessorFactory";

// The folder of the binary this code was linked into.
std::string ownFolder ()
{
	Dl_info info {};
	// Looking up this function's own address gives the plug-in binary's path, not the host's. A
	// path of /a/b/plug.so yields /a/b, and one without a slash yields the current folder.
	if (dladdr (reinterpret_cast<void*> (&ownFolder), &info) == 0 || info.dli_fname == nullptr)
		return {};
	std::string path = info.dli_fname;
	const auto slash = path.rfind ('/');
	return slash == std::string::npos ? std::string (".") : path.substr (0, slash);
}

} // namespace

FUnknown* ZamPlaceholderPlugin::create ()
{
	return static_cast<Vst::IAudioProcessor*> (new ZamPlaceholderPlugin ());
}

ZamPlaceholderPlugin::~ZamPlaceholderPlugin ()
{
	if (mEngine != nullptr)
		dlclose (mEngine);
}

tresult PLUGIN_API ZamPlaceholderPlugin::initialize (FUnknown* context)
{
	const tresult result = SingleComponentEffect::initialize (context);
	if (result != kResultOk)
		return result;
	addAudioOutput (STR16 ("Stereo Out"), Vst::SpeakerArr::kStereo);
	addEventInput (STR16 ("MIDI In"), 16);

	const std::string folder = ownFolder ();
	const std::string enginePath = folder + "/" + kEngineFileName;
	// Opened once, because each dlopen adds a reference and the destructor drops just one.
	// RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_LOCAL keeps
	// the engine's symbols out of later lookups by other libraries.
	if (mEngine == nullptr)
		mEngine = dlopen (enginePath.c_str (), RTLD_NOW | RTLD_LOCAL);
	if (mEngine == nullptr)
	{
		std::fprintf (stderr, "Tavorin: engine not loaded from %s: %s\n", enginePath.c_str (), dlerror ());
		return kResultOk;
	}
	// The entry is only looked up and reported, not called.
	void* entry = dlsym (mEngine, kEngineEntry);
	std::fprintf (stderr, "Tavorin: engine %s loaded; %s %s\n", enginePath.c_str (), kEngineEntry,
	              entry != nullptr ? "found" : "missing");
	return kResultOk;
}

tresult PLUGIN_API ZamPlaceholderPlugin::terminate ()
{
	return SingleComponentEffect::terminate ();
}

tresult PLUGIN_API ZamPlaceholderPlugin::setState (IBStream* state)
{
	return state != nullptr ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API ZamPlaceholderPlugin::getState (IBStream* state)
{
	return state != nullptr ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API ZamPlaceholderPlugin::process (Vst::ProcessData& data)
{
	for (int32 b = 0; b < data.numOutputs && data.outputs != nullptr; ++b)
	{
		Vst::AudioBusBuffers& bus = data.outputs[b];
		for (int32 c = 0; c < bus.numChannels && bus.channelBuffers32 != nullptr; ++c)
			if (bus.channelBuffers32[c] != nullptr)
				std::memset (bus.channelBuffers32[c], 0, sizeof (float) * static_cast<size_t> (data.numSamples));
		// One bit per channel: two channels give (1 << 2) - 1 = 3. Shifting a 64-bit value by 64
		// is undefined, so from 64 channels on all bits are set directly.
		bus.silenceFlags = (bus.numChannels >= 64) ? ~uint64 (0) : ((uint64 (1) << bus.numChannels) - 1);
	}
	return kResultOk;
}

} // namespace Velkaro::Zam
