#include "platform/vst2/src/Vst2Adapter.h"

#include "platform/vst2/src/INKSNotifierUser.h"
#include "platform/vst2/src/IRestoredStateVersion.h"
#include "platform/vst2/src/Vst2ParamText.h"

#include "basictools/Logger.h"
#include "platform/vst3/src/MessageThreadScope.h"
#include "platform/vst3/src/ModuleEntry.h"
#include "public.sdk/source/common/memorystream.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace Velkaro::Vst2 {
namespace {

// The VST2 host opcode that asks for a display refresh (the open headers
// leave it unnumbered).
constexpr int audioMasterUpdateDisplay = 42;
// The one that tells the host the effect's latency (initialDelay) changed.
constexpr int kHostIOChanged = 13;

// VST2 hosts never call ModuleExit: the last close of an effect stands for it.
std::atomic<int> gVst2OpenEffectCount {0};

using namespace Steinberg;

constexpr int kMaxPendingEvents = 1024;
constexpr int kMaxPointsPerParameter = 64;
constexpr int kMaxMappedParameters = 128;
constexpr int kVst2Version = 2400;

enum ParamStringKind { kParamName, kParamLabel, kParamDisplay };

// The VST2 opcode that asks for a parameter's properties, with the record
// it fills (the open headers leave both out): its 64-byte label carries
// the whole name, which effGetParamName's buffer cannot.
constexpr int kEffGetParameterProperties = 56;
constexpr int kParamLabelLength = 64;
constexpr int kParamShortLabelLength = 8;
constexpr int kParamCategoryLabelLength = 24;
enum ParamPropertyFlags : int32_t
{
	kParamIsSwitch = 1 << 0,
	kParamUsesFloatStep = 1 << 2,
};
struct ParamProperties
{
	float stepFloat;
	float smallStepFloat;
	float largeStepFloat;
	char label[kParamLabelLength];
	int32_t flags;
	int32_t minInteger;
	int32_t maxInteger;
	int32_t stepInteger;
	int32_t largeStepInteger;
	char shortLabel[kParamShortLabelLength];
	int16_t displayIndex;
	int16_t category;
	int16_t numParametersInCategory;
	int16_t reserved;
	char categoryLabel[kParamCategoryLabelLength];
	char future[16];
};
static_assert (sizeof (ParamProperties) == 152, "the host's parameter properties record");
static_assert (offsetof (ParamProperties, flags) == 76 && offsetof (ParamProperties, shortLabel) == 96);

VstIntPtr dispatcherProc (AEffect* e, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
	Vst2Adapter* adapter = Vst2Adapter::fromEffect (e);
	return adapter != nullptr ? adapter->dispatch (opcode, index, value, ptr, opt) : 0;
}

void processReplacingProc (AEffect* e, float** inputs, float** outputs, int frames)
{
	if (Vst2Adapter* adapter = Vst2Adapter::fromEffect (e))
		adapter->processReplacing (inputs, outputs, frames);
}

void processAccumulatingProc (AEffect* e, float** inputs, float** outputs, int frames)
{
	if (Vst2Adapter* adapter = Vst2Adapter::fromEffect (e))
		adapter->processAccumulating (inputs, outputs, frames);
}

void setParameterProc (AEffect* e, int index, float value)
{
	if (Vst2Adapter* adapter = Vst2Adapter::fromEffect (e))
		adapter->setParameter (index, value);
}

float getParameterProc (AEffect* e, int index)
{
	Vst2Adapter* adapter = Vst2Adapter::fromEffect (e);
	return adapter != nullptr ? adapter->getParameter (index) : 0.0f;
}

// Copies UTF-16 text into a host buffer of `size` bytes as UTF-8, always
// terminated and never cut inside a sequence.
void copyToHost (char* dest, size_t size, const Vst::TChar* text)
{
	copyUtf8ToHost (dest, size, utf8FromVst3 (text));
}

void copyToHost (char* dest, size_t size, const char* text)
{
	copyUtf8ToHost (dest, size, text != nullptr ? text : "");
}

// The bytes, end included, of the buffers hosts give for the effect's
// name (32 characters and the end, as common plug-ins write) and for its
// vendor and product strings (64). The open headers name larger ones no
// host is known to give.
constexpr size_t kHostEffectNameSize = 33;
constexpr size_t kHostVendorStringSize = 64;
constexpr size_t kHostProductStringSize = 64;

constexpr std::uint32_t fourCharacters (char a, char b, char c, char d)
{
	return (static_cast<std::uint32_t> (static_cast<unsigned char> (a)) << 24) |
	       (static_cast<std::uint32_t> (static_cast<unsigned char> (b)) << 16) |
	       (static_cast<std::uint32_t> (static_cast<unsigned char> (c)) << 8) |
	       static_cast<std::uint32_t> (static_cast<unsigned char> (d));
}

bool containsIgnoringCase (const char* text, const char* word)
{
	return text != nullptr && strcasestr (text, word) != nullptr;
}

int channelCount (Vst::SpeakerArrangement arr)
{
	int count = 0;
	for (; arr != 0; arr &= arr - 1)
		++count;
	return count;
}

} // namespace

