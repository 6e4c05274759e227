#pragma once

#include <juce_events/juce_events.h>

namespace Velkaro::WrapperLib
{

class IEditorHost;

// Half a second after an editor opens under an NKS host, tells slot 0's
// parameters to their listeners once more, so the host's key lights and
// controls, which join after the editor, get the present state. Fires once.
// Message thread only.
class NKSColorUpdaterTimer final : public juce::Timer
{
public:
    static constexpr int kDelayMs = 500;

    explicit NKSColorUpdaterTimer(IEditorHost& controller) : mController(controller) {}
    ~NKSColorUpdaterTimer() override { stopTimer(); }

    NKSColorUpdaterTimer(const NKSColorUpdaterTimer&) = delete;
    NKSColorUpdaterTimer& operator=(const NKSColorUpdaterTimer&) = delete;

    void timerCallback() override;

private:
    IEditorHost& mController;
};

} // namespace Velkaro::WrapperLib
