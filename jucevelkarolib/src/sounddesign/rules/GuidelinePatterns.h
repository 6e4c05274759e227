#pragma once

#include <regex>
#include <string>

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// The name patterns of the instrument 22 guideline (ECMAScript, case
// sensitive). Compiled once per validation run, not per preset: a preset
// holds thousands of parameters. The rule itself matches the names with
// the literal matchers below, which give the compiled patterns' answers.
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

// The same answers without the expression engine, which the rule runs on
// every parameter of a preset: half of a full preset's names pass the
// prefix test, and the engine costs about a microsecond a name. Each
// pattern is "^prefix.*?required" followed by ".*" or by nothing, so a
// whole match is the prefix, the required literal after it (at the end
// when nothing follows it) and no line terminator, which '.' never
// matches.
bool MatchesWholeLiterally(const std::string& name, const GuidelinePatterns::Pattern& pattern);
// The macro number (1 to 4) the search of kMacroAmount finds in name, 0
// when it finds none: the first "_Macro " after the prefix, with no line
// terminator before it, that is followed by a number and "_Amount".
int FindMacroAmountNumber(const std::string& name);

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
