// The toolkit's X declarations come with its GUI module only when asked for;
// nothing else in this file may have included the module before.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/display/DisplayRefresh.h"

namespace Velkaro::Platform
{
namespace
{

// The rate is the dot clock over the pixels of a whole frame, blanking included: 148500000 Hz with
// totals of 2200 by 1125 gives 60. It is 0 when the CRTC cannot be read, has no mode, or its mode
// is unlisted or has a zero total.
double RateOfCrtc(::Display* display, XRRScreenResources* resources, RRCrtc crtc)
{
    auto* x = juce::X11Symbols::getInstance();
    XRRCrtcInfo* info = x->xRRGetCrtcInfo(display, resources, crtc);
    if (info == nullptr)
        return 0.0;
    double rate = 0.0;
    for (int i = 0; i < resources->nmode && info->mode != 0; ++i)
    {
        const XRRModeInfo& mode = resources->modes[i];
        if (mode.id == info->mode && mode.hTotal != 0 && mode.vTotal != 0)
            rate = static_cast<double>(mode.dotClock) /
                   (static_cast<double>(mode.hTotal) * static_cast<double>(mode.vTotal));
    }
    x->xRRFreeCrtcInfo(info);
    return rate;
}

} // namespace

double DisplayRefreshRate()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return 0.0;
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const ::Window root = x->xRootWindow(display, x->xDefaultScreen(display));
    XRRScreenResources* resources = x->xRRGetScreenResources(display, root);
    if (resources == nullptr)
        return 0.0;
    double rate = 0.0;
    const RROutput primary = x->xRRGetOutputPrimary(display, root);
    // With a primary output set, the others are skipped; without one, the first output whose CRTC
    // gives a rate ends the loop.
    for (int i = 0; i < resources->noutput && rate <= 0.0; ++i)
    {
        if (primary != 0 && resources->outputs[i] != primary)
            continue;
        if (XRROutputInfo* output = x->xRRGetOutputInfo(display, resources, resources->outputs[i]))
        {
            if (output->crtc != 0)
                rate = RateOfCrtc(display, resources, output->crtc);
            x->xRRFreeOutputInfo(output);
        }
    }
    // Runs only if no output gave a rate, for instance when the primary one has no CRTC; the first
    // CRTC with a usable mode then answers.
    for (int i = 0; i < resources->ncrtc && rate <= 0.0; ++i)
        rate = RateOfCrtc(display, resources, resources->crtcs[i]);
    // Freed last, since RateOfCrtc searches the mode list held in these resources.
    x->xRRFreeScreenResources(resources);
    return rate;
}

} // namespace Velkaro::Platform
