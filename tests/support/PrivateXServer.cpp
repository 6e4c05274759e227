#include "tests/support/PrivateXServer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
// DISPLAY as it was before Start (nullopt: unset).
std::optional<std::string> gDisplayBefore;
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
    return true;
}

void CPrivateXServer::Stop()
{
    if (gServer <= 0)
        return;
    kill(gServer, SIGTERM);
    int status = 0;
    waitpid(gServer, &status, 0);
    gServer = -1;
    if (gDisplayBefore)
        setenv("DISPLAY", gDisplayBefore->c_str(), 1);
    else
        unsetenv("DISPLAY");
}

} // namespace Velkaro::Testing