AEffect* Vst2Adapter::create (audioMasterCallback host)
{
	// Defined by the plug-in binary's own factory source.
	IPluginFactory* factory = ::GetPluginFactory ();
	Vst3::PluginFactory* registry = Vst3::PluginFactory::current ();
	if (factory == nullptr || registry == nullptr)
	{
		std::fprintf (stderr, "Tavorin: the VST2 entry found no plug-in factory\n");
		if (factory != nullptr)
			factory->release ();
		return nullptr;
	}
	const Vst3::ClassDescription* chosen = nullptr;
	for (const Vst3::ClassDescription& cls : registry->getClasses ())
	{
		if (cls.vst2UniqueId != 0 && std::strcmp (cls.category, kVstAudioEffectClass) == 0)
		{
			chosen = &cls;
			break;
		}
	}
	if (chosen == nullptr)
	{
		std::fprintf (stderr, "Tavorin: no plug-in class of this module is offered to VST2 hosts\n");
		factory->release ();
		return nullptr;
	}
	auto* adapter = new Vst2Adapter (host, factory, *chosen);
	if (! adapter->open ())
	{
		delete adapter;
		return nullptr;
	}
	++gVst2OpenEffectCount;
	return &adapter->mEffect;
}

Vst2Adapter* Vst2Adapter::fromEffect (AEffect* effect)
{
	if (effect == nullptr || effect->magic != kEffectMagic)
		return nullptr;
	return static_cast<Vst2Adapter*> (effect->object);
}

Vst2Adapter::Vst2Adapter (audioMasterCallback host, IPluginFactory* factory, const Vst3::ClassDescription& cls)
: mHost (host)
, mFactory (factory)
, mClass (cls)
, mPendingEvents (kMaxPendingEvents)
, mChunkEvents (kMaxPendingEvents)
, mParamChanges (kMaxMappedParameters, kMaxPointsPerParameter)
{
	mEffect.magic = kEffectMagic;
	mEffect.dispatcher = dispatcherProc;
	mEffect.process = processAccumulatingProc;
	mEffect.setParameter = setParameterProc;
	mEffect.getParameter = getParameterProc;
	mEffect.processReplacing = processReplacingProc;
	mEffect.processDoubleReplacing = nullptr;
	mEffect.numPrograms = 1;
	mEffect.object = this;
	mEffect.uniqueID = cls.vst2UniqueId;
	mEffect.version = Vst3::packVersion (cls.version);
	mIsInstrument = cls.subCategories != nullptr && std::strstr (cls.subCategories, "Instrument") != nullptr;
	mNks.setEffect (&mEffect, host);
}

Vst2Adapter::~Vst2Adapter ()
{
	mView = nullptr;
	mMidiMapping = nullptr;
	mController = nullptr;
	mProcessor = nullptr;
	mComponent = nullptr;
	mFactory->release ();
}

bool Vst2Adapter::open ()
{
	auto* registry = Vst3::PluginFactory::current ();
	void* obj = nullptr;
	if (registry == nullptr || registry->createObject (mClass, Vst::IComponent::iid, &obj) != kResultOk)
	{
		std::fprintf (stderr, "Tavorin: could not create plug-in class \"%s\"\n", mClass.name);
		return false;
	}
	mComponent = IPtr<Vst::IComponent> (static_cast<Vst::IComponent*> (obj), false);
	mProcessor = FUnknownPtr<Vst::IAudioProcessor> (mComponent);
	mController = FUnknownPtr<Vst::IEditController> (mComponent);
	if (mProcessor == nullptr || mController == nullptr)
	{
		std::fprintf (stderr, "Tavorin: \"%s\" is not a single-component plug-in\n", mClass.name);
		return false;
	}
	// The object may talk to an NKS host; it learns of the notifier before
	// it initialises.
	INKSNotifierUser* user = nullptr;
	if (mComponent->queryInterface (kNKSNotifierUserIid, reinterpret_cast<void**> (&user)) == kResultOk &&
	    user != nullptr)
	{
		user->SetNKSHostNotifier (&mNks);
		user->release ();
	}
	if (mComponent->initialize (static_cast<Vst::IHostApplication*> (this)) != kResultOk)
	{
		std::fprintf (stderr, "Tavorin: \"%s\" refused to initialise\n", mClass.name);
		return false;
	}
	mController->setComponentHandler (this);
	mEffect.initialDelay = static_cast<int> (mProcessor->getLatencySamples ());
	mMidiMapping = FUnknownPtr<Vst::IMidiMapping> (mComponent);

	auto collectBuses = [this] (Vst::BusDirection dir, std::vector<int>& channels) {
		int total = 0;
		for (int32 i = 0; i < mComponent->getBusCount (Vst::kAudio, dir); ++i)
		{
			Vst::SpeakerArrangement arr = 0;
			mProcessor->getBusArrangement (dir, i, arr);
			channels.push_back (channelCount (arr));
			total += channels.back ();
			mComponent->activateBus (Vst::kAudio, dir, i, true);
		}
		return total;
	};
	mEffect.numInputs = collectBuses (Vst::kInput, mInputBusChannels);
	mEffect.numOutputs = collectBuses (Vst::kOutput, mOutputBusChannels);
	for (int32 i = 0; i < mComponent->getBusCount (Vst::kEvent, Vst::kInput); ++i)
		mComponent->activateBus (Vst::kEvent, Vst::kInput, i, true);

	mInputBuffers.resize (mInputBusChannels.size ());
	mOutputBuffers.resize (mOutputBusChannels.size ());
	mInputPointers.resize (static_cast<size_t> (mEffect.numInputs));
	mOutputPointers.resize (static_cast<size_t> (mEffect.numOutputs));
	mScratchPointers.resize (static_cast<size_t> (mEffect.numOutputs));
	mScratch.resize (static_cast<size_t> (mEffect.numOutputs));

	// A VST2 host is offered what a VST3 host may automate, and nothing
	// else: a host walks every parameter it is offered, keeps automation
	// for only so many, and stores a lane of each in its session. The
	// indices are those parameters in id order.
	mParams.build (*mController);
	mEffect.numParams = static_cast<int32> (mParams.hostCount ());
	const auto slots = static_cast<size_t> (mParams.slotCount ());
	mPendingValues = std::make_unique<std::atomic<double>[]> (slots + 1);
	mPendingDirty = std::make_unique<std::atomic<bool>[]> (slots + 1);
	mPrograms.find (mController.get (), mParams.ids (), mParams.infoIndices ());
	mEffect.numPrograms = mPrograms.count ();
	if (mPrograms.hasList ())
		mProgramMessages.start ({mController, mMidiMapping, mPrograms.channelParameterIds (), mPrograms.count ()});

	// The host's programs are the object's program list (one program when it
	// has none); chunks carry the whole state. A host that
	// takes the NKS callbacks lists only effects whose editor really opens,
	// so for it the object is asked for a view first; every other host gets
	// the editor flag unasked, as creating a view there costs a GUI build
	// nobody may ever look at.
	VstIntPtr flags = effFlagsCanReplacing | effFlagsProgramChunks;
	if (mIsInstrument)
		flags |= effFlagsIsSynth;
	bool hasEditor = true;
	if (hostCall (audioMasterCanDo, 0, 0, const_cast<char*> (NKSHostNotifier::kVendorCallbacks), 0.0f) != 0)
	{
		IPlugView* probe = mController->createView (Vst::ViewType::kEditor);
		hasEditor = probe != nullptr;
		if (probe != nullptr)
			probe->release ();
	}
	if (hasEditor)
		flags |= effFlagsHasEditor;
	mEffect.flags = flags;

	// Kept for the adapter's own use: the object only ever sees the
	// adapter's name (getName).
	char product[kVstMaxProductStrLen + 1] = {};
	if (hostCall (audioMasterGetProductString, 0, 0, product, 0.0f) != 0)
		mHostProductString.assign (product, strnlen (product, kVstMaxProductStrLen));
	return true;
}

