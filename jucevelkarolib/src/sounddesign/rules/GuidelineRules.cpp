/*
 * Checks a preset against guidelines for macros, mod wheel, highlights, effects and voices, and
 * adds a finding for what does not fit. Parameter values become list positions through one step
 * conversion, shared by the modulation source lists and the voice counts. The source check settles
 * from the instrument version which list applies, counts uses while walking the sorted parameter
 * names, and turns the counts into findings at the end. The three checks do not depend on each
 * other, so their order is free.
 */
#include "jucevelkarolib/src/sounddesign/rules/GuidelineRules.h"

#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include "basictools/Logger.h"
#include "jucevelkarolib/src/sounddesign/rules/GuidelineMessages.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetValues.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

namespace
{
using GC = GuidelineConstants;

// With 10 steps, 0.25 scales to 2.5 and gives 2, while 1.0 scales to 10 and is held at 9. For
// steps of at least 1 the result lies from 0 to steps - 1.
int StepIndex(float value, int steps)
{
    // Truncated toward zero and kept in the list; a value that is no number
    // takes the first step.
    const double scaled = static_cast<double>(value) * steps;
    // The negated form matters: a comparison with NaN is false, so NaN enters this branch together
    // with the negatives instead of reaching the cast.
    if (!(scaled >= 0.0))
        return 0;
    // Capping comes before the cast because converting a double outside the range of int is
    // undefined.
    if (scaled >= steps - 1)
        return steps - 1;
    return static_cast<int>(scaled);
}

// The integer a mapping slot holds; a value shorter than four bytes maps
// nothing.
int32_t MappedNumber(const std::string& value)
{
    return PresetData::ReadHardwareMappedNumber(value);
}

enum class VersionKind
{
    kMissing,
    kBefore,
    kFrom,
};

// The empty test must precede front(), and the cast to unsigned char keeps a negative char away
// from std::isdigit, which is undefined for it.
VersionKind ClassifyVersion(const std::string& version)
{
    // Compared piece by piece ("1.10" is after "1.2"); a text that does not
    // begin with a number names no version.
    if (version.empty() || !std::isdigit(static_cast<unsigned char>(version.front())))
        return VersionKind::kMissing;
    return PresetData::CompareVersions(version, GC::kSourceListVersion) >= 0 ? VersionKind::kFrom
                                                                             : VersionKind::kBefore;
}
bool StartsWith(const std::string& name, std::string_view beginning)
{
    // compare() clamps the length to the end of name, so a name shorter than beginning compares
    // unequal and does not throw.
    return name.compare(0, beginning.size(), beginning) == 0;
}

// The first entry whose name sorts at or after beginning: the run of names
// that begin with it starts there.
template <typename Map> typename Map::const_iterator BeginningWith(const Map& map, std::string_view beginning)
{
    return map.lower_bound(std::string(beginning));
}
} // namespace

// The same value can mean another source in the other list: 0.5 gives 13 (macro 2) with 26
// sources, but 12.5 and so 12 (macro 1) with 25.
int VessaroSourceIndex(float value, bool newSourceList)
{
    return StepIndex(value, newSourceList ? GC::kSourcesFromVersion : GC::kSourcesBeforeVersion);
}

// One mapped slot is enough to make a macro count as assigned. A macro gets at most one warning,
// since the two conditions exclude each other; named and mapped, or unnamed and unmapped, passes
// silently.
void CheckBrimselMacroMappings(PresetCheckResultContainer& /*errors*/, PresetCheckResultContainer& warnings,
                               PresetData& preset, int32_t presetIndex)
{
    for (int macro = 1; macro <= GC::kMacros; ++macro)
    {
        const std::string m = std::to_string(macro);
        const std::string name = ReadPresetText(preset, "__Macro" + m + "_Name");
        bool mapped = false;
        for (int k = 1; k <= GC::kMappingsPerMacro; ++k)
        {
            // An absent slot counts as unmapped, and find() does not add it to the preset.
            const auto found = preset.mStringValues.find("Macro" + m + "_Mapped" + std::to_string(k));
            if (found != preset.mStringValues.end() && MappedNumber(found->second) != GC::kUnmapped)
                mapped = true;
        }
        if (mapped && name.empty())
            AddGuidelineWarning(warnings, preset,
                                "Macro " + m + " has an empty name but has defined assigned paramaters",
                                presetIndex);
        if (!mapped && !name.empty())
            AddGuidelineWarning(warnings, preset,
                                "Macro " + m + " has a defined name but no assigned paramaters", presetIndex);
    }
}

