#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "tests/support/LogCapture.h"

namespace declarativeui_test
{

// Switches logging on for the categories of the GUI library, into a sink
// that keeps the lines, under a fresh TAVORIN_ROOT; puts everything back at
// the end of the scope.
class LogCapture : public CLog::Output
{
public:
    LogCapture() : LogCapture("") {}

    // `moreCategories`: further "category level" lines of the configuration
    // (the build's "timing" and "init" lines, say).
    explicit LogCapture(const std::string& moreCategories)
        : mConfiguration("tavorin-declarativeui",
                         "LogInRelease 1\ninternal debug\ndescription debug\ngui debug\n" + moreCategories)
    {
        GetLogger().SetOutput(this);
    }

    ~LogCapture() override { GetLogger().SetOutput(nullptr); }

    void Print(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(line);
    }

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.clear();
    }

    // Lines of a category and level name whose message contains text. A line
    // reads "[LOG] " ms " | " thread " | " category " | " level " | " message,
    // with the fields padded by blanks.
    std::size_t Count(const std::string& category, const std::string& level, const std::string& text) const
    {
        const auto lines = Lines();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& line)
                          {
                              const std::vector<std::string> fields = Fields(line);
                              return fields.size() == 5 && fields[2] == category && fields[3] == level &&
                                     fields[4].find(text) != std::string::npos;
                          }));
    }

    // The messages of every line of a category and level name, in order.
    std::vector<std::string> Messages(const std::string& category, const std::string& level) const
    {
        std::vector<std::string> messages;
        for (const auto& line : Lines())
        {
            const std::vector<std::string> fields = Fields(line);
            if (fields.size() == 5 && fields[2] == category && fields[3] == level)
                messages.push_back(fields[4]);
        }
        return messages;
    }

    // The message part of the only line that contains text; empty when none.
    std::string MessageOf(const std::string& text) const
    {
        for (const auto& line : Lines())
            if (line.find(text) != std::string::npos)
            {
                const std::size_t at = line.rfind(" | ");
                std::string message = line.substr(at + 3);
                if (!message.empty() && message.back() == '\n')
                    message.pop_back();
                return message;
            }
        return std::string();
    }

private:
    static std::vector<std::string> Fields(std::string line)
    {
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (int i = 0; i < 4; ++i)
        {
            const std::size_t bar = line.find(" | ", start);
            if (bar == std::string::npos)
                break;
            fields.push_back(Trim(line.substr(start, bar - start)));
            start = bar + 3;
        }
        fields.push_back(line.substr(start));
        return fields;
    }

    static std::string Trim(const std::string& text)
    {
        const std::size_t first = text.find_first_not_of(' ');
        const std::size_t last = text.find_last_not_of(' ');
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    }

    Velkaro::Testing::ScopedLogConfiguration mConfiguration;
    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
};

} // namespace declarativeui_test
