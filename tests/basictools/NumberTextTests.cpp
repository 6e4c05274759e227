/*
 * Holds the NumberText readers and writers against the C library: strtod, strtof, stod and stof
 * for reading, snprintf for writing. One table of texts goes through all four readers, and the
 * value, the number of characters used and the kind of exception must agree. Those comparisons
 * need the "C" locale, because the reference functions follow the locale of the process. The last
 * test therefore switches to a comma locale and compares with written-out results instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "basictools/NumberText.h"
#include "tests/support/CommaLocale.h"

using namespace Velkaro;

namespace
{

// The texts every reader of the tree meets: empty, no number, a number with a
// tail, blanks, signs, the special values, hexadecimal and out-of-range forms.
const char* const kTexts[] = {
    "",
    "abc",
    "1.5x",
    "  2.25",
    "\t\n-3",
    "+1",
    "+-1",
    "--1",
    "-",
    ".",
    ".5",
    "5.",
    "1e",
    "1e+",
    "2.5E-3",
    "1,5",
    "12.5ms",
    "inf",
    "-Infinity",
    "nan",
    "infx",
    "0x10",
    "0x1p-2",
    "0X.8",
    "0x",
    "0xg",
    "1e400",
    "-1e400",
    "1e-400",
    "1e39",
    "-1e-50",
    "1e99999999999999999999",
    "0.0000000000000000000000000000000000000000000000001e-300",
    "100000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000",
    "0x1p99999",
    "0x1p-99999",
    "-0",
    "  +.75e1 tail",
};

// Compares the bytes, so that 0.0 and -0.0 count as different, which == would not notice. NaN is
// handled first, because it never equals itself and two NaNs may differ in their bits.
template <typename T> bool SameValue(T a, T b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Runs both readers on the text and turns their exceptions into an Outcome, so that a throw can be
// compared like a value. An exception of another type is not caught and fails the test.
template <typename T, typename Strict, typename Reference>
void ExpectSameStrictReading(const std::string& text, Strict strict, Reference reference)
{
    enum class Outcome
    {
        Value,
        Invalid,
        OutOfRange
    };
    auto run = [&text](auto read, T& value, std::size_t& used)
    {
        try
        {
            value = read(text, &used);
            return Outcome::Value;
        }
        catch (const std::invalid_argument&)
        {
            return Outcome::Invalid;
        }
        catch (const std::out_of_range&)
        {
            return Outcome::OutOfRange;
        }
    };
    T value = 0, expected = 0;
    std::size_t used = 0, expectedUsed = 0;
    const Outcome outcome = run(strict, value, used);
    const Outcome expectedOutcome = run(reference, expected, expectedUsed);
    EXPECT_EQ(outcome, expectedOutcome) << '"' << text << '"';
    // After a throw there is no value to compare; the outcome check above has already covered that
    // case.
    if (outcome == Outcome::Value && expectedOutcome == Outcome::Value)
    {
        EXPECT_TRUE(SameValue(value, expected)) << '"' << text << "\": " << value << " against " << expected;
        EXPECT_EQ(used, expectedUsed) << '"' << text << '"';
    }
}

} // namespace

// The C library's readers in the "C" locale are the reference: every site
// that moved to the helper keeps what it did for these texts.
TEST(NumberText, ReadsEveryTextAsTheCLibraryDoesInTheCLocale)
{
    // With a null locale, setlocale only asks for the current setting. Under any other locale the
    // expected values below would be wrong, so the test stops.
    ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    for (const char* text : kTexts)
    {
        char* end = nullptr;
        const double expected = std::strtod(text, &end);
        // Starts at a count that no text here gives, so a reader that forgets to set it is noticed
        // even where 0 is expected, as for "abc".
        std::size_t used = 99;
        EXPECT_TRUE(SameValue(NumberText::LeadingDouble(text, &used), expected))
            << '"' << text << "\": " << NumberText::LeadingDouble(text) << " against " << expected;
        // The count includes leading blanks: "  2.25" gives 6, "1.5x" gives 3, and a text without
        // a number gives 0.
        EXPECT_EQ(used, static_cast<std::size_t>(end - text)) << '"' << text << '"';

        // Float needs its own reference, because its range is smaller: "1e39" is finite as a
        // double but infinite as a float.
        const float expectedFloat = std::strtof(text, &end);
        EXPECT_TRUE(SameValue(NumberText::LeadingFloat(text, &used), expectedFloat))
            << '"' << text << "\": " << NumberText::LeadingFloat(text) << " against " << expectedFloat;
        EXPECT_EQ(used, static_cast<std::size_t>(end - text)) << '"' << text << '"';

        // std::stod and std::stof are overloaded for wide strings, so their bare names cannot be
        // passed to a template; the lambdas pick the overload.
        ExpectSameStrictReading<double>(
            text, [](const std::string& t, std::size_t* u) { return NumberText::StrictDouble(t, u); },
            [](const std::string& t, std::size_t* u) { return std::stod(t, u); });
        ExpectSameStrictReading<float>(
            text, [](const std::string& t, std::size_t* u) { return NumberText::StrictFloat(t, u); },
            [](const std::string& t, std::size_t* u) { return std::stof(t, u); });
    }
}

TEST(NumberText, ReadsOnlyTheTextItIsGiven)
{
    // The view covers "2.7" and the 5 lies right behind it. A reader that runs on to the
    // terminating null would return 2.75 and use 4 characters.
    const std::string_view text = std::string_view("2.75", 3);
    std::size_t used = 0;
    EXPECT_EQ(NumberText::LeadingDouble(text, &used), 2.7);
    EXPECT_EQ(used, 3u);
    // An empty view with a digit behind it: nothing may be read, so both the value and the count
    // are 0.
    EXPECT_EQ(NumberText::LeadingFloat(std::string_view("9", 0), &used), 0.0f);
    EXPECT_EQ(used, 0u);
}

TEST(NumberText, WritesAsPrintfDoesInTheCLocale)
{
    struct Case
    {
        double value;
        int digits;
    };
    // The rows sit on printf's edges: 2.5 with 0 digits is a tie and gives "2", a negative
    // precision such as -1 counts as the default 6, and %g takes 0 digits as 1, so 33.0 gives
    // "3e+01". 0.0001 and 1e-5 lie on either side of the switch of %g to an exponent.
    const Case cases[] = {
        {0.5, 2},
        {-0.0, 1},
        {2.5, 0},
        {0.125, 2},
        {1234.5678, 3},
        {1e300, 2},
        {-1.7976931348623157e308, 30},
        {1e-7, 6},
        {NAN, 3},
        {-INFINITY, 2},
        {0.1, -1},
        {123456789.0, 6},
        {1e-5, 6},
        {0.0001, 6},
        {33.0, 0},
        {-2.0 / 3.0, 17},
    };
    for (const Case& c : cases)
    {
        // The longest text is the lowest double with 30 digits: a sign, 309 digits, the point and
        // 30 decimals make 341 characters.
        char fixed[512];
        std::snprintf(fixed, sizeof fixed, "%.*f", c.digits, c.value);
        EXPECT_EQ(NumberText::Fixed(c.value, c.digits), fixed) << c.value << " " << c.digits;
        char general[64];
        std::snprintf(general, sizeof general, "%.*g", c.digits, c.value);
        EXPECT_EQ(NumberText::General(c.value, c.digits), general) << c.value << " " << c.digits;
    }
}

TEST(NumberText, ReadsAndWritesAPointUnderACommaLocale)
{
    Testing::CommaLocale comma;
    // Without an active comma locale the checks below would prove nothing, so the test is reported
    // as skipped rather than passed.
    if (!comma.Active())
        GTEST_SKIP() << Testing::CommaLocale::kSkipMessage;
    std::size_t used = 0;
    EXPECT_EQ(NumberText::LeadingDouble("0.5", &used), 0.5);
    EXPECT_EQ(used, 3u);
    EXPECT_EQ(NumberText::LeadingFloat("-1.25e1"), -12.5f);
    EXPECT_EQ(NumberText::StrictFloat("0.75"), 0.75f);
    // The comma ends the number even though the locale uses it as the decimal sign: only "0" is
    // read, one character.
    EXPECT_EQ(NumberText::LeadingDouble("0,5", &used), 0.0);
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(NumberText::Fixed(0.5, 2), "0.50");
    EXPECT_EQ(NumberText::General(0.25, 6), "0.25");
}