// Counts are gathered first and judged afterwards, because a macro or the wheel may be used by a
// direct amount parameter or as the source chosen in a side-chain or combinator parameter.
void CheckVessaroGuideline(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                           PresetData& preset, int32_t presetIndex, const GuidelinePatterns& /*patterns*/)
{
    int highlights = 0;
    for (auto it = BeginningWith(preset.mStringValues, GuidelinePatterns::kHighlight.mPrefix);
         it != preset.mStringValues.end() && StartsWith(it->first, GuidelinePatterns::kHighlight.mPrefix);
         ++it)
        if (MatchesWholeLiterally(it->first, GuidelinePatterns::kHighlight))
            ++highlights;

    int wheelUses = 0;
    // Indexed by macro number, 1 to kMacros; element 0 stays unused, hence the extra element.
    std::array<int, GC::kMacros + 1> macroUses{};
    // Set when a source parameter is met without a usable version, so the error appears once
    // however many such parameters exist, and not at all when there are none.
    bool noVersion = false;
    const VersionKind version = ClassifyVersion(preset.mId.mInstrumentVersion);
    // A full preset holds thousands of parameters, most of which no pattern
    // can match. The maps are sorted by name, so only the two runs of names
    // that begin as the patterns do are visited.
    static_assert(std::string_view(GuidelinePatterns::kSideChainSource.mPrefix) ==
                      GuidelinePatterns::kWheelAmount.mPrefix &&
                  std::string_view(GuidelinePatterns::kMacroAmount.mPrefix) ==
                      GuidelinePatterns::kWheelAmount.mPrefix);
    for (const char* beginning :
         {GuidelinePatterns::kWheelAmount.mPrefix, GuidelinePatterns::kCombinatorSource.mPrefix})
    {
        for (auto it = BeginningWith(preset.mParameterValues, beginning);
             it != preset.mParameterValues.end() && StartsWith(it->first, beginning); ++it)
        {
            const std::string& name = it->first;
            const float value = it->second;
            // The presence of the name counts as a use; its value is not looked at.
            if (MatchesWholeLiterally(name, GuidelinePatterns::kWheelAmount))
                ++wheelUses;
            if (MatchesWholeLiterally(name, GuidelinePatterns::kSideChainSource) ||
                MatchesWholeLiterally(name, GuidelinePatterns::kCombinatorSource))
            {
                // Without a version the list length is unknown, so the value is not decoded and
                // adds no use.
                if (version == VersionKind::kMissing)
                    noVersion = true;
                else
                {
                    const int index = VessaroSourceIndex(value, version == VersionKind::kFrom);
                    // Indices 12 to 15 become macros 1 to 4: index 13 gives 13 - 12 + 1 = 2. Index
                    // 18 is the wheel, and other sources count for nothing.
                    if (index >= GC::kFirstMacroSource && index < GC::kFirstMacroSource + GC::kMacros)
                        ++macroUses[static_cast<std::size_t>(index - GC::kFirstMacroSource + 1)];
                    else if (index == GC::kWheelSource)
                        ++wheelUses;
                }
            }
            // Zero means the name is no macro amount. Another result is used directly as an index
            // and must therefore lie from 1 to kMacros.
            if (const int number = FindMacroAmountNumber(name); number != 0)
                ++macroUses[static_cast<std::size_t>(number)];
        }
    }
    // The effect slots are looked up, not read: a preset without them gains
    // nothing.
    const auto effectSelected = [&preset](const char* name)
    {
        const auto found = preset.mParameterValues.find(name);
        return found != preset.mParameterValues.end() && found->second > 0.0f;
    };
    const bool fx1 = effectSelected("FX1_ModuleType");
    const bool fx2 = effectSelected("FX2_ModuleType");

    if (noVersion)
    {
        GetLogger().Log("Preset Guideline", CLog::Error, "No Vessaro version in the preset");
        AddGuidelineFailure(errors, preset, "ERROR : No Vessaro version in the preset", presetIndex);
    }
    // Both limits are allowed: 2 and 8 pass, 1 and 9 warn.
    if (highlights < GC::kMinHighlights || highlights > GC::kMaxHighlights)
        AddGuidelineWarning(warnings, preset,
                            ": Invalid number (2-8) of highlighted parameters. Current: " +
                                std::to_string(highlights),
                            presetIndex);
    if (wheelUses == 0)
        AddGuidelineWarning(warnings, preset, ": Modwheel is not assigned", presetIndex);
    for (int m = 1; m <= GC::kMacros; ++m)
        if (macroUses[static_cast<std::size_t>(m)] == 0)
            AddGuidelineWarning(warnings, preset, ": Macro" + std::to_string(m) + " is not assigned",
                                presetIndex);
    if (!(fx1 && fx2))
        AddGuidelineWarning(warnings, preset, ": Invalid FX configuration", presetIndex);
}

