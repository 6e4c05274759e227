/*
 * Reads clocks, resident memory and thread names of the running process and returns them as plain
 * numbers, with no state kept between calls. The CPU clocks are running totals, so a cost is the
 * difference of two readings.
 */
#include "bench/plugin/ProcessReadings.h"

#include "tests/support/ResidentMemory.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace Velkaro::Bench
{

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double MedianSeconds(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    // Half the size, rounded down: three values give index 1, four give index 2, the upper of the
    // middle pair, with no averaging.
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double ResidentBytes()
{
    const long bytes = Velkaro::Testing::ResidentBytes();
    // A negative reading becomes 0, so callers never see a negative size.
    return bytes < 0 ? 0.0 : static_cast<double>(bytes);
}

int OwnThreads()
{
    int own = 0;
    for (const std::filesystem::directory_entry& task :
         std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::FILE* file = std::fopen((task.path() / "comm").c_str(), "r");
        // A thread may end between the listing and this open; its entry is then skipped.
        if (file == nullptr)
            continue;
        char name[64] = {};
        if (std::fgets(name, sizeof(name), file) != nullptr && std::strncmp(name, "Tavorin", 7) == 0)
            ++own;
        std::fclose(file);
    }
    return own;
}

} // namespace Velkaro::Bench
