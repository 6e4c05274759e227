/*
 * Simulates a hanging cable as a chain of linked particles and fades it while the pointer rests on
 * it. ComputePoints lays out and links the chain; Update then turns elapsed time into fixed steps
 * that bend, load and move the particles. MoveEnd shifts the chain when its last end is dragged,
 * and UpdateIfMoved passes the particles to the style, which works out its bounds from them.
 */
#include "jucevelkarolib/src/widgets/cables/Cable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velkaro::JuceVelkaroLib
{

// The physics record must not be null: its mass is read while the particles are laid out.
Cable::Cable(const std::string& name, const SCablePhysics* physics, double startX, double startY, double endX,
             double endY)
    : mStyle(name, kThickness, kPointCount), mPhysics(physics)
{
    ComputePoints(startX, startY, endX, endY);
}

void Cable::ComputePoints(double startX, double startY, double endX, double endY)
{
    mParticles.clear();
    // Every particle is replaced, so pointers or references to earlier ones become invalid.
    mParticles.resize(mPointCount);
    const double last = static_cast<double>(mPointCount - 1);
    const double half = last / 2.0;
    for (std::size_t i = 0; i < mPointCount; ++i)
    {
        // Multiplying before dividing keeps evenly spaced ends on whole pixels.
        const double index = static_cast<double>(i);
        // Runs from 1 at the first point to -1 at the last, which makes the sag half an ellipse: 0
        // at both ends and nearly 50 in the middle.
        const double f = (half - index) / half;
        const double sag = kMaximumSag * std::sqrt(std::max(0.0, 1.0 - f * f));
        mParticles[i].Init(this, startX + index * (endX - startX) / last,
                           startY + index * (endY - startY) / last, sag, mPhysics->mMass);
    }
    // The vector no longer reallocates, so the links stay valid.
    for (std::size_t i = 0; i < mPointCount; ++i)
    {
        mParticles[i].SetPrevious(i > 0 ? &mParticles[i - 1] : nullptr);
        mParticles[i].SetNext(i + 1 < mPointCount ? &mParticles[i + 1] : nullptr);
    }
    mParticles.front().SetMovable(false);
    mParticles.back().SetMovable(false);
    mTensionFactor = kInitialTension;
    UpdateStraightLength();
}

void Cable::UpdateStraightLength()
{
    mStraightLength = mParticles.front().GetPosition().getDistanceFrom(mParticles.back().GetPosition());
}

std::int64_t Cable::StepsFor(std::int64_t elapsedMilliseconds) noexcept
{
    // 250 ms gives 25 steps and 5000 ms is held to 100. A zero or negative time still gives one
    // step.
    const auto steps = static_cast<std::int64_t>(static_cast<double>(elapsedMilliseconds) * 0.1);
    return std::clamp<std::int64_t>(steps, 1, kMaximumSteps);
}

void Cable::Update(std::int32_t now)
{
    const std::int64_t steps = StepsFor(static_cast<std::int64_t>(now) - mLastUpdateTime);
    mLastUpdateTime = now;
    const SCablePhysics& physics = *mPhysics;

    if (!physics.mFingerActive && !mMouseHeld)
        RunHoverFade(now);

    for (std::int64_t step = 0; step < steps; ++step)
    {
        // Each step closes a thousandth of the gap, so a changed tension setting takes hold
        // gradually.
        if (mTensionFactor != physics.mCableTension)
            mTensionFactor += 0.001 * (physics.mCableTension - mTensionFactor);
        for (auto& particle : mParticles)
            particle.ApplyBending();
        for (auto& particle : mParticles)
            particle.ComputeForce(physics);
        for (auto& particle : mParticles)
            particle.ComputeForce(physics);
        for (auto& particle : mParticles)
            particle.Integrate(physics);
    }
}

void Cable::RunHoverFade(std::int64_t now)
{
    const SCablePhysics& physics = *mPhysics;
    float nearest = std::numeric_limits<float>::max();
    for (const auto& particle : mParticles)
        nearest = std::min(nearest, static_cast<float>(particle.DistanceToFinger(physics)));

    // The pointer must be near some particle yet more than 20 away from both plugs.
    const bool hovered = mParticles.front().DistanceToFinger(physics) > kPlugDistance &&
                         nearest < physics.mFingerStrength &&
                         mParticles.back().DistanceToFinger(physics) > kPlugDistance;

    float opacity = mStyle.getAlpha();
    if (!hovered)
    {
        mLastTimeNotHovered = now;
        opacity = std::min(opacity + 0.1f, 0.8f);
    }
    else if (now - mLastTimeNotHovered >= kHoverDelayMilliseconds)
    {
        // Fades by 0.1 per Update once hovered for 301 ms; before that the opacity stays as it is.
        opacity = std::max(opacity - 0.1f, 0.2f);
    }
    mStyle.setAlpha(opacity);
}

void Cable::MoveEnd(int x, int y)
{
    CableParticle& last = mParticles.back();
    // Measured before the end is moved. Inner particles take a share by position: with dx = 39,
    // particle 10 moves by 10.
    const int dx = static_cast<int>(x - last.GetPosition().x);
    const int dy = static_cast<int>(y - last.GetPosition().y);
    const double span = static_cast<double>(mPointCount - 1);
    for (std::size_t k = 1; k + 1 < mPointCount; ++k)
    {
        const double index = static_cast<double>(k);
        mParticles[k].MoveBy(index * dx / span, index * dy / span);
    }
    last.SetPosition(x, y);
    UpdateStraightLength();
}

void Cable::UpdateIfMoved()
{
    if (mStyle.HasMoved(mParticles))
        mStyle.GetCableBounds(mParticles);
}

} // namespace Velkaro::JuceVelkaroLib
