#pragma once

// What a case expects of a call that must fail with the project's exception.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "basictools/Exception.h"

namespace ThrowExpectations
{

// Runs action and expects a Velkaro::CException whose text starts with start
// (the text goes on with the site it was thrown from).
inline void ExpectThrowsStartingWith(const std::function<void()>& action, const std::string& start)
{
    try
    {
        action();
        ADD_FAILURE() << "no exception; expected one starting \"" << start << "\"";
    }
    catch (const Velkaro::CException& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind(start, 0), 0u) << error.what();
    }
}

} // namespace ThrowExpectations
