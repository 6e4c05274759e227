/*
 * Runs CenterText over a table of texts and widths: short text is padded with spaces, long text
 * loses its end, and a width of zero or less gives an empty string.
 */
#include <string>

#include <gtest/gtest.h>

#include "wrapperlib/src/vst3/collaborators/CenterText.h"

namespace
{

using Velkaro::WrapperLib::CenterText;

struct CenterCase
{
    const char* text;
    int width;
    const char* expected;
};

class CenterTextCases : public testing::TestWithParam<CenterCase>
{
};

TEST_P(CenterTextCases, PadsToExactlyTheWidth)
{
    const CenterCase& c = GetParam();
    const std::string result = CenterText(c.text, c.width);
    EXPECT_EQ(result, c.expected);
    // Cast to size_t, -5 would become a huge number, so negative widths are checked by the text
    // alone.
    if (c.width >= 0)
        EXPECT_EQ(result.size(), static_cast<size_t>(c.width));
}

// An odd space goes right: abc in 8 has 2 before and 3 after.
INSTANTIATE_TEST_SUITE_P(Cases, CenterTextCases,
                         testing::Values(CenterCase{"abc", 8, "  abc   "}, CenterCase{"abc", 7, "  abc  "},
                                         CenterCase{"abc", 4, "abc "}, CenterCase{"abc", 3, "abc"},
                                         CenterCase{"abcdefghijklmnopqrst", 16, "abcdefghijklmnop"},
                                         CenterCase{"", 3, "   "}, CenterCase{"abc", 0, ""},
                                         CenterCase{"abc", -5, ""}));

} // namespace
