#pragma once

// The modelled filter's resonance loop constants, which its baseline and its
// AVX2 pass (in separate files) both step with.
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

} // namespace Velkaro::dsp::zam_vcf_loop
