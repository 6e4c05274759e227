/*
 * Pins down the arithmetic, the number reading and the error texts of the expression evaluator.
 * Apart from the test that evaluates twice, the checks go through two helpers: Evaluate builds a
 * fresh evaluator and returns its double, and FailureOf runs Evaluate and turns a thrown
 * CException into its text. Tables feed parameterised suites for exact values, IEEE results,
 * failures and nesting depth, while single tests cover what needs its own constants or a very long
 * text. Results are compared with exact equality, so a change in the order of rounding steps
 * counts as a change in behaviour.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "basictools/Exception.h"
#include "wrapperlib/interfaces/ExpressionEvaluator.h"

namespace
{

using Velkaro::CException;
using Velkaro::WrapperLib::ExpressionEvaluator;

// Uses a new evaluator for each call, so nothing carries over from one text to the next.
// Exceptions pass through to the caller.
double Evaluate(const std::string& text, const ExpressionEvaluator::Constants& constants = {})
{
    ExpressionEvaluator evaluator(text);
    return evaluator.evaluate(constants);
}

// The whole text of the failure, or empty text when nothing was thrown.
std::string FailureOf(const std::string& text, const ExpressionEvaluator::Constants& constants = {})
{
    // Only CException is turned into text; an exception of another type leaves the helper and
    // fails the test.
    try
    {
        Evaluate(text, constants);
    }
    catch (const CException& error)
    {
        return error.what();
    }
    // No failure message in the tables is empty, so a text that evaluates when it should fail
    // shows up as a mismatch.
    return std::string();
}

struct ValueCase
{
    const char* text;
    double expected;
};

// Has no body because it only ties the parameter type to a suite name, which TEST_P and the
// instantiation both refer to.
class ExpressionValues : public testing::TestWithParam<ValueCase>
{
};

TEST_P(ExpressionValues, EvaluateToTheExactDouble)
{
    // W is a prefix of WIDTH, so with this set the text WIDTH cannot be read as one name. The
    // cases use W, IDX and "A B" only.
    const ExpressionEvaluator::Constants constants = {
        {"W", 10.0}, {"WIDTH", 300.0}, {"IDX", 4.0}, {"A B", 7.0}};
    // Exact comparison on purpose: a tolerance of a few units in the last place would accept 0.3
    // where 3 * 0.1 is expected.
    EXPECT_EQ(Evaluate(GetParam().text, constants), GetParam().expected) << GetParam().text;
}

// Several rows tell two readings apart. "10-4-3" is 3 from the left but 9 from the right. "1+2m0"
// is 1 because m (minimum) binds like "*"; binding looser than "+" would give 0. "-2M1" is 1, the
// larger of -2 and 1, where negating the whole term would give -2. "-7\2" rounds down to -4
// instead of cutting to -3, yet "-7%3" keeps the sign of the left operand and gives -1.
INSTANTIATE_TEST_SUITE_P(PrecedenceSignsAndNumbers, ExpressionValues,
                         testing::Values(
                             // precedence and associativity
                             ValueCase{"2+3*4", 14.0}, ValueCase{"(2+3)*4", 20.0}, ValueCase{"10-4-3", 3.0},
                             ValueCase{"12/3/2", 2.0}, ValueCase{"2*3M7", 7.0}, ValueCase{"1+2m0", 1.0},
                             // unary signs bind to the single factor after them
                             ValueCase{"-2M1", 1.0}, ValueCase{"2*-3", -6.0}, ValueCase{"--5", 5.0},
                             ValueCase{"+ +2", 2.0}, ValueCase{"2--2", 4.0}, ValueCase{"-(1+2)", -3.0},
                             ValueCase{"-2*3", -6.0},
                             // term operators
                             ValueCase{"10\\3", 3.0}, ValueCase{"-7\\2", -4.0}, ValueCase{"7%3", 1.0},
                             ValueCase{"-7%3", -1.0}, ValueCase{"3M5", 5.0}, ValueCase{"3m5", 3.0},
                             // blanks
                             ValueCase{" 1 + 2 ", 3.0}, ValueCase{"( 2 ) * ( 3 )", 6.0},
                             // numbers are accumulated digit by digit with weights 0.1, 0.01 ...
                             ValueCase{".5", 0.5}, ValueCase{"5.", 5.0}, ValueCase{"0.3", 3 * 0.1},
                             ValueCase{"0.25", 0.25}, ValueCase{"1.5", 1.5},
                             // constants: shortest matching name, blanks inside names
                             ValueCase{"W*2", 20.0}, ValueCase{"IDX*2+1", 9.0}, ValueCase{"A B+1", 8.0},
                             ValueCase{"-W", -10.0}));

TEST(ExpressionEvaluator, LongerNameIsReachableWhenNoShorterPrefixExists)
{
    // WIDTH is the only constant here, so the whole name is taken and 300/3 is 100. With W defined
    // as well, reading would stop after the W.
    EXPECT_EQ(Evaluate("WIDTH/3", {{"WIDTH", 300.0}}), 100.0);
}

TEST(ExpressionEvaluator, ReadsPointThreeAsRepeatedTenthsNotAsTheNearestDouble)
{
    EXPECT_EQ(Evaluate("0.3"), 0.30000000000000004);
    EXPECT_NE(Evaluate("0.3"), 0.3);
    // Each further weight is the previous one times 0.1, not a fresh power
    // of ten: by the fourth digit the two differ in the last place.
    EXPECT_EQ(Evaluate("0.0007"), 0.0007000000000000002);
    // 2.375 is 2 + 3/8 and has an exact double, so the difference comes purely from adding up 3, 7
    // and 5 times their inexact weights.
    EXPECT_EQ(Evaluate("2.375"), 2.3749999999999996);
}

struct SpecialCase
{
    const char* text;
    double expected; // NaN means "NaN expected"
};

class ExpressionIeeeResults : public testing::TestWithParam<SpecialCase>
{
};

// Division by zero and overflow are ordinary IEEE results, never a failure.
TEST_P(ExpressionIeeeResults, FollowDoubleArithmeticWithoutRaising)
{
    double value = 0.0;
    ASSERT_NO_THROW(value = Evaluate(GetParam().text)) << GetParam().text;
    // NaN is unequal to everything, itself included, so an equality check could not pass for these
    // rows.
    if (std::isnan(GetParam().expected))
        EXPECT_TRUE(std::isnan(value)) << GetParam().text;
    else
        EXPECT_EQ(value, GetParam().expected) << GetParam().text;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// With a NaN on the left, "(0/0)m5" gives the right operand, 5. In "1/(-0M0)" the right operand is
// +0, hence +infinity; taking the left one would give -infinity. The last row needs the unary
// minus to produce a real negative zero.
INSTANTIATE_TEST_SUITE_P(DivisionByZeroAndOverflow, ExpressionIeeeResults,
                         testing::Values(SpecialCase{"1/0", kInf}, SpecialCase{"-1/0", -kInf},
                                         SpecialCase{"0/0", kNaN}, SpecialCase{"5%0", kNaN},
                                         SpecialCase{"0\\0", kNaN}, SpecialCase{"5\\0", kInf},
                                         SpecialCase{"(1/0)*0", kNaN}, SpecialCase{"(1/0)M5", kInf},
                                         SpecialCase{"(0/0)m5", 5.0},
                                         // equal operands give the right one: its zero's sign shows
                                         SpecialCase{"1/(-0M0)", kInf}, SpecialCase{"1/(0m-0)", -kInf}));

TEST(ExpressionEvaluator, NumberTooLongForADoubleBecomesInfinity)
{
    // 400 nines are about 1e400, far beyond the largest double of about 1.8e308. The value
    // overflows to infinity without an error, and a minus sign in front then applies to it as
    // usual.
    EXPECT_EQ(Evaluate(std::string(400, '9')), kInf);
    EXPECT_EQ(Evaluate("-" + std::string(400, '9')), -kInf);
}

struct FailureCase
{
    const char* text;
    const char* message;
    // Kept apart from the message, but the exception's text is the two joined with nothing in
    // between.
    const char* location; // operation and line, as "(name:line)"
};

class ExpressionFailures : public testing::TestWithParam<FailureCase>
{
};

TEST_P(ExpressionFailures, ThrowTheMessageWithTheWholeTextAndTheFailingOperation)
{
    const ExpressionEvaluator::Constants constants = {{"W", 10.0}, {"WIDTH", 300.0}, {"IDX", 4.0}};
    EXPECT_EQ(FailureOf(GetParam().text, constants), std::string(GetParam().message) + GetParam().location)
        << GetParam().text;
}

// The location shows how far reading got. evaluate:28 means a complete expression was read and
// text is left over: "1e3" stops at the e, "1.2.3" at the second point, WIDTH after W. factor:120
// means the text ended where an operand was due, factor:112 that a closing parenthesis is missing,
// and constant:86 that a character starts neither a number nor a known name. A tab is not a blank,
// so "1\t" fails.
INSTANTIATE_TEST_SUITE_P(
    Errors, ExpressionFailures,
    testing::Values(FailureCase{"1 2", "Unknown character in expression 1 2", "(evaluate:28)"},
                    FailureCase{"1)", "Unknown character in expression 1)", "(evaluate:28)"},
                    FailureCase{"1e3", "Unknown character in expression 1e3", "(evaluate:28)"},
                    FailureCase{"1.2.3", "Unknown character in expression 1.2.3", "(evaluate:28)"},
                    FailureCase{"1\t", "Unknown character in expression 1\t", "(evaluate:28)"},
                    FailureCase{"WIDTH", "Unknown character in expression WIDTH", "(evaluate:28)"},
                    FailureCase{"IDX2", "Unknown character in expression IDX2", "(evaluate:28)"},
                    FailureCase{"(1", "Mismatching parenthesis in expression(1", "(factor:112)"},
                    FailureCase{"((1+2)", "Mismatching parenthesis in expression((1+2)", "(factor:112)"},
                    FailureCase{"", "Unexpected end of expression ", "(factor:120)"},
                    FailureCase{"   ", "Unexpected end of expression    ", "(factor:120)"},
                    FailureCase{"1+", "Unexpected end of expression 1+", "(factor:120)"},
                    FailureCase{"-", "Unexpected end of expression -", "(factor:120)"},
                    FailureCase{"2*", "Unexpected end of expression 2*", "(factor:120)"},
                    FailureCase{"()", "Unknown character in expression ()", "(constant:86)"},
                    FailureCase{"x", "Unknown character in expression x", "(constant:86)"},
                    FailureCase{"2*\xC3\xA9", "Unknown character in expression 2*\xC3\xA9", "(constant:86)"},
                    // the end character is only a marker: a real "$" is an unknown character
                    FailureCase{"$", "Unknown character in expression $", "(constant:86)"}));

TEST(ExpressionEvaluator, DollarSignMatchesOnlyAsPartOfAConstantName)
{
    EXPECT_EQ(Evaluate("$X+1", {{"$X", 2.0}}), 3.0);
}

TEST(ExpressionEvaluator, EmptyConstantNameNeverMatches)
{
    // An empty name would fit at any position without using up a character. Failing in constant
    // shows that it was passed over.
    EXPECT_EQ(FailureOf("x", {{"", 1.0}}), "Unknown character in expression x(constant:86)");
}

TEST(ExpressionEvaluator, EvaluatesAgainAfterAFailureFromTheStart)
{
    // One evaluator serves both calls, and the constants belong to the call, not to the object.
    // The first call fails at W; the second must start again at the first character to reach 1 +
    // 1.
    ExpressionEvaluator evaluator("W+1");
    EXPECT_THROW(evaluator.evaluate({}), CException);
    EXPECT_EQ(evaluator.evaluate({{"W", 1.0}}), 2.0);
}

struct NestingCase
{
    const char* name;
    std::string open;  // repeated prefix
    std::string close; // repeated suffix
    // "-(" adds two levels, one for the sign and one for the parenthesis.
    unsigned levels;   // nesting levels one repetition adds
};

class ExpressionNesting : public testing::TestWithParam<NestingCase>
{
};

// Hostile input must not exhaust the stack: nesting has a bound, and the
// bound is generous enough for anything a GUI file writes.
TEST_P(ExpressionNesting, IsBoundedWithAClearFailure)
{
    const NestingCase& c = GetParam();
    // Depth 2 with "-(" and ")" gives "-(-(1))".
    auto nested = [&](unsigned depth)
    {
        std::string text;
        for (unsigned i = 0; i < depth; ++i)
            text += c.open;
        text += "1";
        for (unsigned i = 0; i < depth; ++i)
            text += c.close;
        return text;
    };

    // Division rounds down, so this depth stays within the bound and one more repetition exceeds
    // it, even for an odd bound: with 7 and two levels each, 3 repetitions use 6 and 4 would need
    // 8.
    const unsigned deepest = ExpressionEvaluator::kMaxNesting / c.levels;
    const double allowed = Evaluate(nested(deepest));
    // The sign depends on whether the number of minus signs is even, so only the magnitude is
    // compared.
    EXPECT_EQ(std::fabs(allowed), 1.0);

    const std::string tooDeep = nested(deepest + 1);
    EXPECT_EQ(FailureOf(tooDeep), "Expression nested too deeply " + tooDeep + "(factor:121)");

    // The bound has to act during the descent. A check made after recursing a million levels would
    // come too late for the stack. Only the start of the message is compared, as it goes on to
    // repeat the whole text.
    const std::string hostile = nested(1000000);
    EXPECT_EQ(FailureOf(hostile).rfind("Expression nested too deeply ", 0), 0u);
}

// The last argument names each case by its name field, because GoogleTest accepts no characters
// such as "-" or "(" in a test name.
INSTANTIATE_TEST_SUITE_P(Hostile, ExpressionNesting,
                         testing::Values(NestingCase{"Parentheses", "(", ")", 1},
                                         NestingCase{"UnaryMinus", "-", "", 1},
                                         NestingCase{"MinusBeforeParenthesis", "-(", ")", 2}),
                         [](const testing::TestParamInfo<NestingCase>& info) { return info.param.name; });

TEST(ExpressionEvaluator, LeadingPlusSignsAndBlanksAddNoNesting)
{
    // Unlike a minus sign, a plus sign costs no level, so a run of them may be far longer than a
    // run of minus signs.
    EXPECT_EQ(Evaluate(std::string(100000, '+') + std::string(100000, ' ') + "3"), 3.0);
}

} // namespace
