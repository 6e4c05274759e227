#include "XmlTestSupport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

#include <sys/wait.h>

#include "basictools/Exception.h"

namespace XmlTestSupport
{

ScratchFolder::ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tavorin-xml-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a scratch folder");
    mPath = pattern;
    setenv("TAVORIN_ROOT", mPath.c_str(), 1);
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

std::vector<std::string> ScratchFolder::List() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mPath))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

LogCapture::LogCapture(const std::filesystem::path& folder)
{
    const std::string conf = (folder / "log.conf").string();
    WriteFile(conf, "LogInRelease 1\ngui debug\ninternal debug\n");
    mSavedConsole = std::cout.rdbuf(mConsole.rdbuf());
    CLog* log = CSingleton<CLog>::GetInstance();
    log->LoadConfiguration(conf, false, true);
    log->SetOutput(this);
}

LogCapture::~LogCapture()
{
    CLog* log = CSingleton<CLog>::GetInstance();
    log->SetOutput(nullptr);
    log->LoadConfiguration(std::string(), false, false); // inactive again
    std::cout.rdbuf(mSavedConsole);
}

void LogCapture::Print(const std::string& line)
{
    mLines.push_back(line);
}

bool LogCapture::Contains(const std::string& category, const std::string& level,
                          const std::string& piece) const
{
    for (const std::string& line : mLines)
    {
        // Columns are separated by " | " and padded on the right.
        if (line.find(" | " + category + " ") != std::string::npos &&
            line.find(" | " + level + " ") != std::string::npos && line.find(piece) != std::string::npos)
            return true;
    }
    return false;
}

void WriteFile(const std::string& path, const std::string& contents)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        throw std::runtime_error("cannot write " + path);
    file << contents;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

int RunXmllint(const std::string& path, std::string& output)
{
    const std::string command = "xmllint --noout '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr)
        output += buffer.data();
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string MessageOf(const std::exception& error)
{
    const std::string text = error.what();
    if (text.empty() || text.back() != ')')
        return {};
    const std::size_t open = text.rfind('(');
    if (open == std::string::npos || text.find(':', open) == std::string::npos)
        return {};
    return text.substr(0, open);
}

void ExpectThrowsMessage(const std::function<void()>& action, const std::string& expected)
{
    try
    {
        action();
        ADD_FAILURE() << "no exception; expected \"" << expected << "\"";
    }
    catch (const Velkaro::CException& error)
    {
        EXPECT_EQ(MessageOf(error), expected) << "full text: " << error.what();
    }
}

} // namespace XmlTestSupport
