#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "jucevelkarolib/src/widgets/cables/CableParticle.h"
#include "jucevelkarolib/src/widgets/cables/CableStyle.h"
#include "wrapperlib/interfaces/SCablePhysics.h"

namespace Velkaro::JuceVelkaroLib
{

using SCablePhysics = Velkaro::WrapperLib::SCablePhysics;

// A patch cable: a chain of particles between two fixed ends, moved by
// gravity, springs between neighbours, air damping and the finger (the
// pointer), and drawn by its CableStyle widget. The cable manager owns the
// settings record (which must outlive the cable), moves the ends, adds the
// style to its view and drives Update from its timer with a steady clock in
// milliseconds. GUI message thread only.
class Cable
{
public:
    static constexpr std::size_t kPointCount = 40;
    static constexpr int kThickness = 5;
    static constexpr double kMaximumSag = 50.0;
    static constexpr double kInitialTension = 0.9;
    // One step stands for 10 ms; a long pause never runs more than this.
    static constexpr std::int64_t kMaximumSteps = 100;
    // The hover fade ignores the pointer this close to either plug.
    static constexpr double kPlugDistance = 20.0;
    static constexpr std::int64_t kHoverDelayMilliseconds = 301;

    Cable(const std::string& name, const SCablePhysics* physics, double startX, double startY, double endX,
          double endY);

    Cable(const Cable&) = delete;
    Cable& operator=(const Cable&) = delete;

    // Lays the chain out afresh on the straight line between the ends.
    void ComputePoints(double startX, double startY, double endX, double endY);
    // Runs the simulation for the time since the previous call.
    void Update(std::int32_t now);
    // Moves the last end, dragging the inner particles along proportionally.
    void MoveEnd(int x, int y);
    // Rebuilds the widget only when the chain moved noticeably.
    void UpdateIfMoved();
    // A cable held by the mouse (the one being dragged) never fades under
    // the pointer.
    void SetMouseHeld(bool held) noexcept { mMouseHeld = held; }
    bool IsMouseHeld() const noexcept { return mMouseHeld; }
    void SetColour(juce::Colour colour) { mStyle.SetColour(colour); }

    CableStyle& GetStyle() noexcept { return mStyle; }
    const std::vector<CableParticle>& GetParticles() const noexcept { return mParticles; }
    std::vector<CableParticle>& GetParticles() noexcept { return mParticles; }
    double GetTensionFactor() const noexcept { return mTensionFactor; }
    double GetStraightLength() const noexcept { return mStraightLength; }
    std::int64_t GetLastUpdateTime() const noexcept { return mLastUpdateTime; }

    // The number of simulation steps for that much elapsed time.
    static std::int64_t StepsFor(std::int64_t elapsedMilliseconds) noexcept;

private:
    void RunHoverFade(std::int64_t now);
    void UpdateStraightLength();

    std::size_t mPointCount = kPointCount;
    CableStyle mStyle;
    std::int64_t mLastUpdateTime = 0;
    std::int64_t mLastTimeNotHovered = 0;
    std::vector<CableParticle> mParticles;
    const SCablePhysics* mPhysics;
    double mTensionFactor = kInitialTension;
    double mStraightLength = 0.0;
    bool mMouseHeld = false;
};

} // namespace Velkaro::JuceVelkaroLib
