#include <gtest/gtest.h>

#include <pthread.h>

#include <string>
#include <thread>

#include "basictools/ThreadName.h"

namespace
{

// The name a thread gets, as the system keeps it.
std::string NameKeptFor(const std::string& name)
{
    std::string kept;
    std::thread(
        [&]
        {
            NameCurrentThread(name);
            char text[64] = {};
            pthread_getname_np(pthread_self(), text, sizeof text);
            kept = text;
        })
        .join();
    return kept;
}

// A name longer than the system keeps is cut, not dropped (which would
// leave the thread under its creator's name), and never inside a UTF-8
// sequence.
TEST(ThreadName, ANameIsKeptWithinWhatTheSystemHolds)
{
    const struct
    {
        std::string mName;
        std::string mKept;
    } cases[] = {
        {"Tavorin message", "Tavorin message"},
        {"Tavorin message thread", "Tavorin message"},
        {"Tavorin \xC3\xA9t\xC3\xA9 thread", "Tavorin \xC3\xA9t\xC3\xA9 t"},
        {"Tavorin messag\xC3\xA9", "Tavorin messag"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameKeptFor(c.mName), c.mKept) << c.mName;
}

} // namespace
