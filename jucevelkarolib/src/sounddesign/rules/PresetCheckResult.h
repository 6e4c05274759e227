#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/PresetData.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// One finding of a pack validation.
struct PresetCheckResult
{
    // Where the preset's file is; a repair replaces it with where the
    // repaired preset went.
    std::string filePath;
    // The file that was validated, whatever a repair did since.
    std::string originalFilePath;
    // The finding's own text (most often the preset's display path); the
    // code's table text is not repeated here.
    std::string message;
    // The preset as it was when the finding was recorded.
    PresetData preset;
    int32_t code = 0;
    // The preset's place in the run's list: it ties a preset's findings
    // together across groups.
    int32_t presetIndex = 0;
};

// The findings of a run grouped by code, in ascending code order; a group
// exists only while it holds a finding. No locking: the run fills it under
// the controller's lock, the views read it after the run.
class PresetCheckResultContainer
{
public:
    // presetsFolder: the preset manager's presets folder, taken once.
    explicit PresetCheckResultContainer(std::string presetsFolder = {});

    // A finding about a preset that was read; its paths are built from the
    // preset's identity under the presets folder.
    void AddResult(int32_t code, const std::string& message, const PresetData& preset, int32_t presetIndex);
    // A finding about a file that could not be read: no paths, a default
    // preset.
    void AddFileResult(int32_t code, const std::string& message, int32_t presetIndex);
    // After `fixed` (a repaired copy of a finding of this container or of
    // the other one) was written: drops the first finding of its code and
    // preset, drops emptied groups, and points the preset's other findings
    // at the repaired file and copy. Each of those keeps its own code and
    // message: a finding's text names what is wrong, which a repair of
    // another fault does not change.
    void ResolveResult(const PresetCheckResult& fixed);

    // The findings of the preset at presetIndex that carry paths name the
    // file that was read: built from the identity, they could name another
    // file of the same identity.
    void PointAtFile(int32_t presetIndex, const std::string& path);

    void Clear() { results.clear(); }
    bool Empty() const { return results.empty(); }
    std::size_t Count() const;
    const std::string& GetPresetsFolder() const { return presetsFolder; }

    std::map<int32_t, std::vector<PresetCheckResult>> results;

private:
    std::string presetsFolder;
};

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