void Vst2Adapter::close ()
{
	mProgramMessages.stop ();
	editorClose ();
	setMains (false);
	// The message thread may be telling the handler of an edit: it is let go
	// there, between two of its turns.
	Vst3::MessageThreadScope::runWithMessageLock ([this] { mController->setComponentHandler (nullptr); });
	mComponent->terminate ();
}

VstIntPtr Vst2Adapter::hostCall (int opcode, int index, VstIntPtr value, void* ptr, float opt) const
{
	// The host callback takes a non-const effect; the host never writes it.
	return mHost != nullptr ? mHost (const_cast<AEffect*> (&mEffect), opcode, index, value, ptr, opt) : 0;
}

VstIntPtr Vst2Adapter::dispatch (int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
	// effProcessEvents comes on the audio thread, which never logs.
	if (opcode != effProcessEvents && opcode != effClose)
		reportHeldHostValues (false);
	switch (opcode)
	{
		case effOpen:
			return 0;
		case effClose:
			reportHeldHostValues (true);
			close ();
			delete this;
			// The last effect gone and no VST3 host holding the module: the
			// module is being left, so its message thread goes too.
			if (--gVst2OpenEffectCount == 0 && ! Vst3::isModuleEntered ())
				Vst3::MessageThreadScope::shutdownForModuleExit ();
			return 1;
		case effSetSampleRate:
			if (opt > 0.0f && ! mActive)
				mSampleRate = opt;
			return 0;
		case effSetBlockSize:
			if (value > 0 && ! mActive)
				mMaxBlock = static_cast<int> (value);
			return 0;
		case effMainsChanged:
			setMains (value != 0);
			return 0;
		case effSetProcessPrecision:
			return value == kVstProcessPrecision32 ? 1 : 0;
		case effProcessEvents:
			return processEvents (static_cast<const VstEvents*> (ptr));
		case effGetParamName:
			writeParamString (index, static_cast<char*> (ptr), kParamName);
			return 0;
		case effGetParamLabel:
			writeParamString (index, static_cast<char*> (ptr), kParamLabel);
			return 0;
		case effGetParamDisplay:
			writeParamString (index, static_cast<char*> (ptr), kParamDisplay);
			return 0;
		case kEffGetParameterProperties:
			return writeParamProperties (index, ptr);
		case effCanBeAutomated:
			return mParams.slotOfHostIndex (index) >= 0 ? 1 : 0;
		case effGetChunk:
			return getChunk (static_cast<void**> (ptr));
		case effSetChunk:
			return setChunk (ptr, value);
		case effGetProgram:
			return currentProgram ();
		case effSetProgram:
			selectProgram (static_cast<int> (value));
			return 0;
		case effGetProgramName:
			copyToHost (static_cast<char*> (ptr), kVstMaxProgNameLen, mPrograms.name (currentProgram ()).c_str ());
			return 0;
		case effSetProgramName:
			mPrograms.setSingleName (static_cast<const char*> (ptr), kVstMaxProgNameLen - 1);
			return 0;
		case effGetProgramNameIndexed:
		{
			if (ptr == nullptr || index < 0 || index >= mPrograms.count ())
				return 0;
			copyToHost (static_cast<char*> (ptr), kVstMaxProgNameLen, mPrograms.name (index).c_str ());
			return 1;
		}
		case effEditGetRect:
			return editorGetRect (static_cast<ERect**> (ptr));
		case effEditOpen:
			return editorOpen (ptr);
		case effEditClose:
			editorClose ();
			return 0;
		case effEditIdle:
			// The toolkit is dispatched by its own message thread.
			return 0;
		case effGetEffectName:
			copyToHost (static_cast<char*> (ptr), kHostEffectNameSize, mClass.name);
			return 1;
		case effGetProductString:
			copyToHost (static_cast<char*> (ptr), kHostProductStringSize, mClass.name);
			return 1;
		case effGetVendorString:
			copyToHost (static_cast<char*> (ptr), kHostVendorStringSize, Vst3::PluginFactory::current ()->getDescription ().vendor);
			return 1;
		case effGetVendorVersion:
			return Vst3::packVersion (mClass.version);
		case effGetPlugCategory:
			return mIsInstrument ? kPlugCategSynth : kPlugCategEffect;
		case effGetVstVersion:
			return kVst2Version;
		case effCanDo:
			return canDo (static_cast<const char*> (ptr));
		case effVendorSpecific:
			return vendorSpecific (index, value, ptr, opt);
		default:
			return 0;
	}
}

