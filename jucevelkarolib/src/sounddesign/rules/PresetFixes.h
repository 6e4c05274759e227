#pragma once

#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckResult.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// Repairs the finding's copy of its preset for the finding's code (the
// naming, flag and variation faults, codes 0 to 11) and points filePath at
// where the repaired preset belongs when the repair renames or moves it.
// true when the repaired preset now satisfies the rule; false, nothing
// changed, for a preset without name or pack. Codes without a repair change
// nothing and give true. Nothing is written: ApplyFix does that.
bool FixPresetCheckResult(PresetCheckResult& result,
                          const InstrumentVariationMap& variations = InstrumentVariations());

// The text operations of the repairs, apart so that they can be checked.
namespace FixText
{
// Every occurrence of from replaced by to, scanning once left to right.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to);
// The part of path before the first occurrence of text (all of it when
// text does not occur).
std::string PrefixBefore(const std::string& path, const std::string& text);
// The words' first letters (the second after a "(") upper-cased, except
// for the small words and words beginning with a digit; the words joined
// by single blanks when any was treated, the text unchanged otherwise.
std::string CapitaliseWords(const std::string& text);
// Every word but the small words begins with a digit or a capital letter.
bool PassesCapitalCheck(const std::string& text);
// Blank, tab, line feed, vertical tab, form feed and carriage return
// removed at the end (and at the start).
std::string TrimEnd(const std::string& text);
std::string Trim(const std::string& text);
} // namespace FixText

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
