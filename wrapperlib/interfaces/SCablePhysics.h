#pragma once

namespace Velkaro::WrapperLib
{

// The settings of the modulation-cable display: one record held by the cable
// manager for its whole life and read, through a pointer, by every cable it
// creates on each simulation step. Positions are the manager's pixels (y
// downward), times simulated seconds. Only the manager's timer changes it
// after creation (the finger position). Message thread only.
struct SCablePhysics
{
    double mGravity = 500.0;       // downward acceleration, px/s^2
    double mSpringDamping = 2.0;   // kept; no simulation step reads it
    double mAirDamping = 0.04;     // drag: -mAirDamping x velocity
    double mSpringStrength = 15.0; // pull towards each neighbour
    double mDeltaTime = 0.01;      // simulated seconds per step
    double mMass = 0.01;           // every point's mass
    bool mFingerActive = true;     // true: the pointer pushes; false: hovered cables fade
    double mFingerX = -40.0;       // outside every cable until the first tick
    double mFingerY = -40.0;
    double mFingerStrength = 50.0; // peak push; the hover distance when inactive
    double mFingerSize = 20.0;     // scale of the push radius
    double mCableTension = 1.3;    // kept
    // Nothing sets these three; with their defaults the finger test uses each
    // point's own position.
    double mSagShiftFactor = 0.0;
    double mSagShiftCentreX = 0.0;
    double mSagShiftCentreY = 0.0;

    void SetGravity(double value) noexcept { mGravity = value; }
    void SetSpringDamping(double value) noexcept { mSpringDamping = value; }
    void SetAirDamping(double value) noexcept { mAirDamping = value; }
    void SetSpringStrength(double value) noexcept { mSpringStrength = value; }
    void SetDeltaTime(double value) noexcept { mDeltaTime = value; }
    void SetMass(double value) noexcept { mMass = value; }
    void SetFingerActive(bool value) noexcept { mFingerActive = value; }
    void SetFingerX(double value) noexcept { mFingerX = value; }
    void SetFingerY(double value) noexcept { mFingerY = value; }
    void SetFingerStrength(double value) noexcept { mFingerStrength = value; }
    void SetFingerSize(double value) noexcept { mFingerSize = value; }
    void SetCableTension(double value) noexcept { mCableTension = value; }
};

} // namespace Velkaro::WrapperLib
