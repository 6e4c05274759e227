#pragma once

#include "engine/voices/ZamVCF.h"

#include <cstdint>

// The modelled filter's resonance loop constants and the coefficients its
// passes over voice lanes load, which its baseline and its vector passes (in
// separate files) both step with.
namespace Velkaro::dsp::zam_vcf_loop
{

// Loop: fb = k (2.43 s2 - 1.05 s1), injected as 2.4 x S(fb).
inline constexpr float kFeedbackStage2 = 2.43f;
inline constexpr float kFeedbackStage1 = 1.05f;
inline constexpr float kInjection = 2.4f;
inline constexpr float kOutputGain = 8.5f;

// The rational saturator x (27 + x^2) / (27 + 9 x^2), clamped to +-1. It
// reaches 1 at x = 3 and exceeds it beyond, so clamping the argument to +-3
// first gives the same result for every finite x while keeping x^2 from
// overflowing into inf / inf = NaN; NaN itself lands on an end.
inline constexpr float kSaturatorReach = 3.0f;

// The coefficients a pass over voice lanes loads, one row of lanes each, in
// the order of LaneTerm.
enum LaneTerm : std::uint32_t
{
    V,
    FB,
    B0,
    B1,
    B2,
    A1,
    A2,
    C0,
    C1,
    C2,
    D1,
    D2,
    kLaneTermCount
};
inline constexpr float ZamVCF::Coefficients::*kLaneTerms[kLaneTermCount] = {
    &ZamVCF::Coefficients::inputGain, &ZamVCF::Coefficients::feedback, &ZamVCF::Coefficients::b0,
    &ZamVCF::Coefficients::b1,        &ZamVCF::Coefficients::b2,       &ZamVCF::Coefficients::a1,
    &ZamVCF::Coefficients::a2,        &ZamVCF::Coefficients::c0,       &ZamVCF::Coefficients::c1,
    &ZamVCF::Coefficients::c2,        &ZamVCF::Coefficients::d1,       &ZamVCF::Coefficients::d2};

} // namespace Velkaro::dsp::zam_vcf_loop
