/*
 * Publishes a module's table of classes to a VST3 host and creates instances from it. acquire()
 * makes or shares one factory per module, held in a global pointer that a mutex guards and that
 * the last release() clears. The host reads the class infos by index, then passes a class id to
 * createInstance(), which looks up the table entry and lets createObject() run its create
 * function. The class table is viewed through a span and the strings through pointers, so both
 * must outlive the factory.
 */
#include "platform/vst3/src/PluginFactory.h"

#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/vsttypes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Velkaro::Vst3 {
namespace {

std::mutex gFactoryMutex;
// Holds no reference of its own: the count belongs to the callers of acquire(), and release()
// resets this to null.
PluginFactory* gFactory = nullptr;

template <size_t N>
void copyAscii (Steinberg::char8 (&dest)[N], const char* src)
{
	// snprintf cuts the text to N - 1 characters and always terminates it. Going through "%s"
	// keeps a percent sign in the text from being read as a format.
	std::snprintf (dest, N, "%s", src != nullptr ? src : "");
}

template <size_t N>
void copyUtf16 (Steinberg::char16 (&dest)[N], const char* src)
{
	// The size is given in characters, not bytes, which is what N counts here.
	Steinberg::UString (dest, static_cast<Steinberg::int32> (N)).fromAscii (src != nullptr ? src : "");
}

// A text field in the character type of the structure that holds it.
template <size_t N>
void copyText (Steinberg::char8 (&dest)[N], const char* src)
{
	copyAscii (dest, src);
}

template <size_t N>
void copyText (Steinberg::char16 (&dest)[N], const char* src)
{
	copyUtf16 (dest, src);
}

// The fields every form of class info carries: the identifier, the
// cardinality, the category and the name.
template <class Info>
void fillClassInfo (Info& info, const ClassDescription& cls)
{
	// Clears the whole structure first, so fields not set below do not carry over what the
	// caller's memory held.
	info = Info ();
	std::memcpy (info.cid, cls.cid, sizeof (Steinberg::TUID));
	info.cardinality = Steinberg::PClassInfo::kManyInstances;
	copyAscii (info.category, cls.category);
	copyText (info.name, cls.name);
}

// The extended forms (8-bit and UTF-16 texts) add flags, sub-categories,
// vendor, class version and SDK version.
template <class Info>
void fillExtendedClassInfo (Info& info, const ClassDescription& cls, const char* vendor)
{
	fillClassInfo (info, cls);
	info.classFlags = cls.classFlags;
	copyAscii (info.subCategories, cls.subCategories);
	copyText (info.vendor, vendor);
	copyText (info.version, cls.version);
	copyText (info.sdkVersion, kVstVersionString);
}

} // namespace

Steinberg::int32 packVersion (const char* version)
{
	long parts[3] = {0, 0, 0};
	const char* p = version != nullptr ? version : "";
	// "1.2.3" gives 0x010203. "2.300" gives 0x02FF00, because 300 is clamped to 255 and the
	// missing third part stays 0. Text that is not a number ends the loop and leaves the remaining
	// parts at 0.
	for (long& part : parts)
	{
		char* end = nullptr;
		const long value = std::strtol (p, &end, 10);
		if (end == p)
			break;
		// Each part has one byte in the packed form.
		part = value < 0 ? 0 : (value > 255 ? 255 : value);
		if (*end != '.')
			break;
		p = end + 1;
	}
	return static_cast<Steinberg::int32> ((parts[0] << 16) | (parts[1] << 8) | parts[2]);
}

Steinberg::IPluginFactory* PluginFactory::acquire (const FactoryDescription& description,
                                                   std::span<const ClassDescription> classes)
{
	const std::lock_guard<std::mutex> lock (gFactoryMutex);
	// A new factory starts with a count of one, which is the caller's reference. While one exists,
	// the description and classes passed in are ignored.
	if (gFactory != nullptr)
		gFactory->addRef ();
	else
		gFactory = new PluginFactory (description, classes);
	return gFactory;
}

PluginFactory* PluginFactory::current ()
{
	// The lock covers only the reading of the pointer. The caller needs some other reference to
	// keep the factory alive while using it.
	const std::lock_guard<std::mutex> lock (gFactoryMutex);
	return gFactory;
}

PluginFactory::PluginFactory (const FactoryDescription& description, std::span<const ClassDescription> classes)
: mDescription (description)
, mClasses (classes)
{
}

PluginFactory::~PluginFactory ()
{
	if (mHostContext != nullptr)
		mHostContext->release ();
}

const ClassDescription* PluginFactory::classAt (Steinberg::int32 index) const
{
	if (index < 0 || static_cast<size_t> (index) >= mClasses.size ())
		return nullptr;
	return &mClasses[static_cast<size_t> (index)];
}

const ClassDescription* PluginFactory::findClass (const Steinberg::TUID cid) const
{
	if (cid == nullptr)
		return nullptr;
	// If two entries share an id, the first one wins. The size comes from the TUID type because
	// the parameter itself is only a pointer.
	for (const ClassDescription& cls : mClasses)
		if (std::memcmp (cls.cid, cid, sizeof (Steinberg::TUID)) == 0)
			return &cls;
	return nullptr;
}

