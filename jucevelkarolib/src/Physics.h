#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Velkaro::JuceVelkaroLib
{

// The cable simulation's settings: one record held by the cable manager and
// shared by all its cables through a pointer. Pixels of the manager's
// coordinate space (y downward); one simulation step stands for 10 ms.
struct Physics
{
    double mGravity = 500.0;          // downward force per unit of mass
    double mSpringDamping = 2.0;      // read by the manager; the cable does not use it
    double mAirDamping = 0.04;        // force opposed to the velocity
    double mSpringStrength = 15.0;    // spring constant between neighbouring particles
    double mTimeStep = 0.01;          // integration step
    double mMass = 0.01;              // mass of every particle
    bool mFingerActive = true;        // the pointer pushes; when false, hovered cables fade
    juce::Point<double> mFingerPosition{-40.0, -40.0};
    double mFingerStrength = 50.0;    // strength of the push, also the hover distance
    double mFingerSize = 20.0;        // scale of the push radius
    double mCableTension = 1.3;       // the value each cable's tension factor drifts toward
    double mDisplacementFactor = 0.0; // scales the displacement of the finger test point
    juce::Point<double> mDisplacementCentre{0.0, 0.0};
};

} // namespace Velkaro::JuceVelkaroLib
