#pragma once

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/Log.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"

namespace XmlTestSupport
{

// A fresh folder under the system's temporary folder, also set as
// TAVORIN_ROOT; removed with everything in it.
class ScratchFolder : public Velkaro::Testing::TempRoot
{
public:
    ScratchFolder() : TempRoot("tavorin-xml") {}

    // Names of everything in the folder, sorted.
    std::vector<std::string> List() const;
};

// The logger on for the categories the XML code writes to, console output
// swallowed, its lines collected for the lifetime of the object.
class LogCapture : public Velkaro::Testing::LogCapture
{
public:
    explicit LogCapture(const std::filesystem::path& folder)
        : Velkaro::Testing::LogCapture(folder, "LogInRelease 1\ngui debug\ninternal debug\n")
    {
    }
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
