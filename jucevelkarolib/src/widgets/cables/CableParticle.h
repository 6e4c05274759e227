#pragma once

#include <juce_graphics/juce_graphics.h>

#include "wrapperlib/interfaces/SCablePhysics.h"

namespace Velkaro::JuceVelkaroLib
{

using SCablePhysics = Velkaro::WrapperLib::SCablePhysics;

class Cable;

// One point of a cable's chain of particles. Neighbours and owner are not
// owned; the chain lives in its cable's vector and is relinked whenever that
// vector is rebuilt. GUI message thread only.
class CableParticle
{
public:
    using Vector = juce::Point<double>;

    // Below this length a direction is taken as the zero vector.
    static constexpr double kMinimumLength = 0.0001;
    // Masses and squared distances at or below this count as zero.
    static constexpr double kTiny = 1e-25;

    void Init(Cable* owner, double x, double y, double sagWeight, double mass);
    void SetPrevious(CableParticle* previous) noexcept { mPrevious = previous; }
    void SetNext(CableParticle* next) noexcept { mNext = next; }
    void SetMovable(bool movable) noexcept { mMovable = movable; }
    void SetPosition(double x, double y) noexcept { mPosition = {x, y}; }
    void MoveBy(double dx, double dy) noexcept { mPosition += Vector(dx, dy); }
    void SetBendingStiffness(double stiffness) noexcept { mBendingStiffness = stiffness; }
    void SetGravityScale(double scale) noexcept { mGravityScale = scale; }

    // The point the finger is tested against: the position displaced away
    // from the displacement centre by the factor times the sag weight.
    Vector TestPoint(const SCablePhysics& physics) const noexcept;
    double DistanceToFinger(const SCablePhysics& physics) const noexcept;

    // Adds the bending forces of this particle to its neighbours' external
    // forces.
    void ApplyBending() noexcept;
    // Computes the total force and updates the velocity.
    void ComputeForce(const SCablePhysics& physics) noexcept;
    // Position += time step × velocity; the external force is cleared.
    void Integrate(const SCablePhysics& physics) noexcept;

    const Vector& GetPosition() const noexcept { return mPosition; }
    const Vector& GetVelocity() const noexcept { return mVelocity; }
    const Vector& GetForce() const noexcept { return mForce; }
    const Vector& GetExternalForce() const noexcept { return mExternalForce; }
    double GetSagWeight() const noexcept { return mSagWeight; }
    double GetMass() const noexcept { return mMass; }
    double GetInverseMass() const noexcept { return mInverseMass; }
    bool IsMovable() const noexcept { return mMovable; }
    CableParticle* GetPrevious() const noexcept { return mPrevious; }
    CableParticle* GetNext() const noexcept { return mNext; }
    Cable* GetOwner() const noexcept { return mOwner; }

private:
    static Vector UnitOrZero(const Vector& v) noexcept;

    Vector mExternalForce;
    Vector mForce;
    double mGravityScale = 1.0;
    double mBendingStiffness = 0.0;
    Vector mPosition;
    double mSagWeight = 0.0;
    Vector mVelocity;
    double mMass = 0.0;
    double mInverseMass = 0.0;
    bool mMovable = true;
    CableParticle* mPrevious = nullptr;
    CableParticle* mNext = nullptr;
    Cable* mOwner = nullptr;
};

} // namespace Velkaro::JuceVelkaroLib
