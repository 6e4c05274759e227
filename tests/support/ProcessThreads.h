#pragma once

#include <cstdio>

namespace Velkaro::Testing
{

// The threads the process runs now, from the kernel's status of it; -1 when
// the status cannot be read.
inline int ProcessThreads()
{
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (file == nullptr)
        return -1;
    int threads = -1;
    char line[256];
    while (std::fgets(line, sizeof(line), file) != nullptr)
        if (std::sscanf(line, "Threads: %d", &threads) == 1)
            break;
    std::fclose(file);
    return threads;
}

} // namespace Velkaro::Testing
