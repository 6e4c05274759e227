/*
 * Converts a preset's identity between its typed fields and the text entries of mMetadata, and
 * builds the log texts, the comparison, the version stamps and the file path from the same fields.
 * Packing runs before an identity is saved and unpacking after its metadata is loaded, so the two
 * must agree on keys, separators and defaults. A field at its default has no entry, and a missing
 * entry reads back as that default.
 */
#include "jucevelkarolib/src/preset/PresetDataId.h"

#include <algorithm>
#include <filesystem>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// Pieces of text between separators; runs of separators count as one, so no
// piece is empty.
std::vector<std::string> SplitPresetMetadata(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    // For "a||b" with '|', the first pass takes "a" and moves start to 2, the second finds a
    // separator right there and adds nothing, and the third takes "b". The final stop + 1 lies
    // past the end and closes the loop.
    while (start < text.size())
    {
        const std::string::size_type end = text.find(separator, start);
        const std::string::size_type stop = end == std::string::npos ? text.size() : end;
        if (stop > start)
            pieces.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return pieces;
}

std::string JoinPresetMetadata(const std::vector<std::string>& pieces, const std::string& separator)
{
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        if (i > 0)
            joined += separator;
        joined += pieces[i];
    }
    return joined;
}

// Erasing matters because mMetadata outlives a write: a field set back to its default would
// otherwise return with its old text at the next read. Keys that PackMetadata does not name, such
// as "SampleDuration", stay as they are.
void SetOrErasePresetMetadata(std::map<std::string, std::string>& metadata, const char* key, bool present,
                              const std::string& text)
{
    if (present)
        metadata[key] = text;
    else
        metadata.erase(key);
}

// std::stoi: leading white space and a sign accepted, trailing characters
// ignored; a value that does not start with a number, or lies outside the
// 32-bit range, throws.
int32_t ReadPresetMetadataInteger(const std::map<std::string, std::string>& metadata, const char* key,
                                  int32_t absent)
{
    // The absent value stands in only for a missing key; an entry that is there but does not
    // convert throws through UnpackMetadata to its caller.
    const auto found = metadata.find(key);
    return found == metadata.end() ? absent : static_cast<int32_t>(std::stoi(found->second, nullptr, 10));
}

std::string ReadPresetMetadataText(const std::map<std::string, std::string>& metadata, const char* key)
{
    const auto found = metadata.find(key);
    return found == metadata.end() ? std::string() : found->second;
}

std::string PresetInstrumentNameOf(uint32_t id)
{
    // Ids come from archives as well, so one past the table gives an empty name instead of a
    // lookup.
    return id < InstrumentIds::kCount ? GetInstrumentName(id) : std::string();
}
} // namespace

PresetDataId::PresetDataId(const std::string& packName, const std::string& name, const std::string& type,
                           const std::string& soundDesigner, int32_t mode)
    : mName(name), mPackName(packName), mSoundDesigner(soundDesigner), mMode(mode), mType(type)
{
}

