// The per-instrument content rules, case by case: what each rule set
// records (code and whole message, in order), what it repairs, and that a
// read adds the parameter it looked up at 0. Presets are made by our writer.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <set>

#include "RuleTestSupport.h"
#include "jucevelkarolib/src/sounddesign/rules/ContentChecks.h"
#include "jucevelkarolib/src/sounddesign/rules/GrantleModulationRules.h"
#include "jucevelkarolib/src/sounddesign/rules/GuidelineMessages.h"
#include "jucevelkarolib/src/sounddesign/rules/GuidelinePatterns.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"

namespace ContentRulesTest
{

using namespace Velkaro::JuceVelkaroLib::SoundDesign;
using namespace SoundDesignRulesTest;
using Values = std::map<std::string, float>;

// Builds a float from its exact bit pattern, so a case can sit one representable step beside a
// boundary. 7/47 rounds to 0x3E1882B9, so Bits(0x3E1882BA) is the next float above kCutoff. 20/27
// rounds to 0x3F3DA12F, and 0x3F3DA130 is the step after it. A short decimal literal would hide
// which side of the boundary is meant.
float Bits(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

// Encodes a macro mapping with PresetData's own writer, so the cases don't depend on the byte
// layout of the text. In the instrument 60 cases four mappings of -1 count as no assigned
// parameter, while a single 17 counts as one.
std::string Mapped(int32_t number)
{
    return PresetData::WriteHardwareMappedNumber(number);
}

// One row of the table below: the preset to build, the state of the run before the check, and what
// must hold after it. The defaults describe a non-template preset that yields no finding and no
// repair, so a row names only what differs. Designated initializers must follow declaration order,
// so moving a member here breaks the rows that name it.
struct RuleCase
{
    // Becomes the last part of the generated test name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* mName;
    uint32_t mInstrument;
    // Serves twice: as the preset's parameters before the check and as the base of the values
    // expected after it. A parameter given here must therefore come out unchanged unless mAfter
    // lists it too.
    Values mValues;
    std::map<std::string, std::string> mTexts = {};
    Findings mWarnings = {};
    // Kept apart from the warnings because the two containers are separate arguments of the check,
    // and a rule set may use both in one run. For instrument 14 a selector of no kind is code 30
    // among the warnings, while a kind selected twice is code 31 among the errors.
    Findings mErrors = {};
    // Values written by the rules (names the preset lacked included).
    Values mAfter = {};
    // The flag is both input and output of the check. A run that enters with true must leave with
    // true even if no rule applies, and for instrument 8 true on entry also suppresses the repair:
    // the LFO warning is still recorded, but no modulation slot is written.
    bool mModifiedBefore = false;
    bool mModifiedAfter = false;
    // Compared exactly: "Template" exempts a preset from the mod-wheel rule, "template" does not.
    // The exemption doesn't reach every rule, since instrument 4 still repairs a template without
    // sustain.
    std::string mType = "Keys";
    // Read by the instrument 22 cases that use a side chain. Empty means the preset has no
    // version, which is a single failure however many side chains are set. Versions compare piece
    // by piece: "1.10" comes after "1.2" because 10 is greater than 2, so its side chain stands
    // for macro 2 and macro 1 is reported as not assigned.
    std::string mVersion = "";
    // Names of the slots appended to the preset in this order. For instrument 26 the position
    // matters: an "Empty" at position 3 ends the count and gives no warning, while one at position
    // 5 leaves nine voices and does warn.
    std::vector<std::string> mSlotNames = {};
    std::map<std::string, std::vector<std::string>> mCharacteristics = {};
    // Matters beyond the message text: instrument 51 skips its rules for a preset named "Default",
    // which is why that one case sets it.
    std::string mPresetName = kPresetName;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of RuleCase. Without it a failing case would be printed as a dump of the struct's bytes instead
// of its name.
void PrintTo(const RuleCase& c, std::ostream* out)
{
    *out << c.mName;
}

class SoundDesignContentRules : public ::testing::TestWithParam<RuleCase>
{
};

// Builds the preset of the row, runs the whole dispatch once through CheckPresetContent, then
// compares findings, flag and parameters. The parameter comparison runs in both directions: each
// expected name must be there with its value, and each name not expected may be there only at 0.
TEST_P(SoundDesignContentRules, RecordAndRepairAsTheRuleSetSays)
{
    const RuleCase& c = GetParam();
    PresetData preset = MakePreset(c.mInstrument, c.mValues, c.mTexts);
    // These fields are filled in after MakePreset, which receives only the instrument, values and
    // texts. They must be set before the check, since the rules branch on type, version,
    // characteristics and name.
    preset.mId.mType = c.mType;
    preset.mId.mInstrumentVersion = c.mVersion;
    preset.mId.mCharacteristics = c.mCharacteristics;
    preset.mId.mName = c.mPresetName;
    for (const std::string& name : c.mSlotNames)
    {
        preset.mSlots.emplace_back();
        preset.mSlots.back().mName = name;
    }
    PresetCheckResultContainer errors;
    PresetCheckResultContainer warnings;
    // Starts from the row's value rather than false, so that cases can enter the check as if an
    // earlier preset of the run had already been repaired.
    bool modified = c.mModifiedBefore;
    const GuidelinePatterns patterns;
    // The index 7 is arbitrary but not 0, so a finding that lost its index and fell back to 0
    // would show up in the last loop.
    CheckPresetContent(errors, warnings, preset, 7, modified, patterns);

    EXPECT_EQ(AllFindings(warnings), c.mWarnings);
    EXPECT_EQ(AllFindings(errors), c.mErrors);
    EXPECT_EQ(modified, c.mModifiedAfter);
    // Overlays mAfter on the initial values. With MODULATION06_INPUT at 0.8 before and 8/15 in
    // mAfter, the map expects 8/15 for it, while MODULATION02_INPUT keeps its initial 0.8.
    Values expected = c.mValues;
    for (const auto& [name, value] : c.mAfter)
        expected[name] = value;
    for (const auto& [name, value] : expected)
    {
        const auto found = preset.mParameterValues.find(name);
        // Has to be an ASSERT: the next line dereferences the iterator, which would be undefined
        // behaviour at end().
        ASSERT_NE(found, preset.mParameterValues.end()) << name;
        // Exact float equality is intended. The expected values are written as the same kind of
        // fraction, such as 8.0f / 15.0f, so a repair that stores a neighbouring float fails here.
        EXPECT_EQ(found->second, value) << name;
    }
    // Covers the names that are neither in mValues nor in mAfter, which the loop above can't see.
    // A non-zero value there means a rule wrote something the row does not list. Zeros that belong
    // to a repair are still listed in mAfter, because only then is their presence demanded.
    for (const auto& [name, value] : preset.mParameterValues)
        if (expected.count(name) == 0)
            EXPECT_EQ(value, 0.0f) << name << ": only a read adds a name, and at 0";
    for (const auto* container : {&errors, &warnings})
        for (const auto& [code, list] : container->results)
            for (const auto& result : list)
                EXPECT_EQ(result.presetIndex, 7);
}

// Strings, maps and vectors at namespace scope are initialized in the order they are defined
// within this source file. The helpers that kCases uses have to stay above it, or the table would
// copy objects that are not yet constructed.
const std::string kWheel = "VST3_CtrlModWheel";

// Turns slot numbers into the source and destination parameters of instrument 13. {1, {kEnv1,
// kCutoff}} sets Voice1_ModSlot1_src to 11/27 and Voice1_ModSlot1_dest to 7/47. Values in more are
// kept unless a slot writes the same name. They can use up an envelope outside the slots, as
// Voice1_Lag_In = kEnv3 does in the case where all five are in use.
Values Grantle(std::initializer_list<std::pair<int, std::pair<float, float>>> slots, Values more = {})
{
    for (const auto& [slot, sourceAndDestination] : slots)
    {
        more["Voice1_ModSlot" + std::to_string(slot) + "_src"] = sourceAndDestination.first;
        more["Voice1_ModSlot" + std::to_string(slot) + "_dest"] = sourceAndDestination.second;
    }
    return more;
}

// Sources are steps of 1/27 and destinations steps of 1/47, written as float divisions to give the
// nearest float to each fraction. The five envelopes are the consecutive steps 11 to 15 and the
// first LFO follows at 16, so an error of one step turns envelope 5 into an LFO.
constexpr float kEnv1 = 11.0f / 27.0f;
constexpr float kEnv2 = 12.0f / 27.0f;
constexpr float kEnv3 = 13.0f / 27.0f;
constexpr float kEnv4 = 14.0f / 27.0f;
constexpr float kEnv5 = 15.0f / 27.0f;
// Not the only source that counts as an LFO: in the cases below the float one step above 20/27
// does too, while the float nearest to 20/27 does not.
constexpr float kLfo1 = 16.0f / 27.0f;
// The destination an LFO must reach for instrument 13, and the one the envelope repair writes. For
// the LFO a value one float step above it is still accepted.
constexpr float kCutoff = 7.0f / 47.0f;
// Enough for an envelope, since the rule asks for one on the filter's frequency or resonance, but
// not for an LFO, which has to reach the cutoff.
constexpr float kResonance = 8.0f / 47.0f;
// An envelope must also arrive here. Its absence is recorded as a failure and not repaired: with
// nothing set, the check writes an envelope to the cutoff and still reports VCA2.
constexpr float kVca2 = 10.0f / 47.0f;

// The nine values the instrument 13 repair writes for one envelope and one slot. EnvelopeRepair(3,
// 5) expects slot 5 to carry source 13/27, destination 7/47 and amount 0.5, and envelope 3 to get
// a decay of 26/63, an amp of 1 and zeros elsewhere. The zeros are listed so that the names must
// exist after the repair.
Values EnvelopeRepair(int envelope, int slot)
{
    const std::string e = "Voice1_Env" + std::to_string(envelope) + "_";
    const std::string s = "Voice1_ModSlot" + std::to_string(slot) + "_";
    const float sources[] = {kEnv1, kEnv2, kEnv3, kEnv4, kEnv5};
    // envelope counts from 1 and indexes an array of five, so only 1 to 5 may be passed; 0 or 6
    // would read outside it.
    return {{s + "src", sources[envelope - 1]},
            {s + "dest", kCutoff},
            {s + "amount", 0.5f},
            {e + "Delay", 0.0f},
            {e + "Attack", 0.0f},
            {e + "Decay", 26.0f / 63.0f},
            {e + "Sustain", 0.0f},
            {e + "Release", 0.0f},
            {e + "Amp", 1.0f}};
}

// Fills the source of slots 1 to 40 with 0.1, which is 2.7 steps of 1/27 and so none of the named
// envelopes or the LFO. Being non-zero is enough to occupy a slot. No envelope is in use, yet the
// repair has nowhere to put one and fails.
Values AllFortySlotsTaken()
{
    Values values;
    for (int i = 1; i <= 40; ++i)
        values["Voice1_ModSlot" + std::to_string(i) + "_src"] = 0.1f;
    return values;
}

// Sets the five effect selectors of instrument 14 over the on/off switches. In the reorder case
// the selectors 0.5, 0.75, 0, 0, 0.25 have active effects in slots 1, 2 and 5. The repair moves
// 0.25 to slot 3 and fills the rest with the unused kinds 0 and 1. If the kind at 1 is switched
// on, the reorder would activate an effect that was silent before, and the conversion is reported
// as failed.
Values Corvane(float fx1, float fx2, float fx3, float fx4, float fx5, Values switches)
{
    switches["FX 1"] = fx1;
    switches["FX 2"] = fx2;
    switches["FX 3"] = fx3;
    switches["FX 4"] = fx4;
    switches["FX 5"] = fx5;
    return switches;
}

const std::vector<std::string> kTenVoices(10, "Voice");

// Ten voices with the given positions replaced by "Empty". Positions count from 1, as in the case
// names, and must lie between 1 and 10 because the vector is indexed without a check. {9, 10}
// leaves exactly eight voices, the largest number that gives no warning.
std::vector<std::string> VoicesWithEmpty(std::initializer_list<int> empty)
{
    std::vector<std::string> slots = kTenVoices;
    for (const int position : empty)
        slots[static_cast<std::size_t>(position - 1)] = "Empty";
    return slots;
}

// One allowed style. The instrument 48 rules report a preset without any style as a failure, so
// each case about cutoffs, matrix or routing carries this to keep its expected errors empty.
// Styles are matched by case, and "dark" is rejected.
const std::map<std::string, std::vector<std::string>> kDark = {{"Styles", {"Dark"}}};

// An instrument 22 preset that passes, given two to eight highlights. The wheel and macro amounts
// are 0 on purpose: a macro counts as assigned because the parameter exists, whatever its value.
// The effect slots do depend on their value, and setting FX2_ModuleType to 0 makes the
// configuration invalid.
Values VessaroAllAssigned(Values more = {})
{
    Values values = {{"Modulations_1_MW_Amount", 0.0f},
                     {"Modulations_1_Macro 1_Amount", 0.0f},
                     {"Modulations_1_Macro 2_Amount", 0.0f},
                     {"Modulations_1_Macro 3_Amount", 0.0f},
                     {"Modulations_1_Macro 4_Amount", 0.0f},
                     {"FX1_ModuleType", 0.4f},
                     {"FX2_ModuleType", 0.4f}};
    // Assigns instead of inserting, because insert would keep the base value and an override such
    // as FX2_ModuleType = 0 would be lost without notice.
    for (const auto& entry : more)
        values[entry.first] = entry.second;
    return values;
}

// Two is the smallest accepted number of highlights, so the cases about macros, versions and
// effects get no highlight warning. The text values play no part in the count.
const std::map<std::string, std::string> kTwoHighlights = {{"Highlight_Cutoff", "x"},
                                                           {"Highlight_Drive", "y"}};

// Makes count highlight texts plus one key that resembles them but lacks the underscore. If the
// rule matched the bare word, Highlights(8) would count as nine and warn, and Highlights(1) would
// count as two and pass.
std::map<std::string, std::string> Highlights(int count)
{
    std::map<std::string, std::string> texts = {{"Highlighted", "not a highlight key"}};
    for (int i = 0; i < count; ++i)
        texts["Highlight_" + std::to_string(i)] = "x";
    return texts;
}

// An instrument 51 preset without findings, for cases that change one thing. FXn_Bypass at 1 means
// the effect is heard: an empty preset, where it reads 0, is reported as bypassed. Voice counts
// are derived from normalized values. UnisonNb 0.5 with Polyphony 0.25 is reported as 5 and 3,
// with 3 * 5 = 15 as the suggested polyphony. UnisonOn at 0.5 still counts as off.
Values Ensemble51(Values more)
{
    Values values = {{"ModMatrixAmount_Src8_Dest7", 0.8f},
                     {"ModMatrixDest7", 0.3f},
                     {"FX1_ModuleType", 0.2f},
                     {"FX2_ModuleType", 0.2f},
                     {"FX3_ModuleType", 0.2f},
                     {"FX1_Bypass", 1.0f},
                     {"FX2_Bypass", 1.0f},
                     {"FX3_Bypass", 1.0f}};
    for (const auto& entry : more)
        values[entry.first] = entry.second;
    return values;
}

// Findings are compared as whole messages, so spelling, spacing and punctuation in these texts are
// part of the expectation and must change together with the rules.
const std::string kVoicesWarning =
    "More than 8 Voices defined, cannot access all voices level in Brimsel (8 faders available)";
const std::string kCorvaneReorder = "FX 5 active will not be accessible on Brimsel - please reorder your fx";
// Any one of the four routes named here is enough. A VCO route needs a source and also a mix away
// from the neutral 0.5: source 1 with mix 0.3 passes, with mix 0.5 it warns. The repair then takes
// the first empty matrix slot and writes 7/8, 0.5 and 4/13. With all eight slots in use it records
// a failure and changes nothing.
const std::string kOstridWarning = "LFO not connected on modulation matrix / filter / vco1 / vco2";
const std::string kHarnelWarning = "LFO must be connected on CUTOFF on modulation matrix";

// Grouped by instrument number, which selects the rule set; 9 and 47 stand for instruments without
// one. Many rows come in pairs around a boundary. For instrument 48, cutoffs of 0.35 and 0.65 pass
// while 0.3 and 0.66 warn, and a routing level of 0.745 is close enough to 0.75 while 0.5 is not.
// Keep both sides of a pair when changing a limit. Several rows set a parameter only to silence an
// unrelated rule, such as TRAPPE_MODUL for instrument 3.
const RuleCase kCases[] = {
    // Dispatch and the shared mod-wheel rule.
    {.mName = "NoRuleSetTouchesNothing", .mInstrument = 9, .mValues = {{kWheel, 0.5f}}},
    {.mName = "RunFlagStaysSet",
     .mInstrument = 9,
     .mValues = {},
     .mModifiedBefore = true,
     .mModifiedAfter = true},
    {.mName = "ModWheelWarningPrintsSixDigits",
     .mInstrument = 7,
     .mValues = {{kWheel, 0.25f}},
     .mWarnings = {Warning(7, "Mod Wheel activated 0.250000")}},
    {.mName = "TemplateIsExempt", .mInstrument = 7, .mValues = {{kWheel, 0.25f}}, .mType = "Template"},
    {.mName = "TemplateExemptionIsCaseSensitive",
     .mInstrument = 7,
     .mValues = {{kWheel, 0.25f}},
     .mWarnings = {Warning(7, "Mod Wheel activated 0.250000")},
     .mType = "template"},
    {.mName = "MissingModWheelIsAddedAtZero", .mInstrument = 7, .mValues = {}, .mAfter = {{kWheel, 0.0f}}},

    // Instrument 3.
    {.mName = "HarnelWithoutModulation",
     .mInstrument = 3,
     .mValues = {},
     .mWarnings = {Warning(3, kHarnelWarning), Warning(3, "Modulation Matrix OFF")}},
    {.mName = "HarnelRepairsTheHighestFreeSlot",
     .mInstrument = 3,
     .mValues = {{"MODULATION02_INPUT", 0.8f}, {"MODULATION06_INPUT", 0.8f}, {"TRAPPE_MODUL", 1.0f}},
     .mWarnings = {Warning(3, kHarnelWarning + " (Slot 6 Available)")},
     .mAfter = {{"MODULATION06_INPUT", 8.0f / 15.0f},
                {"MODULATION06_AMOUNT", 0.5f},
                {"MODULATION06_OUTPUT", 11.0f / 35.0f}},
     .mModifiedAfter = true},
    {.mName = "HarnelNamesSlotOneWhenItIsTheFreeOne",
     .mInstrument = 3,
     .mValues = {{"MODULATION01_INPUT", 0.8f}, {"TRAPPE_MODUL", 1.0f}},
     .mWarnings = {Warning(3, kHarnelWarning + " (Slot 1 Available)")},
     .mAfter = {{"MODULATION01_INPUT", 8.0f / 15.0f},
                {"MODULATION01_AMOUNT", 0.5f},
                {"MODULATION01_OUTPUT", 11.0f / 35.0f}},
     .mModifiedAfter = true},
    {.mName = "HarnelLfoOnAnotherOutputDoesNotCount",
     .mInstrument = 3,
     .mValues = {{"MODULATION04_INPUT", 8.0f / 15.0f}, {"MODULATION04_OUTPUT", 0.2f}, {"TRAPPE_MODUL", 1.0f}},
     .mWarnings = {Warning(3, kHarnelWarning)}},
    {.mName = "HarnelRoutedReportsOnlyTheWheel",
     .mInstrument = 3,
     .mValues = {{"MODULATION01_INPUT", 8.0f / 15.0f},
                 {"MODULATION01_OUTPUT", 11.0f / 35.0f},
                 {"TRAPPE_MODUL", 1.0f},
                 {kWheel, 0.5f}},
     .mWarnings = {Warning(3, "Mod Wheel activated 0.500000")}},
    {.mName = "HarnelTemplate", .mInstrument = 3, .mValues = {}, .mType = "Template"},

    // Instrument 8.
    {.mName = "OstridNeutralMixIsNoModulation",
     .mInstrument = 8,
     .mValues = {{"VCO1 Modulation Source", 1.0f}, {"VCO1 Mix", 0.5f}},
     .mWarnings = {Warning(8, kOstridWarning)},
     .mAfter = {{"Modulation 1 Source", 0.875f},
                {"Modulation 1 Amount", 0.5f},
                {"Modulation 1 Destination", 4.0f / 13.0f}},
     .mModifiedAfter = true},
    {.mName = "OstridRepairsNothingOnceTheRunRepaired",
     .mInstrument = 8,
     .mValues = {},
     .mWarnings = {Warning(8, kOstridWarning)},
     .mModifiedBefore = true,
     .mModifiedAfter = true},
    {.mName = "OstridWithoutEmptySlotFails",
     .mInstrument = 8,
     .mValues = {{"Modulation 1 Source", 0.3f},
                 {"Modulation 2 Source", 0.3f},
                 {"Modulation 3 Source", 0.3f},
                 {"Modulation 4 Source", 0.3f},
                 {"Modulation 5 Source", 0.3f},
                 {"Modulation 6 Source", 0.3f},
                 {"Modulation 7 Source", 0.3f},
                 {"Modulation 8 Source", 0.3f}},
     .mWarnings = {Warning(8, kOstridWarning)},
     .mErrors = {Failure(8, "LFO not connected - no empty slot")}},
    {.mName = "OstridNeutralVco2MixIsNoModulation",
     .mInstrument = 8,
     .mValues = {{"VCO2 Modulation Source", 1.0f}, {"VCO2 Mix", 0.5f}},
     .mWarnings = {Warning(8, kOstridWarning)},
     .mAfter = {{"Modulation 1 Source", 0.875f},
                {"Modulation 1 Amount", 0.5f},
                {"Modulation 1 Destination", 4.0f / 13.0f}},
     .mModifiedAfter = true},
    {.mName = "OstridVco1Modulation",
     .mInstrument = 8,
     .mValues = {{"VCO1 Modulation Source", 1.0f}, {"VCO1 Mix", 0.3f}}},
    {.mName = "OstridVco2Modulation",
     .mInstrument = 8,
     .mValues = {{"VCO2 Modulation Source", 1.0f}, {"VCO2 Mix", 0.3f}}},
    {.mName = "OstridFilterModulation", .mInstrument = 8, .mValues = {{"VCF Modulation Source", 0.2f}}},
    {.mName = "OstridMatrixLfo", .mInstrument = 8, .mValues = {{"Modulation 5 Source", 1.0f}}},

    // Instrument 6.
    {.mName = "QuenbyMonoModeHasNoLfoRule", .mInstrument = 6, .mValues = {{"SYNTH_MODE", 0.0f}}},
    {.mName = "QuenbyRepairsTheFirstLine",
     .mInstrument = 6,
     .mValues = {{"SYNTH_MODE", 1.0f}, {kWheel, 0.5f}},
     .mWarnings = {Warning(6, "LFO not connected"), Warning(6, "Mod Wheel activated 0.500000")},
     .mAfter = {{"MATRIX_LINE_1", 64.0f}, {"MATRIX_AMOUNT1", 0.0f}},
     .mModifiedAfter = true},

    // Instrument 4.
    {.mName = "TyvaneSustainWithoutPedal",
     .mInstrument = 4,
     .mValues = {{"SUSTAIN_TIME", 0.3f}, {"ON_CHORUS", 1.0f}},
     .mWarnings = {Warning(4, "Sustain Time defined but Pedal not activated")}},
    {.mName = "TyvaneNoSustainIsRepairedEvenForTemplates",
     .mInstrument = 4,
     .mValues = {{"DEPTH_CHORUS", 0.5f}},
     .mWarnings = {Warning(4, "Sustain Time = 0, No Sustain Effect")},
     .mAfter = {{"SUSTAIN_TIME", 1.0f}, {"PEDALE_SUSTAIN_ON", 1.0f}},
     .mModifiedAfter = true,
     .mType = "Template"},
    {.mName = "TyvaneChorusOff",
     .mInstrument = 4,
     .mValues = {{"SUSTAIN_TIME", 0.3f}, {"PEDALE_SUSTAIN_ON", 1.0f}},
     .mWarnings = {Warning(4, "Chorus Off / Tremolo Off / Depth = 0. Set the depth to a value > 0 to improve "
                              "efficiency into Brimsel")}},

    // Instrument 5.
    {.mName = "EnvelopeAmountsLastOneCounts", .mInstrument = 5, .mValues = {{"AMOUNT_AM_EXP_VCA", 0.1f}}},
    {.mName = "EnvelopeAmountsEmpty",
     .mInstrument = 5,
     .mValues = {},
     .mWarnings = {Warning(5, "Amount ADSR empty")}},

    // Instrument 14.
    {.mName = "CorvaneAllFiveActive",
     .mInstrument = 14,
     .mValues = Corvane(0.5f, 0.75f, 0.0f, 0.25f, 1.0f,
                        {{"Chorus On/Off", 1.0f},
                         {"Delay On/Off", 1.0f},
                         {"Flanger On/Off", 1.0f},
                         {"Phaser On/Off", 1.0f},
                         {"Overdrive On/Off", 1.0f}}),
     .mWarnings = {Warning(14, "All slots active. Knob 5 will not be accessible on Brimsel")}},
    {.mName = "CorvaneReordersActiveEffectsFirst",
     .mInstrument = 14,
     .mValues = Corvane(0.5f, 0.75f, 0.0f, 0.0f, 0.25f,
                        {{"Chorus On/Off", 1.0f},
                         {"Delay On/Off", 1.0f},
                         {"Flanger On/Off", 0.0f},
                         {"Phaser On/Off", 1.0f}}),
     .mWarnings = {Warning(14, kCorvaneReorder)},
     .mAfter = {{"FX 1", 0.5f}, {"FX 2", 0.75f}, {"FX 3", 0.25f}, {"FX 4", 0.0f}, {"FX 5", 1.0f}},
     .mModifiedAfter = true},
    {.mName = "CorvaneReorderThatSwitchesOnAnotherEffectFails",
     .mInstrument = 14,
     .mValues = Corvane(0.5f, 0.75f, 0.0f, 0.0f, 0.25f,
                        {{"Chorus On/Off", 1.0f},
                         {"Delay On/Off", 1.0f},
                         {"Flanger On/Off", 0.0f},
                         {"Phaser On/Off", 1.0f},
                         {"Overdrive On/Off", 1.0f}}),
     .mWarnings = {Warning(14, kCorvaneReorder)},
     .mErrors = {Failure(14, "Conversion failed")},
     .mAfter = {{"FX 1", 0.5f}, {"FX 2", 0.75f}, {"FX 3", 0.25f}, {"FX 4", 0.0f}, {"FX 5", 1.0f}},
     .mModifiedAfter = true},
    {.mName = "CorvaneKindSelectedTwiceIsAnAlgorithmError",
     .mInstrument = 14,
     .mValues = Corvane(0.5f, 0.0f, 0.0f, 0.0f, 0.5f, {{"Chorus On/Off", 1.0f}}),
     .mWarnings = {Warning(14, kCorvaneReorder)},
     .mErrors = {{31, "[Corvane] Bright Keys"}}},
    {.mName = "CorvaneUnknownSelectorIsCode30",
     .mInstrument = 14,
     .mValues = Corvane(0.5f, 0.75f, 0.6f, 0.0f, 0.25f,
                        {{"Chorus On/Off", 1.0f}, {"Delay On/Off", 1.0f}, {"Phaser On/Off", 1.0f}}),
     .mWarnings = {Warning(14, kCorvaneReorder), {30, "[Corvane] Bright Keys"}},
     .mAfter = {{"FX 1", 0.5f}, {"FX 2", 0.75f}, {"FX 3", 0.25f}, {"FX 4", 0.0f}, {"FX 5", 1.0f}},
     .mModifiedAfter = true},

    // Instrument 12: both warnings name the bass volume.
    {.mName = "EnsembleBassWithoutVolume",
     .mInstrument = 12,
     .mValues = {{"Cello", 0.7f}},
     .mWarnings = {Warning(12,
                           "Some Bass instrument active but Bass Volume is 0 => disable Contrabass and Cello "
                           "and set Bass Volume to 0.5 for BS integration")},
     .mAfter = {{"Bass Volume", 0.5f}, {"Contrabass", 0.0f}, {"Cello", 0.0f}},
     .mModifiedAfter = true},
    {.mName = "EnsembleUpperWithoutVolume",
     .mInstrument = 12,
     .mValues = {{"Horn", 0.2f}},
     .mWarnings = {Warning(12,
                           "Some Upper instrument active but Bass Volume is 0 => disable Upper instrument "
                           "and set Upper Volume to 0.5 for BS integration")},
     .mAfter = {{"Upper Volume", 0.5f},
                {"Violin", 0.0f},
                {"Viola", 0.0f},
                {"Trumpet", 0.0f},
                {"Horn", 0.0f},
                {"Humana", 0.0f}},
     .mModifiedAfter = true},
    {.mName = "EnsembleWithVolumes",
     .mInstrument = 12,
     .mValues = {{"Cello", 0.7f}, {"Bass Volume", 0.3f}, {"Violin", 0.1f}, {"Upper Volume", 0.3f}}},

    // Instrument 28.
    {.mName = "PlenmarNeutralBandGetsDefaultQ",
     .mInstrument = 28,
     .mValues = {{"Equalizer Low Shelf Active", 1.0f},
                 {"Equalizer High Shelf Active", 1.0f},
                 {"Equalizer Band 1 Gain", 0.7f},
                 {"Equalizer Band 1 Active", 1.0f},
                 {"Equalizer Band 1 Q", 0.3f},
                 {"Equalizer Band 2 Gain", 0.5f},
                 {"Equalizer Band 2 Q", 0.3f},
                 {"Equalizer Band 3 Gain", 0.7f},
                 {"Equalizer Band 3 Active", 1.0f}},
     .mWarnings = {Warning(28, "Bad Equalizer Band 2 Q default value -> set to 0.1f")},
     .mAfter = {{"Equalizer Band 2 Q", 0.1f}},
     .mModifiedAfter = true},
    {.mName = "PlenmarShelvesOffAndBandsUnset",
     .mInstrument = 28,
     .mValues = {},
     .mWarnings = {Warning(28, "Equalizer Low Shelf Not Active"),
                   Warning(28, "Equalizer High Shelf Not Active"),
                   Warning(28, "Bad Equalizer Band 1 Q default value -> set to 0.1f"),
                   Warning(28, "Bad Equalizer Band 2 Q default value -> set to 0.1f"),
                   Warning(28, "Bad Equalizer Band 3 Q default value -> set to 0.1f")},
     .mAfter = {{"Equalizer Low Shelf Active", 1.0f},
                {"Equalizer Low Shelf Gain", 0.5f},
                {"Equalizer High Shelf Active", 1.0f},
                {"Equalizer High Shelf Gain", 0.5f},
                {"Equalizer Band 1 Q", 0.1f},
                {"Equalizer Band 2 Q", 0.1f},
                {"Equalizer Band 3 Q", 0.1f}},
     .mModifiedAfter = true},

    // Instrument 59.
    {.mName = "StereoPanInTheFirstPedal",
     .mInstrument = 59,
     .mValues = {{"Stompbay_Pedal1_ModuleType", 0.6f}}},
    {.mName = "StereoPanInTheLastPedal",
     .mInstrument = 59,
     .mValues = {{"Stompbay_Pedal4_ModuleType", 0.6f}}},
    {.mName = "NoStereoPan",
     .mInstrument = 59,
     .mValues = {{"Stompbay_Pedal2_ModuleType", 0.5f}},
     .mWarnings = {Warning(59, "No Stereo Pan defined as FW (needed for macro Movement")}},

    // Instrument 26: a gap in the first four ends the count at slot 5.
    {.mName = "DelvixGapInTheFirstFourEndsTheCount",
     .mInstrument = 26,
     .mValues = {},
     .mSlotNames = VoicesWithEmpty({3})},
    {.mName = "DelvixGapAfterTheFirstFourCountsOn",
     .mInstrument = 26,
     .mValues = {},
     .mWarnings = {Warning(26, kVoicesWarning)},
     .mSlotNames = VoicesWithEmpty({5})},
    {.mName = "DelvixEightVoices", .mInstrument = 26, .mValues = {}, .mSlotNames = VoicesWithEmpty({9, 10})},
    {.mName = "DelvixTenVoices",
     .mInstrument = 26,
     .mValues = {},
     .mWarnings = {Warning(26, kVoicesWarning)},
     .mSlotNames = kTenVoices},
    {.mName = "DelvixNeedsTenSlots",
     .mInstrument = 26,
     .mValues = {},
     .mSlotNames = std::vector<std::string>(9, "Voice")},

    // Instrument 25.
    {.mName = "DefaultMacroNameCutAtNul",
     .mInstrument = 25,
     .mValues = {},
     .mTexts = {{"Macro 3 Name", std::string("Carr Env RM\0\0", 13)}},
     .mWarnings = {Warning(25,
                           "Default Macro. Probably no real effect => please make sure the macros are well "
                           "connected and update the name to what the macro do")}},
    {.mName = "DefaultFourthMacroName",
     .mInstrument = 25,
     .mValues = {},
     .mTexts = {{"Macro 3 Name", "Carr Env"}, {"Macro 4 Name", "Mods Env RM"}},
     .mWarnings = {Warning(25,
                           "Default Macro. Probably no real effect => please make sure the macros are well "
                           "connected and update the name to what the macro do")}},
    {.mName = "OwnMacroNames",
     .mInstrument = 25,
     .mValues = {},
     .mTexts = {{"Macro 3 Name", "Carr Env"}, {"Macro 4 Name", "Mods Env RM2"}}},

    // Instrument 60.
    {.mName = "BrimselMacroNamesAndMappings",
     .mInstrument = 60,
     .mValues = {},
     .mTexts = {{"__Macro2_Name", std::string("Cutoff\0\0", 8)},
                {"Macro2_Mapped1", Mapped(-1)},
                {"Macro2_Mapped2", Mapped(-1)},
                {"Macro2_Mapped3", Mapped(-1)},
                {"Macro2_Mapped4", Mapped(-1)},
                {"Macro3_Mapped2", Mapped(17)}},
     .mWarnings = {Warning(60, "Macro 2 has a defined name but no assigned paramaters"),
                   Warning(60, "Macro 3 has an empty name but has defined assigned paramaters")}},
    {.mName = "BrimselNulNameAndShortMappingMapNothing",
     .mInstrument = 60,
     .mValues = {},
     .mTexts = {{"__Macro1_Name", std::string("\0\0", 2)}, {"Macro1_Mapped1", std::string("\x11\0", 2)}}},

    // Instrument 22.
    {.mName = "VessaroEmptyPreset",
     .mInstrument = 22,
     .mValues = {},
     .mWarnings = {Warning(22, ": Invalid number (2-8) of highlighted parameters. Current: 0"),
                   Warning(22, ": Modwheel is not assigned"), Warning(22, ": Macro1 is not assigned"),
                   Warning(22, ": Macro2 is not assigned"), Warning(22, ": Macro3 is not assigned"),
                   Warning(22, ": Macro4 is not assigned"), Warning(22, ": Invalid FX configuration")}},
    {.mName = "VessaroAllAssigned",
     .mInstrument = 22,
     .mValues = VessaroAllAssigned(),
     .mTexts = kTwoHighlights},
    {.mName = "VessaroSideChainBeforeVersion12IsMacro1",
     .mInstrument = 22,
     .mValues = {{"Modulations_3_SideChain", 0.5f},
                 {"Modulations_1_MW_Amount", 0.0f},
                 {"Modulations_1_Macro 2_Amount", 0.0f},
                 {"Modulations_1_Macro 3_Amount", 0.0f},
                 {"Modulations_1_Macro 4_Amount", 0.0f},
                 {"FX1_ModuleType", 0.4f},
                 {"FX2_ModuleType", 0.4f}},
     .mTexts = kTwoHighlights,
     .mVersion = "1.1.5"},
    {.mName = "VessaroSideChainFromVersion12IsMacro2",
     .mInstrument = 22,
     .mValues = {{"Modulations_3_SideChain", 0.5f},
                 {"Modulations_1_MW_Amount", 0.0f},
                 {"Modulations_1_Macro 1_Amount", 0.0f},
                 {"Modulations_1_Macro 3_Amount", 0.0f},
                 {"Modulations_1_Macro 4_Amount", 0.0f},
                 {"FX1_ModuleType", 0.4f},
                 {"FX2_ModuleType", 0.4f}},
     .mTexts = kTwoHighlights,
     .mVersion = "1.2.0"},
    {.mName = "VessaroVersionsCompareByPieces",
     .mInstrument = 22,
     .mValues = {{"Modulations_3_SideChain", 0.5f},
                 {"Modulations_1_MW_Amount", 0.0f},
                 {"Modulations_1_Macro 3_Amount", 0.0f},
                 {"Modulations_1_Macro 4_Amount", 0.0f},
                 {"FX1_ModuleType", 0.4f},
                 {"FX2_ModuleType", 0.4f}},
     .mTexts = kTwoHighlights,
     .mWarnings = {Warning(22, ": Macro1 is not assigned")},
     .mVersion = "1.10"},
    {.mName = "VessaroSideChainCanBeTheWheel",
     .mInstrument = 22,
     .mValues = {{"Combinate2_Source", 0.7f},
                 {"Modulations_1_Macro 1_Amount", 0.0f},
                 {"Modulations_1_Macro 2_Amount", 0.0f},
                 {"Modulations_1_Macro 3_Amount", 0.0f},
                 {"Modulations_1_Macro 4_Amount", 0.0f},
                 {"FX1_ModuleType", 0.4f},
                 {"FX2_ModuleType", 0.4f}},
     .mTexts = kTwoHighlights,
     .mVersion = "1.2"},
    {.mName = "VessaroMissingVersionFailsOnce",
     .mInstrument = 22,
     .mValues = VessaroAllAssigned(
         {{"Modulations_1_SideChain", 0.5f}, {"Modulations_2_SideChain", 0.5f}, {"Combinate1_Source", 0.5f}}),
     .mTexts = kTwoHighlights,
     .mErrors = {Failure(22, "ERROR : No Vessaro version in the preset")}},
    {.mName = "VessaroOneEffectSlot",
     .mInstrument = 22,
     .mValues = VessaroAllAssigned({{"FX2_ModuleType", 0.0f}}),
     .mTexts = kTwoHighlights,
     .mWarnings = {Warning(22, ": Invalid FX configuration")}},

    {.mName = "VessaroOneHighlight",
     .mInstrument = 22,
     .mValues = VessaroAllAssigned(),
     .mTexts = Highlights(1),
     .mWarnings = {Warning(22, ": Invalid number (2-8) of highlighted parameters. Current: 1")}},
    {.mName = "VessaroEightHighlights",
     .mInstrument = 22,
     .mValues = VessaroAllAssigned(),
     .mTexts = Highlights(8)},
    {.mName = "VessaroNineHighlights",
     .mInstrument = 22,
     .mValues = VessaroAllAssigned(),
     .mTexts = Highlights(9),
     .mWarnings = {Warning(22, ": Invalid number (2-8) of highlighted parameters. Current: 9")}},

    // Instrument 51.
    {.mName = "VoiceSetupDefaultIsExempt", .mInstrument = 51, .mValues = {}, .mPresetName = "Default"},
    {.mName = "VoiceSetupNothingSet",
     .mInstrument = 51,
     .mValues = {},
     .mErrors = {Failure(51, ": Modwheel is not assigned"), Failure(51, ": No FX is selected on slot 1"),
                 Failure(51, ": FX 1 is bypassed"), Failure(51, ": No FX is selected on slot 2"),
                 Failure(51, ": FX 2 is bypassed"), Failure(51, ": No FX is selected on slot 3"),
                 Failure(51, ": FX 3 is bypassed")}},
    {.mName = "VoiceSetupUnusedWheelAmount",
     .mInstrument = 51,
     .mValues = Ensemble51({{"ModMatrixAmount_Src8_Dest7", 0.5f}}),
     .mErrors = {Failure(51, ": Modwheel is not assigned")}},
    {.mName = "VoiceSetupFewerVoicesThanUnison",
     .mInstrument = 51,
     .mValues = Ensemble51({{"UnisonNb", 0.5f}, {"Polyphony", 0.25f}}),
     .mWarnings = {Warning(51, "Uni = 5 and poly = 3. You should consider changing the poly to 15")}},
    {.mName = "VoiceSetupFourByFour",
     .mInstrument = 51,
     .mValues = Ensemble51({{"UnisonNb", 0.4f}, {"Polyphony", 0.35f}, {"UnisonOn", 0.0f}}),
     .mWarnings = {Warning(51, "Poly and unison are equal to 4. Maybe switch to 8/8 configuration")}},
    {.mName = "VoiceSetupFourByFourWithUnisonOn",
     .mInstrument = 51,
     .mValues = Ensemble51({{"UnisonNb", 0.4f}, {"Polyphony", 0.35f}, {"UnisonOn", 1.0f}})},
    {.mName = "VoiceSetupFourByFourWithUnisonHalfOn",
     .mInstrument = 51,
     .mValues = Ensemble51({{"UnisonNb", 0.4f}, {"Polyphony", 0.35f}, {"UnisonOn", 0.5f}}),
     .mWarnings = {Warning(51, "Poly and unison are equal to 4. Maybe switch to 8/8 configuration")}},
    {.mName = "VoiceSetupFullPolyphony",
     .mInstrument = 51,
     .mValues = Ensemble51({{"UnisonNb", 0.5f}, {"Polyphony", 1.0f}})},

    // Instrument 13.
    {.mName = "GrantleWithoutModulation",
     .mInstrument = 13,
     .mValues = {},
     .mWarnings = {Warning(13, "No Envelope assigned to filter"),
                   Warning(13, "No LFO as input of CUTOFF on modulation")},
     .mErrors = {Failure(13, "No Env mapped on VCA2")},
     .mAfter = EnvelopeRepair(1, 1),
     .mModifiedAfter = true},
    {.mName = "GrantleEnvelopeOnResonance",
     .mInstrument = 13,
     .mValues = Grantle({{1, {kEnv1, kResonance}}, {2, {kEnv2, kVca2}}, {3, {kLfo1, kCutoff}}})},
    {.mName = "GrantleLfoOnResonanceIsNoCutoffLfo",
     .mInstrument = 13,
     .mValues = Grantle({{1, {kEnv1, kCutoff}}, {2, {kEnv2, kVca2}}, {3, {kLfo1, kResonance}}}),
     .mWarnings = {Warning(13, "No LFO as input of CUTOFF on modulation")}},
    {.mName = "GrantleDestinationOneStepOffIsNearForLfoOnly",
     .mInstrument = 13,
     .mValues = Grantle({{1, {kLfo1, Bits(0x3E1882BA)}}, {2, {kEnv2, kVca2}}}),
     .mWarnings = {Warning(13, "No Envelope assigned to filter")},
     .mAfter = EnvelopeRepair(1, 3),
     .mModifiedAfter = true},
    {.mName = "GrantleEveryEnvelopeUsed",
     .mInstrument = 13,
     .mValues = Grantle({{1, {kEnv1, 0.9f}}, {2, {kEnv2, 0.9f}}, {3, {kEnv4, 0.9f}}, {4, {kEnv5, 0.9f}}},
                        {{"Voice1_Lag_In", kEnv3}}),
     .mWarnings = {Warning(13, "No Envelope assigned to filter"),
                   Warning(13, "No LFO as input of CUTOFF on modulation")},
     .mErrors = {Failure(13, "No Env mapped on Filter Freq/Res - no Env available"),
                 Failure(13, "No Env mapped on VCA2")}},
    {.mName = "GrantleNoFreeSlot",
     .mInstrument = 13,
     .mValues = AllFortySlotsTaken(),
     .mWarnings = {Warning(13, "No Envelope assigned to filter"),
                   Warning(13, "No LFO as input of CUTOFF on modulation")},
     .mErrors = {Failure(13, "No Env mapped on Filter Freq/Res - no Env available"),
                 Failure(13, "No Env mapped on VCA2")}},
    {.mName = "GrantleFirstUnusedEnvelopeIntoTheFirstFreeSlot",
     .mInstrument = 13,
     .mValues = Grantle({{1, {kEnv1, 0.9f}}, {2, {kEnv2, kVca2}}, {3, {0.1f, 0.0f}}, {4, {kLfo1, kCutoff}}}),
     .mWarnings = {Warning(13, "No Envelope assigned to filter")},
     .mAfter = EnvelopeRepair(3, 5),
     .mModifiedAfter = true},
    {.mName = "GrantleNearestTo20Over27IsNoLfo",
     .mInstrument = 13,
     .mValues = Grantle({{1, {kEnv1, kCutoff}}, {2, {kEnv2, kVca2}}, {3, {Bits(0x3F3DA12F), kCutoff}}}),
     .mWarnings = {Warning(13, "No LFO as input of CUTOFF on modulation")}},
    {.mName = "GrantleOneStepAbove20Over27IsAnLfo",
     .mInstrument = 13,
     .mValues = Grantle({{1, {kEnv1, kCutoff}}, {2, {kEnv2, kVca2}}, {3, {Bits(0x3F3DA130), kCutoff}}})},

    // Instrument 48.
    {.mName = "DualFilterCutoffsAtTheBounds",
     .mInstrument = 48,
     .mValues = {{"Vcfs_MasterCutoff_A", 0.35f}, {"Vcfs_MasterCutoff_B", 0.65f}},
     .mCharacteristics = kDark},
    {.mName = "DualFilterCutoffOutside",
     .mInstrument = 48,
     .mValues = {{"Vcfs_MasterCutoff_A", 0.3f}},
     .mWarnings = {Warning(48, "Vcfs_MasterCutoff_A is not around 0.5 (Value :  0.300000)")},
     .mCharacteristics = kDark},
    {.mName = "DualFilterSecondCutoffAbove",
     .mInstrument = 48,
     .mValues = {{"Vcfs_MasterCutoff_A", 0.5f}, {"Vcfs_MasterCutoff_B", 0.66f}},
     .mWarnings = {Warning(48, "Vcfs_MasterCutoff_B is not around 0.5 (Value :  0.660000)")},
     .mCharacteristics = kDark},
    {.mName = "DualFilterWheelSourceAlsoServesAxisX",
     .mInstrument = 48,
     .mValues = {{"ModWheel_Dest", 0.0f}, {"Matrix_ConnectionMap_5", 0.5703125f}},
     .mCharacteristics = kDark},
    {.mName = "DualFilterUnusedConnection",
     .mInstrument = 48,
     .mValues = {{"ModWheel_Dest", 0.0f}, {"Matrix_ConnectionMap_5", 0.4999f}},
     .mWarnings = {Warning(48, "Wheel destination is Matrix but no modulation is using this source")},
     .mCharacteristics = kDark},
    {.mName = "DualFilterAllAxesUnused",
     .mInstrument = 48,
     .mValues = {{"MorphCtrl_Dest", 0.0f}},
     .mWarnings = {Warning(48, "Zephrin destination is Matrix but modulation source X is unused"),
                   Warning(48, "Zephrin destination is Matrix but modulation source Y is unused"),
                   Warning(48, "Zephrin destination is Matrix but modulation source Z is unused")},
     .mCharacteristics = kDark},
    {.mName = "DualFilterRoutingLevels",
     .mInstrument = 48,
     .mValues = {{"Mixer_Vco1_ToSallen_A", 0.25f},
                 {"Mixer_Vco2_ToSallen_A", 0.745f},
                 {"Mixer_Noise_ToSallen_B", 0.5f}},
     .mWarnings = {Warning(48,
                           "Mixer_Noise_ToSallen_B is not at 0.25 or 0.75 (Which are actually 0 and 1). Osc "
                           "should be fully or not routed to filters. (Value : 0.500000)")},
     .mCharacteristics = kDark},
    {.mName = "DualFilterRoutingPair",
     .mInstrument = 48,
     .mValues = {{"Mixer_Vco1_ToSallen_A", 0.25f}, {"Mixer_Vco1_ToLadder_A", 0.0f}},
     .mWarnings = {Warning(48, "VCO1, VCO2 And Noise should be fully routed to at least one filter "
                               "(Mixer_Vco1_ToSallen_A = 0.250000, Mixer_Vco1_ToLadder_A = 0.000000)")},
     .mCharacteristics = kDark},
    {.mName = "DualFilterRoutingPairSecondAtTheBound",
     .mInstrument = 48,
     .mValues = {{"Mixer_Vco2_ToSallen_B", 0.0f}, {"Mixer_Vco2_ToLadder_B", 0.25f}},
     .mWarnings = {Warning(48, "VCO1, VCO2 And Noise should be fully routed to at least one filter "
                               "(Mixer_Vco2_ToSallen_B = 0.000000, Mixer_Vco2_ToLadder_B = 0.250000)")},
     .mCharacteristics = kDark},
    // Only a destination of 0 is the matrix.
    {.mName = "DualFilterWheelElsewhere",
     .mInstrument = 48,
     .mValues = {{"ModWheel_Dest", 0.5f}, {"MorphCtrl_Dest", 1.0f}},
     .mCharacteristics = kDark},
    {.mName = "DualFilterStyles",
     .mInstrument = 48,
     .mValues = {},
     .mErrors = {Failure(48, "'House' is not an allowed style"),
                 Failure(48, "'dark' is not an allowed style"), Failure(48, "'' is not an allowed style")},
     .mCharacteristics = {{"Genres", {"House"}}, {"Styles", {"Dark", "dark", ""}}}},
    {.mName = "DualFilterNoStyle",
     .mInstrument = 48,
     .mValues = {},
     .mErrors = {Failure(48, "No selected style")}},
    {.mName = "DualFilterRulesOnlyForTheirInstrument",
     .mInstrument = 47,
     .mValues = {{"Vcfs_MasterCutoff_A", 0.3f}, {"MorphCtrl_Dest", 0.0f}}},
};

// The lambda supplies the test names, so a failing case can be run alone with a filter on its
// name. Without it the cases would be numbered, and a new row would shift the numbers of those
// after it.
INSTANTIATE_TEST_SUITE_P(Cases, SoundDesignContentRules, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return info.param.mName; });

// Each finding carries its own copy of the preset, taken when the finding is recorded.
// TRAPPE_MODUL is left unset to get a second warning, which is recorded after the repair. The two
// copies therefore show slot 2 before and after it.
TEST(SoundDesignContentRuleOrder, AWarningThatAnnouncesARepairHoldsThePresetBeforeIt)
{
    PresetData preset = MakePreset(3, {{"MODULATION02_INPUT", 0.8f}});
    PresetCheckResultContainer errors;
    PresetCheckResultContainer warnings;
    bool modified = false;
    CheckPresetContent(errors, warnings, preset, 0, modified, GuidelinePatterns());
    // Guideline findings are stored under code 10, in the order they were recorded. The size is
    // asserted next because both elements are indexed below.
    const auto& list = warnings.results.at(10);
    ASSERT_EQ(list.size(), 2u);
    // The output of slot 2 has not even been looked up when the first warning is recorded: its
    // input is 0.8 and not the LFO's 8/15. A read would have added the name at 0.
    EXPECT_EQ(list[0].preset.mParameterValues.count("MODULATION02_OUTPUT"), 0u);
    EXPECT_EQ(list[0].preset.mParameterValues.at("MODULATION02_INPUT"), 0.8f);
    EXPECT_EQ(list[1].preset.mParameterValues.at("MODULATION02_INPUT"), 8.0f / 15.0f);
    EXPECT_EQ(list[1].preset.mParameterValues.at("MODULATION02_OUTPUT"), 11.0f / 35.0f);
}

// A read adds what it looked up at 0: the preset gains exactly those names,
// and a finding recorded after the read holds them in its copy.
TEST(SoundDesignContentReads, APresetGainsEveryNameARuleLookedUpAtZero)
{
    // Unlike RuleCase, mAfter is the complete parameter map after the check and not a list of
    // changes, so an additional name fails the comparison.
    struct Case
    {
        const char* mName;
        uint32_t mInstrument;
        Values mValues;
        std::string mType;
        Values mAfter;
    };
    // The last two rows show that a condition stops reading once it is decided. With Contrabass at
    // 0.5 the bass group is already active, so Cello is not looked up and does not appear. With
    // nothing playing, all names of both groups and both volumes are read and added at 0.
    const Case cases[] = {
        {"NoRuleSetLooksNothingUp", 9, {{kWheel, 0.5f}}, "Keys", {{kWheel, 0.5f}}},
        {"NoRuleSetAddsNothing", 9, {}, "Keys", {}},
        {"ModWheelRuleAddsTheWheel", 7, {}, "Keys", {{kWheel, 0.0f}}},
        {"TemplateLooksNothingUp", 7, {}, "Template", {}},
        {"SetWheelIsKept", 7, {{kWheel, 0.25f}}, "Keys", {{kWheel, 0.25f}}},
        {"VessaroLooksUpTheEffectSlotsWithoutAddingThem", 22, {}, "Keys", {}},
        {"EnsembleVolumesAreReadWhenNothingPlays",
         12,
         {},
         "Keys",
         {{"Contrabass", 0.0f},
          {"Cello", 0.0f},
          {"Bass Volume", 0.0f},
          {"Violin", 0.0f},
          {"Viola", 0.0f},
          {"Trumpet", 0.0f},
          {"Humana", 0.0f},
          {"Horn", 0.0f},
          {"Upper Volume", 0.0f}}},
        {"EnsembleCelloIsReadOnlyWithoutContrabass",
         12,
         {{"Contrabass", 0.5f}, {"Bass Volume", 0.3f}, {"Violin", 0.5f}, {"Upper Volume", 0.3f}},
         "Keys",
         {{"Contrabass", 0.5f}, {"Bass Volume", 0.3f}, {"Violin", 0.5f}, {"Upper Volume", 0.3f}}},
    };
    for (const Case& c : cases)
    {
        PresetData preset = MakePreset(c.mInstrument, c.mValues);
        preset.mId.mType = c.mType;
        PresetCheckResultContainer errors;
        PresetCheckResultContainer warnings;
        bool modified = false;
        CheckPresetContent(errors, warnings, preset, 0, modified, GuidelinePatterns());
        // Comparing whole maps catches a name added without need as well as one that was not read.
        EXPECT_EQ(preset.mParameterValues, c.mAfter) << c.mName;
        // The flag reports repairs, not growth of the map. A check that only adds names at 0 must
        // leave it false.
        EXPECT_FALSE(modified) << c.mName << ": an added name is no repair";
    }

    // The Harnel rules read every slot's input before they warn: the
    // warning's copy holds them, at 0 where the preset lacked them.
    PresetData preset = MakePreset(3, {{"MODULATION02_INPUT", 0.8f}});
    PresetCheckResultContainer errors;
    PresetCheckResultContainer warnings;
    bool modified = false;
    CheckPresetContent(errors, warnings, preset, 0, modified, GuidelinePatterns());
    const auto& list = warnings.results.at(10);
    // Stops the test here if nothing was recorded, since the next line takes the first element.
    ASSERT_FALSE(list.empty());
    const auto& copy = list[0].preset.mParameterValues;
    // Asserts the name before at(), which would throw and hide the reason for the failure.
    ASSERT_EQ(copy.count("MODULATION01_INPUT"), 1u);
    EXPECT_EQ(copy.at("MODULATION01_INPUT"), 0.0f);
    // Still 0.8, although the repair later writes 8/15 to this slot: the copy dates from before
    // the write.
    EXPECT_EQ(copy.at("MODULATION02_INPUT"), 0.8f);
}

// A voice past the first four after a gap among them is logged (and ends
// the count); a gap that only a later gap follows is not.
TEST(SoundDesignContentRuleOrder, AGapInTheFirstFourVoicesIsLoggedOnceAVoiceFollowsPastThem)
{
    // With a gap at 3 or 4, position 5 holds a voice and the notice is due. With {2, 5}, position
    // 5 is empty as well and nothing is logged, although 6 to 10 hold voices. With {5} the first
    // four are complete, so there is no gap to report.
    const struct
    {
        std::initializer_list<int> empty;
        bool logged;
    } cases[] = {
        {{3}, true},
        {{4}, true},
        {{2, 5}, false},
        {{5}, false},
    };
    for (const auto& c : cases)
    {
        // A new directory and capture for each case, so a line logged by one cannot satisfy the
        // next. The directory is declared first because destruction runs in reverse: the capture
        // ends before the directory it was given.
        Velkaro::Testing::TempRoot logRoot;
        Velkaro::Testing::LogCapture log(logRoot.GetPath(), "LogInRelease 1\ncommon debug\n");
        PresetData preset = MakePreset(26);
        for (const std::string& name : VoicesWithEmpty(c.empty))
        {
            preset.mSlots.emplace_back();
            preset.mSlots.back().mName = name;
        }
        PresetCheckResultContainer errors;
        PresetCheckResultContainer warnings;
        bool modified = false;
        const GuidelinePatterns patterns;
        CheckPresetContent(errors, warnings, preset, 7, modified, patterns);
        // The notice is looked for in the log only. It uses the wording of a failure but is not
        // recorded as a finding: the table case with the gap at position 3 expects both containers
        // empty. A failing comparison prints the first empty position to identify the case.
        EXPECT_EQ(
            log.Contains("common", "warning",
                         std::string("[Delvix] ") + kPresetName +
                             " (failed). There is an empty slot on the 4 first slot, but more than 4 slot "
                             "defined."),
            c.logged)
            << *c.empty.begin();
    }
}

// The repair of instrument 13 is logged with its own tag, naming the
// envelope and the slot it chose; a preset it leaves alone logs nothing.
TEST(SoundDesignContentRuleOrder, TheEnvelopeRepairIsLoggedWithTheEnvelopeAndSlotItChose)
{
    // Ends just before the envelope number, so the same text completes the expected lines and also
    // serves to show that no repair line of any kind was logged.
    const std::string prefix = std::string("[Grantle] ") + kPresetName + " (failed). Assign unused Env ";
    // In the second case envelopes 1 and 2 are sources of slots 1 and 2, which leaves 3 as the
    // first unused. Slot 3 is taken by its source of 0.1 even though its destination is 0, and
    // slot 4 holds the LFO, so the repair goes to slot 5. An empty line means that no repair is
    // expected.
    const struct
    {
        const char* what;
        Values values;
        std::string line;
    } cases[] = {
        {"nothing set", {}, prefix + "1 to Filter Freq on modulation slot 1"},
        {"envelopes 1 and 2 used, slots 1 to 4 taken",
         Grantle({{1, {kEnv1, 0.9f}}, {2, {kEnv2, kVca2}}, {3, {0.1f, 0.0f}}, {4, {kLfo1, kCutoff}}}),
         prefix + "3 to Filter Freq on modulation slot 5"},
        {"an envelope on the filter already", Grantle({{1, {kEnv1, kCutoff}}}), ""},
    };
    for (const auto& c : cases)
    {
        Velkaro::Testing::TempRoot logRoot;
        Velkaro::Testing::LogCapture log(logRoot.GetPath(), "LogInRelease 1\ncommon debug\n");
        PresetData preset = MakePreset(13, c.values);
        PresetCheckResultContainer errors;
        PresetCheckResultContainer warnings;
        bool modified = false;
        // Calls the rule set directly instead of going through the dispatch, so only the
        // instrument 13 rules can have written to this log.
        CheckGrantleModulationSlots(errors, warnings, preset, 7, modified);
        if (!c.line.empty())
            EXPECT_TRUE(log.Contains("common", "warning", c.line)) << c.what;
        // Checked in each case, in both directions: the prefix must appear exactly when a repair
        // is expected, and the flag must agree with it.
        EXPECT_EQ(log.Contains("common", "warning", prefix), !c.line.empty()) << c.what;
        EXPECT_EQ(modified, !c.line.empty()) << c.what;
    }
}

// An instrument number beyond the name table must give empty brackets and not read past the table.
// The empty message shows what the functions add themselves: the separator or "(failed).", and the
// closing period. Both go into one container to show that their wording differs while the code,
// 10, is the same.
TEST(SoundDesignContentRuleOrder, InstrumentPast66IsTaggedEmpty)
{
    PresetData preset = MakePreset(67);
    PresetCheckResultContainer warnings;
    AddGuidelineWarning(warnings, preset, "", 0);
    AddGuidelineFailure(warnings, preset, "", 0);
    EXPECT_EQ(AllFindings(warnings),
              (Findings{{10, "[] Bright Keys - ."}, {10, "[] Bright Keys (failed). ."}}));
}

// A finding names the preset's instrument by its table name and the preset,
// and is logged as a warning and recorded as a guideline at the preset's
// place in the pack, whichever container it goes to.
TEST(SoundDesignGuidelineMessages, AFindingIsWordedLoggedAndRecordedAtThePresetsIndex)
{
    // The two functions share one signature, so a plain function pointer lets both run through the
    // same checks. Changing the parameters of only one of them stops this table from compiling.
    struct Case
    {
        const char* label;
        void (*add)(PresetCheckResultContainer&, const PresetData&, const std::string&, int32_t);
        std::string message;
    };
    const Case cases[] = {
        {"warning", AddGuidelineWarning, "[Harnel] Bright Keys - Modulation Matrix OFF."},
        {"failure", AddGuidelineFailure, "[Harnel] Bright Keys (failed). Modulation Matrix OFF."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Velkaro::Testing::TempRoot logRoot;
        Velkaro::Testing::LogCapture log(logRoot.GetPath(), "LogInRelease 1\ncommon debug\n");
        const PresetData preset = MakePreset(3);
        PresetCheckResultContainer results;
        c.add(results, preset, "Modulation Matrix OFF", 4);
        // The message is passed without its final period, and the expected texts end with one, so
        // callers must not add their own.
        EXPECT_EQ(AllFindings(results), (Findings{{10, c.message}}));
        // Asserted before the element is read on the next line. The index 4 differs from the 0 and
        // 7 used by the other tests.
        ASSERT_EQ(results.results[10].size(), 1u);
        EXPECT_EQ(results.results[10][0].presetIndex, 4);
        // Both functions log at warning level, the failure too. The logged text is the same as the
        // recorded one.
        EXPECT_TRUE(log.Contains("common", "warning", c.message));
    }
}

// The two effect-slot queries over one table of kinds. Each slot is asked
// twice: a selector of no kind records a finding at every asking.
TEST(SoundDesignCorvaneSlots, QueriesReadTheSlotsAsTheTableSays)
{
    // Maps each on/off switch to the selector value that chooses its effect. The entry at 0
    // matters: a slot without a selector reads 0 and resolves to the flanger. Without that entry
    // every unset slot would be of no kind and add findings to each case.
    const CorvaneEffectKinds kinds = {
        {"Chorus On/Off", 0.5f}, {"Delay On/Off", 0.75f}, {"Reverb On/Off", 0.25f}, {"Flanger On/Off", 0.0f}};
    // The smallest float above 0.75. It must not be taken for the delay, which rules out a
    // comparison with a tolerance.
    const float nextToDelay = std::nextafter(0.75f, 1.0f);
    // active is what the list query returns, in slot order and with repeats, and slotActive is the
    // answer for each slot. They may differ: a delay switch of -0.5 is listed but its slot is not
    // active. An initializer of {true} leaves the other four slots false. unknownSlots counts the
    // slots whose selector matches no kind.
    const struct
    {
        const char* label;
        Values values;
        std::vector<std::string> active;
        std::array<bool, 5> slotActive;
        int unknownSlots;
    } cases[] = {
        // Slots without a selector read 0: the flanger, switched off.
        {"HalfSwitchIsOn", {{"FX 1", 0.5f}, {"Chorus On/Off", 0.5f}}, {"Chorus On/Off"}, {true}, 0},
        {"NegativeSwitchIsListedButNotActive",
         {{"FX 2", 0.75f}, {"Delay On/Off", -0.5f}},
         {"Delay On/Off"},
         {false, false, false, false, false},
         0},
        {"KindChosenTwiceIsListedTwice",
         {{"FX 1", 0.5f}, {"FX 4", 0.5f}, {"Chorus On/Off", 1.0f}},
         {"Chorus On/Off", "Chorus On/Off"},
         {true, false, false, true, false},
         0},
        {"SelectorOfNoKind",
         {{"FX 3", 0.6f}, {"FX 5", 0.25f}, {"Reverb On/Off", 1.0f}},
         {"Reverb On/Off"},
         {false, false, false, false, true},
         1},
        {"SelectorsCompareExactly",
         {{"FX 2", nextToDelay}, {"Delay On/Off", 1.0f}},
         {},
         {false, false, false, false, false},
         1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        PresetData preset = MakePreset(14, c.values);
        PresetCheckResultContainer warnings;
        // The context works on this preset and this container rather than on copies: the names
        // read and the findings show up in them below. Both must therefore outlive it.
        const CorvaneEffectContext context{preset, kinds, warnings, 3};
        // Asked before the slots, and it records nothing for a selector of no kind. The count of
        // findings below depends on that, since it allows only for the slot queries.
        EXPECT_EQ(GetActiveCorvaneEffects(context), c.active);
        // Slots count from 1, as in the parameter names, hence the -1 for the array. Asking twice
        // shows that the answer does not depend on the names the first asking added.
        for (int slot = 1; slot <= 5; ++slot)
            for (int asking = 0; asking < 2; ++asking)
                EXPECT_EQ(IsCorvaneFxSlotActive(context, slot), c.slotActive[slot - 1]) << slot;
        // Two findings for each unknown slot, one for each asking. With FX 3 at 0.6 that makes 2 *
        // 1 = 2 equal entries of code 30, and with no unknown slot the expected list is empty.
        EXPECT_EQ(AllFindings(warnings),
                  Findings(static_cast<std::size_t>(2 * c.unknownSlots), {30, "[Corvane] Bright Keys"}));
        for (const auto& result : warnings.results[30])
            EXPECT_EQ(result.presetIndex, 3);
        // What was read is now in the preset, 0 where it was missing.
        for (int slot = 1; slot <= 5; ++slot)
            EXPECT_EQ(preset.mParameterValues.count("FX " + std::to_string(slot)), 1u) << slot;
        // Holds in every case because each leaves at least one slot without a selector. That slot
        // reads 0, resolves to the flanger and has its switch looked up, which adds the switch at
        // 0.
        EXPECT_EQ(preset.mParameterValues.at("Flanger On/Off"), 0.0f);
    }
}

} // namespace ContentRulesTest
