#pragma once

#include "platform/vst3/src/JuceEditorView.h"

#include "public.sdk/source/vst/vsteditcontroller.h"

namespace Velkaro::TestPlugin {

// The test instrument's editor: a title label and a gain slider, 320 x 120.
class TestSynthView final : public Vst3::JuceEditorView
{
public:
	static constexpr int kWidth = 320;
	static constexpr int kHeight = 120;

	explicit TestSynthView (Steinberg::Vst::EditController* controller);

protected:
	std::unique_ptr<juce::Component> createComponent () override;

private:
	// Keeps the controller alive while the view exists.
	Steinberg::IPtr<Steinberg::Vst::EditController> mController;
};

} // namespace Velkaro::TestPlugin
