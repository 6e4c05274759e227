#pragma once

#include <string>

#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckResult.h"

namespace Velkaro::JuceVelkaroLib
{

class IPresetManager;
class SoundDesignerModeController;

namespace SoundDesign
{

enum class RewriteOutcome
{
    kSaved,
    // Another preset's file (its name differing at most in ASCII case)
    // lies where the record would go: nothing was changed.
    kNameTaken,
    // The save was refused or failed: the old file and its rows are back.
    // A preset stored in a playlist's entry is refused before anything.
    kFailed,
};

// Message thread. Replaces the preset stored at oldPath (its file and its
// database rows; a playlist's preset keeps both) by record, saved into the
// file at newPath: the tool rewrites the very file it listed, where it lies
// (a rename stays in its folder), never where the record's identity would
// put it, so a user preset never leaves the user's folders unless newPath
// says so. newPath's file name is the record's name. One replacement: when
// the save fails the old file and its rows are put back, so a failed
// rewrite never loses a preset. The folder the old file leaves empty is
// removed. With refreshBrowser false the save does not re-run the
// browser's search (a batch refreshes once at its end). std::runtime_error
// without a preset browser controller.
RewriteOutcome RewritePresetFile(IPresetManager& manager, const std::string& oldPath,
                                 const std::string& newPath, const PresetData& record, bool refreshBrowser);
// The file a preset rewritten in place goes to: oldPath's folder with the
// record's name; for a record of another instrument than the folder
// oldPath lies in under the presets folder, the same kind ("Factory" or
// "User") and pack folders under that instrument's folder.
std::string InPlacePath(const IPresetManager& manager, const std::string& oldPath, const PresetData& record);

// Writes a repaired finding (FixPresetCheckResult) over the validated file,
// takes it out of the controller's findings when saved and passing (a
// finding still failing stays, pointing at the rewritten file; one not
// saved stays as it was), refreshes the browser and, with report, says so
// in the status and notifies the views. Message thread; refused while a
// task runs (the task owns the findings then). true when saved.
// std::runtime_error without a preset browser controller.
bool ApplyFix(SoundDesignerModeController& controller, PresetCheckResult& result, bool report,
              bool fixPasses = true);

} // namespace SoundDesign
} // namespace Velkaro::JuceVelkaroLib
