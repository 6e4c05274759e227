/*
 * Embeds a toolkit component in an X11 host window and keeps three things in step: the view's
 * rectangle in host pixels, the content scale, and the component's size in its own units.
 * Attaching takes the host's run loop first, then builds the component and its window under the
 * message lock; removal undoes this in reverse. Size and scale changes both update the rectangle
 * first and then go through layOutComponent, which derives window size, transform and bounds from
 * it.
 */
#include "platform/vst3/src/JuceEditorView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstring>
#include <exception>

namespace Velkaro::Vst3 {

namespace {

// The window inside the host's parent. It shows black wherever the scaled
// component does not reach (a rounding pixel at most).
class ScaledEditorWindow final : public juce::Component
{
public:
	ScaledEditorWindow () { setOpaque (true); }
	void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

} // namespace

JuceEditorView::JuceEditorView (int width, int height)
{
	Steinberg::ViewRect initial (0, 0, width, height);
	setRect (initial);
}

JuceEditorView::~JuceEditorView ()
{
	// Covers a view released without removed(): the component still goes under the message lock,
	// before the member destructors run.
	destroyComponent ();
}

Steinberg::tresult PLUGIN_API JuceEditorView::isPlatformTypeSupported (Steinberg::FIDString type)
{
	return type != nullptr && std::strcmp (type, Steinberg::kPlatformTypeX11EmbedWindowID) == 0
	           ? Steinberg::kResultTrue
	           : Steinberg::kResultFalse;
}

Steinberg::tresult PLUGIN_API JuceEditorView::attached (void* parent, Steinberg::FIDString type)
{
	if (parent == nullptr || isPlatformTypeSupported (type) != Steinberg::kResultTrue)
		return Steinberg::kResultFalse;
	// A second attach without removed() in between is refused and leaves the existing component
	// untouched.
	if (mComponent != nullptr)
		return Steinberg::kResultFalse;

	// Must precede the creation below: once the loop is attached, this thread is the message
	// thread and the lambda runs directly. A null loop is ignored.
	mMessageThread.attachRunLoop (MessageThreadScope::findRunLoop (plugFrame), MessageThreadScope::LoopUse::kEditor);

	const auto width = rect.getWidth ();
	const auto height = rect.getHeight ();
	MessageThreadScope::runWithMessageLock ([&] {
		std::unique_ptr<juce::Component> content = createComponent ();
		if (content == nullptr)
			return;
		auto window = std::make_unique<ScaledEditorWindow> ();
		window->setSize (width, height);
		content->setOpaque (true);
		window->addAndMakeVisible (*content);
		mComponent = std::move (content);
		mWindow = std::move (window);
		layOutComponent ();
		// On X11 the parent handle is the host window's id.
		mWindow->addToDesktop (0, parent);
		mWindow->setVisible (true);
	});

	// Covers both a null from createComponent and a throw from it, which runWithMessageLock
	// catches and logs.
	if (mComponent == nullptr)
	{
		std::fprintf (stderr, "Tavorin: the editor could not be created\n");
		mMessageThread.detachRunLoop ();
		return Steinberg::kResultFalse;
	}
	systemWindow = parent;
	attachedToParent ();
	return Steinberg::kResultTrue;
}

Steinberg::tresult PLUGIN_API JuceEditorView::removed ()
{
	// The component goes while the loop is still attached, because detaching may hand dispatching
	// back to the private thread.
	destroyComponent ();
	mMessageThread.detachRunLoop ();
	return CPluginView::removed ();
}

void JuceEditorView::destroyComponent ()
{
	if (mComponent == nullptr)
		return;
	MessageThreadScope::runWithMessageLock ([this] {
		mComponent.reset ();
		mWindow.reset ();
	});
}

void JuceEditorView::layOutComponent ()
{
	if (mComponent == nullptr || mWindow == nullptr)
		return;
	mWindow->setSize (rect.getWidth (), rect.getHeight ());
	// The transform enlarges what the bounds below set in component units. At scale 1.5 an 800
	// pixel window gives a component of 533 units, drawn 799.5 pixels wide.
	mComponent->setTransform (mContentScale == 1.0f
	                              ? juce::AffineTransform ()
	                              : juce::AffineTransform::scale (mContentScale));
	mComponent->setBounds (0, 0, toComponentUnits (rect.getWidth ()),
	                       toComponentUnits (rect.getHeight ()));
}

int JuceEditorView::toHostPixels (int size) const
{
	return juce::roundToInt (static_cast<float> (size) * mContentScale);
}

int JuceEditorView::toComponentUnits (int size) const
{
	return juce::roundToInt (static_cast<float> (size) / mContentScale);
}

Steinberg::tresult PLUGIN_API JuceEditorView::setContentScaleFactor (ScaleFactor factor)
{
	// NaN fails both comparisons.
	if (! (factor >= kMinContentScale && factor <= kMaxContentScale))
	{
		std::fprintf (stderr, "Tavorin: content scale %g refused\n", static_cast<double> (factor));
		return Steinberg::kInvalidArgument;
	}
	if (factor == mContentScale)
		return Steinberg::kResultTrue;
	// Read with the old scale, before the assignment below. Going from 1.5 to 2, 1200 pixels
	// become 800 units and then 1600 pixels; with the new scale already set, the size would
	// convert back to about 1200.
	const int width = toComponentUnits (rect.getWidth ());
	const int height = toComponentUnits (rect.getHeight ());
	mContentScale = factor;
	rect.right = rect.left + toHostPixels (width);
	rect.bottom = rect.top + toHostPixels (height);
	if (mComponent != nullptr)
		MessageThreadScope::runWithMessageLock ([this] { layOutComponent (); });
	contentScaleChanged ();
	return Steinberg::kResultTrue;
}

void JuceEditorView::contentScaleChanged ()
{
	if (plugFrame == nullptr)
		return;
	// Only the size matters here, so the rectangle starts at the origin. The host's answer is not
	// checked.
	Steinberg::ViewRect wanted (0, 0, rect.getWidth (), rect.getHeight ());
	plugFrame->resizeView (this, &wanted);
}

Steinberg::tresult PLUGIN_API JuceEditorView::onSize (Steinberg::ViewRect* newSize)
{
	if (newSize == nullptr)
		return Steinberg::kInvalidArgument;
	// The host's size is taken as given, even for a view that is not resizable. The scale stays,
	// so 1000 pixels at scale 2 give the component 500 units.
	rect = *newSize;
	if (mComponent != nullptr)
		MessageThreadScope::runWithMessageLock ([this] { layOutComponent (); });
	return Steinberg::kResultTrue;
}

Steinberg::tresult PLUGIN_API JuceEditorView::canResize ()
{
	return isResizable () ? Steinberg::kResultTrue : Steinberg::kResultFalse;
}

Steinberg::tresult PLUGIN_API JuceEditorView::checkSizeConstraint (Steinberg::ViewRect* wanted)
{
	if (wanted == nullptr)
		return Steinberg::kInvalidArgument;
	if (! isResizable ())
	{
		// A fixed-size view keeps the proposed top-left corner and puts back its current size in
		// host pixels, which already includes the scale.
		wanted->right = wanted->left + rect.getWidth ();
		wanted->bottom = wanted->top + rect.getHeight ();
	}
	return Steinberg::kResultTrue;
}

} // namespace Velkaro::Vst3
