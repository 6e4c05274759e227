#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "basictools/ProductVersion.h"

#include <boost/serialization/level.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/version.hpp>

#include "jucevelkarolib/src/preset/PresetArchiveError.h"

namespace Velkaro::JuceVelkaroLib
{

// The identity of a preset: who made it, for which instrument, where it sits
// and how it is classified. Written as class version 7; versions 0 to 9 are
// read. Fields marked "in memory" never reach an archive; the metadata-held
// fields travel packed inside mMetadata.
class PresetDataId
{
public:
    // The class version this code writes, and the newest one it reads.
    static constexpr unsigned kArchiveVersion = 7;
    static constexpr unsigned kNewestReadableVersion = 9;

    // Separators of the texts packed into mMetadata.
    static constexpr char kListSeparator = '|';
    static constexpr char kTypeSeparator = ',';
    static constexpr char kEntryTerminator = ';';
    // Tags past this count in a stored "Tags" text are dropped on read.
    static constexpr std::size_t kMaxStoredTags = 100;

    PresetDataId() = default;
    PresetDataId(const std::string& packName, const std::string& name, const std::string& type,
                 const std::string& soundDesigner, int32_t mode);

    // One-line description for logs and messages.
    static std::string ToString(const PresetDataId& id);
    // Name, type and instrument: "name [type][instrument]".
    static std::string ToShortString(const PresetDataId& id);
    // The comparison that proves a written preset file and finds a preset in
    // a list: metadata, variation and part instruments are not compared.
    static bool IsEqual(const PresetDataId& a, const PresetDataId& b);
    // A multi of the preset player whose two parts both play an instrument.
    bool IsDualMulti() const
    {
        return mMode == 1 && (mInstrumentId == 60 || mInstrumentId == 1) && mInstrumentPart1 != 0 &&
               mInstrumentPart2 != 0;
    }
    // root / "Factory" or "User" / pack / name. Callers pass a presets
    // folder + "/" + instrument name as root.
    static std::string GetFilePath(const PresetDataId& id, const std::string& root);

    // The version text of this product's own build.
    static constexpr const char* kProductVersion = TAVORIN_VERSION_FULL;
    // For instrument 60 only: the first factory save and every save stamp
    // the product's version.
    static void StampBrimselVersions(uint32_t instrumentId, PresetDataId& id);

    // Rewrites the classification into the present taxonomy: type and
    // subtype filled from the legacy type and characteristics, retired type
    // names renamed, known tags turned into characteristics, a factory
    // preset's characteristics cleaned, characteristics filed by type.
    // Always true.
    bool NormalisePresetTypes();
    // An effect of the family (instrument kind 5, id at most 66).
    static bool IsEffectInstrument(uint32_t instrumentId);

    // Sets or removes the metadata keys from the metadata-held fields (done
    // before every write; the record keeps the packed entries).
    void PackMetadata();
    // Sets the metadata-held fields from mMetadata; throws std::invalid_argument
    // or std::out_of_range when an integer entry does not convert.
    void UnpackMetadata();

    template <class Archive> void serialize(Archive& ar, const unsigned int version)
    {
        if constexpr (Archive::is_saving::value)
            Save(ar);
        else
            Load(ar, version);
    }

    std::string mName;
    std::string mPackName;
    uint32_t mInstrumentId = 0;
    std::string mSoundDesigner;
    std::string mLegacyType = "Unknown";
    std::string mCategory = "Custom"; // in memory
    std::vector<std::string> mLegacyCharacteristics;
    bool mIsFactory = false;
    bool mIsFavorite = false;
    std::string mComment;
    uint64_t mTimeLastSave = 0; // whole seconds since 1970-01-01 00:00 UTC
    std::string mInstrumentVersion;
    int32_t mVariationIndex = -1;
    uint8_t mAuxFlag1 = 0;
    uint8_t mAuxFlag2 = 0;
    uint8_t mAuxFlag3 = 0;
    int32_t mMode = 0;            // 0 single, otherwise multi
    bool mFromHostState = false;  // in memory
    std::string mHostStateText;   // in memory
    bool mMadeFromSingle = false; // in memory
    std::vector<int32_t> mProductIds;
    std::string mAuxText;
    std::map<std::string, std::string> mMetadata;

    // Metadata-held fields.
    std::vector<std::string> mTags;
    int32_t mPlaylistPreset = 0;
    bool mPlaylistPresetMappingInitialized = false;
    std::string mOriginalPackName;
    std::string mOriginalPresetName;
    uint32_t mInstrumentPart1 = 0;
    uint32_t mInstrumentPart2 = 0;
    int32_t mInstrumentPart1VariationIdx = -1;
    int32_t mInstrumentPart2VariationIdx = -1;
    std::string mBSVersionFirst;
    std::string mBSVersionLast;
    std::string mSubtype;
    std::string mType;
    std::map<std::string, std::vector<std::string>> mCharacteristics;

private:
    template <class Archive> void Save(Archive& ar)
    {
        PackMetadata();
        int32_t instrument = static_cast<int32_t>(mInstrumentId);
        int32_t mode = mMode;
        ar& mName& mPackName& instrument& mSoundDesigner& mLegacyType& mLegacyCharacteristics& mIsFactory&
            mIsFavorite& mComment& mTimeLastSave& mInstrumentVersion& mAuxFlag1& mAuxFlag2& mAuxFlag3& mode&
                mVariationIndex& mProductIds& mAuxText& mMetadata;
    }

    template <class Archive> void Load(Archive& ar, const unsigned int version)
    {
        if (version > kNewestReadableVersion)
            throw PresetArchiveError("PresetDataId version " + std::to_string(version) +
                                     " is too high. Can't read preset.");
        ar& mName;
        if (version == 0)
        {
            ar& mSoundDesigner& mLegacyType& mIsFactory;
            mPackName = mIsFactory ? "Factory" : "User";
            return;
        }
        int32_t instrument = 0;
        ar& mPackName& instrument& mSoundDesigner& mLegacyType& mLegacyCharacteristics& mIsFactory&
            mIsFavorite& mComment& mTimeLastSave& mInstrumentVersion;
        mInstrumentId = static_cast<uint32_t>(instrument);
        if (version == 1)
            return;
        int32_t mode = 0;
        ar& mAuxFlag1& mAuxFlag2& mAuxFlag3& mode;
        mMode = mode;
        if (version <= 3)
            return;
        ar& mVariationIndex;
        if (version == 4)
            return;
        ar& mProductIds& mAuxText;
        if (version == 5)
            return;
        if (version == 6)
        {
            uint64_t sampleDuration = 0;
            ar& sampleDuration;
            if (sampleDuration != 0)
                mMetadata["SampleDuration"] = std::to_string(sampleDuration);
            return;
        }
        ar& mMetadata;
        UnpackMetadata();
        if (version >= 8)
            ar& mTags;
        if (version == 9)
            ar& mPlaylistPreset;
    }
};

// Appends value to the list under key, creating the entry when it is absent.
void AppendToStringListMap(const std::string& value, const std::string& key,
                           std::map<std::string, std::vector<std::string>>& map);

} // namespace Velkaro::JuceVelkaroLib

BOOST_CLASS_VERSION(Velkaro::JuceVelkaroLib::PresetDataId, 7)
BOOST_CLASS_TRACKING(Velkaro::JuceVelkaroLib::PresetDataId, boost::serialization::track_never)

// The product ids are stored without class information: count, item version,
// values.
BOOST_CLASS_IMPLEMENTATION(std::vector<int32_t>, boost::serialization::object_serializable)
