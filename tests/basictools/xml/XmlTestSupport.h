#pragma once

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/Log.h"

namespace XmlTestSupport
{

// A fresh folder under the system's temporary folder, also set as
// TAVORIN_ROOT; removed with everything in it.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& GetPath() const { return mPath; }
    std::string File(const std::string& name) const { return (mPath / name).string(); }

    // Names of everything in the folder, sorted.
    std::vector<std::string> List() const;

private:
    std::filesystem::path mPath;
};

// Turns the logger on (console output swallowed) and collects its lines for
// the lifetime of the object; the logger is inactive again afterwards.
class LogCapture : public CLog::Output
{
public:
    explicit LogCapture(const std::filesystem::path& folder);
    ~LogCapture() override;

    void Print(const std::string& line) override;
    bool Contains(const std::string& category, const std::string& level, const std::string& piece) const;
    const std::vector<std::string>& GetLines() const { return mLines; }

private:
    std::vector<std::string> mLines;
    std::ostringstream mConsole;
    std::streambuf* mSavedConsole = nullptr;
};

void WriteFile(const std::string& path, const std::string& contents);
std::string ReadFile(const std::string& path);

// Runs "xmllint --noout" on the file; the exit status and what it printed.
int RunXmllint(const std::string& path, std::string& output);

// The message part of a CException text: the text without its trailing
// "(" file ":" line ")". Empty when the text has no such suffix.
std::string MessageOf(const std::exception& error);

// Runs action and expects a Velkaro::CException whose message is exactly
// expected.
void ExpectThrowsMessage(const std::function<void()>& action, const std::string& expected);

} // namespace XmlTestSupport
