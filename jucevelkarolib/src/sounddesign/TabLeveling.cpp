/*
 * Paints one flat, fully opaque colour over the whole page, which is what lets the constructor
 * declare the component opaque.
 */
#include "jucevelkarolib/src/sounddesign/TabLeveling.h"

namespace Velkaro::JuceVelkaroLib
{

TabLeveling::TabLeveling(SoundDesignerModeController& controller) : mController(controller)
{
    setOpaque(true);
    mController.AddObserver(this);
}

void TabLeveling::paint(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
}

} // namespace Velkaro::JuceVelkaroLib
