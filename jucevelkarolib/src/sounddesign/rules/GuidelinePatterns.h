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
        // anchored), and a literal every match holds after it: names
        // without them skip the expression, which is what keeps a preset
        // of thousands of modulation parameters fast.
        const char* mPrefix;
        const char* mRequired;
    };
    static constexpr Pattern kHighlight{"^Highlight_.*", "Highlight_", ""};
    static constexpr Pattern kWheelAmount{"^Modulations_.*?_MW_Amount.*", "Modulations_", "_MW_Amount"};
    static constexpr Pattern kSideChainSource{"^Modulations_.*?_SideChain", "Modulations_", "_SideChain"};
    static constexpr Pattern kCombinatorSource{"^Combinate.*?_Source", "Combinate", "_Source"};
    // Searched, not matched whole; group 1 is the macro number.
    static constexpr Pattern kMacroAmount{"^Modulations_.*?_Macro ([1-4])_Amount.*", "Modulations_",
                                          "_Macro "};

    GuidelinePatterns();

    std::regex mHighlight;
    std::regex mWheelAmount;
    std::regex mSideChainSource;
    std::regex mCombinatorSource;
    std::regex mMacroAmount;
};

// Whether the name holds the pattern's prefix and required literal, which
// every match does.
bool MayMatch(const std::string& name, const GuidelinePatterns::Pattern& pattern);
// Whole-text match of a pattern, skipping names that cannot match.
bool MatchesWhole(const std::string& name, const GuidelinePatterns::Pattern& pattern,
                  const std::regex& compiled);

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
