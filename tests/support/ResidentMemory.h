#pragma once

#include <unistd.h>

#include <cstdio>

namespace Velkaro::Testing
{

// The process's resident bytes, from the kernel's count of its pages; -1
// when the count cannot be read.
inline long ResidentBytes()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr)
        return -1;
    long size = 0;
    long resident = -1;
    const int read = std::fscanf(file, "%ld %ld", &size, &resident);
    std::fclose(file);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

} // namespace Velkaro::Testing
