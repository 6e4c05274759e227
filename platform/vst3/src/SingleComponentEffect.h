#pragma once

#include "public.sdk/source/vst/vstbus.h"
#include "public.sdk/source/vst/vsteditcontroller.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include <memory>

namespace Velkaro::Vst3 {
class MessageThreadScope;
}

namespace Steinberg::Vst {

// The state calls of the component, apart from the edit controller's of the
// same names: a host saves and restores both, and each face answers its own.
class ComponentStateFace : public IComponent
{
public:
	tresult PLUGIN_API setState (IBStream* state) final { return setComponentSideState (state); }
	tresult PLUGIN_API getState (IBStream* state) final { return getComponentSideState (state); }

protected:
	virtual tresult setComponentSideState (IBStream* state) = 0;
	virtual tresult getComponentSideState (IBStream* state) = 0;
};

class ControllerStateFace : public EditControllerEx1
{
public:
	tresult PLUGIN_API setState (IBStream* state) final { return setControllerSideState (state); }
	tresult PLUGIN_API getState (IBStream* state) final { return getControllerSideState (state); }

protected:
	virtual tresult setControllerSideState (IBStream* state) = 0;
	virtual tresult getControllerSideState (IBStream* state) = 0;
};

// Audio processor and edit controller in one object. Hosts find both
// interfaces on the component they created and never create a separate
// controller; parameters, units and program lists come from the edit
// controller base, buses and processing from here.
//
// Plug-ins derive from this class and override initialize (add buses and
// parameters after calling the base), terminate, setState/getState (the one
// state of the object: component and controller share it), setupProcessing,
// process and whatever else they need. All of these keep the SDK's names and
// signatures, but for the state: the component's (getComponentSideState and
// setComponentSideState) and the controller's (the ControllerSide pair) are
// apart, so that one object need not hand a host the same state twice.
class SingleComponentEffect : public ControllerStateFace, public ComponentStateFace, public IAudioProcessor
{
public:
	SingleComponentEffect ();
	~SingleComponentEffect () override;

	// IPluginBase
	tresult PLUGIN_API initialize (FUnknown* context) SMTG_OVERRIDE;
	tresult PLUGIN_API terminate () SMTG_OVERRIDE;

	// IComponent
	tresult PLUGIN_API getControllerClassId (TUID classId) SMTG_OVERRIDE;
	tresult PLUGIN_API setIoMode (IoMode mode) SMTG_OVERRIDE;
	int32 PLUGIN_API getBusCount (MediaType type, BusDirection dir) SMTG_OVERRIDE;
	tresult PLUGIN_API getBusInfo (MediaType type, BusDirection dir, int32 index, BusInfo& bus) SMTG_OVERRIDE;
	tresult PLUGIN_API getRoutingInfo (RoutingInfo& inInfo, RoutingInfo& outInfo) SMTG_OVERRIDE;
	tresult PLUGIN_API activateBus (MediaType type, BusDirection dir, int32 index, TBool state) SMTG_OVERRIDE;
	tresult PLUGIN_API setActive (TBool state) SMTG_OVERRIDE;
	// IComponent::setState and getState, and IEditController's: nothing by
	// default.
	tresult setComponentSideState (IBStream* state) SMTG_OVERRIDE;
	tresult getComponentSideState (IBStream* state) SMTG_OVERRIDE;
	tresult setControllerSideState (IBStream* state) SMTG_OVERRIDE;
	tresult getControllerSideState (IBStream* state) SMTG_OVERRIDE;

	// IEditController: the controller is the component, so there is no
	// separate component state to mirror.
	tresult PLUGIN_API setComponentState (IBStream* state) SMTG_OVERRIDE;
	// Bounds-checked: the bases index with at() and would throw into the host.
	tresult PLUGIN_API getParameterInfo (int32 paramIndex, ParameterInfo& info) SMTG_OVERRIDE;

	// IUnitInfo (bounds-checked for the same reason)
	tresult PLUGIN_API getUnitInfo (int32 unitIndex, UnitInfo& info) SMTG_OVERRIDE;

	// IAudioProcessor
	tresult PLUGIN_API setBusArrangements (SpeakerArrangement* inputs, int32 numIns,
	                                       SpeakerArrangement* outputs, int32 numOuts) SMTG_OVERRIDE;
	tresult PLUGIN_API getBusArrangement (BusDirection dir, int32 index, SpeakerArrangement& arr) SMTG_OVERRIDE;
	tresult PLUGIN_API canProcessSampleSize (int32 symbolicSampleSize) SMTG_OVERRIDE;
	uint32 PLUGIN_API getLatencySamples () SMTG_OVERRIDE;
	tresult PLUGIN_API setupProcessing (ProcessSetup& setup) SMTG_OVERRIDE;
	tresult PLUGIN_API setProcessing (TBool state) SMTG_OVERRIDE;
	tresult PLUGIN_API process (ProcessData& data) SMTG_OVERRIDE;
	uint32 PLUGIN_API getTailSamples () SMTG_OVERRIDE;

	const ProcessSetup& getProcessSetup () const { return processSetup; }
	bool isActive () const { return active; }
	bool isProcessing () const { return processing; }

	OBJ_METHODS (SingleComponentEffect, EditControllerEx1)
	tresult PLUGIN_API queryInterface (const TUID iid, void** obj) SMTG_OVERRIDE;
	REFCOUNT_METHODS (EditControllerEx1)

protected:
	AudioBus* addAudioInput (const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
	                         int32 flags = BusInfo::kDefaultActive);
	AudioBus* addAudioOutput (const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
	                          int32 flags = BusInfo::kDefaultActive);
	EventBus* addEventInput (const TChar* name, int32 channels = 16, BusType busType = kMain,
	                         int32 flags = BusInfo::kDefaultActive);
	EventBus* addEventOutput (const TChar* name, int32 channels = 16, BusType busType = kMain,
	                          int32 flags = BusInfo::kDefaultActive);
	tresult removeAudioBusses ();
	tresult removeEventBusses ();
	BusList* getBusList (MediaType type, BusDirection dir);

	ProcessSetup processSetup;
	BusList audioInputs;
	BusList audioOutputs;
	BusList eventInputs;
	BusList eventOutputs;

private:
	// Keeps the GUI toolkit and its message thread alive for the object's
	// lifetime; a host run loop offered through the context is used while the
	// object is initialised.
	std::unique_ptr<Velkaro::Vst3::MessageThreadScope> messageThread;
	bool active {false};
	bool processing {false};
};

} // namespace Steinberg::Vst