void PresetDataId::PackMetadata()
{
    SetOrErasePresetMetadata(mMetadata, "Tags", !mTags.empty(),
                             JoinPresetMetadata(mTags, std::string(1, kListSeparator)));
    // Zero and negative numbers are not stored, so both read back as 0.
    SetOrErasePresetMetadata(mMetadata, "PlaylistPreset", mPlaylistPreset > 0,
                             std::to_string(mPlaylistPreset));
    SetOrErasePresetMetadata(mMetadata, "PlaylistPresetMappingInitialized", mPlaylistPresetMappingInitialized,
                             "1");
    SetOrErasePresetMetadata(mMetadata, "InstrumentPart1", mInstrumentPart1 != 0,
                             std::to_string(mInstrumentPart1));
    SetOrErasePresetMetadata(mMetadata, "InstrumentPart2", mInstrumentPart2 != 0,
                             std::to_string(mInstrumentPart2));
    // Variation 0 is a real choice and is stored; -1 alone means none, matching the default
    // UnpackMetadata passes.
    SetOrErasePresetMetadata(mMetadata, "InstrumentPart1VariationIdx", mInstrumentPart1VariationIdx != -1,
                             std::to_string(mInstrumentPart1VariationIdx));
    SetOrErasePresetMetadata(mMetadata, "InstrumentPart2VariationIdx", mInstrumentPart2VariationIdx != -1,
                             std::to_string(mInstrumentPart2VariationIdx));
    SetOrErasePresetMetadata(mMetadata, "BSVersionFirst", !mBSVersionFirst.empty(), mBSVersionFirst);
    SetOrErasePresetMetadata(mMetadata, "BSVersionLast", !mBSVersionLast.empty(), mBSVersionLast);
    SetOrErasePresetMetadata(mMetadata, "OriginalPackName", !mOriginalPackName.empty(), mOriginalPackName);
    SetOrErasePresetMetadata(mMetadata, "OriginalPresetName", !mOriginalPresetName.empty(),
                             mOriginalPresetName);
    SetOrErasePresetMetadata(mMetadata, "Subtype", !mSubtype.empty(), mSubtype);
    SetOrErasePresetMetadata(mMetadata, "Type", !mType.empty(), mType);
    std::string characteristics;
    // A type "Genre" with the names "Dark" and "Wide" becomes "Genre,Dark|Wide;". The map is
    // ordered by type, so equal contents give equal text.
    for (const auto& [type, names] : mCharacteristics)
        characteristics += type + kTypeSeparator + JoinPresetMetadata(names, std::string(1, kListSeparator)) +
                           kEntryTerminator;
    // The map is tested rather than the text, and a type without names still writes an entry such
    // as "Genre,;".
    SetOrErasePresetMetadata(mMetadata, "Characteristics", !mCharacteristics.empty(), characteristics);
}

void PresetDataId::UnpackMetadata()
{
    // Converted into locals first: a failing entry leaves the fields as they
    // were.
    std::vector<std::string> tags;
    const auto storedTags = mMetadata.find("Tags");
    if (storedTags != mMetadata.end())
    {
        tags = SplitPresetMetadata(storedTags->second, kListSeparator);
        // The cut comes before the sort, so the first 100 tags in stored order survive, not the
        // first 100 by alphabet. Removing duplicates afterwards can leave fewer.
        if (tags.size() > kMaxStoredTags)
            tags.resize(kMaxStoredTags);
        // std::unique drops only neighbouring duplicates, hence the sort: "b|a|b" ends as "a",
        // "b".
        std::sort(tags.begin(), tags.end());
        tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    }
    const int32_t playlist = ReadPresetMetadataInteger(mMetadata, "PlaylistPreset", 0);
    const int32_t mappingInitialized =
        ReadPresetMetadataInteger(mMetadata, "PlaylistPresetMappingInitialized", 0);
    const int32_t part1 = ReadPresetMetadataInteger(mMetadata, "InstrumentPart1", 0);
    const int32_t part2 = ReadPresetMetadataInteger(mMetadata, "InstrumentPart2", 0);
    const int32_t part1Variation = ReadPresetMetadataInteger(mMetadata, "InstrumentPart1VariationIdx", -1);
    const int32_t part2Variation = ReadPresetMetadataInteger(mMetadata, "InstrumentPart2VariationIdx", -1);

    std::map<std::string, std::vector<std::string>> characteristics;
    const auto storedCharacteristics = mMetadata.find("Characteristics");
    if (storedCharacteristics != mMetadata.end())
        for (const std::string& entry : SplitPresetMetadata(storedCharacteristics->second, kEntryTerminator))
        {
            const std::vector<std::string> parts = SplitPresetMetadata(entry, kTypeSeparator);
            // An entry made of separators alone, such as ",", has no pieces, and parts[0] would
            // not exist.
            if (parts.empty())
                continue;
            // "Genre," yields one piece and so an empty list, which keeps the type. A type that
            // occurs twice keeps its last list, and pieces after the second are ignored.
            characteristics[parts[0]] =
                parts.size() > 1 ? SplitPresetMetadata(parts[1], kListSeparator) : std::vector<std::string>();
        }

    // The integer entries have all converted by this point, so a malformed one has thrown before
    // any field changed.
    mTags = std::move(tags);
    mPlaylistPreset = playlist;
    // PackMetadata writes "1", but any positive number counts as set.
    mPlaylistPresetMappingInitialized = mappingInitialized > 0;
    mInstrumentPart1 = static_cast<uint32_t>(part1);
    mInstrumentPart2 = static_cast<uint32_t>(part2);
    mInstrumentPart1VariationIdx = part1Variation;
    mInstrumentPart2VariationIdx = part2Variation;
    mBSVersionFirst = ReadPresetMetadataText(mMetadata, "BSVersionFirst");
    mBSVersionLast = ReadPresetMetadataText(mMetadata, "BSVersionLast");
    mOriginalPackName = ReadPresetMetadataText(mMetadata, "OriginalPackName");
    mOriginalPresetName = ReadPresetMetadataText(mMetadata, "OriginalPresetName");
    mSubtype = ReadPresetMetadataText(mMetadata, "Subtype");
    mType = ReadPresetMetadataText(mMetadata, "Type");
    mCharacteristics = std::move(characteristics);
}

