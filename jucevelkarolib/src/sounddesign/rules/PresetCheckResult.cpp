/*
 * Collects the findings of a validation run in vectors keyed by code, and keeps them consistent
 * while presets are repaired. Findings of one preset sit in different groups and are tied together
 * by presetIndex alone. Adding a finding creates its group on demand; resolving one removes it and
 * passes the repaired copy and path on to the preset's findings under other codes.
 */
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckResult.h"

#include <utility>

#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetDataId.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// Inside the initializer's parentheses the name means the parameter, which hides the member; the
// body would see the parameter too, already moved from.
PresetCheckResultContainer::PresetCheckResultContainer(std::string presetsFolder)
    : presetsFolder(std::move(presetsFolder))
{
}

void PresetCheckResultContainer::AddResult(int32_t code, const std::string& message, const PresetData& preset,
                                           int32_t presetIndex)
{
    PresetCheckResult result;
    result.message = message;
    result.preset = preset;
    result.code = code;
    result.presetIndex = presetIndex;
    // The files are looked for in one subfolder per instrument, named after the instrument:
    // presets folder, "/", instrument name.
    const std::string folder = presetsFolder + "/" + GetInstrumentName(preset.mId.mInstrumentId);
    result.filePath = PresetDataId::GetFilePath(preset.mId, folder);
    result.originalFilePath = result.filePath;
    results[code].push_back(std::move(result));
}

// The empty filePath left here is also what makes PointAtFile pass over such a finding.
void PresetCheckResultContainer::AddFileResult(int32_t code, const std::string& message, int32_t presetIndex)
{
    PresetCheckResult result;
    result.message = message;
    result.code = code;
    result.presetIndex = presetIndex;
    results[code].push_back(std::move(result));
}

// `fixed` must not refer to an element of results: the erase below would destroy or overwrite it
// while its code, index and paths are still needed.
void PresetCheckResultContainer::ResolveResult(const PresetCheckResult& fixed)
{
    const auto group = results.find(fixed.code);
    if (group != results.end())
    {
        auto& list = group->second;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->presetIndex == fixed.presetIndex)
            {
                // The erase invalidates the iterator, so the loop has to stop here. A second
                // finding with the same code and index stays in the list.
                list.erase(it);
                break;
            }
    }
    // Erasing from a map returns the next valid iterator, so the loop advances either that way or
    // with std::next. Without this pass Empty() would be false for a container holding nothing but
    // empty groups.
    for (auto it = results.begin(); it != results.end();)
        it = it->second.empty() ? results.erase(it) : std::next(it);
    for (auto& [code, list] : results)
    {
        if (code == fixed.code)
            continue;
        for (PresetCheckResult& other : list)
        {
            if (other.presetIndex != fixed.presetIndex)
                continue;
            other.preset = fixed.preset;
            // Both paths take the repaired location, so a later repair of one of these findings
            // starts from the file just written.
            other.filePath = fixed.filePath;
            other.originalFilePath = fixed.filePath;
        }
    }
}

void PresetCheckResultContainer::PointAtFile(int32_t presetIndex, const std::string& path)
{
    for (auto& [code, list] : results)
        for (PresetCheckResult& result : list)
            if (result.presetIndex == presetIndex && !result.filePath.empty())
            {
                result.filePath = path;
                result.originalFilePath = path;
            }
}

std::size_t PresetCheckResultContainer::Count() const
{
    std::size_t count = 0;
    for (const auto& entry : results)
        count += entry.second.size();
    return count;
}

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
