#pragma once

namespace Velkaro::JuceVelkaroLib
{

// A panel of the tutorial editor that redraws itself from the controller's
// current step after each change.
class TutoCompObserver
{
public:
    virtual ~TutoCompObserver() = default;
    virtual void Update() = 0;
};

} // namespace Velkaro::JuceVelkaroLib
