/*
 * Ties element names of the declarative UI to the static Create functions of the signal widgets by
 * adding name and function pairs to the registry that the caller passes in.
 */
#include "jucevelkarolib/src/widgets/signals/SignalViewFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/signals/AnalyserView.h"
#include "jucevelkarolib/src/widgets/signals/CircularBandsViewer.h"
#include "jucevelkarolib/src/widgets/signals/CustomShapedComponent.h"
#include "jucevelkarolib/src/widgets/signals/StreamFeedbackTracer.h"
#include "jucevelkarolib/src/widgets/signals/VoiceModulator.h"
#include "jucevelkarolib/src/widgets/signals/VuMeter.h"
#include "jucevelkarolib/src/widgets/signals/VuMeterPeakDisplay.h"
#include "jucevelkarolib/src/widgets/signals/VuMeterViews.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterSignalViewComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("vumeter", &VuMeter::Create);
    registry.Add("led", &Led::Create);
    registry.Add("vumeterpeak", &VuMeterPeakDisplay::Create);
    // This entry alone passes kChildrenNotWalked; the other ten use the two-argument form of Add.
    // A new element has to pick one of the two forms here, since nothing in the widget's own
    // Create states that choice.
    registry.Add("softvumeter", &SoftVuMeter::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked);
    registry.Add("spectrum", &Spectrum::Create);
    registry.Add("circular-bands-view", &CircularBandsViewer::Create);
    registry.Add("custom-shaped-component", &CustomShapedComponent::Create);
    registry.Add("streamfeedbacktracer", &StreamFeedbackTracer::Create);
    registry.Add("vumeterclip", &VuMeterClip::Create);
    registry.Add("imagevumeter", &ImageVuMeter::Create);
    registry.Add("voicemodulator", &VoiceModulator::Create);
}

} // namespace Velkaro::JuceVelkaroLib
