#pragma once

#include <string>
#include <vector>

namespace Velkaro::IntegrationTests
{
// The host's report lines, read back: the quoted fields may hold spaces and
// escaped quotes, so they are parsed, not split.
struct SBusLine
{
    bool mIsInput = false;
    int mIndex = 0;
    std::string mName;
    int mChannels = 0;
    bool mEnabled = false;
};

struct SParameterLine
{
    int mIndex = 0;
    std::string mId;
    std::string mName;
    double mDefault = 0.0;
    double mValue = 0.0;
};

std::vector<SBusLine> ParseBuses(const std::string& report);
std::vector<SParameterLine> ParseParameters(const std::string& report);

// The normalised value a "get" reply gives for a parameter; fails the case
// (and gives -1) when the reply holds none.
double NormalisedIn(const std::string& report, const std::string& name);
} // namespace Velkaro::IntegrationTests
