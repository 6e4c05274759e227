#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "tests/support/TempRoot.h"

namespace basictools_test
{

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : mName(name)
    {
        if (const char* old = ::getenv(name))
            mOld = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (mOld)
            ::setenv(mName.c_str(), mOld->c_str(), 1);
        else
            ::unsetenv(mName.c_str());
    }

private:
    std::string mName;
    std::optional<std::string> mOld;
};

// A fresh private folder standing for every special folder (TAVORIN_ROOT),
// removed with its contents at the end of the scope.
class TempRoot : public Velkaro::Testing::TempRoot
{
public:
    TempRoot() : Velkaro::Testing::TempRoot("tavorin-basictools"), mPath(GetPath().string()) {}

    const std::string& Path() const { return mPath; }

    std::string MakeFolder(const std::string& relative) const
    {
        const std::string folder = mPath + "/" + relative;
        std::filesystem::create_directories(folder);
        return folder;
    }

    std::string WriteFile(const std::string& relative, const std::string& content) const
    {
        const std::filesystem::path file = std::filesystem::path(mPath) / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << content;
        return file.string();
    }

private:
    std::string mPath;
};

// Captures what is written to std::cout for the scope.
class CoutCapture
{
public:
    CoutCapture() : mOld(std::cout.rdbuf(mBuffer.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(mOld); }

    std::string Text() const { return mBuffer.str(); }
    void Clear() { mBuffer.str(std::string()); }
    std::streambuf* Buffer() { return mBuffer.rdbuf(); }

private:
    std::ostringstream mBuffer;
    std::streambuf* mOld;
};

// A log sink that keeps every line it receives.
class CapturingOutput : public CLog::Output
{
public:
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

    std::string All() const
    {
        std::string all;
        for (const std::string& line : Lines())
            all += line;
        return all;
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
};

// Installs a sink on the process-wide logger, configured from the given text,
// and destroys that logger at the end so the next test starts inactive.
class ScopedGlobalLog
{
public:
    ScopedGlobalLog(const TempRoot& root, const std::string& config)
    {
        const std::string path = root.WriteFile("global-log.conf", config);
        CoutCapture quiet;
        GetLogger().LoadConfiguration(path, false, true);
        GetLogger().SetOutput(&mOutput);
    }
    ~ScopedGlobalLog()
    {
        GetLogger().SetOutput(nullptr);
        CSingleton<CLog>::DestroyInstance();
    }

    const CapturingOutput& Output() const { return mOutput; }

private:
    CapturingOutput mOutput;
};

} // namespace basictools_test
