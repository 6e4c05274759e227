// The start of every value as the shipped contents give it (the default the
// plug-in holds before its engine has played, the one its editor resets to)
// is where a fresh instance has the value once its engine has read back what
// it sets itself.
#include "BundleHost.h"
#include "ParameterTitles.h"
#include "ShippedContentsLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using namespace Velkaro::PluginChecks;
using namespace Steinberg;

// The start the contents give a host-visible number, by its title: a
// normalised value, or the item a list starts on.
struct SContentsStart
{
    double mNormalized = -1.0;
    int mItem = -1;
};

std::map<std::string, SContentsStart> ContentsStartsByTitle()
{
    const auto attribute = [](const std::string& line, const std::string& key)
    {
        const std::size_t at = line.find(" " + key + "=\"");
        if (at == std::string::npos)
            return std::string();
        const std::size_t begin = at + key.size() + 3;
        return line.substr(begin, line.find('"', begin) - begin);
    };
    std::map<std::string, SContentsStart> found;
    for (const std::string& line : ShippedParamLines())
    {
        const std::string title = attribute(line, "display_name");
        if (title.empty())
            continue;
        SContentsStart start;
        if (const std::string norm = attribute(line, "defaultvalnorm"); !norm.empty())
            start.mNormalized = std::stod(norm);
        else if (const std::string item = attribute(line, "default_item"); !item.empty())
            start.mItem = std::stoi(item);
        else
            continue;
        found[Unescaped(title)] = start;
    }
    return found;
}

TEST(ProductDefaults, TheContentsStartEveryValueWhereAFreshInstanceHasIt)
{
    const std::map<std::string, SContentsStart> starts = ContentsStartsByTitle();
    ASSERT_FALSE(starts.empty());
    CVst3Instance instance;
    ASSERT_TRUE(instance.IsValid());
    ASSERT_TRUE(instance.Start(48000.0, 256));
    instance.Render(256 * 4, 256, {});
    std::string differing;
    int count = 0;
    for (const Vst::ParameterInfo& info : instance.Parameters())
    {
        const std::string title = TitleOf(info);
        const auto found = starts.find(title);
        if (found == starts.end() || (info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            continue;
        const SContentsStart& start = found->second;
        const double contents = start.mItem >= 0 && info.stepCount > 0
                                    ? static_cast<double>(start.mItem) / info.stepCount
                                    : start.mNormalized;
        if (contents < 0.0)
            continue;
        const double fresh = instance.Controller()->getParamNormalized(info.id);
        EXPECT_NEAR(info.defaultNormalizedValue, fresh, 1e-6) << title << ": its reported default";
        if (std::fabs(contents - fresh) <= 1e-5)
            continue;
        ++count;
        differing += "\n  \"" + title + "\" starts at " + std::to_string(contents) +
                     ", a fresh instance has " + std::to_string(fresh);
    }
    EXPECT_EQ(count, 0) << "values whose contents start is not a fresh instance's:" << differing;
}

} // namespace
