#pragma once

#include "platform/vst2/src/NKSHostNotifier.h"
#include "platform/vst2/src/Vst2ProgramList.h"
#include "platform/vst2/src/Vst2ParameterTable.h"
#include "platform/vst2/src/Vst2ProgramMessages.h"
#include "platform/vst3/src/EventList.h"
#include "platform/vst3/src/ParameterChanges.h"
#include "platform/vst3/src/PluginFactory.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <fst/aeffectx.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::Vst2 {

// Offers a single-component plug-in object (processor and controller in
// one) to VST2 hosts. The AEffect's dispatcher maps opcodes onto the
// object's VST3 interfaces; the adapter plays the VST3 host for it: host
// context, component handler (edits become host automation) and plug-frame
// (editor resizes become size-window requests).
//
// Threads: dispatcher calls come from the host's UI thread except
// effProcessEvents, which arrives on the audio thread right before the
// block; processReplacing runs on the audio thread and never allocates;
// setParameter may come from any thread.
class Vst2Adapter final : public Steinberg::Vst::IHostApplication,
                          public Steinberg::Vst::IComponentHandler,
                          public Steinberg::IPlugFrame
{
public:
	// Creates the effect for the module's first class that carries a VST2
	// id, initialised and with every bus active. Null (with a log line) when
	// there is none or it cannot be created.
	static AEffect* create (audioMasterCallback host);

	static Vst2Adapter* fromEffect (AEffect* effect);

	VstIntPtr dispatch (int opcode, int index, VstIntPtr value, void* ptr, float opt);
	void processReplacing (float** inputs, float** outputs, int frames) noexcept;
	void processAccumulating (float** inputs, float** outputs, int frames) noexcept;
	void setParameter (int index, float value);
	float getParameter (int index);

	// The host name the plug-in object reads from its context.
	static constexpr const char* kAdapterHostName = "VST2 Wrapper";

	// IHostApplication
	Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
	Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;
	// IComponentHandler
	Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) override;
	Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized) override;
	Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) override;
	Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;
	// IPlugFrame
	Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

	// Owned by the AEffect's lifetime (effClose), never by references.
	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
	Steinberg::uint32 PLUGIN_API addRef () override { return 1; }
	Steinberg::uint32 PLUGIN_API release () override { return 1; }

private:
	Vst2Adapter (audioMasterCallback host, Steinberg::IPluginFactory* factory, const Vst3::ClassDescription& cls);
	~Vst2Adapter ();

	bool open ();
	void close ();
	void setMains (bool on);
	// Chooses a program of the list at once: a host reads the program's
	// values and name as soon as the call returns.
	void selectProgram (int program);
	int currentProgram () const;
	VstIntPtr getChunk (void** data);
	VstIntPtr setChunk (const void* data, VstIntPtr size);
	// Logs, once, how many host values the last older chunk's restore held
	// back, when its window has closed (or force, when the effect closes).
	void reportHeldHostValues (bool force);
	VstIntPtr processEvents (const VstEvents* events) noexcept;
	VstIntPtr editorOpen (void* parent);
	void editorClose ();
	VstIntPtr editorGetRect (ERect** rect);
	VstIntPtr canDo (const char* what) const;
	// 1 when the processor accepts an offline set-up (tried once and set
	// back), -1 when not, 0 while it runs.
	VstIntPtr canProcessOffline ();
	bool hasBypassParameter () const;
	VstIntPtr vendorSpecific (int index, VstIntPtr value, void* ptr, float opt);
	// The VST2 index of a parameter id; -1 for one the host is not offered.
	int hostIndexOfParameter (Steinberg::Vst::ParamID id) const;
	void queueParameter (int slot, double value) noexcept;
	void render (float** inputs, float** outputs, int frames, bool accumulate) noexcept;
	void runChunk (float** inputs, float** outputs, int start, int outputStart, int frames, bool lastChunk) noexcept;
	void writeParamString (int index, char* text, int kind);
	VstIntPtr writeParamProperties (int index, void* properties);
	VstIntPtr hostCall (int opcode, int index, VstIntPtr value, void* ptr, float opt) const;

	AEffect mEffect {};
	audioMasterCallback mHost;
	Steinberg::IPluginFactory* mFactory;
	const Vst3::ClassDescription& mClass;

	Steinberg::IPtr<Steinberg::Vst::IComponent> mComponent;
	Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> mProcessor;
	Steinberg::IPtr<Steinberg::Vst::IEditController> mController;
	Steinberg::IPtr<Steinberg::Vst::IMidiMapping> mMidiMapping;
	Steinberg::IPtr<Steinberg::IPlugView> mView;

	// Every parameter in id order, and the VST2 indices of those the host
	// is offered: fixed at creation.
	Vst2ParameterTable mParams;
	// Values set from any thread, handed to the next block: one per slot.
	std::unique_ptr<std::atomic<double>[]> mPendingValues;
	std::unique_ptr<std::atomic<bool>[]> mPendingDirty;
	std::atomic<bool> mAnyPending {false};
	// After a chunk saved by a build that offered every parameter, the
	// values the host sets by index until the first block are the ones it
	// stored beside that chunk, by the older indices: they are held back
	// (counted), and the chunk's values stand. The first block closes the
	// window; the count is logged from the host's next dispatcher call.
	std::atomic<bool> mHoldHostValues {false};
	std::atomic<int> mHeldHostValues {0};
	std::atomic<bool> mHeldReportDue {false};

	std::vector<int> mOutputBusChannels;
	std::vector<int> mInputBusChannels;
	std::vector<Steinberg::Vst::AudioBusBuffers> mOutputBuffers;
	std::vector<Steinberg::Vst::AudioBusBuffers> mInputBuffers;
	std::vector<float*> mOutputPointers;
	std::vector<float*> mInputPointers;
	std::vector<std::vector<float>> mScratch;
	std::vector<float*> mScratchPointers;

	Vst3::EventList mPendingEvents;
	Vst3::EventList mChunkEvents;
	Vst3::ParameterChanges mParamChanges;

	double mSampleRate {44100.0};
	int mMaxBlock {1024};
	bool mActive {false};
	bool mIsInstrument {false};
	// The programs the host lists: the object's program list, or one
	// program the host names.
	Vst2ProgramList mPrograms;
	// Program changes and bank selects the host plays, for the message thread.
	Vst2ProgramMessages mProgramMessages;
	// The VST2 host's product string, empty when it did not answer.
	std::string mHostProductString;
	std::vector<char> mChunk;
	ERect mEditorRect {};
	// The NKS side of the vendor-specific calls; its effect and host are
	// this adapter's.
	NKSHostNotifier mNks;
};

} // namespace Velkaro::Vst2
