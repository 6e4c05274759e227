#include "jucevelkarolib/src/sounddesign/rules/PackValidation.h"

#include <filesystem>
#include <optional>

#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/sounddesign/rules/ContentChecks.h"
#include "jucevelkarolib/src/sounddesign/rules/GuidelinePatterns.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckMessages.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetFileHeader.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

namespace
{
// The first class version that released readers cannot read.
constexpr int32_t kFirstNewerClassVersion = 8;

bool HasInstrumentHook(uint32_t instrument)
{
    switch (instrument)
    {
    case 15:
    case 22:
    case 26:
    case 35:
    case 52:
    case 53:
    case 60:
        return true;
    default:
        return false;
    }
}

bool IsSpellChecked(uint32_t instrument)
{
    return instrument != 16 && instrument != 18;
}

// A preset file lies at <bank>/<pack>/<name>: true in the factory bank,
// false in the user's, nothing when its place names neither.
std::optional<bool> LiesInFactoryBank(const std::string& path)
{
    const std::string bank = std::filesystem::path(path).parent_path().parent_path().filename().string();
    if (bank == "Factory")
        return true;
    if (bank == "User")
        return false;
    return std::nullopt;
}

std::unique_lock<std::mutex> LockIfAny(std::mutex* mutex)
{
    return mutex != nullptr ? std::unique_lock<std::mutex>(*mutex) : std::unique_lock<std::mutex>();
}
} // namespace

std::string NewerFormatMessage(const std::string& relativePath)
{
    return relativePath +
           ". This file will not be readbale into released GEN6 BS3 version. You should convert the bank by "
           "calling Export To GEN6 Format from the menu and then revalidate your pack";
}

PackValidationOutcome ValidatePresets(PresetCheckResultContainer& errors,
                                      PresetCheckResultContainer& warnings,
                                      const std::vector<PackValidationEntry>& entries,
                                      const std::string& packName, FileCheckTables& tables,
                                      const PackValidationHooks& hooks)
{
    PackValidationOutcome outcome;
    {
        auto lock = LockIfAny(hooks.mMutex);
        errors.Clear();
        warnings.Clear();
    }
    if (entries.empty())
        return outcome;
    const GuidelinePatterns patterns;
    const double share = 0.75 / static_cast<double>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        if (hooks.mCancelRequested && hooks.mCancelRequested())
        {
            outcome.mVerdict = PackValidationOutcome::Verdict::kCancelled;
            outcome.mStatus = "Validation cancelled";
            outcome.mStatusKind = 2;
            return outcome;
        }
        const auto lock = LockIfAny(hooks.mMutex);
        const PackValidationEntry& entry = entries[i];
        const int32_t index = static_cast<int32_t>(i);
        // Each preset's own: a repair of an earlier preset changes nothing
        // about this one.
        bool presetModified = false;
        PresetData preset;
        // The file's place tells its bank; the flag it stores (or the list
        // read from it) may say otherwise, as for a factory file copied among
        // the user's. The findings name, and a fix rewrites, the file where
        // it lies.
        const std::optional<bool> factoryBank = LiesInFactoryBank(entry.mPath);
        PresetDataId listed = entry.mId;
        listed.mIsFactory = factoryBank.value_or(listed.mIsFactory);
        const std::string relative = PresetDataId::GetFilePath(listed, "");
        const auto displayPath = [&](uint32_t instrument)
        { return GetInstrumentName(instrument) + "/" + relative; };

        // A preset the browser hides, or whose file cannot be opened, is not
        // known to be broken: it is an invalid file, not invalid preset data.
        if (entry.mPath.empty())
        {
            errors.AddFileResult(CheckCode::kInvalidFile, displayPath(entry.mId.mInstrumentId), index);
            continue;
        }
        if (!ReadPresetFileHeader(entry.mPath).mOpened)
        {
            errors.AddFileResult(CheckCode::kInvalidFile, entry.mPath, index);
            continue;
        }
        if (!hooks.mRead(entry.mPath, preset))
        {
            const std::string path = displayPath(preset.mId.mInstrumentId);
            errors.AddResult(CheckCode::kUnreadable, path, preset, index);
            errors.PointAtFile(index, entry.mPath);
            if (hooks.mStatus)
                hooks.mStatus("Can't read " + path, 0);
            continue;
        }
        preset.mId.mIsFactory = factoryBank.value_or(preset.mId.mIsFactory);
        const std::optional<int32_t> version = CheckPresetFileHeader(errors, entry.mPath, index);
        if (version && *version >= kFirstNewerClassVersion)
            errors.AddResult(CheckCode::kNewerPresetFormat, NewerFormatMessage(relative), preset, index);
        const std::vector<std::string> allowed = {hooks.mEachPresetsOwnPack ? entry.mId.mPackName : packName};
        CheckPresetFile(errors, warnings, preset, tables, allowed, index, presetModified);
        if (hooks.mInstrumentCheck && HasInstrumentHook(preset.mId.mInstrumentId))
            hooks.mInstrumentCheck(errors, preset, index);
        if (hooks.mSpelling.IsSet() && IsSpellChecked(preset.mId.mInstrumentId))
            CheckCommentSpelling(warnings, preset, index, hooks.mSpelling);
        CheckPresetContent(errors, warnings, preset, index, presetModified, patterns);
        errors.PointAtFile(index, entry.mPath);
        warnings.PointAtFile(index, entry.mPath);
        if (hooks.mAdvance)
            hooks.mAdvance(share);
    }
    const bool valid = errors.Empty() && warnings.Empty();
    outcome.mVerdict =
        valid ? PackValidationOutcome::Verdict::kValid : PackValidationOutcome::Verdict::kNotValid;
    outcome.mStatus = packName + (valid ? " is valid !" : " is not valid");
    outcome.mStatusKind = valid ? 1 : 2;
    return outcome;
}

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