void Vst2Adapter::setMains (bool on)
{
	if (on == mActive)
		return;
	if (on)
	{
		Vst::ProcessSetup setup {};
		setup.processMode = Vst::kRealtime;
		setup.symbolicSampleSize = Vst::kSample32;
		setup.maxSamplesPerBlock = mMaxBlock;
		setup.sampleRate = mSampleRate;
		mProcessor->setupProcessing (setup);
		for (auto& channel : mScratch)
			channel.assign (static_cast<size_t> (mMaxBlock), 0.0f);
		for (size_t c = 0; c < mScratch.size (); ++c)
			mScratchPointers[c] = mScratch[c].data ();
		mComponent->setActive (true);
		mProcessor->setProcessing (true);
		mEffect.initialDelay = static_cast<int> (mProcessor->getLatencySamples ());
		mActive = true;
	}
	else
	{
		mActive = false;
		mProcessor->setProcessing (false);
		mComponent->setActive (false);
		mPendingEvents.clear ();
		mParamChanges.clear ();
	}
}

void Vst2Adapter::reportHeldHostValues (bool force)
{
	bool due = mHeldReportDue.load (std::memory_order_relaxed) && mHeldReportDue.exchange (false, std::memory_order_acquire);
	if (force && mHoldHostValues.exchange (false, std::memory_order_acq_rel))
		due = true;
	if (! due)
		return;
	GetLogger ().Log ("vst2", CLog::Info, "a chunk saved by a build before ", Vst2ParameterTable::kFirstVersion,
	                  " was restored: ", mHeldHostValues.exchange (0, std::memory_order_relaxed),
	                  " values the host set by index before the first block were left to the chunk");
}

int Vst2Adapter::hostIndexOfParameter (Vst::ParamID id) const
{
	return mParams.hostIndexOfSlot (mParams.slotOfId (id));
}

void Vst2Adapter::queueParameter (int slot, double value) noexcept
{
	mPendingValues[static_cast<size_t> (slot)].store (value, std::memory_order_relaxed);
	mPendingDirty[static_cast<size_t> (slot)].store (true, std::memory_order_release);
	mAnyPending.store (true, std::memory_order_release);
}

void Vst2Adapter::setParameter (int index, float value)
{
	const int slot = mParams.slotOfHostIndex (index);
	if (slot < 0)
		return;
	if (mHoldHostValues.load (std::memory_order_acquire))
	{
		mHeldHostValues.fetch_add (1, std::memory_order_relaxed);
		return;
	}
	const double normalized = std::clamp (static_cast<double> (value), 0.0, 1.0);
	mController->setParamNormalized (mParams.idOfSlot (slot), normalized);
	queueParameter (slot, normalized);
}

float Vst2Adapter::getParameter (int index)
{
	const int slot = mParams.slotOfHostIndex (index);
	if (slot < 0)
		return 0.0f;
	return static_cast<float> (mController->getParamNormalized (mParams.idOfSlot (slot)));
}

int Vst2Adapter::currentProgram () const
{
	if (! mPrograms.hasList ())
		return 0;
	return mPrograms.programOfValue (mController->getParamNormalized (mPrograms.parameterId ()));
}

void Vst2Adapter::selectProgram (int program)
{
	if (! mPrograms.hasList ())
		return;
	if (program < 0 || program >= mPrograms.count ())
	{
		std::fprintf (stderr, "Tavorin: the host chose program %d of %d; nothing changed\n", program, mPrograms.count ());
		return;
	}
	const double value = mPrograms.valueOfProgram (program);
	// The object loads a program on its message thread; the host's thread
	// holds it for the call, so that the program is in place on return.
	Vst3::MessageThreadScope::runWithMessageLock ([&] { mController->setParamNormalized (mPrograms.parameterId (), value); });
	queueParameter (mPrograms.parameterIndex (), value);
}

void Vst2Adapter::writeParamString (int index, char* text, int kind)
{
	if (text == nullptr)
		return;
	text[0] = '\0';
	const int slot = mParams.slotOfHostIndex (index);
	if (slot < 0)
		return;
	Vst::ParameterInfo info {};
	if (mController->getParameterInfo (mParams.infoIndexOfSlot (slot), info) != kResultOk)
		return;
	switch (kind)
	{
		case kParamName:
			// The whole name goes out in the properties' label.
			copyUtf8ToHost (text, kHostParamNameLength + 1, shortParamName (utf8FromVst3 (info.title)));
			break;
		case kParamLabel:
		{
			std::string units = utf8FromVst3 (info.units);
			// NKS hosts show the label beside the value on a small screen.
			if (mNks.HostSupportsNKSCallbacks () && containsIgnoringCase (units.c_str (), "semitone"))
				units = "semi";
			copyUtf8ToHost (text, kHostParamValueLength + 1, units);
			break;
		}
		default:
		{
			Vst::String128 display {};
			const Vst::ParamID id = mParams.idOfSlot (slot);
			if (mController->getParamStringByValue (id, mController->getParamNormalized (id), display) == kResultOk)
				copyToHost (text, kHostParamValueLength + 1, display);
			break;
		}
	}
}