// Wheel and effect findings go to errors, voice count findings to warnings. The voice part comes
// last because it may return early.
void CheckVoiceAndEffectSetup(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                              PresetData& preset, int32_t presetIndex)
{
    if (preset.mId.mName == "Default")
        return;
    bool wheelRouted = false;
    // The search ends at the first routed row. A row is routed when its amount differs from the
    // neutral 0.5 and its destination is not 0; one without the other does not count.
    for (int n = GC::kFirstWheelRow; n <= GC::kLastWheelRow && !wheelRouted; ++n)
    {
        const std::string row = std::to_string(n);
        wheelRouted = ReadPresetValue(preset, "ModMatrixAmount_Src8_Dest" + row) != GC::kUnusedWheelAmount &&
                      ReadPresetValue(preset, "ModMatrixDest" + row) != 0.0f;
    }
    if (!wheelRouted)
        AddGuidelineFailure(errors, preset, ": Modwheel is not assigned", presetIndex);
    // Type and bypass are tested separately, so one slot can yield two errors.
    for (int k = 1; k <= GC::kEffectSlots; ++k)
    {
        const std::string slot = std::to_string(k);
        if (ReadPresetValue(preset, "FX" + slot + "_ModuleType") == 0.0f)
            AddGuidelineFailure(errors, preset, ": No FX is selected on slot " + slot, presetIndex);
        if (ReadPresetValue(preset, "FX" + slot + "_Bypass") == 0.0f)
            AddGuidelineFailure(errors, preset, ": FX " + slot + " is bypassed", presetIndex);
    }
    // Adding 1 turns the zero-based step into a count: UnisonNb 0.375 scales to 3 and means 4
    // voices, Polyphony 0.125 scales to 1.25 and means 2.
    const int uni = StepIndex(ReadPresetValue(preset, "UnisonNb"), GC::kUnisonSteps) + 1;
    const int poly = StepIndex(ReadPresetValue(preset, "Polyphony"), GC::kPolyphonySteps) + 1;
    const float unisonOn = ReadPresetValue(preset, "UnisonOn");
    // Counts of 9 and 10 skip both voice warnings.
    if (poly > GC::kMaxCheckedPolyphony)
        return;
    // With uni 4 and poly 2 the suggested poly is 2 * 4 = 8.
    if (poly < uni)
        AddGuidelineWarning(warnings, preset,
                            "Uni = " + std::to_string(uni) + " and poly = " + std::to_string(poly) +
                                ". You should consider changing the poly to " + std::to_string(poly * uni),
                            presetIndex);
    // A switch value of exactly 0.5 still counts as off. This cannot coincide with the warning
    // above, which needs poly below uni.
    if (uni == 4 && poly == 4 && !(unisonOn > GC::kUnisonOnThreshold))
        AddGuidelineWarning(warnings, preset,
                            "Poly and unison are equal to 4. Maybe switch to 8/8 configuration", presetIndex);
}

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
