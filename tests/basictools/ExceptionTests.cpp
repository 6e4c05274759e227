/*
 * Pins the text that an exception reports: the message followed directly by its location in
 * parentheses, as file, colon and line. Some tests build the exception themselves, others catch it
 * from the throwing helper, and both must give the same format.
 */
#include <gtest/gtest.h>

#include <string>

#include "basictools/Exception.h"

TEST(Exception, TextIsMessageThenSourceFileAndLine)
{
    int line = 0;
    try
    {
        // Must stay directly above the throwing line, since the expected number is this line plus
        // one.
        line = __LINE__ + 1;
        Velkaro::ThrowCException("Potard Mapping not found.");
    }
    catch (const std::exception& error)
    {
        EXPECT_EQ(std::string(error.what()),
                  "Potard Mapping not found.(" + std::string(__FILE__) + ":" + std::to_string(line) + ")");
        return;
    }
    FAIL() << "nothing thrown";
}

TEST(Exception, LocationMayBeAnyText)
{
    const Velkaro::CException error("Node (x) required not defined ", "evaluate", 0);
    EXPECT_STREQ(error.what(), "Node (x) required not defined (evaluate:0)");
    // A null file name prints as an empty one, leaving just the colon and the line.
    const Velkaro::CException nullFile("m", nullptr, 3);
    EXPECT_STREQ(nullFile.what(), "m(:3)");
}

TEST(Exception, ThrowSiteNamesItsSourceAndLineOrTheThrowingStatement)
{
    // Twelve lines below is the lambda that throws; its number is expected wherever a site gives
    // no line, not the number of the table row that builds the site.
    const int here = __LINE__ + 12;
    struct Case
    {
        Velkaro::ThrowSite site;
        std::string where;
    };
    const Case cases[] = {
        {{}, std::string(__FILE__) + ":" + std::to_string(here)},
        {{"jucevelkarolib/src/VColour"}, "jucevelkarolib/src/VColour:" + std::to_string(here)},
        {{"jucevelkarolib/src/VColour", 97}, "jucevelkarolib/src/VColour:97"},
        {{"evaluate", 0}, "evaluate:0"},
    };
    const auto throwAt = [](const Velkaro::ThrowSite& site) { Velkaro::ThrowCException("m", site); };
    for (const Case& c : cases)
    {
        try
        {
            throwAt(c.site);
            ADD_FAILURE() << "nothing thrown for " << c.where;
        }
        catch (const Velkaro::CException& error)
        {
            EXPECT_EQ(std::string(error.what()), "m(" + c.where + ")");
        }
    }
}

TEST(Exception, AnEmptyMessageLeavesTheLocationAndCopiesKeepTheText)
{
    const Velkaro::CException empty("", "file.cpp", 12);
    EXPECT_STREQ(empty.what(), "(file.cpp:12)");
    // The source is a temporary that is gone before the text is read, so the copy must have text
    // that outlives it.
    const auto copyOf = [](const Velkaro::CException& error) { return Velkaro::CException(error); };
    const Velkaro::CException copy = copyOf(Velkaro::CException("Item too long x", "file.cpp", 7));
    EXPECT_STREQ(copy.what(), "Item too long x(file.cpp:7)");
}
