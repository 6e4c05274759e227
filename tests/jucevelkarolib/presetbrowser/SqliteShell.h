#pragma once

// The sqlite3 command-line program as the independent oracle on a database
// file: statements go in through a script file, the answer comes back as
// text (one row per line, columns joined by "|").

#include <stdio.h>
#include <sys/wait.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace Velkaro::Testing
{

inline std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// What command printed (errors included); the final newline is dropped.
inline std::string RunCommand(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run sqlite3");
    std::string output;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = ::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), got);
    ::pclose(pipe);
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// Runs script on file and returns what sqlite3 printed.
inline std::string RunSqliteShell(const std::string& file, const std::string& script)
{
    const std::string scriptPath = file + ".script.sql";
    {
        std::ofstream out(scriptPath, std::ios::binary | std::ios::trunc);
        out << script << "\n";
    }
    std::string output =
        RunCommand("sqlite3 -batch " + ShellQuote(file) + " < " + ShellQuote(scriptPath) + " 2>&1");
    std::filesystem::remove(scriptPath);
    return output;
}

// A sqlite3 program that holds a lock on file until it is destroyed: it runs
// begin (such as "BEGIN EXCLUSIVE;") and reports through a marker file when
// the lock is taken.
class SqliteShellLock
{
public:
    SqliteShellLock(const std::string& file, const std::string& begin) : mMarker(file + ".locked")
    {
        std::filesystem::remove(mMarker);
        const std::string command = "sqlite3 -batch " + ShellQuote(file) + " > /dev/null 2>&1";
        mPipe = ::popen(command.c_str(), "w");
        if (mPipe == nullptr)
            throw std::runtime_error("cannot run sqlite3");
        const std::string script = begin + "\n.once " + mMarker + "\nSELECT 'locked';\n";
        ::fwrite(script.data(), 1, script.size(), mPipe);
        ::fflush(mPipe);
    }
    ~SqliteShellLock()
    {
        const std::string script = "COMMIT;\n.quit\n";
        ::fwrite(script.data(), 1, script.size(), mPipe);
        ::pclose(mPipe);
        std::filesystem::remove(mMarker);
    }
    SqliteShellLock(const SqliteShellLock&) = delete;
    SqliteShellLock& operator=(const SqliteShellLock&) = delete;

    // Whether the lock is held (the program answered after taking it).
    bool IsHeld() const
    {
        std::ifstream in(mMarker);
        std::string text;
        std::getline(in, text);
        return text == "locked";
    }

private:
    std::string mMarker;
    FILE* mPipe = nullptr;
};

} // namespace Velkaro::Testing
