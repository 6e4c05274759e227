/*
 * Builds the gain editor that the plug-in view hands to its host window. Slider moves go to the
 * controller and on to the host, and a timer brings changes made elsewhere back to the slider. The
 * view holds a counted pointer to the controller, and the component only a plain reference to it.
 */
#include "TestSynthEditor.h"

#include "TestSynth.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velkaro::TestPlugin {
namespace {

using Steinberg::Vst::EditController;

// Shows the gain parameter and edits it the way a host expects: begin,
// perform, end, with the controller's value kept in step.
class TestSynthEditor final : public juce::Component, private juce::Timer
{
public:
	explicit TestSynthEditor (EditController& controller)
	: mController (controller)
	{
		mTitle.setText ("Tavorin Test Synth", juce::dontSendNotification);
		mTitle.setJustificationType (juce::Justification::centred);
		addAndMakeVisible (mTitle);

		mGain.setName ("Gain");
		mGain.setSliderStyle (juce::Slider::LinearHorizontal);
		mGain.setRange (0.0, 1.0);
		mGain.setValue (mController.getParamNormalized (TestSynth::kGainId), juce::dontSendNotification);
		mGain.onDragStart = [this] { mController.beginEdit (TestSynth::kGainId); };
		mGain.onValueChange = [this] {
			const double v = mGain.getValue ();
			// The controller takes the value first, so it already holds it when performEdit
			// reports the change to the host.
			mController.setParamNormalized (TestSynth::kGainId, v);
			mController.performEdit (TestSynth::kGainId, v);
		};
		mGain.onDragEnd = [this] { mController.endEdit (TestSynth::kGainId); };
		addAndMakeVisible (mGain);

		// Setting the size calls resized(), which lays out the title and the slider.
		setSize (TestSynthView::kWidth, TestSynthView::kHeight);
		// The host may change the parameter too; the slider follows.
		startTimerHz (20);
	}

	void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslategrey); }

	void resized () override
	{
		auto area = getLocalBounds ().reduced (10);
		mTitle.setBounds (area.removeFromTop (40));
		mGain.setBounds (area.removeFromTop (40));
	}

private:
	void timerCallback () override
	{
		// A held slider is left alone, or the timer could pull it back during a drag. The silent
		// setValue keeps a followed change from going out again as an edit.
		if (! mGain.isMouseButtonDown ())
			mGain.setValue (mController.getParamNormalized (TestSynth::kGainId), juce::dontSendNotification);
	}

	EditController& mController;
	juce::Label mTitle;
	juce::Slider mGain;
};

} // namespace

TestSynthView::TestSynthView (EditController* controller)
: JuceEditorView (kWidth, kHeight)
, mController (controller)
{
}

std::unique_ptr<juce::Component> TestSynthView::createComponent ()
{
	return std::make_unique<TestSynthEditor> (*mController);
}

} // namespace Velkaro::TestPlugin
