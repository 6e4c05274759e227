#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// Whom a guarded callback belongs to, for its failure line: a component
// (its name is read only when a failure is logged), a name taken before the
// body ran (when the body may destroy the component), or nobody.
class GuiCallbackSubject
{
public:
    GuiCallbackSubject(std::nullptr_t) noexcept {}
    GuiCallbackSubject(const juce::Component* component) noexcept : mComponent(component) {}
    GuiCallbackSubject(const std::string& name) noexcept : mName(&name) {}

    bool IsNamed() const noexcept { return mComponent != nullptr || mName != nullptr; }
    std::string Name() const { return mName != nullptr ? *mName : mComponent->getName().toStdString(); }

private:
    const juce::Component* mComponent = nullptr;
    const std::string* mName = nullptr;
};

namespace detail
{
inline void LogFailure(const char* file, int line, std::string_view operation,
                       const GuiCallbackSubject& subject, const char* what) noexcept
{
    // A failure to log (no memory for the line) must not escape either.
    try
    {
        const std::string location = GuiLogLocation(file, line, operation);
        CLog& log = GetLogger();
        if (!subject.IsNamed())
        {
            if (what != nullptr)
                log.Log("gui", CLog::Error, location, "exception: ", what);
            else
                log.Log("gui", CLog::Error, location, "unknown exception");
        }
        else if (what != nullptr)
            log.Log("gui", CLog::Error, location, "exception in ", subject.Name(), " : ", what);
        else
            log.Log("gui", CLog::Error, location, "unknown exception in ", subject.Name());
    }
    catch (...)
    {
    }
}
} // namespace detail

// Runs the body of a callback the toolkit dispatches (paint, mouse, timer,
// a listener or slot call). Whatever the body throws is logged on "gui" at
// level Error and goes no further, since an exception that reaches the
// toolkit's dispatch ends the program. The line names the caller:
//     <file>:<line> [ <operation> ] exception in <subject> : <what>
//     <file>:<line> [ <operation> ] unknown exception in <subject>
// and, without a subject, "... exception: <what>" or "... unknown exception".
// True when the body returned. The caller's place comes from the compiler's
// builtins rather than std::source_location, which not every compiler the
// project builds with (the fuzzing build's clang) provides.
template <typename Body>
bool GuardGuiCallback(std::string_view operation, const GuiCallbackSubject& subject, Body&& body,
                      const char* file = __builtin_FILE(), int line = __builtin_LINE()) noexcept
{
    try
    {
        body();
        return true;
    }
    catch (const std::exception& error)
    {
        detail::LogFailure(file, line, operation, subject, error.what());
    }
    catch (...)
    {
        detail::LogFailure(file, line, operation, subject, nullptr);
    }
    return false;
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
