#pragma once

// A small preset library written with the preset writer, laid out as the
// preset manager keeps it: <root>/<instrument>/"Factory"|"User"/<pack>/<name>.
// Twenty presets of this product in three packs, with types, tags and a
// favourite, and beside them what the index must leave out: a preset of an
// instrument the browser does not list, a damaged file, a dot file and files
// at the wrong depth.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetData.h"

namespace Velkaro::Testing
{

struct GeneratedPreset
{
    std::string mName;
    std::string mPack;
    bool mFactory = true;
    std::string mType;
    std::string mSubtype;
    std::vector<std::string> mTags;
    bool mFavorite = false;
    std::filesystem::path mPath;
};

struct GeneratedPresetTree
{
    // The presets the index must hold, in the order written.
    std::vector<GeneratedPreset> mIndexed;
    // Files under the root that are no presets of this browser.
    std::vector<std::filesystem::path> mNotIndexed;
};

inline std::filesystem::path GeneratedPresetPath(const std::filesystem::path& root, uint32_t instrument,
                                                 bool factory, const std::string& pack,
                                                 const std::string& name)
{
    return root / JuceVelkaroLib::GetInstrumentName(instrument) / (factory ? "Factory" : "User") / pack /
           name;
}

inline std::filesystem::path WriteGeneratedPreset(const std::filesystem::path& root, uint32_t instrument,
                                                  const GeneratedPreset& preset)
{
    const std::filesystem::path path =
        GeneratedPresetPath(root, instrument, preset.mFactory, preset.mPack, preset.mName);
    std::filesystem::create_directories(path.parent_path());
    JuceVelkaroLib::PresetData data;
    data.mId.mName = preset.mName;
    data.mId.mPackName = preset.mPack;
    data.mId.mIsFactory = preset.mFactory;
    data.mId.mInstrumentId = instrument;
    data.mId.mType = preset.mType;
    data.mId.mSubtype = preset.mSubtype;
    data.mId.mSoundDesigner = "Ada";
    data.mId.mTags = preset.mTags;
    data.mId.mIsFavorite = preset.mFavorite;
    data.mParameterValues = {{"Volume", 0.5f}};
    EXPECT_TRUE(JuceVelkaroLib::IPresetManager::WritePresetFile(path.string(), data)) << path;
    return path;
}

inline GeneratedPresetTree WritePresetTree(const std::filesystem::path& root)
{
    constexpr uint32_t kOwn = JuceVelkaroLib::InstrumentIds::kThisProduct;
    GeneratedPresetTree tree;
    const char* types[] = {"Keys", "Bass", "Pad", "Synth Lead"};
    for (int i = 0; i < 20; ++i)
    {
        GeneratedPreset preset;
        preset.mFactory = i < 14;
        preset.mPack = i < 8 ? "Basics" : i < 14 ? "Leads" : "Mine";
        preset.mName = i == 3 ? "Rock 'n' Roll" : "Preset " + std::to_string(i);
        preset.mType = types[i % 4];
        preset.mSubtype = i % 2 == 0 ? "Soft" : "";
        if (i % 3 == 0)
            preset.mTags = {"dark", "warm"};
        else if (i % 3 == 1)
            preset.mTags = {"bright"};
        preset.mFavorite = i == 5;
        preset.mPath = WriteGeneratedPreset(root, kOwn, preset);
        tree.mIndexed.push_back(preset);
    }
    // A preset of an instrument the browser does not list.
    GeneratedPreset other;
    other.mName = "Elsewhere";
    other.mPack = "Basics";
    other.mType = "Keys";
    tree.mNotIndexed.push_back(WriteGeneratedPreset(root, 12, other));
    // A damaged file, a dot file and files at the wrong depth.
    const std::filesystem::path pack = tree.mIndexed.front().mPath.parent_path();
    tree.mNotIndexed.push_back(pack / "Damaged");
    std::ofstream(tree.mNotIndexed.back()) << "22 serialization::archive 10 0 0";
    tree.mNotIndexed.push_back(pack / ".Hidden");
    std::filesystem::copy_file(tree.mIndexed.front().mPath, tree.mNotIndexed.back());
    tree.mNotIndexed.push_back(pack.parent_path() / "Loose");
    std::filesystem::copy_file(tree.mIndexed.front().mPath, tree.mNotIndexed.back());
    tree.mNotIndexed.push_back(pack / "Folder" / "Deep");
    std::filesystem::create_directories(pack / "Folder");
    std::filesystem::copy_file(tree.mIndexed.front().mPath, tree.mNotIndexed.back());
    return tree;
}

} // namespace Velkaro::Testing
