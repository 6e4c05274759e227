#include "HostRunner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Velkaro::IntegrationTests
{
CScratchFolder::CScratchFolder(const std::filesystem::path& parent)
{
    const std::filesystem::path base = parent.empty() ? std::filesystem::temp_directory_path() : parent;
    std::string pattern = (base / "tavorin-integration-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a scratch folder");
    mPath = pattern;
}

CScratchFolder::~CScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

std::filesystem::path BesideTheBundle(const std::filesystem::path& bundle)
{
    const std::filesystem::path folder = bundle.parent_path() / "test-scratch";
    std::filesystem::create_directories(folder);
    return folder;
}

void CopyBundle(const std::filesystem::path& from, const std::filesystem::path& to)
{
    namespace fs = std::filesystem;
    std::error_code notLinked;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links, notLinked);
    if (!notLinked)
        return;
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

namespace
{
// Far above the slowest host run of the sanitizer build on a loaded machine,
// and below the time limit of one test.
constexpr std::chrono::seconds kHostRunLimit{75};

// The stacks of every thread of a running process, by the debugger when the
// machine has one.
std::string ThreadStacksOf(pid_t pid)
{
    int exitCode = 0;
    const std::string stacks =
        RunCommand("gdb -p " + std::to_string(pid) +
                       " -batch -nx -ex 'set pagination off' -ex 'thread apply all bt' 2>&1",
                   exitCode);
    return exitCode == 0 ? stacks : "(no debugger: " + stacks + ")";
}
} // namespace

SHostRun RunHost(const CScratchFolder& scratch, const std::vector<std::string>& args)
{
    const auto outPath = scratch / ".host-stdout";
    const auto errPath = scratch / ".host-stderr";

    std::vector<std::string> argvStorage;
    argvStorage.push_back(TAVORIN_TESTHOST_PATH);
    argvStorage.insert(argvStorage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvStorage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The host's environment is this process's with its own root, made
    // before the fork: setenv allocates, and a child of a process with
    // other threads (a plug-in object's) may find the allocator's lock held.
    std::vector<std::string> environmentStorage;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    {
        const std::string text = *entry;
        if (text.rfind("TAVORIN_ROOT=", 0) != 0 && text.rfind("TAVORIN_TEST=", 0) != 0)
            environmentStorage.push_back(text);
    }
    environmentStorage.push_back("TAVORIN_ROOT=" + scratch.GetPath().string());
    environmentStorage.push_back("TAVORIN_TEST=1");
    std::vector<char*> environment;
    for (auto& e : environmentStorage)
        environment.push_back(e.data());
    environment.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0)
    {
        // Child: only async-signal-safe calls until exec.
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(scratch.GetPath().c_str()) != 0)
            _exit(127);
        execve(argv[0], argv.data(), environment.data());
        _exit(127);
    }

    // A host that hangs is stopped well before the test's own time limit,
    // after its threads' stacks are kept: a hang seen once on a loaded
    // machine then says where it waited.
    const auto deadline = std::chrono::steady_clock::now() + kHostRunLimit;
    int status = 0;
    std::string hangReport;
    for (;;)
    {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            throw std::runtime_error("waitpid failed");
        if (std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        hangReport = "\nThe test host did not finish within " +
                     std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kHostRunLimit).count()) +
                     " s; its threads:\n" + ThreadStacksOf(pid);
        kill(pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        break;
    }
    SHostRun run;
    run.mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.mStdout = ReadWholeFile(outPath);
    run.mStderr = ReadWholeFile(errPath) + hangReport;
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return run;
}

std::string RunCommand(const std::string& command, int& exitCode)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        exitCode = -1;
        return output;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pclose(pipe);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> LinesStartingWith(const std::string& report, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}

std::string ValueAfter(const std::string& report, const std::string& linePrefix, const std::string& key)
{
    const auto lines = LinesStartingWith(report, linePrefix);
    if (lines.empty())
        return {};
    std::istringstream words(lines.front());
    std::string word;
    while (words >> word)
        if (word == key && (words >> word))
            return word;
    return {};
}
} // namespace Velkaro::IntegrationTests