std::string PresetDataId::ToString(const PresetDataId& id)
{
    std::string text = "p : " + id.mName + " sd : " + id.mSoundDesigner + " pk : " + id.mPackName +
                       " i : " + PresetInstrumentNameOf(id.mInstrumentId) + " " +
                       std::to_string(id.mVariationIndex) + " t : " + id.mType + " st : " + id.mSubtype +
                       " m : " + (id.mMode == 0 ? "Single" : "Multi") + " c : [";
    // The characteristics are printed by type in map order, with ", " between names; this text is
    // for reading and is not the packed form.
    for (const auto& [type, names] : id.mCharacteristics)
        text += " [" + type + ", " + JoinPresetMetadata(names, ", ") + "] ";
    text += std::string("] (") + (id.mIsFactory ? "Factory" : "User") + ")";
    return text;
}

std::string PresetDataId::ToShortString(const PresetDataId& id)
{
    return id.mName + " [" + id.mType + "][" + PresetInstrumentNameOf(id.mInstrumentId) + "]";
}

// The favourite mark, the comment and the save time take part, so an identity copied before one of
// them changed no longer matches the same preset afterwards.
bool PresetDataId::IsEqual(const PresetDataId& a, const PresetDataId& b)
{
    return a.mName == b.mName && a.mSoundDesigner == b.mSoundDesigner && a.mPackName == b.mPackName &&
           a.mType == b.mType && a.mSubtype == b.mSubtype && a.mInstrumentId == b.mInstrumentId &&
           a.mIsFavorite == b.mIsFavorite && a.mCharacteristics == b.mCharacteristics &&
           a.mComment == b.mComment && a.mIsFactory == b.mIsFactory && a.mTimeLastSave == b.mTimeLastSave &&
           a.mInstrumentVersion == b.mInstrumentVersion && a.mAuxFlag1 == b.mAuxFlag1 &&
           a.mAuxFlag2 == b.mAuxFlag2 && a.mAuxFlag3 == b.mAuxFlag3 && a.mMode == b.mMode &&
           a.mTags == b.mTags;
}

void PresetDataId::StampBrimselVersions(uint32_t instrumentId, PresetDataId& id)
{
    if (instrumentId != 60)
        return;
    const std::string version = kProductVersion;
    if (version.empty())
        return;
    // The first version is set once and only for factory presets, while the last one follows each
    // stamp. A factory preset stamped under "1.0" and later "1.1" holds first "1.0" and last
    // "1.1"; a user preset gets only the last.
    if (id.mIsFactory && id.mBSVersionFirst.empty())
        id.mBSVersionFirst = version;
    id.mBSVersionLast = version;
}

// Joining std::filesystem paths discards the left side when the right one is absolute, and ".."
// would climb out of the folder, so both texts are sanitised before they are joined. Two
// identities whose pack and name sanitise to the same text share one path.
std::string PresetDataId::GetFilePath(const PresetDataId& id, const std::string& root)
{
    // Name and pack come from typed text, archives and bundles: each stays one
    // path component inside root.
    return (std::filesystem::path(root) / (id.mIsFactory ? "Factory" : "User") /
            IPresetManager::SanitisePathComponent(id.mPackName) /
            IPresetManager::SanitisePathComponent(id.mName))
        .string();
}

} // namespace Velkaro::JuceVelkaroLib
