#include <gtest/gtest.h>

#include <string>

#include "basictools/Exception.h"

TEST(Exception, TextIsMessageThenSourceFileAndLine)
{
    int line = 0;
    try
    {
        line = __LINE__ + 1;
        VELKARO_THROW("Potard Mapping not found.");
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
    const Velkaro::CException nullFile("m", nullptr, 3);
    EXPECT_STREQ(nullFile.what(), "m(:3)");
}
