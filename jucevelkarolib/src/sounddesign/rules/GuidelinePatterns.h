#pragma once

#include <regex>
#include <string>

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// The name patterns of the instrument 22 guideline (ECMAScript, case
// sensitive). Compiled once per validation run, not per preset: a preset
// holds thousands of parameters.
struct GuidelinePatterns
{
    struct Pattern
    {
        const char* mText;
        // The literal text every match begins with (each pattern is
        // anchored), so names without it skip the expression.
        const char* mPrefix;
    };
    static constexpr Pattern kHighlight{"^Highlight_.*", "Highlight_"};
    static constexpr Pattern kWheelAmount{"^Modulations_.*?_MW_Amount.*", "Modulations_"};
    static constexpr Pattern kSideChainSource{"^Modulations_.*?_SideChain", "Modulations_"};
    static constexpr Pattern kCombinatorSource{"^Combinate.*?_Source", "Combinate"};
    // Searched, not matched whole; group 1 is the macro number.
    static constexpr Pattern kMacroAmount{"^Modulations_.*?_Macro ([1-4])_Amount.*", "Modulations_"};

    GuidelinePatterns();

    std::regex mHighlight;
    std::regex mWheelAmount;
    std::regex mSideChainSource;
    std::regex mCombinatorSource;
    std::regex mMacroAmount;
};

// Whole-text match of a pattern, skipping names without its prefix.
bool MatchesWhole(const std::string& name, const GuidelinePatterns::Pattern& pattern, const std::regex& compiled);

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
