#pragma once

// Log lines of the processor-hosting tests read message by message.

#include "tests/support/LogCapture.h"

#include <string>

namespace Velkaro::WrapperLib::Testing
{

// A line of the category at level error whose message is `tail`, or, with
// a `head`, begins with `head` and ends with `tail`.
inline bool LoggedError(const Velkaro::Testing::LogCapture& log, const std::string& category,
                        const std::string& head, const std::string& tail)
{
    for (const std::string& line : log.GetLines())
    {
        if (line.find(" | " + category + " ") == std::string::npos ||
            line.find(" | error ") == std::string::npos)
            continue;
        // The message is the last column, after the level's.
        const std::size_t start = line.find(" | ", line.find(" | error ") + 1);
        if (start == std::string::npos)
            continue;
        std::string message = line.substr(start + 3);
        if (!message.empty() && message.back() == '\n')
            message.pop_back();
        if (head.empty()
                ? message == tail
                : message.size() >= head.size() + tail.size() && message.compare(0, head.size(), head) == 0 &&
                      message.compare(message.size() - tail.size(), tail.size(), tail) == 0)
            return true;
    }
    return false;
}

} // namespace Velkaro::WrapperLib::Testing
