// The rule sets compare preset values with their constants bit for bit, so
// each constant is pinned to the bits the instruments store, and those bits
// are checked independently: Python's struct rounds the exact fraction to
// the nearest 32-bit float. The guideline name patterns are checked against
// Python's re over the same names.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "RuleTestSupport.h"
#include "jucevelkarolib/src/sounddesign/rules/AnalogSynthRules.h"
#include "jucevelkarolib/src/sounddesign/rules/DualFilterSynthRules.h"
#include "jucevelkarolib/src/sounddesign/rules/GrantleModulationRules.h"
#include "jucevelkarolib/src/sounddesign/rules/GuidelinePatterns.h"
#include "jucevelkarolib/src/sounddesign/rules/GuidelineRules.h"
#include "jucevelkarolib/src/sounddesign/rules/KeyboardAndSamplerRules.h"

namespace RuleConstantsTest
{

using namespace Velkaro::JuceVelkaroLib::SoundDesign;

// Ties a constant to its bit pattern and to the fraction behind it. One test compares value with
// bits, the other bits with fraction, so a constant and its bits cannot be changed together
// unnoticed: the fraction would no longer fit.
struct ConstantCase
{
    // Names the row in failures and is the first of five blank-separated fields sent to Python, so
    // it must not contain a blank.
    const char* mLabel;
    float mValue;
    // Kept as an integer, so that a difference of one unit in the last place shows up and is
    // printed exactly.
    uint32_t mBits;
    // The value is the float nearest to mNumerator / mDenominator, moved
    // mStepsAbove floats up.
    int64_t mNumerator;
    // Must not be zero, since Python's Fraction raises an error on it.
    int64_t mDenominator;
    // Counted in bit patterns: for a positive finite float, adding one to the bits gives the next
    // float up. The lfo5 row needs it: the float nearest to 20/27 is 0x3F3DA12F, and the stored
    // one is 0x3F3DA130.
    int mStepsAbove = 0;
};

using A = AnalogSynthConstants;
using K = KeyboardAndSamplerConstants;
using G = GrantleConstants;
using D = DualFilterSynthConstants;

// Both constant tests walk this table. As an example, 8/15 lies between 0.5 and 1, where floats
// are 2^-24 apart; 8/15 × 2^24 is 8947848.53, which rounds to 8947849 or 0x888889, and with the
// exponent this gives 0x3F088889. The array rows have rising numerators, 11 to 15 for the
// envelopes and 16 to 20 for the LFOs, so they also pin the order of the elements.
const ConstantCase kConstants[] = {
    {"harnel_lfo_input", A::kHarnelLfoInput, 0x3F088889, 8, 15},
    {"harnel_cutoff_output", A::kHarnelCutoffOutput, 0x3EA0EA0F, 11, 35},
    {"harnel_free_input", A::kHarnelFreeInput, 0x3F4CCCCD, 8, 10},
    {"harnel_repair_amount", A::kHarnelRepairAmount, 0x3F000000, 1, 2},
    {"ostrid_lfo_source", A::kOstridLfoSource, 0x3F600000, 7, 8},
    {"ostrid_lfo_source_alt", A::kOstridLfoSourceAlt, 0x3F800000, 1, 1},
    {"ostrid_neutral_mix", A::kOstridNeutralMix, 0x3F000000, 1, 2},
    {"ostrid_repair_destination", A::kOstridRepairDestination, 0x3E9D89D9, 4, 13},
    {"quenby_repair_line", A::kQuenbyRepairLine, 0x42800000, 64, 1},
    {"tyvane_repair_sustain", A::kTyvaneRepairSustain, 0x3F800000, 1, 1},
    {"corvane_phaser", K::kCorvanePhaser, 0x3E800000, 1, 4},
    {"corvane_delay", K::kCorvaneDelay, 0x3F400000, 3, 4},
    {"plenmar_default_q", K::kPlenmarDefaultQ, 0x3DCCCCCD, 1, 10},
    {"stereo_pan_module", K::kStereoPanModule, 0x3F19999A, 6, 10},
    {"grantle_env1", G::kEnvelopeSources[0], 0x3ED097B4, 11, 27},
    {"grantle_env2", G::kEnvelopeSources[1], 0x3EE38E39, 12, 27},
    {"grantle_env3", G::kEnvelopeSources[2], 0x3EF684BE, 13, 27},
    {"grantle_env4", G::kEnvelopeSources[3], 0x3F04BDA1, 14, 27},
    {"grantle_env5", G::kEnvelopeSources[4], 0x3F0E38E4, 15, 27},
    {"grantle_lfo1", G::kLfoSources[0], 0x3F17B426, 16, 27},
    {"grantle_lfo2", G::kLfoSources[1], 0x3F212F68, 17, 27},
    {"grantle_lfo3", G::kLfoSources[2], 0x3F2AAAAB, 18, 27},
    {"grantle_lfo4", G::kLfoSources[3], 0x3F3425ED, 19, 27},
    {"grantle_lfo5", G::kLfoSources[4], 0x3F3DA130, 20, 27, 1},
    {"grantle_filter_frequency", G::kFilterFrequency, 0x3E1882B9, 7, 47},
    {"grantle_filter_resonance", G::kFilterResonance, 0x3E2E4C41, 8, 47},
    {"grantle_vca2", G::kVca2, 0x3E59DF52, 10, 47},
    {"grantle_tolerance", G::kDestinationTolerance, 0x3727C5AC, 1, 100000},
    {"grantle_repair_decay", G::kRepairDecay, 0x3ED34D35, 26, 63},
    {"dual_cutoff_low", D::kCutoffLow, 0x3EB33333, 35, 100},
    {"dual_cutoff_high", D::kCutoffHigh, 0x3F266666, 65, 100},
    {"dual_routing_off", D::kRoutingOff, 0x3E800000, 1, 4},
    {"dual_routing_full", D::kRoutingFull, 0x3F3EB852, 745, 1000},
};

// Needs no Python, so it still guards the constants where the fraction test is skipped.
TEST(SoundDesignRuleConstants, HoldTheBitsTheInstrumentsStore)
{
    // Comparing the bits is stricter than comparing the floats, for which +0 and -0 are equal.
    for (const ConstantCase& c : kConstants)
        EXPECT_EQ(std::bit_cast<uint32_t>(c.mValue), c.mBits) << c.mLabel;
}

// Python's float(exact) first rounds to a double and pack then rounds to a single, and two
// roundings can end one float away from the nearest. The program therefore measures the exact
// distance of the guess and of both neighbours, then adds the row's steps. It prints the rows that
// differ and exits with 1 if there are any.
TEST(SoundDesignRuleConstants, BitsAreTheNearestFloatsToTheFractions)
{
    // Exact arithmetic: the nearest float is found among the neighbours of
    // Python's own rounding by comparing exact distances.
    const std::string program = R"PY(
import struct, sys
from fractions import Fraction
def value(bits):
    return Fraction(struct.unpack('<f', struct.pack('<I', bits))[0])
bad = 0
for line in sys.stdin:
    label, num, den, steps, bits = line.split()
    exact = Fraction(int(num), int(den))
    guess = struct.unpack('<I', struct.pack('<f', float(exact)))[0]
    nearest = min((guess - 1, guess, guess + 1), key=lambda b: abs(value(b) - exact))
    if nearest + int(steps) != int(bits, 16):
        bad += 1
        print(label, hex(nearest + int(steps)), bits)
sys.exit(1 if bad else 0)
)PY";
    std::ostringstream input;
    // Writes the five fields in the order in which the program unpacks them. std::hex stays in
    // force on the stream, so std::dec must follow the bits: otherwise the next row's numerator 11
    // would be sent as "b", which int() rejects.
    for (const ConstantCase& c : kConstants)
        input << c.mLabel << ' ' << c.mNumerator << ' ' << c.mDenominator << ' ' << c.mStepsAbove << ' '
              << std::hex << c.mBits << std::dec << '\n';
    // Must start empty, because RunPython appends to it.
    std::string output;
    // The command joins standard error to standard output, so a Python traceback also ends up in
    // output and is shown on failure.
    const int exitCode = SoundDesignRulesTest::RunPython(program, input.str(), output);
    // -1 stands for a pipe that could not be opened or a child that did not exit normally. This
    // comes before the check of the exit code, since such a run has given no verdict on the
    // constants.
    if (exitCode == -1 || output.find("No such file") != std::string::npos)
        GTEST_SKIP() << "python3 is not available";
    EXPECT_EQ(exitCode, 0) << output;
}

