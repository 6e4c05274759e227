#pragma once

#include "platform/vst3/src/MessageThreadScope.h"

#include "public.sdk/source/common/pluginview.h"

#include <memory>

namespace juce {
class Component;
}

namespace Velkaro::Vst3 {

// An editor view for X11 hosts (kPlatformTypeX11EmbedWindowID) that shows a
// toolkit component inside the host's parent window. The component exists
// only while the view is attached. If the plug-frame offers a run loop, the
// toolkit is dispatched from it while the view is attached.
class JuceEditorView : public Steinberg::CPluginView
{
public:
	// The size hosts get from getSize before the view is attached.
	JuceEditorView (int width, int height);
	~JuceEditorView () override;

	Steinberg::tresult PLUGIN_API isPlatformTypeSupported (Steinberg::FIDString type) override;
	Steinberg::tresult PLUGIN_API attached (void* parent, Steinberg::FIDString type) override;
	Steinberg::tresult PLUGIN_API removed () override;
	Steinberg::tresult PLUGIN_API onSize (Steinberg::ViewRect* newSize) override;
	Steinberg::tresult PLUGIN_API canResize () override;
	Steinberg::tresult PLUGIN_API checkSizeConstraint (Steinberg::ViewRect* rect) override;

	juce::Component* getComponent () const { return mComponent.get (); }

protected:
	// Makes the editor's content. Runs on the toolkit's message thread, or
	// under its message lock. Null or a throw refuses the attach.
	virtual std::unique_ptr<juce::Component> createComponent () = 0;
	virtual bool isResizable () const { return false; }

private:
	void destroyComponent ();

	// Declared first: outlives the component, so the toolkit is still up
	// when the component goes.
	MessageThreadScope mMessageThread;
	std::unique_ptr<juce::Component> mComponent;
};

} // namespace Velkaro::Vst3
