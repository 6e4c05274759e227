/*
 * Registers the meters, spectrum, band view and related signal displays in the given registry,
 * each under its element name.
 */
#include "jucevelkarolib/src/widgets/SignalViewFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/AnalyserView.h"
#include "jucevelkarolib/src/widgets/CircularBandsViewer.h"
#include "jucevelkarolib/src/widgets/CustomShapedComponent.h"
#include "jucevelkarolib/src/widgets/StreamFeedbackTracer.h"
#include "jucevelkarolib/src/widgets/VuMeterViews.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterSignalViewComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // This entry, the custom shaped component and the image meter are flagged so that their
    // children are not walked; the other four keep the default. The flag belongs to the
    // registration, not the class, so it must be repeated if an entry is moved or renamed.
    registry.Add("softvumeter", &SoftVuMeter::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked);
    registry.Add("spectrum", &Spectrum::Create);
    registry.Add("circular-bands-view", &CircularBandsViewer::Create);
    registry.Add("custom-shaped-component", &CustomShapedComponent::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked);
    registry.Add("streamfeedbacktracer", &StreamFeedbackTracer::Create);
    registry.Add("vumeterclip", &VuMeterClip::Create);
    registry.Add("imagevumeter", &ImageVuMeter::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked);
}

} // namespace Velkaro::JuceVelkaroLib
