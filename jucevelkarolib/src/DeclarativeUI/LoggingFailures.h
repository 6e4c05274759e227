#pragma once

#include <exception>
#include <utility>

#include "basictools/Log.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// Runs body and logs whatever it throws on "gui" at level Error, as
// "[" owner "::" operation "] " and the exception's text. Nothing escapes,
// not even a failure to log: for callbacks that run inside the toolkit's
// OpenGL thread loop or its message dispatch.
template <typename Body>
void RunLoggingFailures(const char* owner, const char* operation, Body&& body) noexcept
{
    try
    {
        body();
    }
    catch (const std::exception& error)
    {
        try
        {
            CSingleton<CLog>::GetInstance()->Log("gui", CLog::Error, "[", owner, "::", operation, "] ",
                                                 error.what());
        }
        catch (...)
        {
        }
    }
    catch (...)
    {
        try
        {
            CSingleton<CLog>::GetInstance()->Log("gui", CLog::Error, "[", owner, "::", operation,
                                                 "] unknown exception");
        }
        catch (...)
        {
        }
    }
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
