/*
 * Hands the registry one pair per scope element, the element's name and the static Create function
 * that builds it. No component is constructed here, since just the addresses of the functions are
 * passed on. A new element of this family needs its own pair in this function.
 */
#include "jucevelkarolib/src/widgets/scopes/ScopeFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/scopes/FeedbackTracer.h"
#include "jucevelkarolib/src/widgets/scopes/Oscilloscope.h"
#include "jucevelkarolib/src/widgets/scopes/SyncedTimeRuler.h"
#include "jucevelkarolib/src/widgets/scopes/TimeRuler.h"
#include "jucevelkarolib/src/widgets/scopes/WaveformDisplay.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterScopeComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("feedbacktracer", &FeedbackTracer::Create);
    registry.Add("opengl_oscilloscope", &OpenGLOscilloscope::Create);
    registry.Add("oscilloscope", &Oscilloscope::Create);
    registry.Add("syncedtimeruler", &SyncedTimeRuler::Create);
    registry.Add("timeruler", &TimeRuler::Create);
    registry.Add("waveformdisplay", &WaveformDisplay::Create);
}

} // namespace Velkaro::JuceVelkaroLib
