// The state a host saves is the sound that plays: two saves in a row agree,
// just after a program change the host's block asked for as well as once it
// has settled.
#include "BundleHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// The tokens of two states that differ, a few of them named.
std::string TokenDifference(const std::vector<char>& a, const std::vector<char>& b)
{
    std::istringstream left(std::string(a.begin(), a.end()));
    std::istringstream right(std::string(b.begin(), b.end()));
    std::vector<std::string> x;
    std::vector<std::string> y;
    for (std::string t; left >> t;)
        x.push_back(t);
    for (std::string t; right >> t;)
        y.push_back(t);
    std::ostringstream out;
    out << a.size() << " against " << b.size() << " bytes;";
    int shown = 0;
    for (size_t i = 0; i < std::min(x.size(), y.size()) && shown < 6; ++i)
        if (x[i] != y[i])
        {
            out << " [" << (i > 0 ? x[i - 1] : "") << "] " << x[i] << " / " << y[i];
            ++shown;
        }
    return out.str();
}

struct SProgramParam
{
    Vst::ParamID mId = Vst::kNoParamId;
    int32 mSteps = 0;
};

SProgramParam ProgramParamOf(CVst3Instance& instance)
{
    SProgramParam program;
    for (const Vst::ParameterInfo& info : instance.Parameters())
        if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0 && info.stepCount > 0)
            program = {info.id, info.stepCount};
    return program;
}

TEST(ProductStateAgreement, TwoSavesInARowAgreeAfterEveryProgramChange)
{
    CVst3Instance instance;
    ASSERT_TRUE(instance.IsValid());
    ASSERT_TRUE(instance.Start(kRate, kBlock));
    const SProgramParam program = ProgramParamOf(instance);
    ASSERT_NE(program.mId, Vst::kNoParamId);
    for (int index = 0; index <= program.mSteps; ++index)
    {
        SCOPED_TRACE("program " + std::to_string(index));
        instance.Render(kBlock, kBlock, {}, {{program.mId, 0, static_cast<double>(index) / program.mSteps}});
        instance.Render(2 * kBlock, kBlock, {});
        const std::vector<char> first = instance.GetState();
        const std::vector<char> second = instance.GetState();
        EXPECT_TRUE(first == second) << "just after the change: " << TokenDifference(first, second);
        instance.Render(static_cast<int>(kRate), kBlock, {});
        const std::vector<char> settled = instance.GetState();
        const std::vector<char> again = instance.GetState();
        EXPECT_TRUE(settled == again) << "settled: " << TokenDifference(settled, again);
    }
}

} // namespace
