#include "tests/support/PrivateXServer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Velkaro::Testing
{
namespace
{
pid_t gServer = -1;
pid_t gSettings = -1;
// DISPLAY as it was before Start (nullopt: unset).
std::optional<std::string> gDisplayBefore;

// Ends a child process (the server or its settings manager) and waits until
// it is gone. Xvfb misses a SIGTERM that comes just before it settles to
// wait for its clients (it then sleeps until its next timer, minutes away),
// so the signal is repeated every 200 ms until the child has ended.
void EndPrivateServerChild(pid_t child)
{
    for (int poll = 0;; ++poll)
    {
        if (poll % 20 == 0)
            kill(child, SIGTERM);
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR))
            return;
        usleep(10000);
    }
}

// The server's settings manager, which announces the desktop theme: the
// toolkit asks for it whenever it starts, and on a display without one it
// forks the test program to run gsettings. Without the manager the tests
// run as well, only slower.
void StartSettingsManager()
{
    const pid_t child = fork();
    if (child < 0)
        return;
    if (child == 0)
    {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
        {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execlp("xsettingsd", "xsettingsd", "-c", TAVORIN_SOURCE_DIR "/scripts/xsettingsd.conf",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    gSettings = child;
}
} // namespace

bool CPrivateXServer::Start(std::string& error)
{
    int numberPipe[2];
    if (pipe(numberPipe) != 0)
    {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t child = fork();
    if (child < 0)
    {
        error = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (child == 0)
    {
        close(numberPipe[0]);
        // The server ends with the test program, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const std::string fd = std::to_string(numberPipe[1]);
        // -noreset: the server would otherwise reset whenever its last client
        // leaves and refuse the next one while it does.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        std::fprintf(stderr, "cannot run Xvfb: %s\n", std::strerror(errno));
        _exit(127);
    }
    close(numberPipe[1]);
    // The server writes its display number once it accepts connections.
    std::string number;
    char c = 0;
    while (read(numberPipe[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(numberPipe[0]);
    if (number.empty())
    {
        int status = 0;
        waitpid(child, &status, 0);
        error = "Xvfb did not start (is it installed?)";
        return false;
    }
    gServer = child;
    const char* before = std::getenv("DISPLAY");
    gDisplayBefore = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    StartSettingsManager();
    return true;
}

void CPrivateXServer::Stop()
{
    if (gServer <= 0)
        return;
    // The server first: the settings manager ends by itself when its server
    // goes, and the server is not busy with a client that leaves just as the
    // signal comes.
    EndPrivateServerChild(gServer);
    gServer = -1;
    if (gSettings > 0)
        EndPrivateServerChild(gSettings);
    gSettings = -1;
    if (gDisplayBefore)
        setenv("DISPLAY", gDisplayBefore->c_str(), 1);
    else
        unsetenv("DISPLAY");
}

} // namespace Velkaro::Testing