// Each name against every pattern: 1 or 0 for the four whole matches, then
// the macro number the search finds (0 for none).
std::string ClassifyNames(const std::vector<std::string>& names)
{
    // Built once for the whole list, since compiling a regular expression costs far more than
    // matching one short name.
    const GuidelinePatterns patterns;
    std::ostringstream out;
    for (const std::string& name : names)
    {
        // Holds iterators into name, so it may be read just as long as name lives; both end with
        // the loop body.
        std::smatch macro;
        // MayMatch comes first, as a cheap test that spares the search. When it says no, macro
        // stays unfilled, which is why found guards the reading of macro[1] below. Going through
        // MayMatch here also puts the shortcut itself under test: a name it rejected wrongly would
        // give 0 where Python finds a number.
        const bool found = MayMatch(name, GuidelinePatterns::kMacroAmount) &&
                           std::regex_search(name, macro, patterns.mMacroAmount);
        // The results print as 1 or 0 in the order highlight, wheel, side chain, combinator. The
        // Python program prints the same order and layout, and the two texts are compared as a
        // whole, so a change here needs the same change there.
        out << MatchesWhole(name, GuidelinePatterns::kHighlight, patterns.mHighlight)
            << MatchesWhole(name, GuidelinePatterns::kWheelAmount, patterns.mWheelAmount)
            << MatchesWhole(name, GuidelinePatterns::kSideChainSource, patterns.mSideChainSource)
            << MatchesWhole(name, GuidelinePatterns::kCombinatorSource, patterns.mCombinatorSource) << ' '
            << (found ? macro[1].str() : std::string("0")) << '\n';
    }
    return out.str();
}

