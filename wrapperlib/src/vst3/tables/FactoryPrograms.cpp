/*
 * Lists preset files two folder levels deep and maps a host's 0..1 value onto a program number.
 * Both levels use one helper, which sorts because directory order is unspecified, so numbers stay
 * the same while the folders do. A missing or unreadable folder ends the listing early instead of
 * throwing.
 */
#include "wrapperlib/src/vst3/tables/FactoryPrograms.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace Velkaro::WrapperLib
{
namespace
{

std::vector<std::filesystem::path> SortedEntriesOfFactory(const std::filesystem::path& folder, bool folders)
{
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.')
            continue;
        // Kept apart from error, which would end the whole walk over one unreadable entry.
        std::error_code kind;
        if (folders ? it->is_directory(kind) : it->is_regular_file(kind))
            entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

std::vector<FactoryProgram> ListFactoryPrograms(const std::string& folder)
{
    std::vector<FactoryProgram> programs;
    if (folder.empty())
        return programs;
    for (const auto& pack : SortedEntriesOfFactory(folder, true))
        for (const auto& file : SortedEntriesOfFactory(pack, false))
            programs.push_back({file.filename().string(), pack.filename().string(), file.string()});
    return programs;
}

std::int32_t ProgramNumberOfValue(double value, std::size_t programCount)
{
    // clamp lets NaN through and lround has no defined result for it, so NaN counts as 0.
    const double clamped = std::clamp(std::isnan(value) ? 0.0 : value, 0.0, 1.0);
    const double last =
        programCount > 1 ? static_cast<double>(programCount - 1) : (programCount == 1 ? 0.0 : 127.0);
    // With 5 programs 0.5 gives 0.5 * 4 = 2; with one, any value gives 0; with none 0.5 gives
    // 63.5, rounded to 64.
    return static_cast<std::int32_t>(std::lround(clamped * last));
}

} // namespace Velkaro::WrapperLib