Steinberg::tresult PLUGIN_API PluginFactory::getFactoryInfo (Steinberg::PFactoryInfo* info)
{
	if (info == nullptr)
		return Steinberg::kInvalidArgument;
	*info = Steinberg::PFactoryInfo ();
	copyAscii (info->vendor, mDescription.vendor);
	copyAscii (info->url, mDescription.url);
	copyAscii (info->email, mDescription.email);
	// Tells the host that the factory offers its texts in UTF-16, which getClassInfoUnicode()
	// delivers.
	info->flags = Steinberg::PFactoryInfo::kUnicode;
	return Steinberg::kResultOk;
}

Steinberg::int32 PLUGIN_API PluginFactory::countClasses ()
{
	return static_cast<Steinberg::int32> (mClasses.size ());
}

Steinberg::tresult PLUGIN_API PluginFactory::getClassInfo (Steinberg::int32 index, Steinberg::PClassInfo* info)
{
	const ClassDescription* cls = classAt (index);
	if (cls == nullptr || info == nullptr)
		return Steinberg::kInvalidArgument;
	fillClassInfo (*info, *cls);
	return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API PluginFactory::getClassInfo2 (Steinberg::int32 index, Steinberg::PClassInfo2* info)
{
	const ClassDescription* cls = classAt (index);
	if (cls == nullptr || info == nullptr)
		return Steinberg::kInvalidArgument;
	fillExtendedClassInfo (*info, *cls, mDescription.vendor);
	return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API PluginFactory::getClassInfoUnicode (Steinberg::int32 index, Steinberg::PClassInfoW* info)
{
	const ClassDescription* cls = classAt (index);
	if (cls == nullptr || info == nullptr)
		return Steinberg::kInvalidArgument;
	fillExtendedClassInfo (*info, *cls, mDescription.vendor);
	return Steinberg::kResultOk;
}

Steinberg::tresult PluginFactory::createObject (const ClassDescription& cls, const Steinberg::TUID iid, void** obj)
{
	// A class without a create function is reported in the same way as a failed creation. In both
	// cases obj is not written, so a caller that needs it null must clear it first, as
	// createInstance() does.
	Steinberg::FUnknown* instance = cls.create != nullptr ? cls.create () : nullptr;
	if (instance == nullptr)
		return Steinberg::kOutOfMemory;
	const Steinberg::tresult result = instance->queryInterface (iid, obj);
	// Drops the creation reference: on success the caller holds the one from
	// queryInterface, on failure the object is destroyed here.
	instance->release ();
	if (result != Steinberg::kResultOk)
	{
		*obj = nullptr;
		return Steinberg::kNoInterface;
	}
	return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API PluginFactory::createInstance (Steinberg::FIDString cid, Steinberg::FIDString iid, void** obj)
{
	if (obj == nullptr)
		return Steinberg::kInvalidArgument;
	*obj = nullptr;
	if (cid == nullptr || iid == nullptr)
		return Steinberg::kInvalidArgument;
	Steinberg::TUID classId;
	Steinberg::TUID interfaceId;
	// Both ids arrive typed as strings but hold raw 16-byte identifiers, which may contain zero
	// bytes, so they are copied by size and never treated as text.
	std::memcpy (classId, cid, sizeof (Steinberg::TUID));
	std::memcpy (interfaceId, iid, sizeof (Steinberg::TUID));
	const ClassDescription* cls = findClass (classId);
	if (cls == nullptr)
		return Steinberg::kNoInterface;
	return createObject (*cls, interfaceId, obj);
}

Steinberg::tresult PLUGIN_API PluginFactory::setHostContext (Steinberg::FUnknown* context)
{
	// The new context is referenced before the old one is released, so setting the same context
	// again cannot destroy it in between. A null context just drops the old one.
	if (context != nullptr)
		context->addRef ();
	if (mHostContext != nullptr)
		mHostContext->release ();
	mHostContext = context;
	return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API PluginFactory::queryInterface (const Steinberg::TUID iid, void** obj)
{
	QUERY_INTERFACE (iid, obj, Steinberg::FUnknown::iid, Steinberg::IPluginFactory)
	QUERY_INTERFACE (iid, obj, Steinberg::IPluginFactory::iid, Steinberg::IPluginFactory)
	QUERY_INTERFACE (iid, obj, Steinberg::IPluginFactory2::iid, Steinberg::IPluginFactory2)
	QUERY_INTERFACE (iid, obj, Steinberg::IPluginFactory3::iid, Steinberg::IPluginFactory3)
	*obj = nullptr;
	return Steinberg::kNoInterface;
}

Steinberg::uint32 PLUGIN_API PluginFactory::addRef ()
{
	// Takes no lock: acquire() calls this while holding gFactoryMutex, which is not recursive, so
	// locking here would deadlock.
	return ++mRefCount;
}

Steinberg::uint32 PLUGIN_API PluginFactory::release ()
{
	// Taken before the count drops so that acquire() never hands out a
	// factory that is being destroyed.
	const std::lock_guard<std::mutex> lock (gFactoryMutex);
	const Steinberg::uint32 remaining = --mRefCount;
	if (remaining == 0)
	{
		if (gFactory == this)
			gFactory = nullptr;
		// The destructor runs with the mutex held, so nothing it reaches may call acquire(),
		// current() or release() on this thread. The count to return was copied to a local because
		// the members are gone after this.
		delete this;
	}
	return remaining;
}

} // namespace Velkaro::Vst3
