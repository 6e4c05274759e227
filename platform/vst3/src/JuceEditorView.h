#pragma once

#include "platform/vst3/src/MessageThreadScope.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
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
//
// The host's content scale (IPlugViewContentScaleSupport) enlarges or
// shrinks the whole component: the component keeps its own size in its own
// units and is drawn, and takes the mouse, through a scaling transform inside
// a window of the scaled size. The view's rectangle (getSize, onSize,
// checkSizeConstraint, resizeView) is always in the host's pixels.
class JuceEditorView : public Steinberg::CPluginView, public Steinberg::IPlugViewContentScaleSupport
{
public:
	// The content scales a host may ask for; others are refused.
	static constexpr float kMinContentScale = 0.25f;
	static constexpr float kMaxContentScale = 4.0f;

	// The size hosts get from getSize before the view is attached.
	JuceEditorView (int width, int height);
	~JuceEditorView () override;

	Steinberg::tresult PLUGIN_API isPlatformTypeSupported (Steinberg::FIDString type) override;
	Steinberg::tresult PLUGIN_API attached (void* parent, Steinberg::FIDString type) override;
	Steinberg::tresult PLUGIN_API removed () override;
	Steinberg::tresult PLUGIN_API onSize (Steinberg::ViewRect* newSize) override;
	Steinberg::tresult PLUGIN_API canResize () override;
	Steinberg::tresult PLUGIN_API checkSizeConstraint (Steinberg::ViewRect* rect) override;
	Steinberg::tresult PLUGIN_API setContentScaleFactor (ScaleFactor factor) override;

	juce::Component* getComponent () const { return mComponent.get (); }
	// The host's content scale, 1 until the host sets one.
	float getContentScale () const { return mContentScale; }
	// A size in the component's units in the host's pixels, and back.
	int toHostPixels (int size) const;
	int toComponentUnits (int size) const;

	OBJ_METHODS (JuceEditorView, CPluginView)
	DEFINE_INTERFACES
		DEF_INTERFACE (Steinberg::IPlugViewContentScaleSupport)
	END_DEFINE_INTERFACES (CPluginView)
	REFCOUNT_METHODS (CPluginView)

protected:
	// Makes the editor's content. Runs on the toolkit's message thread, or
	// under its message lock. Null or a throw refuses the attach.
	virtual std::unique_ptr<juce::Component> createComponent () = 0;
	virtual bool isResizable () const { return false; }
	// The content scale changed; the view's rectangle is already scaled.
	// The default asks the host for the new size.
	virtual void contentScaleChanged ();

private:
	void destroyComponent ();
	// Sizes the window and the component from the view's rectangle.
	void layOutComponent ();

	// Declared first: outlives the component, so the toolkit is still up
	// when the component goes.
	MessageThreadScope mMessageThread;
	// The window in the host's parent: it holds the component, scaled.
	std::unique_ptr<juce::Component> mWindow;
	std::unique_ptr<juce::Component> mComponent;
	float mContentScale {1.0f};
};

} // namespace Velkaro::Vst3
