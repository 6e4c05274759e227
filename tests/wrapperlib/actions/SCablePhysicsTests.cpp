/*
 * Pins the default values of the cable settings and the plain-store behaviour of their setters.
 * The setters that take a double are checked through one table of member pointers, the boolean one
 * by itself.
 */
#include "wrapperlib/interfaces/SCablePhysics.h"

#include <gtest/gtest.h>

namespace
{

using Velkaro::WrapperLib::SCablePhysics;

TEST(SCablePhysics, StartsFromTheDocumentedDefaults)
{
    // The comparisons below are exact, which works because a default and its literal here are the
    // same double; a value that had passed through float, such as 0.04f, would differ.
    const SCablePhysics physics;
    EXPECT_EQ(physics.mGravity, 500.0);
    EXPECT_EQ(physics.mSpringDamping, 2.0);
    EXPECT_EQ(physics.mAirDamping, 0.04);
    EXPECT_EQ(physics.mSpringStrength, 15.0);
    EXPECT_EQ(physics.mDeltaTime, 0.01);
    EXPECT_EQ(physics.mMass, 0.01);
    EXPECT_TRUE(physics.mFingerActive);
    EXPECT_EQ(physics.mFingerX, -40.0);
    EXPECT_EQ(physics.mFingerY, -40.0);
    EXPECT_EQ(physics.mFingerStrength, 50.0);
    EXPECT_EQ(physics.mFingerSize, 20.0);
    EXPECT_EQ(physics.mCableTension, 1.3);
    EXPECT_EQ(physics.mSagShiftFactor, 0.0);
    EXPECT_EQ(physics.mSagShiftCentreX, 0.0);
    EXPECT_EQ(physics.mSagShiftCentreY, 0.0);
}

// Each setter stores its own field unchecked and touches no other.
TEST(SCablePhysics, EachSetterStoresItsFieldOnly)
{
    struct Case
    {
        // Pairs a setter with the field it must change, so a setter wired to a neighbour's field
        // fails on both checks in the loop.
        void (SCablePhysics::*set)(double);
        double SCablePhysics::*field;
    };
    const Case cases[] = {
        {&SCablePhysics::SetGravity, &SCablePhysics::mGravity},
        {&SCablePhysics::SetSpringDamping, &SCablePhysics::mSpringDamping},
        {&SCablePhysics::SetAirDamping, &SCablePhysics::mAirDamping},
        {&SCablePhysics::SetSpringStrength, &SCablePhysics::mSpringStrength},
        {&SCablePhysics::SetDeltaTime, &SCablePhysics::mDeltaTime},
        {&SCablePhysics::SetMass, &SCablePhysics::mMass},
        {&SCablePhysics::SetFingerX, &SCablePhysics::mFingerX},
        {&SCablePhysics::SetFingerY, &SCablePhysics::mFingerY},
        {&SCablePhysics::SetFingerStrength, &SCablePhysics::mFingerStrength},
        {&SCablePhysics::SetFingerSize, &SCablePhysics::mFingerSize},
        {&SCablePhysics::SetCableTension, &SCablePhysics::mCableTension},
    };
    for (const auto& c : cases)
    {
        // A fresh object per case keeps an earlier store from hiding a later one. The value -7.25
        // equals none of the defaults, is negative so that clamping would show, and is exact in
        // binary.
        SCablePhysics physics;
        const SCablePhysics before;
        (physics.*c.set)(-7.25);
        EXPECT_EQ(physics.*c.field, -7.25);
        for (const auto& other : cases)
            if (other.field != c.field)
                EXPECT_EQ(physics.*other.field, before.*other.field);
    }
    SCablePhysics physics;
    physics.SetFingerActive(false);
    EXPECT_FALSE(physics.mFingerActive);
}

} // namespace
