/*
 * Provides the default behaviour of a VST3 plug-in whose processor and controller are one object.
 * A derived class calls initialize() first, then adds its buses, which four lists hold by media
 * type and direction. The bus queries and activation calls find their list through getBusList(),
 * and setupProcessing() stores the host's settings only while the object is inactive. terminate()
 * empties the lists again, so a later initialize() starts without buses. The state calls and
 * process() do no work until a derived class overrides them.
 */
#include "platform/vst3/src/SingleComponentEffect.h"

#include "platform/vst3/src/MessageThreadScope.h"

namespace Steinberg::Vst {

SingleComponentEffect::SingleComponentEffect ()
: audioInputs (kAudio, kInput)
, audioOutputs (kAudio, kOutput)
, eventInputs (kEvent, kInput)
, eventOutputs (kEvent, kOutput)
, messageThread (std::make_unique<Velkaro::Vst3::MessageThreadScope> ())
{
	// These values stand until setupProcessing() accepts others, so getProcessSetup() has usable
	// numbers from the start.
	processSetup.processMode = kRealtime;
	processSetup.symbolicSampleSize = kSample32;
	processSetup.maxSamplesPerBlock = 1024;
	processSetup.sampleRate = 44100.0;
}

// Defined here because the header only forward-declares MessageThreadScope, and destroying the
// unique_ptr needs the complete type.
SingleComponentEffect::~SingleComponentEffect () = default;

tresult PLUGIN_API SingleComponentEffect::initialize (FUnknown* context)
{
	// The base goes first, and if it fails no run loop is attached.
	const tresult result = EditControllerEx1::initialize (context);
	if (result != kResultOk)
		return result;
	messageThread->attachRunLoop (Velkaro::Vst3::MessageThreadScope::findRunLoop (context));
	return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::terminate ()
{
	// Frees the buses, so AudioBus and EventBus pointers returned by the add methods are invalid
	// from here on.
	removeAudioBusses ();
	removeEventBusses ();
	// The run loop was found through the host context, so it is let go before the base class
	// terminates.
	messageThread->detachRunLoop ();
	active = false;
	processing = false;
	return EditControllerEx1::terminate ();
}

tresult PLUGIN_API SingleComponentEffect::getControllerClassId (TUID /*classId*/)
{
	// The controller is this object; there is no class to create.
	return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setIoMode (IoMode /*mode*/)
{
	return kNotImplemented;
}

BusList* SingleComponentEffect::getBusList (MediaType type, BusDirection dir)
{
	// Any direction other than kInput selects the output list. An unknown media type yields null,
	// which callers must handle: getBusCount() reports 0 and the others reject the call.
	if (type == kAudio)
		return dir == kInput ? &audioInputs : &audioOutputs;
	if (type == kEvent)
		return dir == kInput ? &eventInputs : &eventOutputs;
	return nullptr;
}

int32 PLUGIN_API SingleComponentEffect::getBusCount (MediaType type, BusDirection dir)
{
	const BusList* list = getBusList (type, dir);
	return list != nullptr ? static_cast<int32> (list->size ()) : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo (MediaType type, BusDirection dir, int32 index, BusInfo& bus)
{
	BusList* list = getBusList (type, dir);
	// Checking the index here keeps at() below from throwing into the host.
	if (list == nullptr || index < 0 || index >= static_cast<int32> (list->size ()))
		return kInvalidArgument;
	bus.mediaType = type;
	bus.direction = dir;
	return list->at (static_cast<size_t> (index))->getInfo (bus) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo (RoutingInfo& /*inInfo*/, RoutingInfo& /*outInfo*/)
{
	return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::activateBus (MediaType type, BusDirection dir, int32 index, TBool state)
{
	BusList* list = getBusList (type, dir);
	if (list == nullptr || index < 0 || index >= static_cast<int32> (list->size ()))
		return kInvalidArgument;
	list->at (static_cast<size_t> (index))->setActive (state);
	return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::setActive (TBool state)
{
	// setupProcessing() refuses changes on the strength of this flag, so an override of
	// setActive() has to call this version to keep that rule working.
	active = state != 0;
	return kResultOk;
}

tresult SingleComponentEffect::setComponentSideState (IBStream* /*state*/)
{
	// This is what the host gets from IComponent::setState(), which ComponentStateFace forwards
	// here. A derived class that saves state overrides this rather than setState(), which is
	// final.
	return kNotImplemented;
}

tresult SingleComponentEffect::getComponentSideState (IBStream* /*state*/)
{
	return kNotImplemented;
}

tresult SingleComponentEffect::setControllerSideState (IBStream* /*state*/)
{
	// Reached from IEditController::setState() through ControllerStateFace, independently of the
	// component's state.
	return kNotImplemented;
}

tresult SingleComponentEffect::getControllerSideState (IBStream* /*state*/)
{
	return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setComponentState (IBStream* /*state*/)
{
	// Reports success without reading the stream, so the host's usual step of passing component
	// state to the controller does not fail.
	return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::getParameterInfo (int32 paramIndex, ParameterInfo& info)
{
	if (paramIndex < 0 || paramIndex >= parameters.getParameterCount ())
		return kInvalidArgument;
	return EditControllerEx1::getParameterInfo (paramIndex, info);
}

tresult PLUGIN_API SingleComponentEffect::getUnitInfo (int32 unitIndex, UnitInfo& info)
{
	if (unitIndex < 0 || unitIndex >= static_cast<int32> (units.size ()))
		return kInvalidArgument;
	return EditControllerEx1::getUnitInfo (unitIndex, info);
}

tresult PLUGIN_API SingleComponentEffect::setBusArrangements (SpeakerArrangement* inputs, int32 numIns,
                                                               SpeakerArrangement* outputs, int32 numOuts)
{
	if (numIns < 0 || numOuts < 0)
		return kInvalidArgument;
	// The number of buses is fixed by what was added, so a request with more or fewer is declined
	// before either array is read.
	if (numIns != static_cast<int32> (audioInputs.size ()) || numOuts != static_cast<int32> (audioOutputs.size ()))
		return kResultFalse;
	// A null array is fine for a side without buses. An instrument with no inputs and one stereo
	// output passes with inputs null and numIns 0, as long as outputs[0] is stereo.
	if ((numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
		return kInvalidArgument;
	// Only the arrangements the buses were declared with are accepted: taking
	// any other on trust would have process() fill buffers of the wrong
	// width. Plug-ins that adapt their layout override this.
	auto matches = [] (BusList& list, const SpeakerArrangement* wanted) {
		for (size_t i = 0; i < list.size (); ++i)
		{
			// The cast relies on the audio lists holding AudioBus objects only, as the two add
			// methods for audio ensure.
			auto* bus = static_cast<AudioBus*> (list[i].get ());
			if (bus->getArrangement () != wanted[i])
				return false;
		}
		return true;
	};
	return matches (audioInputs, inputs) && matches (audioOutputs, outputs) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement (BusDirection dir, int32 index, SpeakerArrangement& arr)
{
	BusList* list = getBusList (kAudio, dir);
	if (list == nullptr || index < 0 || index >= static_cast<int32> (list->size ()))
		return kInvalidArgument;
	arr = static_cast<AudioBus*> (list->at (static_cast<size_t> (index)).get ())->getArrangement ();
	return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize (int32 symbolicSampleSize)
{
	// setupProcessing() asks this virtual method too, so an override that accepts another sample
	// size takes effect there as well.
	return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API SingleComponentEffect::getLatencySamples ()
{
	return 0;
}

tresult PLUGIN_API SingleComponentEffect::setupProcessing (ProcessSetup& setup)
{
	if (active)
		return kResultFalse;
	if (canProcessSampleSize (setup.symbolicSampleSize) != kResultTrue)
		return kResultFalse;
	// Written as a negated comparison so that a NaN sample rate is rejected along with zero and
	// negative ones.
	if (setup.maxSamplesPerBlock <= 0 || ! (setup.sampleRate > 0.0))
		return kInvalidArgument;
	// Reached only after every check has passed, so a refused call leaves the earlier setup in
	// place.
	processSetup = setup;
	return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing (TBool state)
{
	processing = state != 0;
	return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::process (ProcessData& /*data*/)
{
	return kNotImplemented;
}

uint32 PLUGIN_API SingleComponentEffect::getTailSamples ()
{
	return kNoTail;
}

AudioBus* SingleComponentEffect::addAudioInput (const TChar* name, SpeakerArrangement arr, BusType busType, int32 flags)
{
	auto* bus = new AudioBus (name, busType, flags, arr);
	// A new bus already carries one reference. Passing false makes the IPtr take that one over
	// instead of adding another, which would leak the bus. The list then owns it, and the returned
	// pointer is only borrowed. The order of adding sets the index the host uses.
	audioInputs.push_back (IPtr<Vst::Bus> (bus, false));
	return bus;
}

AudioBus* SingleComponentEffect::addAudioOutput (const TChar* name, SpeakerArrangement arr, BusType busType, int32 flags)
{
	auto* bus = new AudioBus (name, busType, flags, arr);
	audioOutputs.push_back (IPtr<Vst::Bus> (bus, false));
	return bus;
}

EventBus* SingleComponentEffect::addEventInput (const TChar* name, int32 channels, BusType busType, int32 flags)
{
	auto* bus = new EventBus (name, busType, flags, channels);
	// Ownership works as for the audio buses: the list takes the creation reference and the caller
	// gets a borrowed pointer.
	eventInputs.push_back (IPtr<Vst::Bus> (bus, false));
	return bus;
}

EventBus* SingleComponentEffect::addEventOutput (const TChar* name, int32 channels, BusType busType, int32 flags)
{
	auto* bus = new EventBus (name, busType, flags, channels);
	eventOutputs.push_back (IPtr<Vst::Bus> (bus, false));
	return bus;
}

tresult SingleComponentEffect::removeAudioBusses ()
{
	// Emptying a list releases its reference to each bus. Bus indexes start again at 0 for those
	// added later.
	audioInputs.clear ();
	audioOutputs.clear ();
	return kResultOk;
}

tresult SingleComponentEffect::removeEventBusses ()
{
	eventInputs.clear ();
	eventOutputs.clear ();
	return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::queryInterface (const TUID iid, void** obj)
{
	// FUnknown and IPluginBase exist twice in the hierarchy; both resolve
	// through IComponent so the same pointer is always handed out.
	QUERY_INTERFACE (iid, obj, FUnknown::iid, IComponent)
	QUERY_INTERFACE (iid, obj, IPluginBase::iid, IComponent)
	QUERY_INTERFACE (iid, obj, IComponent::iid, IComponent)
	QUERY_INTERFACE (iid, obj, IAudioProcessor::iid, IAudioProcessor)
	QUERY_INTERFACE (iid, obj, IEditController::iid, IEditController)
	QUERY_INTERFACE (iid, obj, IEditController2::iid, IEditController2)
	QUERY_INTERFACE (iid, obj, IUnitInfo::iid, IUnitInfo)
	// IConnectionPoint from the controller base is left out on purpose: there
	// is no peer to connect to.
	if (FUnknownPrivate::iidEqual (iid, FObject::iid))
	{
		// The QUERY_INTERFACE lines above add a reference on a match. This branch is written out
		// by hand, so it has to do the same for the caller to release.
		addRef ();
		*obj = static_cast<FObject*> (static_cast<EditControllerEx1*> (this));
		return kResultOk;
	}
	*obj = nullptr;
	return kNoInterface;
}

} // namespace Steinberg::Vst
