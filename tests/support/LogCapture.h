#pragma once

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "tests/support/TempRoot.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velkaro::Testing
{

// Turns the logger on under `configuration` (the text of a "log.conf",
// written into `folder`) and collects the lines it writes, swallowing the
// console copy of each. The logger is inactive again when the capture ends.
class LogCapture : public CLog::Output
{
public:
    LogCapture(const std::filesystem::path& folder, const std::string& configuration)
    {
        const std::filesystem::path conf = folder / "log.conf";
        {
            std::ofstream out(conf, std::ios::binary | std::ios::trunc);
            out << configuration;
            if (!out.flush())
                throw std::runtime_error("cannot write " + conf.string());
        }
        mSavedConsole = std::cout.rdbuf(mConsole.rdbuf());
        CLog* log = &GetLogger();
        log->LoadConfiguration(conf.string(), false, true);
        log->SetOutput(this);
    }

    ~LogCapture() override
    {
        CLog* log = &GetLogger();
        log->SetOutput(nullptr);
        // An empty path leaves the logger inactive again.
        log->LoadConfiguration(std::string(), false, false);
        std::cout.rdbuf(mSavedConsole);
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Any thread may log while the test reads what was captured: the lines
    // are read and written under their own lock, and read as a copy.
    void Print(const std::string& line) override
    {
        const std::lock_guard<std::mutex> guard(mLinesLock);
        mLines.push_back(line);
    }

    std::vector<std::string> GetLines() const
    {
        const std::lock_guard<std::mutex> guard(mLinesLock);
        return mLines;
    }
    void Clear()
    {
        const std::lock_guard<std::mutex> guard(mLinesLock);
        mLines.clear();
    }

    // A line of the category and level (by name) whose text contains `piece`.
    bool Contains(const std::string& category, const std::string& level, const std::string& piece) const
    {
        for (const std::string& line : GetLines())
        {
            // Columns are separated by " | " and padded on the right.
            if (line.find(" | " + category + " ") != std::string::npos &&
                line.find(" | " + level + " ") != std::string::npos && line.find(piece) != std::string::npos)
                return true;
        }
        return false;
    }

private:
    mutable std::mutex mLinesLock;
    std::vector<std::string> mLines;
    std::ostringstream mConsole;
    std::streambuf* mSavedConsole = nullptr;
};

// A fresh TAVORIN_ROOT (named after `prefix`) holding a "log.conf" with
// `configuration`, loaded as the logger's configuration for the scope. At the
// end logging is switched off again ("LogInRelease 0") before the root is put
// back. A capture owns one ahead of the lines it keeps, and sets and clears
// itself as the logger's output in its own constructor and destructor body.
class ScopedLogConfiguration
{
public:
    ScopedLogConfiguration(const std::string& prefix, const std::string& configuration) : mRoot(prefix)
    {
        Load(configuration);
    }
    ~ScopedLogConfiguration() { Load("LogInRelease 0\n"); }

    ScopedLogConfiguration(const ScopedLogConfiguration&) = delete;
    ScopedLogConfiguration& operator=(const ScopedLogConfiguration&) = delete;

    const std::filesystem::path& GetRoot() const { return mRoot.GetPath(); }

private:
    void Load(const std::string& text)
    {
        const std::string path = mRoot.File("log.conf");
        std::ofstream(path) << text;
        GetLogger().LoadConfiguration(path, false, false);
    }

    TempRoot mRoot;
};

} // namespace Velkaro::Testing
