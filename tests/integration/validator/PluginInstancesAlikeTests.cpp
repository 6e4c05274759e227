// Instances of one process show the host the same parameters: what the host
// reads of each one (info, texts, value) is the same in every instance, also
// in one made after another has been destroyed.
#include "BundleHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;

std::string Text(const Vst::String128 text)
{
    std::string out;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
    {
        const auto unit = static_cast<char16_t>(text[i]);
        out += unit < 0x80 ? std::string(1, static_cast<char>(unit)) : "\\u" + std::to_string(unit);
    }
    return out;
}

// Everything the host reads of one parameter before it changes any, as one
// line of text, so that a difference shows which parameter and what.
std::string HostViewOf(CVst3Instance& instance, const Vst::ParameterInfo& info)
{
    std::string line = std::to_string(info.id) + " \"" + Text(info.title) + "\" \"" + Text(info.shortTitle) +
                       "\" units \"" + Text(info.units) + "\" steps " + std::to_string(info.stepCount) +
                       " default " + std::to_string(info.defaultNormalizedValue) + " unit " +
                       std::to_string(info.unitId) + " flags " + std::to_string(info.flags) + " value " +
                       std::to_string(instance.Controller()->getParamNormalized(info.id));
    for (const double value : {0.0, 0.3, 1.0})
    {
        Vst::String128 text{};
        instance.Controller()->getParamStringByValue(info.id, value, text);
        line += " [" + Text(text) + "]";
    }
    return line;
}

std::vector<std::string> HostViewOf(CVst3Instance& instance)
{
    std::vector<std::string> lines;
    for (const Vst::ParameterInfo& info : instance.Parameters())
        lines.push_back(HostViewOf(instance, info));
    return lines;
}

// The first parameter whose view differs, or empty when none does.
std::string FirstDifference(const std::vector<std::string>& expected, const std::vector<std::string>& actual)
{
    if (expected.size() != actual.size())
        return "counts " + std::to_string(expected.size()) + " / " + std::to_string(actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != actual[i])
            return expected[i] + "\n  reads instead\n" + actual[i];
    return {};
}

TEST(PluginInstances, EveryInstanceShowsTheHostTheSameParameters)
{
    auto first = std::make_unique<CVst3Instance>();
    ASSERT_TRUE(first->IsValid());
    const std::vector<std::string> seen = HostViewOf(*first);
    ASSERT_FALSE(seen.empty());
    auto second = std::make_unique<CVst3Instance>();
    ASSERT_TRUE(second->IsValid());
    EXPECT_EQ(FirstDifference(seen, HostViewOf(*second)), "");

    // One instance gone: the other and one made afterwards read as before.
    first.reset();
    EXPECT_EQ(FirstDifference(seen, HostViewOf(*second)), "");
    CVst3Instance third;
    ASSERT_TRUE(third.IsValid());
    EXPECT_EQ(FirstDifference(seen, HostViewOf(third)), "");
    // Both gone: a new one is made whole again.
    second.reset();
    {
        CVst3Instance fourth;
        ASSERT_TRUE(fourth.IsValid());
        EXPECT_EQ(FirstDifference(seen, HostViewOf(fourth)), "");
    }
}

} // namespace
