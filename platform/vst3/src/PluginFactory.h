#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <atomic>
#include <span>

namespace Velkaro::Vst3 {

// Makes a new plug-in object holding one reference (the caller's).
using CreateFunction = Steinberg::FUnknown* (*) ();

// One class a plug-in module offers. Strings are static and ASCII.
struct ClassDescription
{
	Steinberg::TUID cid;
	const char* name;
	const char* category;      // kVstAudioEffectClass for plug-ins
	const char* subCategories; // '|'-separated, e.g. "Instrument|Synth"
	const char* version;       // "major.minor.patch"
	// Four-character id under which the VST2 entry offers this class; 0 when
	// the class is not offered there.
	Steinberg::int32 vst2UniqueId;
	CreateFunction create;
	Steinberg::uint32 classFlags;
};

struct FactoryDescription
{
	const char* vendor;
	const char* url;
	const char* email;
};

// The module's class factory (IPluginFactory3). A plug-in's factory source
// defines GetPluginFactory as `return PluginFactory::acquire (info, classes);`
// with tables of static lifetime.
class PluginFactory final : public Steinberg::IPluginFactory3
{
public:
	// Creates the module's factory on the first call; later calls add a
	// reference to the same one. The host releases what it receives.
	static Steinberg::IPluginFactory* acquire (const FactoryDescription& description,
	                                           std::span<const ClassDescription> classes);
	// The factory acquire() made, while it lives; not add-ref'd.
	static PluginFactory* current ();

	const FactoryDescription& getDescription () const { return mDescription; }
	std::span<const ClassDescription> getClasses () const { return mClasses; }
	const ClassDescription* findClass (const Steinberg::TUID cid) const;
	// Creates an instance of a registered class and asks it for iid.
	Steinberg::tresult createObject (const ClassDescription& cls, const Steinberg::TUID iid, void** obj);

	// IPluginFactory
	Steinberg::tresult PLUGIN_API getFactoryInfo (Steinberg::PFactoryInfo* info) override;
	Steinberg::int32 PLUGIN_API countClasses () override;
	Steinberg::tresult PLUGIN_API getClassInfo (Steinberg::int32 index, Steinberg::PClassInfo* info) override;
	Steinberg::tresult PLUGIN_API createInstance (Steinberg::FIDString cid, Steinberg::FIDString iid, void** obj) override;
	// IPluginFactory2
	Steinberg::tresult PLUGIN_API getClassInfo2 (Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
	// IPluginFactory3
	Steinberg::tresult PLUGIN_API getClassInfoUnicode (Steinberg::int32 index, Steinberg::PClassInfoW* info) override;
	Steinberg::tresult PLUGIN_API setHostContext (Steinberg::FUnknown* context) override;

	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
	Steinberg::uint32 PLUGIN_API addRef () override;
	Steinberg::uint32 PLUGIN_API release () override;

private:
	PluginFactory (const FactoryDescription& description, std::span<const ClassDescription> classes);
	~PluginFactory ();

	const ClassDescription* classAt (Steinberg::int32 index) const;

	FactoryDescription mDescription;
	std::span<const ClassDescription> mClasses;
	Steinberg::FUnknown* mHostContext {nullptr};
	std::atomic<Steinberg::uint32> mRefCount {1};
};

// Parses "major.minor.patch" (missing parts are 0) into 0xMMmmpp, the form
// the VST2 entry reports as vendor version.
Steinberg::int32 packVersion (const char* version);

} // namespace Velkaro::Vst3