// The same names are classified twice, by ClassifyNames and by Python from the pattern texts
// themselves, so the patterns are not copied into the test.
TEST(SoundDesignGuidelinePatterns, AgreeWithPythonRe)
{
    // Names travel one per line, so none may contain a line break. Carriage returns are kept to
    // the next test as well: '.' stops at them in the ECMAScript grammar but not in Python. Near
    // misses matter most here, such as "Modulations_Macro 1_Amount" style names with one
    // underscore where the pattern wants two.
    const std::vector<std::string> names = {"Highlight_Cutoff",
                                            "Highlight_",
                                            "highlight_Cutoff",
                                            "XHighlight_A",
                                            "Highlight",
                                            "Modulations_1_MW_Amount",
                                            "Modulations__MW_Amount",
                                            "Modulations_1_MW_Amount_2",
                                            "Modulations_1_MW_amount",
                                            "Modulations_MW_Amount",
                                            "XModulations_1_MW_Amount",
                                            "Modulations_3_SideChain",
                                            "Modulations_3_SideChain_",
                                            "Modulations_SideChain",
                                            "Modulations_1_SideChain_SideChain",
                                            "Combinate_Source",
                                            "Combinate1_Source",
                                            "Combinate1_Source_2",
                                            "combinate1_Source",
                                            "Combinate",
                                            "Modulations_1_Macro 3_Amount",
                                            "Modulations_1_Macro 5_Amount",
                                            "Modulations_1_Macro 4_Amount_Depth",
                                            "Modulations_1_Macro 1_Amount x",
                                            "Modulations_1_Macro3_Amount",
                                            "Modulations_2_Macro 2_Amount_Macro 4_Amount",
                                            "Modulations_ _Macro 1_Amount",
                                            "FX1_ModuleType"};
    std::string program = "import re, sys\n";
    // The first input line carries the five patterns, separated by tabs, and must be read before
    // the loop over the names. The backslashes are doubled because this is an ordinary literal and
    // Python has to see the escapes; the raw string below needs no doubling.
    program += "h, w, s, c, m = (re.compile(p) for p in sys.stdin.readline().rstrip('\\n').split('\\t'))\n";
    // fullmatch corresponds to MatchesWhole and search to the macro search. "%d" prints a bool as
    // 1 or 0, and '0' stands for no macro, as in ClassifyNames.
    program += R"PY(
for line in sys.stdin:
    name = line.rstrip('\n')
    found = m.search(name)
    print('%d%d%d%d %s' % (bool(h.fullmatch(name)), bool(w.fullmatch(name)), bool(s.fullmatch(name)),
                          bool(c.fullmatch(name)), found.group(1) if found else '0'))
)PY";
    // The order has to be that of h, w, s, c, m in the program. Starting with a std::string makes
    // the rest of the chain string concatenation.
    std::string input =
        std::string(GuidelinePatterns::kHighlight.mText) + '\t' + GuidelinePatterns::kWheelAmount.mText +
        '\t' + GuidelinePatterns::kSideChainSource.mText + '\t' + GuidelinePatterns::kCombinatorSource.mText +
        '\t' + GuidelinePatterns::kMacroAmount.mText + '\n';
    for (const std::string& name : names)
        input += name + '\n';
    std::string output;
    const int exitCode = SoundDesignRulesTest::RunPython(program, input, output);
    if (exitCode == -1 || output.find("No such file") != std::string::npos)
        GTEST_SKIP() << "python3 is not available";
    // Stops here on failure, because the output would then be an error text and comparing it with
    // the classification would add nothing.
    ASSERT_EQ(exitCode, 0) << output;
    // Compares all rows at once; row n belongs to the nth name.
    EXPECT_EQ(ClassifyNames(names), output);
}

