#pragma once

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
};

} // namespace Velkaro::JuceVelkaroLib
