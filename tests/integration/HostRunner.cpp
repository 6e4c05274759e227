#include "HostRunner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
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

namespace
{
// Confines the calling process to one processor; -1 leaves it as it is.
void PinTo(int processor)
{
    if (processor < 0)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// The last processor this process may run on, -1 when it cannot tell.
int LastAllowedProcessor()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return -1;
    for (int processor = CPU_SETSIZE - 1; processor >= 0; --processor)
        if (CPU_ISSET(processor, &set))
            return processor;
    return -1;
}

// Each time the runner looks at the running host, watch is handed its id.
using HostWatch = std::function<void(pid_t)>;
// Entries of environment ("NAME=value") replace the inherited ones of the
// same name.
SHostRun RunHostOn(const CScratchFolder& scratch, const std::vector<std::string>& args, int processor,
                   const HostWatch& watch = {}, const std::vector<std::string>& environment = {});

// Low enough that a late thread gets a turn only now and then while the host
// and the spinners run, high enough that it gets on while the host waits.
constexpr int kLatePriority = 10;

// Lowers the threads of process pid named name (as the system shows names: at
// most 15 characters) to kLatePriority; the ones already lowered stay
// in lowered.
void LowerThreadsNamed(pid_t pid, const std::string& name, std::set<pid_t>& lowered)
{
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (std::filesystem::directory_iterator task(tasks, error), end; !error && task != end;
         task.increment(error))
    {
        std::string comm = ReadWholeFile(task->path() / "comm");
        while (!comm.empty() && comm.back() == '\n')
            comm.pop_back();
        const pid_t tid = static_cast<pid_t>(std::atoi(task->path().filename().c_str()));
        if (comm == name.substr(0, 15) && lowered.insert(tid).second)
            setpriority(PRIO_PROCESS, static_cast<id_t>(tid), kLatePriority);
    }
}
} // namespace

SHostRun RunHost(const CScratchFolder& scratch, const std::vector<std::string>& args)
{
    return RunHostOn(scratch, args, -1);
}

SHostRun RunHostWithEnvironment(const CScratchFolder& scratch, const std::vector<std::string>& args,
                                const std::vector<std::string>& environment)
{
    return RunHostOn(scratch, args, -1, {}, environment);
}

SHostRun RunHostOnABusyProcessor(const CScratchFolder& scratch, const std::vector<std::string>& args,
                                 const std::string& lateThread, int spinners)
{
    const int processor = LastAllowedProcessor();
    // Processes, not threads of the test: each spins on the processor until
    // it is killed.
    std::vector<pid_t> spinning;
    for (int i = 0; i < spinners && processor >= 0; ++i)
    {
        const pid_t pid = fork();
        if (pid < 0)
            break;
        if (pid == 0)
        {
            PinTo(processor);
            for (;;)
            {
            }
        }
        spinning.push_back(pid);
    }
    const auto stop = [&]
    {
        for (const pid_t pid : spinning)
        {
            kill(pid, SIGKILL);
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
        }
    };
    try
    {
        std::set<pid_t> lowered;
        SHostRun run = RunHostOn(scratch, args, processor,
                                 [&](pid_t host)
                                 {
                                     if (!lateThread.empty())
                                         LowerThreadsNamed(host, lateThread, lowered);
                                 });
        stop();
        return run;
    }
    catch (...)
    {
        stop();
        throw;
    }
}

namespace
{
SHostRun RunHostOn(const CScratchFolder& scratch, const std::vector<std::string>& args, int processor,
                   const HostWatch& watch, const std::vector<std::string>& extraEnvironment)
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
    const auto replaced = [&extraEnvironment](const std::string& text)
    {
        for (const std::string& own : extraEnvironment)
        {
            const auto equals = own.find('=');
            if (equals != std::string::npos && text.compare(0, equals + 1, own, 0, equals + 1) == 0)
                return true;
        }
        return false;
    };
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    {
        const std::string text = *entry;
        if (text.rfind("TAVORIN_ROOT=", 0) != 0 && text.rfind("TAVORIN_TEST=", 0) != 0 && !replaced(text))
            environmentStorage.push_back(text);
    }
    environmentStorage.push_back("TAVORIN_ROOT=" + scratch.GetPath().string());
    environmentStorage.push_back("TAVORIN_TEST=1");
    environmentStorage.insert(environmentStorage.end(), extraEnvironment.begin(), extraEnvironment.end());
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
        PinTo(processor);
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
            if (watch)
                watch(pid);
            std::this_thread::sleep_for(std::chrono::milliseconds(watch ? 1 : 20));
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

} // namespace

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

std::optional<std::string> ConsoleReply(const std::string& report, const std::string& line)
{
    std::string escaped;
    for (const char c : line)
    {
        if (c == '\\' || c == '"')
            escaped += '\\';
        escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    const std::string head = "console \"" + escaped + "\" reply \"";
    const std::size_t at = report.find(head);
    if (at == std::string::npos)
        return std::nullopt;
    std::string reply;
    for (std::size_t i = at + head.size(); i < report.size() && report[i] != '"'; ++i)
    {
        if (report[i] == '\\' && i + 1 < report.size())
        {
            ++i;
            reply += report[i] == 'n' ? '\n' : report[i];
        }
        else
            reply += report[i];
    }
    return reply;
}

bool StateHoldsPreset(const std::string& state, const std::string& name, const std::string& bank)
{
    // The preset's name and bank lead the archive, each after its length.
    const std::string held = "serialization::archive 10 0 7 0 7 " + std::to_string(name.size()) + " " + name +
                             " " + std::to_string(bank.size()) + " " + bank + " ";
    return state.find(held) != std::string::npos;
}
} // namespace Velkaro::IntegrationTests