VstIntPtr Vst2Adapter::writeParamProperties (int index, void* properties)
{
	const int slot = mParams.slotOfHostIndex (index);
	if (properties == nullptr || slot < 0)
		return 0;
	Vst::ParameterInfo info {};
	if (mController->getParameterInfo (mParams.infoIndexOfSlot (slot), info) != kResultOk)
		return 0;
	ParamProperties out {};
	// The whole name; one past the label's room is shortened as a short
	// name is, its start kept in whole words.
	copyUtf8ToHost (out.label, sizeof (out.label), shortParamName (utf8FromVst3 (info.title), sizeof (out.label) - 1));
	copyToHost (out.shortLabel, sizeof (out.shortLabel), info.shortTitle[0] != 0 ? info.shortTitle : info.title);
	// A VST2 value is always normalised, a choice's included: its items lie
	// one step of 1/stepCount apart, which is what a host that moves it
	// steps by. A whole-number range would have hosts send the item numbers
	// themselves, and every number past 1 would reach the last item.
	if (info.stepCount > 0)
	{
		const float step = 1.0f / static_cast<float> (info.stepCount);
		out.flags |= kParamUsesFloatStep;
		out.stepFloat = step;
		out.smallStepFloat = step;
		out.largeStepFloat = step;
		if (info.stepCount == 1)
			out.flags |= kParamIsSwitch;
	}
	std::memcpy (properties, &out, sizeof (out));
	return 1;
}

VstIntPtr Vst2Adapter::getChunk (void** data)
{
	if (data == nullptr)
		return 0;
	*data = nullptr;
	MemoryStream stream;
	if (mComponent->getState (&stream) != kResultOk)
		return 0;
	const char* bytes = stream.getData ();
	mChunk.assign (bytes, bytes + stream.getSize ());
	*data = mChunk.data ();
	return static_cast<VstIntPtr> (mChunk.size ());
}

VstIntPtr Vst2Adapter::setChunk (const void* data, VstIntPtr size)
{
	if (data == nullptr || size <= 0)
		return 0;
	// The stream only reads; it never owns or writes the host's memory.
	MemoryStream stream (const_cast<void*> (data), static_cast<TSize> (size));
	if (mComponent->setState (&stream) != kResultOk)
	{
		std::fprintf (stderr, "Tavorin: the host's saved state was refused\n");
		return 0;
	}
	// A host restores the chunk, then sets each value it stored by index.
	// Those of a chunk from a build that offered every parameter name other
	// parameters now, and are held back until the first block.
	reportHeldHostValues (true);
	IRestoredStateVersion* version = nullptr;
	bool older = false;
	if (mComponent->queryInterface (kRestoredStateVersionIid, reinterpret_cast<void**> (&version)) == kResultOk &&
	    version != nullptr)
	{
		older = version->RestoredStateSavedBefore (Vst2ParameterTable::kFirstVersion);
		version->release ();
	}
	mHeldHostValues.store (0, std::memory_order_relaxed);
	mHoldHostValues.store (older, std::memory_order_release);
	return 1;
}

