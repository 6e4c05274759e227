#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/sounddesign/rules/CommentSpelling.h"
#include "jucevelkarolib/src/sounddesign/rules/FileChecks.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckResult.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// One preset of a validation run: its identity as the database lists it and
// the file the database records for it (empty when the browser hides the
// preset or has no file for it).
struct PackValidationEntry
{
    PresetDataId mId;
    std::string mPath;
};

// What the run needs from the tool around it. Only mRead is required.
struct PackValidationHooks
{
    // Reads a whole preset file (normalised and migrated); false when the
    // file does not hold a preset.
    std::function<bool(const std::string& path, PresetData& out)> mRead;
    // Asked before each preset; true ends the run.
    std::function<bool()> mCancelRequested;
    // The share of the run one preset adds to the progress.
    std::function<void(double)> mAdvance;
    // A status line for the user (text, kind 0 failure, 1 success, 2 notice).
    std::function<void(const std::string&, int)> mStatus;
    // The instrument validation hook of the preset manager.
    std::function<void(PresetCheckResultContainer&, const PresetData&, int32_t)> mInstrumentCheck;
    SpellFunctions mSpelling;
    // Held around the checks of one preset (the views read the containers
    // between presets); none when nobody else reads them during the run.
    std::mutex* mMutex = nullptr;
    // A result-list run checks each preset against its own pack.
    bool mEachPresetsOwnPack = false;
};

struct PackValidationOutcome
{
    enum class Verdict
    {
        kEmpty,     // no preset to check: status and progress untouched
        kCancelled, // "Validation cancelled"
        kValid,     // pack + " is valid !"
        kNotValid,  // pack + " is not valid"
    };
    Verdict mVerdict = Verdict::kEmpty;
    std::string mStatus;
    int mStatusKind = 2;
};

// The text of code 26 for a preset written in a newer preset format.
std::string NewerFormatMessage(const std::string& relativePath);

// Validates every entry, in order, into errors and warnings (both emptied
// first): the file's first line, the file-level checks, the instrument
// hook, the comment spelling (not for instruments 16 and 18) and the
// content checks. The patterns are made once for the run; the pack rule
// adds the run's pack to the tables' version and library pack lists. A
// preset's repairs in memory never reach its file.
PackValidationOutcome ValidatePresets(PresetCheckResultContainer& errors,
                                      PresetCheckResultContainer& warnings,
                                      const std::vector<PackValidationEntry>& entries,
                                      const std::string& packName, FileCheckTables& tables,
                                      const PackValidationHooks& hooks);

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