// The rule matches names with the literal matchers; the compiled patterns
// are their reference, on names that pass the prefix test and fail later,
// hold line terminators where '.' stops, or hold the literal twice.
TEST(SoundDesignGuidelinePatterns, LiteralMatchersAgreeWithTheCompiledPatterns)
{
    const GuidelinePatterns patterns;
    // Several pairs differ in one detail. "Modulations__Macro 1_Amount" matches, as ".*?" may be
    // empty, but "Modulations_Macro 1_Amount" does not, since prefix and literal cannot share the
    // underscore. The empty name checks that the matchers cope with a text shorter than any
    // prefix.
    const std::vector<std::string> names = {"Highlight_Cutoff",
                                            "Highlight_",
                                            "Highlight_A\nB",
                                            "Highlight_A\r",
                                            "Highlight",
                                            "Modulations_1_MW_Amount",
                                            "Modulations__MW_Amount",
                                            "Modulations_MW_Amount",
                                            "Modulations_1_MW_Amount_2",
                                            "Modulations_1_MW_Amount\n",
                                            "Modulations_\n_MW_Amount",
                                            "Modulations_1_MW_Amoun",
                                            "Modulations_3_SideChain",
                                            "Modulations__SideChain",
                                            "Modulations_SideChain",
                                            "Modulations_3_SideChain_",
                                            "Modulations_3_SideChain\r",
                                            "Modulations_1_SideChain_SideChain",
                                            "Modulations_1_SideChain_MW_Amount",
                                            "Combinate_Source",
                                            "Combinate1_Source",
                                            "Combinate_Sourc",
                                            "Combinate1_Source_Source",
                                            "Combinate1_Source_2",
                                            "Combinate\r_Source",
                                            "Modulations_1_Macro 3_Amount",
                                            "Modulations__Macro 1_Amount",
                                            "Modulations_Macro 1_Amount",
                                            "Modulations_1_Macro 5_Amount",
                                            "Modulations_1_Macro 0_Amount",
                                            "Modulations_1_Macro 4_Amount_Depth",
                                            "Modulations_1_Macro 4_Amount\n",
                                            "Modulations_1_Macro 4_Amoun",
                                            "Modulations_1_Macro 4",
                                            "Modulations_1_Macro ",
                                            "Modulations_1_Macro3_Amount",
                                            "Modulations_2_Macro 2_Amount_Macro 4_Amount",
                                            "Modulations_2_Macro 5_Amount_Macro 4_Amount",
                                            "Modulations_2_Macro 2_Macro 3_Amount",
                                            "Modulations_\n_Macro 1_Amount",
                                            "Modulations_1\r_Macro 2_Amount",
                                            "Modulations_1_Macro 2\n_Amount",
                                            "FX1_ModuleType",
                                            ""};
    for (const std::string& name : names)
    {
        // The compiled expressions are paired by address, which avoids copying them. kMacroAmount
        // is left out, because it yields a number rather than yes or no and is compared separately
        // below.
        for (const auto& [pattern, compiled] :
             {std::pair(GuidelinePatterns::kHighlight, &patterns.mHighlight),
              std::pair(GuidelinePatterns::kWheelAmount, &patterns.mWheelAmount),
              std::pair(GuidelinePatterns::kSideChainSource, &patterns.mSideChainSource),
              std::pair(GuidelinePatterns::kCombinatorSource, &patterns.mCombinatorSource)})
            EXPECT_EQ(MatchesWholeLiterally(name, pattern), std::regex_match(name, *compiled))
                << pattern.mText << " on \"" << name << '"';
        std::smatch macro;
        // The group holds one character from 1 to 4, so subtracting '0' gives its number and
        // leaves 0 free to mean no match.
        const int expected =
            std::regex_search(name, macro, patterns.mMacroAmount) ? macro[1].str()[0] - '0' : 0;
        // "Modulations_2_Macro 2_Amount_Macro 4_Amount" gives 2, the first fit. With "Macro 5" in
        // front the lazy part runs on and gives 4, and "Modulations_2_Macro 2_Macro 3_Amount"
        // gives 3, so the matcher must go on after a failed candidate.
        EXPECT_EQ(FindMacroAmountNumber(name), expected) << '"' << name << '"';
    }
}