VstIntPtr Vst2Adapter::processEvents (const VstEvents* events) noexcept
{
	if (events == nullptr)
		return 0;
	// When the notes of the list are more than the block has room for, every
	// note-off is kept and the latest of the other notes give way: a note-off
	// left out would leave its key sounding.
	const auto noteKind = [] (const VstEvent* ev) {
		if (ev == nullptr || ev->type != kVstMidiType)
			return 0;
		const auto* midi = reinterpret_cast<const VstMidiEvent*> (ev);
		const int status = midi->midiData[0] & 0xF0;
		if (status == 0x80 || (status == 0x90 && (midi->midiData[2] & 0x7F) == 0))
			return 1;
		return status == 0x90 || status == 0xA0 ? 2 : 0;
	};
	const int32 room = std::max<int32> (0, mPendingEvents.capacity () - mPendingEvents.getEventCount ());
	int32 notes = 0;
	int32 noteOffs = 0;
	for (int i = 0; i < events->numEvents; ++i)
	{
		const int kind = noteKind (events->events[i]);
		notes += kind != 0 ? 1 : 0;
		noteOffs += kind == 1 ? 1 : 0;
	}
	const int32 othersAllowed = notes > room ? room - std::min (noteOffs, room) : notes;
	int32 others = 0;
	for (int i = 0; i < events->numEvents; ++i)
	{
		const VstEvent* ev = events->events[i];
		if (ev == nullptr || ev->type != kVstMidiType)
			continue;
		if (noteKind (ev) == 2 && others++ >= othersAllowed)
			continue;
		const auto* midi = reinterpret_cast<const VstMidiEvent*> (ev);
		const int status = midi->midiData[0] & 0xF0;
		const int16 channel = static_cast<int16> (midi->midiData[0] & 0x0F);
		const int data1 = midi->midiData[1] & 0x7F;
		const int data2 = midi->midiData[2] & 0x7F;
		// Program changes and bank selects choose presets, which the object
		// does on its message thread (a bank select also goes on below, as a
		// controller).
		if (mProgramMessages.push (static_cast<uint8> (midi->midiData[0]), static_cast<uint8> (data1), static_cast<uint8> (data2))
		    && status == 0xC0)
			continue;
		Vst::Event out {};
		out.busIndex = 0;
		out.sampleOffset = std::max (0, ev->deltaFrames);
		if (status == 0x90 && data2 > 0)
		{
			out.type = Vst::Event::kNoteOnEvent;
			out.noteOn = {channel, static_cast<int16> (data1), 0.0f, static_cast<float> (data2) / 127.0f, 0, -1};
		}
		else if (status == 0x80 || status == 0x90)
		{
			out.type = Vst::Event::kNoteOffEvent;
			out.noteOff = {channel, static_cast<int16> (data1), static_cast<float> (data2) / 127.0f, -1, 0.0f};
		}
		else if (status == 0xA0)
		{
			out.type = Vst::Event::kPolyPressureEvent;
			out.polyPressure = {channel, static_cast<int16> (data1), static_cast<float> (data2) / 127.0f, -1};
		}
		else
		{
			// Controllers, pitch bend and channel pressure reach a VST3
			// object as parameter changes, through its MIDI mapping.
			Vst::CtrlNumber ctrl = -1;
			double value = 0.0;
			if (status == 0xB0)
			{
				ctrl = static_cast<Vst::CtrlNumber> (data1);
				value = data2 / 127.0;
			}
			else if (status == 0xD0)
			{
				ctrl = Vst::kAfterTouch;
				value = data1 / 127.0;
			}
			else if (status == 0xE0)
			{
				ctrl = Vst::kPitchBend;
				value = ((data2 << 7) | data1) / 16383.0;
			}
			Vst::ParamID id = 0;
			if (ctrl < 0 || mMidiMapping == nullptr
			    || mMidiMapping->getMidiControllerAssignment (0, channel, ctrl, id) != kResultTrue)
				continue;
			int32 queueIndex = 0;
			int32 pointIndex = 0;
			if (Vst::IParamValueQueue* queue = mParamChanges.addParameterData (id, queueIndex))
				queue->addPoint (out.sampleOffset, value, pointIndex);
			continue;
		}
		mPendingEvents.addEvent (out);
	}
	return 1;
}

void Vst2Adapter::runChunk (float** inputs, float** outputs, int start, int outputStart, int frames, bool lastChunk) noexcept
{
	size_t channel = 0;
	for (size_t b = 0; b < mInputBuffers.size (); ++b)
	{
		mInputBuffers[b].numChannels = mInputBusChannels[b];
		mInputBuffers[b].silenceFlags = 0;
		mInputBuffers[b].channelBuffers32 = mInputPointers.data () + channel;
		for (int c = 0; c < mInputBusChannels[b]; ++c, ++channel)
			mInputPointers[channel] = inputs != nullptr && inputs[channel] != nullptr ? inputs[channel] + start : nullptr;
	}
	channel = 0;
	for (size_t b = 0; b < mOutputBuffers.size (); ++b)
	{
		mOutputBuffers[b].numChannels = mOutputBusChannels[b];
		mOutputBuffers[b].silenceFlags = 0;
		mOutputBuffers[b].channelBuffers32 = mOutputPointers.data () + channel;
		for (int c = 0; c < mOutputBusChannels[b]; ++c, ++channel)
			mOutputPointers[channel] = outputs[channel] + outputStart;
	}

	// Events of this slice, shifted to its start; the last slice takes any
	// event the host placed past the end of the block.
	mChunkEvents.clear ();
	for (int32 i = 0; i < mPendingEvents.getEventCount (); ++i)
	{
		Vst::Event e {};
		mPendingEvents.getEvent (i, e);
		if (e.sampleOffset < start || (! lastChunk && e.sampleOffset >= start + frames))
			continue;
		e.sampleOffset = std::min (e.sampleOffset - start, frames - 1);
		mChunkEvents.addEvent (e);
	}

	Vst::ProcessData data {};
	data.processMode = Vst::kRealtime;
	data.symbolicSampleSize = Vst::kSample32;
	data.numSamples = frames;
	data.numInputs = static_cast<int32> (mInputBuffers.size ());
	data.numOutputs = static_cast<int32> (mOutputBuffers.size ());
	data.inputs = mInputBuffers.empty () ? nullptr : mInputBuffers.data ();
	data.outputs = mOutputBuffers.empty () ? nullptr : mOutputBuffers.data ();
	data.inputEvents = &mChunkEvents;
	data.inputParameterChanges = start == 0 ? &mParamChanges : nullptr;
	mProcessor->process (data);
}

