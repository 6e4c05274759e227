#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{

// The fields of the preset information panel for one edit: filled once with
// what the user typed (the edit) and once with the presets as they were
// shown. An empty text is a value not given; "Multiple Selection" as the
// pack stands for the differing packs of several presets.
struct PresetInfoFields
{
    static constexpr const char* kMultipleSelection = "Multiple Selection";

    std::string mName;
    std::vector<std::string> mKeys; // Preset_Id keys of the shown presets
    std::string mComment;
    std::string mPack;
    std::string mPackKey;
    std::string mVariationKey;
    std::string mInstrumentId;
    std::string mSoundDesigner;
    std::string mTypeKey;
    std::string mType;
    std::string mSubtypeKey;
    std::string mSubtype;
    std::string mFavorite; // "1" or "0"
    bool mFactory = false;
    // For the panel: the characteristics shown, the file, the fields whose
    // presets differ (by field index) and a spare text.
    std::map<std::string, std::vector<std::string>> mCharacteristics;
    std::string mFilePath;
    std::set<int32_t> mDiffering;
    std::string mSpare;

    // Field indexes of MergeField; any other index is the spare text.
    enum Field : int32_t
    {
        kName = 0,
        kTypeKey,
        kType,
        kSubtypeKey,
        kSubtype,
        kPackKey,
        kPack,
        kSoundDesigner,
        kInstrumentId,
        kFavorite,
        kFilePath,
        kComment,
    };

    // Empties every field but the variation key and the spare text, and the
    // differing marks of the fields above.
    void Clear();
    // Merges one shown preset's value into the field: an empty field takes
    // it, an equal one stays, a different one is emptied and marked
    // differing for good.
    void MergeField(int32_t index, const std::string& value);

private:
    std::string& FieldAt(int32_t index);
};

inline void PresetInfoFields::Clear()
{
    mName.clear();
    mKeys.clear();
    mCharacteristics.clear();
    for (std::string* text : {&mComment, &mPack, &mPackKey, &mInstrumentId, &mSoundDesigner, &mTypeKey,
                              &mType, &mSubtypeKey, &mSubtype, &mFavorite, &mFilePath})
        text->clear();
    for (int32_t index = kName; index <= kComment; ++index)
        mDiffering.erase(index);
    mFactory = false;
}

inline std::string& PresetInfoFields::FieldAt(int32_t index)
{
    switch (index)
    {
    case kName:
        return mName;
    case kTypeKey:
        return mTypeKey;
    case kType:
        return mType;
    case kSubtypeKey:
        return mSubtypeKey;
    case kSubtype:
        return mSubtype;
    case kPackKey:
        return mPackKey;
    case kPack:
        return mPack;
    case kSoundDesigner:
        return mSoundDesigner;
    case kInstrumentId:
        return mInstrumentId;
    case kFavorite:
        return mFavorite;
    case kFilePath:
        return mFilePath;
    case kComment:
        return mComment;
    default:
        return mSpare;
    }
}

inline void PresetInfoFields::MergeField(int32_t index, const std::string& value)
{
    if (mDiffering.count(index) != 0)
        return;
    std::string& field = FieldAt(index);
    if (field == value)
        return;
    if (field.empty())
    {
        field = value;
        return;
    }
    field.clear();
    mDiffering.insert(index);
}

} // namespace Velkaro::JuceVelkaroLib
