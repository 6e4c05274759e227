#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckResult.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// The spell checker as the rules see it: the tool's checker is handed in
// by whoever runs them, so the rules stay free of dictionaries.
struct SpellFunctions
{
    std::function<bool(const std::string& word)> mSpell;
    std::function<std::vector<std::string>(const std::string& word)> mSuggest;

    bool IsSet() const { return static_cast<bool>(mSpell); }
};

// A trailing character of a word that is no part of it.
inline constexpr const char* SpellSeparators = "?,;:!+&-;.";

// The pieces of one comment word that are spelled: without a trailing
// separator, without a matching pair of quotes, parentheses or brackets
// around it, and split once at an inner '/'.
std::vector<std::string> SpelledPieces(const std::string& word);

// Code 33 (into warnings) when the checker rejects a piece of the comment:
// the preset name, ": ", then each rejected piece ("  " before the first,
// ", " before the others), each followed by " -> (" suggestions ")" when
// there are some.
void CheckCommentSpelling(PresetCheckResultContainer& warnings, const PresetData& preset, int32_t presetIndex,
                          const SpellFunctions& spelling);

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