void Vst2Adapter::render (float** inputs, float** outputs, int frames, bool accumulate) noexcept
{
	if (outputs == nullptr || frames <= 0)
		return;
	// The host plays: its restore is over, and what it sets from now on is
	// its own.
	if (mHoldHostValues.load (std::memory_order_relaxed) && mHoldHostValues.exchange (false, std::memory_order_acq_rel))
		mHeldReportDue.store (true, std::memory_order_release);
	if (! mActive)
	{
		if (! accumulate)
			for (int c = 0; c < mEffect.numOutputs; ++c)
				std::fill (outputs[c], outputs[c] + frames, 0.0f);
		mPendingEvents.clear ();
		mParamChanges.clear ();
		return;
	}
	if (mAnyPending.exchange (false, std::memory_order_acquire))
	{
		for (int slot = 0; slot < mParams.slotCount (); ++slot)
		{
			const auto i = static_cast<size_t> (slot);
			if (! mPendingDirty[i].exchange (false, std::memory_order_acquire))
				continue;
			int32 queueIndex = 0;
			int32 pointIndex = 0;
			if (Vst::IParamValueQueue* queue = mParamChanges.addParameterData (mParams.idOfSlot (slot), queueIndex))
				queue->addPoint (0, mPendingValues[i].load (std::memory_order_relaxed), pointIndex);
		}
	}
	// Hosts may exceed the block size they announced; the object is only
	// ever handed what it was set up for.
	for (int start = 0; start < frames; start += mMaxBlock)
	{
		const int n = std::min (mMaxBlock, frames - start);
		const bool last = start + n >= frames;
		if (! accumulate)
		{
			runChunk (inputs, outputs, start, start, n, last);
			continue;
		}
		// Renders the slice into scratch, then adds it to the host's buffers.
		runChunk (inputs, mScratchPointers.data (), start, 0, n, last);
		for (int c = 0; c < mEffect.numOutputs; ++c)
		{
			const float* src = mScratchPointers[static_cast<size_t> (c)];
			float* dst = outputs[c] + start;
			for (int s = 0; s < n; ++s)
				dst[s] += src[s];
		}
	}
	mPendingEvents.clear ();
	mParamChanges.clear ();
}

void Vst2Adapter::processReplacing (float** inputs, float** outputs, int frames) noexcept
{
	render (inputs, outputs, frames, false);
}

void Vst2Adapter::processAccumulating (float** inputs, float** outputs, int frames) noexcept
{
	render (inputs, outputs, frames, true);
}

VstIntPtr Vst2Adapter::editorGetRect (ERect** rect)
{
	if (rect == nullptr)
		return 0;
	if (mView == nullptr)
		mView = IPtr<IPlugView> (mController->createView (Vst::ViewType::kEditor), false);
	if (mView == nullptr)
		return 0;
	ViewRect size {};
	mView->getSize (&size);
	mEditorRect.top = 0;
	mEditorRect.left = 0;
	mEditorRect.bottom = static_cast<short> (size.getHeight ());
	mEditorRect.right = static_cast<short> (size.getWidth ());
	*rect = &mEditorRect;
	return 1;
}

VstIntPtr Vst2Adapter::editorOpen (void* parent)
{
	if (parent == nullptr)
		return 0;
	if (mView == nullptr)
		mView = IPtr<IPlugView> (mController->createView (Vst::ViewType::kEditor), false);
	if (mView == nullptr)
		return 0;
	mView->setFrame (this);
	if (mView->attached (parent, kPlatformTypeX11EmbedWindowID) != kResultTrue)
	{
		mView->setFrame (nullptr);
		mView = nullptr;
		return 0;
	}
	return 1;
}

void Vst2Adapter::editorClose ()
{
	if (mView == nullptr)
		return;
	mView->removed ();
	mView->setFrame (nullptr);
	mView = nullptr;
}

VstIntPtr Vst2Adapter::canDo (const char* what) const
{
	if (what == nullptr)
		return 0;
	auto* self = const_cast<Vst2Adapter*> (this);
	const bool hasEventInput = self->mComponent->getBusCount (Vst::kEvent, Vst::kInput) > 0;
	const bool hasEventOutput = self->mComponent->getBusCount (Vst::kEvent, Vst::kOutput) > 0;
	// Hosts spell the queries in varying case. "receiveVstEvents" is
	// answered like its MIDI twin: hosts that ask it decide on it whether to
	// send notes at all.
	if (strcasecmp (what, "sendVstEvents") == 0)
		return -1;
	if (strcasecmp (what, "sendVstMidiEvent") == 0)
		return hasEventOutput ? 1 : -1;
	if (strcasecmp (what, "receiveVstEvents") == 0 || strcasecmp (what, "receiveVstMidiEvent") == 0)
		return hasEventInput ? 1 : -1;
	if (strcasecmp (what, "receiveVstTimeInfo") == 0)
		return 1;
	if (strcasecmp (what, "offline") == 0)
		return self->canProcessOffline ();
	if (strcasecmp (what, "midiProgramNames") == 0)
	{
		FUnknownPtr<Vst::IUnitInfo> units (mController);
		Vst::UnitID unit = -1;
		return units != nullptr && units->getUnitByBus (Vst::kEvent, Vst::kInput, 0, 0, unit) == kResultOk && unit >= 0
		           ? 1
		           : -1;
	}
	if (strcasecmp (what, "bypass") == 0)
		return hasBypassParameter () ? 1 : -1;
	if (NKSHostNotifier::IsNKSCallbacksCanDo (what))
		return 1;
	if (std::strcmp (what, "hasCockosViewAsConfig") == 0)
		return static_cast<VstIntPtr> (0xBEEF0000u);
	return 0;
}

VstIntPtr Vst2Adapter::canProcessOffline ()
{
	// A running processor is not set up anew under the host's feet.
	if (mActive)
		return 0;
	if (mProcessor == nullptr)
		return -1;
	Vst::ProcessSetup setup {};
	setup.processMode = Vst::kOffline;
	setup.symbolicSampleSize = Vst::kSample32;
	setup.maxSamplesPerBlock = mMaxBlock;
	setup.sampleRate = mSampleRate;
	const bool offline = mProcessor->setupProcessing (setup) == kResultOk;
	setup.processMode = Vst::kRealtime;
	mProcessor->setupProcessing (setup);
	return offline ? 1 : -1;
}

