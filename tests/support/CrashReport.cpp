#include "tests/support/CrashReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Velkaro::Testing
{
namespace
{

// Everything the handler reads is prepared here beforehand: it only writes,
// reads files through system calls and starts the debugger.
constexpr std::size_t kTextCapacity = 512;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTERM, SIGTRAP};
// How long a report waits for gdb, which reads a large program's symbols
// slowly on a loaded machine; past it the report goes on without it
// (TAVORIN_CRASH_GDB_WAIT_MS sets another bound).
int gDebuggerWaitMs = 120000;

// The running case's name, written by the listener between cases. Two
// buffers, so that the handler never reads one while it is being written.
char gCaseNames[2][kTextCapacity] = {};
std::atomic<int> gCurrentName{0};
// 0 before the first case, 1 while a case runs, 2 between cases, 3 after
// the last one.
std::atomic<int> gCasePhase{0};
// When the running case started (steady clock, ns), and how long one case
// may run before the report ends the process (0: no bound).
std::atomic<long long> gCaseStartNs{0};
long long gCaseBoundSeconds = 420;
char gDebugger[kTextCapacity] = {};
char gProgram[kTextCapacity] = {};
std::atomic<bool> gUseDebugger{true};
std::atomic<bool> gReporting{false};
alignas(16) char gAlternateStack[64 * 1024];

void Write(const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0)
    {
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

void WriteNumber(unsigned long long value, unsigned base = 10)
{
    char digits[32];
    std::size_t at = sizeof digits;
    digits[--at] = '\0';
    do
    {
        const unsigned digit = static_cast<unsigned>(value % base);
        digits[--at] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value != 0 && at > 0);
    Write(digits + at);
}

void WriteSigned(long long value)
{
    if (value < 0)
    {
        Write("-");
        WriteNumber(static_cast<unsigned long long>(-(value + 1)) + 1);
    }
    else
        WriteNumber(static_cast<unsigned long long>(value));
}

const char* SignalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    case SIGTERM:
        return "SIGTERM";
    case SIGTRAP:
        return "SIGTRAP";
    default:
        return "signal";
    }
}

// The command line of process pid, its arguments separated by spaces.
void WriteCommandLine(pid_t pid)
{
    char path[64] = "/proc/";
    char digits[24];
    std::size_t at = sizeof digits;
    digits[--at] = '\0';
    auto value = static_cast<unsigned long>(pid);
    do
    {
        digits[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && at > 0);
    std::strcat(path, digits + at);
    std::strcat(path, "/cmdline");
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        Write("(gone)");
        return;
    }
    char text[kTextCapacity];
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0)
    {
        Write("(unknown)");
        return;
    }
    for (ssize_t k = 0; k < length; ++k)
        if (text[k] == '\0')
            text[k] = ' ';
    text[length] = '\0';
    Write(text);
}

// gdb attached from a child process prints every thread's stack. The child
// is started by the system call itself: no fork handler of the process (the
// sanitizers' among them) runs in a process that may be crashing inside one.
void WriteEveryThreadsStack()
{
    // A death test's child is expected to die: its parent wants the words,
    // not a minute of gdb.
    if (!gUseDebugger.load() || gDebugger[0] == '\0' || ::testing::internal::InDeathTestChild())
        return;
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    char pidText[24];
    {
        char digits[24];
        std::size_t at = sizeof digits;
        digits[--at] = '\0';
        auto value = static_cast<unsigned long>(::getpid());
        do
        {
            digits[--at] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0 && at > 0);
        std::strcpy(pidText, digits + at);
    }
    Write("*** every thread's stack (gdb):\n");
    const auto target = static_cast<pid_t>(::getpid());
    // gdb stops every thread of the process it reads, this one with them, so
    // the bound on its wait is kept by a watcher process of its own: a gdb
    // that hangs attached (as one did on a program under the race checker)
    // would otherwise hold the process stopped for good, and the report
    // would never end. Only system calls run in the watcher, which is a copy
    // of a process that may be crashing.
    const long watcher = ::syscall(SYS_fork);
    if (watcher < 0)
        return;
    if (watcher == 0)
    {
        const long debugger = ::syscall(SYS_fork);
        if (debugger < 0)
            ::_exit(0);
        if (debugger == 0)
        {
            ::dup2(STDERR_FILENO, STDOUT_FILENO);
            char* const arguments[] = {const_cast<char*>("gdb"),
                                       const_cast<char*>("-batch"),
                                       const_cast<char*>("-nx"),
                                       const_cast<char*>("-q"),
                                       const_cast<char*>("-p"),
                                       pidText,
                                       const_cast<char*>("-ex"),
                                       const_cast<char*>("set print frame-arguments none"),
                                       const_cast<char*>("-ex"),
                                       const_cast<char*>("info threads"),
                                       const_cast<char*>("-ex"),
                                       const_cast<char*>("thread apply all bt 40"),
                                       nullptr};
            ::execve(gDebugger, arguments, environ);
            ::_exit(127);
        }
        const timespec step{0, 50 * 1000 * 1000};
        for (int waited = 0; waited < gDebuggerWaitMs; waited += 50)
        {
            int status = 0;
            if (::syscall(SYS_wait4, debugger, &status, WNOHANG, nullptr) == debugger)
                ::_exit(0);
            ::syscall(SYS_nanosleep, &step, nullptr);
        }
        ::syscall(SYS_kill, debugger, SIGKILL);
        ::syscall(SYS_wait4, debugger, nullptr, 0, nullptr);
        // A debugger gone while it held the process stopped leaves it
        // stopped.
        ::syscall(SYS_kill, target, SIGCONT);
        ::_exit(1);
    }
    int status = 0;
    if (::waitpid(static_cast<pid_t>(watcher), &status, 0) == static_cast<pid_t>(watcher) &&
        WIFEXITED(status) && WEXITSTATUS(status) == 1)
        Write("*** gdb did not finish in time\n");
}

