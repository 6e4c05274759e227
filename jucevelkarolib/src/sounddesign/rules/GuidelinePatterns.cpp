#include "jucevelkarolib/src/sounddesign/rules/GuidelinePatterns.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

GuidelinePatterns::GuidelinePatterns()
    : mHighlight(kHighlight.mText, std::regex::ECMAScript)
    , mWheelAmount(kWheelAmount.mText, std::regex::ECMAScript)
    , mSideChainSource(kSideChainSource.mText, std::regex::ECMAScript)
    , mCombinatorSource(kCombinatorSource.mText, std::regex::ECMAScript)
    , mMacroAmount(kMacroAmount.mText, std::regex::ECMAScript)
{
}

bool MatchesWhole(const std::string& name, const GuidelinePatterns::Pattern& pattern, const std::regex& compiled)
{
    return name.rfind(pattern.mPrefix, 0) == 0 && std::regex_match(name, compiled);
}

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
