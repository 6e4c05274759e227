#include "platform/vst3/src/JuceEditorView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstring>
#include <exception>

namespace Velkaro::Vst3 {

JuceEditorView::JuceEditorView (int width, int height)
{
	Steinberg::ViewRect initial (0, 0, width, height);
	setRect (initial);
}

JuceEditorView::~JuceEditorView ()
{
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
	if (mComponent != nullptr)
		return Steinberg::kResultFalse;

	mMessageThread.attachRunLoop (MessageThreadScope::findRunLoop (plugFrame));

	const auto width = rect.getWidth ();
	const auto height = rect.getHeight ();
	MessageThreadScope::runWithMessageLock ([&] {
		std::unique_ptr<juce::Component> content = createComponent ();
		if (content == nullptr)
			return;
		content->setSize (width, height);
		content->setOpaque (true);
		// On X11 the parent handle is the host window's id.
		content->addToDesktop (0, parent);
		content->setVisible (true);
		mComponent = std::move (content);
	});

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
	destroyComponent ();
	mMessageThread.detachRunLoop ();
	return CPluginView::removed ();
}

void JuceEditorView::destroyComponent ()
{
	if (mComponent == nullptr)
		return;
	MessageThreadScope::runWithMessageLock ([this] { mComponent.reset (); });
}

Steinberg::tresult PLUGIN_API JuceEditorView::onSize (Steinberg::ViewRect* newSize)
{
	if (newSize == nullptr)
		return Steinberg::kInvalidArgument;
	rect = *newSize;
	if (mComponent != nullptr)
	{
		const auto width = rect.getWidth ();
		const auto height = rect.getHeight ();
		MessageThreadScope::runWithMessageLock ([&] { mComponent->setSize (width, height); });
	}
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
		wanted->right = wanted->left + rect.getWidth ();
		wanted->bottom = wanted->top + rect.getHeight ();
	}
	return Steinberg::kResultTrue;
}

} // namespace Velkaro::Vst3