void OnFatalSignal(int signal, siginfo_t* info, void*)
{
    if (gReporting.exchange(true))
    {
        // Another thread is reporting; it ends the process.
        const timespec pause{1, 0};
        for (;;)
            ::nanosleep(&pause, nullptr);
    }
    Write("\n*** fatal signal ");
    Write(SignalName(signal));
    Write(" (");
    WriteNumber(static_cast<unsigned>(signal));
    Write(", code ");
    WriteSigned(info != nullptr ? info->si_code : 0);
    Write(") in thread ");
    WriteSigned(::syscall(SYS_gettid));
    const int phase = gCasePhase.load();
    const char* name = gCaseNames[gCurrentName.load()];
    Write(phase == 1 ? " during " : phase == 2 ? " after " : phase == 3 ? " after the last case, " : "");
    if (phase == 0)
        Write(" before the first case");
    else
        Write(name);
    Write("\n");
    if (info != nullptr && info->si_code <= 0)
    {
        // Sent by a process (kill, raise, abort) rather than by a fault.
        Write("*** sent by process ");
        WriteSigned(info->si_pid);
        Write(info->si_pid == ::getpid() ? " (this process): " : ": ");
        WriteCommandLine(info->si_pid);
        Write("\n");
    }
    else if (info != nullptr && (signal == SIGSEGV || signal == SIGBUS))
    {
        Write("*** address 0x");
        WriteNumber(reinterpret_cast<std::uintptr_t>(info->si_addr), 16);
        Write("\n");
    }
    Write("*** this thread's frames (addr2line -f -C -e ");
    Write(gProgram);
    Write(" ADDRESS names one):\n");
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    WriteEveryThreadsStack();
    Write("*** end of the report\n");
    // Ends as the signal would have: the test runner sees the same signal.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

long long SteadyNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// A case that waits for what never comes (a lock or a thread another
// thread keeps) would sit until the test runner kills the whole program,
// which then says nothing. Past the bound the case is named and the
// program ends of SIGABRT, with the report's every thread's stack.
void WatchTheRunningCase()
{
    const timespec pause{1, 0};
    for (;;)
    {
        ::nanosleep(&pause, nullptr);
        if (gCasePhase.load() != 1 || SteadyNs() - gCaseStartNs.load() < gCaseBoundSeconds * 1000000000LL)
            continue;
        Write("\n*** ");
        Write(gCaseNames[gCurrentName.load()]);
        Write(" has run for ");
        WriteNumber(static_cast<unsigned long long>(gCaseBoundSeconds));
        Write(" s, the most one case may (TAVORIN_CASE_BOUND_S): it waits for what does not come\n");
        ::kill(::getpid(), SIGABRT);
        return;
    }
}

class RunningCaseListener final : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        const std::string name = std::string(info.test_suite_name()) + "." + info.name();
        const int next = 1 - gCurrentName.load();
        std::strncpy(gCaseNames[next], name.c_str(), kTextCapacity - 1);
        gCaseNames[next][kTextCapacity - 1] = '\0';
        gCurrentName.store(next);
        gCaseStartNs.store(SteadyNs());
        gCasePhase.store(1);
    }
    void OnTestEnd(const ::testing::TestInfo&) override { gCasePhase.store(2); }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { gCasePhase.store(3); }
};

// The first executable gdb on the PATH, or nothing.
void FindDebugger()
{
    const char* setting = std::getenv("TAVORIN_CRASH_GDB");
    if (setting != nullptr && std::strcmp(setting, "0") == 0)
        return;
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size())
    {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/gdb";
        if (end > start && candidate.size() < kTextCapacity && ::access(candidate.c_str(), X_OK) == 0)
        {
            std::strcpy(gDebugger, candidate.c_str());
            return;
        }
        start = end + 1;
    }
}

} // namespace

void UseDebuggerInCrashReport(bool use)
{
    gUseDebugger.store(use);
}

void InstallCrashReport()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    FindDebugger();
    const ssize_t length = ::readlink("/proc/self/exe", gProgram, sizeof gProgram - 1);
    gProgram[length > 0 ? length : 0] = '\0';
    // The unwinder loads on its first use, which must not be in the handler.
    void* frames[4];
    static_cast<void>(::backtrace(frames, 4));
    // The main thread's stack may be what overflowed; a sanitizer's own
    // alternate stack stays.
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0)
    {
        stack_t alternate{};
        alternate.ss_sp = gAlternateStack;
        alternate.ss_size = sizeof gAlternateStack;
        ::sigaltstack(&alternate, nullptr);
    }
    for (const int signal : kFatalSignals)
    {
        struct sigaction previous
        {
        };
        if (::sigaction(signal, nullptr, &previous) != 0)
            continue;
        const bool ours = (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_DFL;
        if (!ours)
            continue;
        struct sigaction action
        {
        };
        action.sa_sigaction = OnFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new RunningCaseListener());
    if (const char* bound = std::getenv("TAVORIN_CASE_BOUND_S"); bound != nullptr && *bound != '\0')
        gCaseBoundSeconds = std::max(0LL, std::atoll(bound));
    if (const char* wait = std::getenv("TAVORIN_CRASH_GDB_WAIT_MS"); wait != nullptr && *wait != '\0')
        gDebuggerWaitMs = std::max(0, std::atoi(wait));
    if (gCaseBoundSeconds > 0)
        std::thread(WatchTheRunningCase).detach();
}

} // namespace Velkaro::Testing
