#pragma once

#include <string>

namespace Velkaro::Testing
{
// An Xvfb of this process's own, for tests that cannot share an X server:
// real pointer events (the pointer is the whole server's, so no other
// test's window may lie under it) and pictures read back from the screen
// (another test's window on top would be read instead). Start sets DISPLAY
// to the server (it picks a free display number itself), so child processes
// started after it show their windows there too; Stop ends it and gives
// DISPLAY back its value from before Start. The server has the screen the
// shared one of ./test.sh has, 1920x1080 at 24 bits.
class CPrivateXServer
{
public:
    // False with the reason when no server could be started.
    static bool Start(std::string& error);
    static void Stop();
};
} // namespace Velkaro::Testing
