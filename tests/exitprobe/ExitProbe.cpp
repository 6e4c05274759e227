// A host that loads a plug-in binary, opens instances and then leaves the
// way careless hosts do: with the instances still open, through exit() and
// the static destructors. The tests run it under a timeout: a plug-in that
// waits for its own threads at that point hangs the host's exit.
//
// Usage: tavorin-exit-probe <binary.so> <vst3-module-exit|vst3-no-exit|vst2> <instances>
// It prints "opened <instances>" (the VST2 mode adds "params <count>" of its
// effects) before it leaves.
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <fst/aeffectx.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Steinberg;

class ProbeHostContext final : public Vst::IHostApplication
{
public:
	tresult PLUGIN_API getName (Vst::String128 name) override
	{
		const char* text = "Exit probe";
		for (size_t i = 0; i <= std::strlen (text); ++i)
			name[i] = static_cast<Vst::TChar> (text[i]);
		return kResultOk;
	}
	tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
	{
		*obj = nullptr;
		return kNotImplemented;
	}
	tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
	{
		QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IHostApplication)
		QUERY_INTERFACE (iid, obj, Vst::IHostApplication::iid, Vst::IHostApplication)
		*obj = nullptr;
		return kNoInterface;
	}
	uint32 PLUGIN_API addRef () override { return 1; }
	uint32 PLUGIN_API release () override { return 1; }
};

ProbeHostContext gProbeContext;

VstIntPtr probeHostCallback (AEffect*, int opcode, int, VstIntPtr, void*, float)
{
	return opcode == audioMasterVersion ? 2400 : 0;
}

int openVst3 (void* handle, int instances, bool callModuleExit)
{
	using EntryProc = bool (*) (void*);
	using ExitProc = bool (*) ();
	using FactoryProc = IPluginFactory* (*) ();
	auto entry = reinterpret_cast<EntryProc> (dlsym (handle, "ModuleEntry"));
	auto exitModule = reinterpret_cast<ExitProc> (dlsym (handle, "ModuleExit"));
	auto getFactory = reinterpret_cast<FactoryProc> (dlsym (handle, "GetPluginFactory"));
	if (entry == nullptr || exitModule == nullptr || getFactory == nullptr || ! entry (handle))
	{
		std::fprintf (stderr, "exit probe: not a VST3 module\n");
		return 2;
	}
	IPluginFactory* factory = getFactory ();
	PClassInfo info {};
	if (factory == nullptr || factory->getClassInfo (0, &info) != kResultOk)
		return 2;
	for (int i = 0; i < instances; ++i)
	{
		void* obj = nullptr;
		if (factory->createInstance (info.cid, Vst::IComponent::iid, &obj) != kResultOk || obj == nullptr)
			return 3;
		auto* component = static_cast<Vst::IComponent*> (obj);
		if (component->initialize (&gProbeContext) != kResultOk)
			return 3;
		// Deliberately never terminated nor released.
	}
	if (callModuleExit && ! exitModule ())
		return 4;
	std::printf ("opened %d\n", instances);
	std::fflush (stdout);
	return 0;
}

int openVst2 (void* handle, int instances)
{
	using MainProc = AEffect* (*) (audioMasterCallback);
	auto main = reinterpret_cast<MainProc> (dlsym (handle, "VSTPluginMain"));
	if (main == nullptr)
		return 2;
	int params = 0;
	for (int i = 0; i < instances; ++i)
	{
		AEffect* effect = main (probeHostCallback);
		if (effect == nullptr)
			return 3;
		effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);
		params = effect->numParams;
		// Deliberately never closed.
	}
	std::printf ("opened %d params %d\n", instances, params);
	std::fflush (stdout);
	return 0;
}

} // namespace

int main (int argc, char** argv)
{
	if (argc != 4)
	{
		std::fprintf (stderr, "usage: %s <binary.so> <vst3-module-exit|vst3-no-exit|vst2> <instances>\n", argv[0]);
		return 64;
	}
	void* handle = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);
	if (handle == nullptr)
	{
		std::fprintf (stderr, "exit probe: %s\n", dlerror ());
		return 2;
	}
	const std::string mode = argv[2];
	const int instances = std::atoi (argv[3]);
	int result = 64;
	if (mode == "vst3-module-exit")
		result = openVst3 (handle, instances, true);
	else if (mode == "vst3-no-exit")
		result = openVst3 (handle, instances, false);
	else if (mode == "vst2")
		result = openVst2 (handle, instances);
	// Leaves through exit(): the plug-in's static destructors run now.
	return result;
}