// The literal matcher is handed the pattern's parts, so it can agree with the expression just
// while the text is made of those parts and nothing else. A pattern given another construct fails
// here even if the sample names happen not to reveal it.
TEST(SoundDesignGuidelinePatterns, EachPatternHasTheShapeOfItsLiteralMatcher)
{
    // "^prefix.*?required" followed by ".*" or nothing; Highlight's empty
    // required literal leaves "^prefix.*".
    for (const auto& pattern : {GuidelinePatterns::kHighlight, GuidelinePatterns::kWheelAmount,
                                GuidelinePatterns::kSideChainSource, GuidelinePatterns::kCombinatorSource})
    {
        const std::string head = std::string("^") + pattern.mPrefix;
        const std::string required = pattern.mRequired;
        const std::string text = pattern.mText;
        // Both endings are accepted: with ".*" a name may go on after the required literal,
        // without it the name must end there.
        const bool shaped = required.empty()
                                ? text == head + ".*"
                                : text == head + ".*?" + required + ".*" || text == head + ".*?" + required;
        EXPECT_TRUE(shaped) << text;
        // A special character would mean one thing in the expression and another in a plain text
        // comparison, so the required literal must contain none.
        EXPECT_EQ(required.find_first_of("\n\r.*?+()[]{}|\\^$"), std::string::npos) << text;
    }
    // Pinned word for word, because FindMacroAmountNumber receives just the name and cannot follow
    // a changed pattern. Whoever edits this text must change that function too.
    EXPECT_STREQ(GuidelinePatterns::kMacroAmount.mText, "^Modulations_.*?_Macro ([1-4])_Amount.*");
}

// Unlike the shape test this one includes kMacroAmount, since ClassifyNames sends that pattern
// through MayMatch as well.
TEST(SoundDesignGuidelinePatterns, EachPatternBeginsWithItsPrefix)
{
    // The shortcut is exact only while every pattern is anchored, starts
    // with its prefix and holds its required literal after it.
    for (const auto& pattern :
         {GuidelinePatterns::kHighlight, GuidelinePatterns::kWheelAmount, GuidelinePatterns::kSideChainSource,
          GuidelinePatterns::kCombinatorSource, GuidelinePatterns::kMacroAmount})
    {
        const std::string text = pattern.mText;
        const std::string prefix = std::string("^") + pattern.mPrefix;
        // With a start of 0, rfind can match at the very beginning or nowhere, so this is a
        // starts-with test.
        EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
        // The search begins behind the prefix, so an overlap with it does not count. An empty
        // required literal is found at once, which lets kHighlight pass.
        EXPECT_NE(text.find(pattern.mRequired, prefix.size()), std::string::npos) << text;
    }
}

} // namespace RuleConstantsTest
