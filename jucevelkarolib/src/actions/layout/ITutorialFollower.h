#pragma once

namespace Velkaro::JuceVelkaroLib
{

// An action that behaves differently while a guided tutorial runs: the
// tutorial action tells every built action of this kind when a tutorial
// starts and when it stops. A multiple-step component animator, for one,
// jumps its components straight to the end of each movement meanwhile, so
// that a step never frames a component still on its way.
class ITutorialFollower
{
public:
    virtual void SetTutorialRunning(bool running) = 0;

protected:
    ~ITutorialFollower() = default;
};

} // namespace Velkaro::JuceVelkaroLib
