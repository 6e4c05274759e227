/*
 * Lets XML tests list, write and read files, run xmllint on them and check exception texts.
 * ExpectThrowsMessage compares what MessageOf leaves once the source position is cut off.
 */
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

std::vector<std::string> ScratchFolder::List() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(GetPath()))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order; sorting lets a test compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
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
    // A file that cannot be opened reads as an empty string.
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
    // pclose gives a wait status, not an exit code. A child ended by a signal gives -1, like a
    // failed popen.
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string MessageOf(const std::exception& error)
{
    const std::string text = error.what();
    if (text.empty() || text.back() != ')')
        return {};
    // The last parenthesis opens the position: "bad tag(a.cpp:12)" gives "bad tag", while "bad
    // (tag)" has no colon after it and gives an empty string.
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
        // Reached only when action returns normally. Exceptions of types other than CException
        // pass on to the caller.
        ADD_FAILURE() << "no exception; expected \"" << expected << "\"";
    }
    catch (const Velkaro::CException& error)
    {
        EXPECT_EQ(MessageOf(error), expected) << "full text: " << error.what();
    }
}

} // namespace XmlTestSupport
