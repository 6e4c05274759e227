#include "jucevelkarolib/src/widgets/cables/CableParticle.h"

#include <cmath>

namespace Velkaro::JuceVelkaroLib
{

void CableParticle::Init(Cable* owner, double x, double y, double sagWeight, double mass)
{
    mExternalForce = {};
    mForce = {};
    mGravityScale = 1.0;
    mBendingStiffness = 0.0;
    mPosition = {x, y};
    mSagWeight = sagWeight;
    mVelocity = {};
    mMass = mass;
    // A vanishing mass would make the particle infinitely quick: it is held
    // still instead.
    mInverseMass = mass > kTiny ? 1.0 / mass : 0.0;
    mMovable = true;
    mPrevious = nullptr;
    mNext = nullptr;
    mOwner = owner;
}

CableParticle::Vector CableParticle::UnitOrZero(const Vector& v) noexcept
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length < kMinimumLength)
        return {};
    return {v.x / length, v.y / length};
}

CableParticle::Vector CableParticle::TestPoint(const SCablePhysics& physics) const noexcept
{
    const double scale = physics.mSagShiftFactor * mSagWeight;
    return mPosition + (mPosition - Vector{physics.mSagShiftCentreX, physics.mSagShiftCentreY}) * scale;
}

double CableParticle::DistanceToFinger(const SCablePhysics& physics) const noexcept
{
    return TestPoint(physics).getDistanceFrom(Vector{physics.mFingerX, physics.mFingerY});
}

void CableParticle::ApplyBending() noexcept
{
    // Without stiffness every bending force is zero.
    if (mBendingStiffness == 0.0)
        return;
    // A missing neighbour is a stand-in 1 pixel below; what it receives is
    // dropped.
    CableParticle standIn;
    standIn.mPosition = {mPosition.x, mPosition.y + 1.0};
    CableParticle& previous = mPrevious != nullptr ? *mPrevious : standIn;
    CableParticle& next = mNext != nullptr ? *mNext : standIn;

    const Vector u = UnitOrZero(mPosition - previous.mPosition);
    const Vector v = UnitOrZero(next.mPosition - mPosition);
    const double s1 = (u.x * v.y - u.y * v.x) * mBendingStiffness;
    next.mExternalForce += Vector(v.y, -v.x) * s1;

    // Seen from the other side the directions are -v and -u, whose cross
    // product is -s1: the previous neighbour gets (-u.y, u.x) * -s1, which
    // is exactly the same in floating point, for half the square roots.
    previous.mExternalForce += Vector(u.y, -u.x) * s1;
}

void CableParticle::ComputeForce(const SCablePhysics& physics) noexcept
{
    mForce = {};
    if (!mMovable)
        return;

    Vector f = mExternalForce;
    if (mPrevious != nullptr)
        f += (mPrevious->mPosition - mPosition) * physics.mSpringStrength;
    if (mNext != nullptr)
        f += (mNext->mPosition - mPosition) * physics.mSpringStrength;
    f.x -= physics.mAirDamping * mVelocity.x;
    f.y += physics.mGravity * mGravityScale * mMass - physics.mAirDamping * mVelocity.y;

    if (physics.mFingerActive)
    {
        const Vector& before = mPrevious != nullptr ? mPrevious->mPosition : mPosition;
        const Vector& after = mNext != nullptr ? mNext->mPosition : mPosition;
        const double r =
            std::sqrt(std::abs(before.x - after.x) + std::abs(before.y - after.y)) * physics.mFingerSize;
        const Vector q = TestPoint(physics);
        const Vector away = q - Vector{physics.mFingerX, physics.mFingerY};
        const double d2 = away.x * away.x + away.y * away.y;
        if (d2 < r * r && d2 > kTiny)
        {
            const double d = std::sqrt(d2);
            f += away * (physics.mFingerStrength * (1.0 - d / r) / d);
        }
    }

    mVelocity += f * (mInverseMass * physics.mDeltaTime);
    mForce = f;
}

void CableParticle::Integrate(const SCablePhysics& physics) noexcept
{
    mPosition += mVelocity * physics.mDeltaTime;
    mExternalForce = {};
}

} // namespace Velkaro::JuceVelkaroLib