bool Vst2Adapter::hasBypassParameter () const
{
	for (int32 i = 0; i < mParams.slotCount (); ++i)
	{
		Vst::ParameterInfo info {};
		if (mController->getParameterInfo (i, info) == kResultOk && (info.flags & Vst::ParameterInfo::kIsBypass) != 0)
			return true;
	}
	return false;
}

VstIntPtr Vst2Adapter::vendorSpecific (int index, VstIntPtr value, void* ptr, float opt)
{
	// The adapter's own interface code: 'stCA', or 'stCa'.
	const auto code = static_cast<std::uint32_t> (index);
	const bool ownInterface = code == fourCharacters ('s', 't', 'C', 'A') || code == fourCharacters ('s', 't', 'C', 'a');
	if (ownInterface && static_cast<std::uint32_t> (value) == fourCharacters ('W', 'h', 'e', 'e'))
	{
		if (mView != nullptr)
			mView->onWheel (opt);
		return 1;
	}
	if (ownInterface && static_cast<std::uint32_t> (value) == fourCharacters ('F', 'U', 'I', 'D') && ptr != nullptr)
	{
		static const TUID none = {};
		if (std::memcmp (mClass.cid, none, sizeof (TUID)) == 0)
			return 0;
		std::memcpy (ptr, mClass.cid, sizeof (TUID));
		return 1;
	}
	return mNks.HandleVendorSpecific (index, value, ptr);
}

tresult PLUGIN_API Vst2Adapter::getName (Vst::String128 name)
{
	// The object keys host-specific behaviour on this name, so it learns
	// that a VST2 adapter runs it, never which host runs the adapter; a host
	// that does not answer the product query gives no name at all.
	char product[kVstMaxProductStrLen + 1] = {};
	if (name == nullptr || hostCall (audioMasterGetProductString, 0, 0, product, 0.0f) == 0)
		return kResultFalse;
	UString (name, 128).fromAscii (kAdapterHostName);
	return kResultOk;
}

tresult PLUGIN_API Vst2Adapter::createInstance (TUID /*cid*/, TUID /*iid*/, void** obj)
{
	if (obj != nullptr)
		*obj = nullptr;
	return kNotImplemented;
}

tresult PLUGIN_API Vst2Adapter::beginEdit (Vst::ParamID id)
{
	if (mParams.slotOfId (id) < 0)
		return kInvalidArgument;
	// A parameter the host is not offered changes in the object alone; its
	// value goes out with the chunk.
	if (const int index = hostIndexOfParameter (id); index >= 0)
		hostCall (audioMasterBeginEdit, index, 0, nullptr, 0.0f);
	return kResultOk;
}

tresult PLUGIN_API Vst2Adapter::performEdit (Vst::ParamID id, Vst::ParamValue valueNormalized)
{
	const int slot = mParams.slotOfId (id);
	if (slot < 0)
		return kInvalidArgument;
	// The edit reaches the processor with the next block, as a VST3 host
	// would deliver it; the host records it as automation when it is
	// offered the parameter.
	queueParameter (slot, std::clamp (valueNormalized, 0.0, 1.0));
	if (const int index = mParams.hostIndexOfSlot (slot); index >= 0)
		hostCall (audioMasterAutomate, index, 0, nullptr, static_cast<float> (valueNormalized));
	return kResultOk;
}

tresult PLUGIN_API Vst2Adapter::endEdit (Vst::ParamID id)
{
	if (mParams.slotOfId (id) < 0)
		return kInvalidArgument;
	if (const int index = hostIndexOfParameter (id); index >= 0)
		hostCall (audioMasterEndEdit, index, 0, nullptr, 0.0f);
	return kResultOk;
}

tresult PLUGIN_API Vst2Adapter::restartComponent (int32 flags)
{
	// A new latency is the effect's initialDelay, which the host reads again
	// when told the effect's set-up changed.
	bool handled = false;
	if ((flags & Vst::kLatencyChanged) != 0 && mProcessor != nullptr)
	{
		mEffect.initialDelay = static_cast<int> (mProcessor->getLatencySamples ());
		hostCall (kHostIOChanged, 0, 0, nullptr, 0.0f);
		handled = true;
	}
	// VST2 has no way to renegotiate buses after creation. New values or
	// titles are shown by a display refresh; they are never announced
	// through automation: a host that records would write a spike on a
	// parameter nobody moved.
	if ((flags & (Vst::kParamValuesChanged | Vst::kParamTitlesChanged)) != 0)
	{
		hostCall (audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
		handled = true;
	}
	return handled ? kResultOk : kNotImplemented;
}

tresult PLUGIN_API Vst2Adapter::resizeView (IPlugView* view, ViewRect* newSize)
{
	if (view == nullptr || newSize == nullptr || view != mView.get ())
		return kInvalidArgument;
	if (hostCall (audioMasterSizeWindow, newSize->getWidth (), newSize->getHeight (), nullptr, 0.0f) == 0)
		return kResultFalse;
	return view->onSize (newSize);
}

tresult PLUGIN_API Vst2Adapter::queryInterface (const TUID iid, void** obj)
{
	QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IHostApplication)
	QUERY_INTERFACE (iid, obj, Vst::IHostApplication::iid, Vst::IHostApplication)
	QUERY_INTERFACE (iid, obj, Vst::IComponentHandler::iid, Vst::IComponentHandler)
	QUERY_INTERFACE (iid, obj, IPlugFrame::iid, IPlugFrame)
	*obj = nullptr;
	return kNoInterface;
}

} // namespace Velkaro::Vst2
