#include "jucevelkarolib/src/sounddesign/rules/GuidelinePatterns.h"

#include <string_view>

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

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
    return name.compare(0, prefix.size(), prefix) == 0 &&
           name.find(pattern.mRequired, prefix.size()) != std::string::npos;
}

bool MatchesWhole(const std::string& name, const GuidelinePatterns::Pattern& pattern,
                  const std::regex& compiled)
{
    return MayMatch(name, pattern) && std::regex_match(name, compiled);
}

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
