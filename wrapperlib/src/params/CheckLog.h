#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace Velkaro::WrapperLib
{

// One named value of a check's log line.
struct CheckLogValue
{
    const char* mName;
    std::string mValue;
};

// Writes, when the logger enables the category and level, the line of a failed
// table check: the source file name and line, " [ ", the operation, " ] ", the
// message, then one line "[LOG] ## name = value" per value. An empty
// operation leaves out the location and brackets.
void LogCheck(std::string_view category, int level, const char* file, int line, std::string_view operation,
              std::string_view message, std::initializer_list<CheckLogValue> values = {});

} // namespace Velkaro::WrapperLib

#define VELKARO_LOG_CHECK(category, level, operation, message, ...)                                          \
    ::Velkaro::WrapperLib::LogCheck((category), (level), __FILE__, __LINE__, (operation),                    \
                                    (message)__VA_OPT__(, ) __VA_ARGS__)
