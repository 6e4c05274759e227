/*
 * Renders a fifth of a second of noise through four effects, once for each pairing of a parameter
 * with one of six extreme values. A case supplies a factory and its output count; the test body
 * asks one throwaway instance for the parameter count, then builds a new effect and a new rig per
 * pairing. The value is set before the sample rate, and the render comes last.
 */
#include "dsplib/effects/Compressor.h"
#include "dsplib/effects/LowPassGate.h"
#include "dsplib/effects/Reverb.h"
#include "dsplib/effects/Tube.h"

#include "EffectTestRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using namespace effecttest;

// Every parameter of the reverb, compressor, low-pass gate and tube at each
// end of its normalised range, and at plain values far outside it: the
// output stays finite and every present output is written.
struct ExtremeCase
{
    const char* what;
    std::function<std::unique_ptr<Module>()> make;
    uint32_t outputs;
};

void PrintTo(const ExtremeCase& c, std::ostream* os)
{
    *os << c.what;
}

class ParameterExtremes : public ::testing::TestWithParam<ExtremeCase>
{
};

TEST_P(ParameterExtremes, EveryParameterAtItsEndsKeepsTheOutputFinite)
{
    constexpr float kDynamicsAndSpaceExtremesRate = 48000.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const uint32_t count = GetParam().make()->GetParameterCount();
    for (uint32_t index = 0; index < count; ++index)
    {
        for (int form = 0; form < 6; ++form)
        {
            // A new instance per form keeps an earlier extreme, or state it left behind, out of
            // this render; the other parameters stay as the factory left them.
            std::unique_ptr<Module> effect = GetParam().make();
            switch (form)
            {
            case 0:
                effect->SetParameter(index, 0.0f);
                break;
            case 1:
                effect->SetParameter(index, 1.0f);
                break;
            case 2:
                effect->SetParameterPlain(index, -1e9f);
                break;
            case 3:
                effect->SetParameterPlain(index, 1e9f);
                break;
            case 4:
                effect->SetParameterPlain(index, nan);
                break;
            default:
                effect->SetParameterPlain(index, 0.0f);
                break;
            }
            effect->SetSampleRate(kDynamicsAndSpaceExtremesRate);
            // The rig drives at least the two audio inputs; the block
            // announces only what the effect takes.
            EffectRig rig(std::max(effect->GetMaxInputs(), 2u), kDynamicsAndSpaceExtremesRate);
            rig.Block().mNumInputs = effect->GetMaxInputs();
            if (GetParam().outputs == 1)
            {
                rig.RemoveRightOutput();
            }
            const std::vector<float> in = Noise(static_cast<size_t>(kDynamicsAndSpaceExtremesRate / 5), 0.7f);
            const Stereo out = rig.Run(*effect, in, in);
            ASSERT_TRUE(AllFinite(out.left)) << effect->GetParameterName(index) << " form " << form;
            // With one output the rig still returns a right vector, but it holds only the marker
            // 777, which is finite and would pass without proving anything.
            if (GetParam().outputs == 2)
            {
                ASSERT_TRUE(AllFinite(out.right)) << effect->GetParameterName(index) << " form " << form;
            }
            // The marker is finite too, so the checks above cannot notice unwritten output. A last
            // left sample still equal to 777 means the final block left it untouched.
            ASSERT_NE(out.left.back(), EffectRig::kStale) << effect->GetParameterName(index);
        }
    }
}

// No name generator is given, so googletest numbers the cases from 0 in this order.
INSTANTIATE_TEST_SUITE_P(
    Effects, ParameterExtremes,
    ::testing::Values(ExtremeCase{"reverb", [] { return std::make_unique<Reverb>("Dattorro"); }, 2},
                      ExtremeCase{"compressor", [] { return std::make_unique<Compressor>("Compressor"); }, 2},
                      ExtremeCase{"low-pass gate", [] { return std::make_unique<LowPassGate>(); }, 2},
                      ExtremeCase{"tube", [] { return std::make_unique<Tube>(); }, 1}));

} // namespace
} // namespace Velkaro::dsp
