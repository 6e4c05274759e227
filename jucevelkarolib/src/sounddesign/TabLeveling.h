#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/sounddesign/SDLookAndFeel.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignerModeController.h"

namespace Velkaro::JuceVelkaroLib
{

// The "Leveling" page: an empty area for the levelling tools to come. It
// hears the controller like every page and answers nothing.
class TabLeveling : public juce::Component, public juce::Button::Listener, public ObserverSoundDesigner
{
public:
    explicit TabLeveling(SoundDesignerModeController& controller);

    void paint(juce::Graphics& g) override;
    void resized() override {}
    void buttonClicked(juce::Button*) override {}
    void OnPackChanged() override {}
    void OnStateChanged(int32_t&) override {}

    juce::Colour GetBackgroundColour() const { return mBackgroundColour; }

private:
    SoundDesignerModeController& mController;
    juce::Colour mBackgroundColour = juce::Colour::fromString("FF27272d");
    SDLookAndFeel mLookAndFeel;
};

} // namespace Velkaro::JuceVelkaroLib
