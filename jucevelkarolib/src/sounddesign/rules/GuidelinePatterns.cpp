/*
 * Matches parameter names against a fixed set of patterns, either with compiled expressions or
 * with plain string tests. MayMatch is the cheap first filter for both whole-name matchers.
 * FindMacroAmountNumber works separately, because it has to extract a digit and may need to try
 * several positions in the name.
 */
#include "jucevelkarolib/src/sounddesign/rules/GuidelinePatterns.h"

#include <string_view>

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// std::regex throws std::regex_error on a malformed pattern, so a bad edit to one of the texts
// shows up when this object is built, not at the first match.
GuidelinePatterns::GuidelinePatterns()
    : mHighlight(kHighlight.mText, std::regex::ECMAScript),
      mWheelAmount(kWheelAmount.mText, std::regex::ECMAScript),
      mSideChainSource(kSideChainSource.mText, std::regex::ECMAScript),
      mCombinatorSource(kCombinatorSource.mText, std::regex::ECMAScript),
      mMacroAmount(kMacroAmount.mText, std::regex::ECMAScript)
{
}

bool MayMatch(const std::string& name, const GuidelinePatterns::Pattern& pattern)
{
    const std::string_view prefix = pattern.mPrefix;
    // The search starts behind the prefix so that the two literals cannot share characters:
    // "Modulations_MW_Amount" fails because its only underscore before MW belongs to the prefix.
    // An empty required literal is found at once.
    return name.compare(0, prefix.size(), prefix) == 0 &&
           name.find(pattern.mRequired, prefix.size()) != std::string::npos;
}

bool MatchesWhole(const std::string& name, const GuidelinePatterns::Pattern& pattern,
                  const std::regex& compiled)
{
    // compiled must be the expression built from this same pattern, since the filter and the match
    // are applied to one name together.
    return MayMatch(name, pattern) && std::regex_match(name, compiled);
}

namespace
{
// Where the first character ECMAScript's '.' does not match in a narrow
// text is, from position from; the size when there is none. A plain loop:
// find_first_of searches its set once for every character.
std::size_t FindLineTerminator(const std::string& name, std::size_t from)
{
    for (std::size_t i = from; i < name.size(); ++i)
        if (name[i] == '\n' || name[i] == '\r')
            return i;
    return name.size();
}
} // namespace

bool MatchesWholeLiterally(const std::string& name, const GuidelinePatterns::Pattern& pattern)
{
    if (!MayMatch(name, pattern) || FindLineTerminator(name, 0) != name.size())
        return false;
    // With a trailing ".*" the literals found by MayMatch are enough. That does not test the digit
    // in kMacroAmount, whose names need FindMacroAmountNumber.
    if (std::string_view(pattern.mText).ends_with(".*"))
        return true;
    const std::string_view required = pattern.mRequired;
    const std::size_t prefix = std::string_view(pattern.mPrefix).size();
    // Only the end counts, because ".*?" can stretch past an earlier occurrence:
    // "Modulations_A_SideChain_B_SideChain" still matches.
    return name.size() >= prefix + required.size() && std::string_view(name).ends_with(required);
}

int FindMacroAmountNumber(const std::string& name)
{
    const std::string_view prefix = GuidelinePatterns::kMacroAmount.mPrefix;
    if (name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const std::string_view macro = GuidelinePatterns::kMacroAmount.mRequired;
    constexpr std::string_view kAmount = "_Amount";
    // The lazy ".*?" reaches no further than the first line terminator.
    const std::size_t end = FindLineTerminator(name, prefix.size());
    // An occurrence without a valid number does not end the search; the next one is tried, as the
    // expression would do.
    for (std::size_t at = name.find(macro, prefix.size()); at != std::string::npos && at <= end;
         at = name.find(macro, at + 1))
    {
        const std::size_t digit = at + macro.size();
        // In "Modulations_LFO_Macro 3_Amount" the literal is found at 15, the digit at 22 and
        // "_Amount" at 23, which gives 3. "_Macro 12_Amount" fails, as "2" follows the first
        // digit. The size test keeps digit + 1 within the range compare accepts.
        if (digit < name.size() && name[digit] >= '1' && name[digit] <= '4' &&
            name.compare(digit + 1, kAmount.size(), kAmount) == 0)
            return name[digit] - '0';
    }
    return 0;
}

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
