/*
 * Gives a test a temporary presets folder with a preset manager rooted in it, so that indexing
 * code can run on real files. Write stores a preset where FileOf places it; after the code under
 * test has run, Shell queries or alters the database file beside the instrument folders.
 */
#pragma once

// A presets folder laid out as the preset manager writes it, with the
// preset database "db.db3" at its top, for the tests of the update pass.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "tests/jucevelkarolib/presetbrowser/SqliteShell.h"
#include "tests/support/TempRoot.h"

namespace Velkaro::Testing
{

class PresetDatabaseTree : public ::testing::Test
{
public:
    // Tests also spell this number as a plain 53 in their SQL, so the two must change together.
    static constexpr uint32_t kOwnInstrument = 53;

    void SetUp() override
    {
        std::filesystem::create_directories(mPresets);
        mManager.mPresetsRootFolder = mPresets.string();
    }

    // For example, true, "Basics" and "Init" give Tavorin/Factory/Basics/Init below the root; the
    // name carries no extension.
    std::filesystem::path FileOf(bool factory, const std::string& pack, const std::string& name) const
    {
        return std::filesystem::path(mManager.mPresetsRootFolder) /
               JuceVelkaroLib::GetInstrumentName(kOwnInstrument) / (factory ? "Factory" : "User") / pack /
               name;
    }

    // A failed write is only recorded, so the path comes back either way.
    std::filesystem::path Write(bool factory, const std::string& pack, const std::string& name,
                                const std::vector<std::string>& tags = {})
    {
        const std::filesystem::path path = FileOf(factory, pack, name);
        std::filesystem::create_directories(path.parent_path());
        JuceVelkaroLib::PresetData preset;
        preset.mId.mName = name;
        preset.mId.mPackName = pack;
        preset.mId.mIsFactory = factory;
        preset.mId.mInstrumentId = kOwnInstrument;
        preset.mId.mType = "Keys";
        preset.mId.mSoundDesigner = "Ada";
        preset.mId.mTags = tags;
        preset.mParameterValues = {{"Volume", 0.5f}};
        EXPECT_TRUE(JuceVelkaroLib::IPresetManager::WritePresetFile(path.string(), preset)) << path;
        return path;
    }

    std::string DatabasePath() const { return (mPresets / "db.db3").string(); }
    std::string Shell(const std::string& sql) const { return RunSqliteShell(DatabasePath(), sql); }

    TempRoot mRoot{"tavorin-pass"};
    // Built from mRoot, so it must stay declared after it.
    std::filesystem::path mPresets = mRoot.GetPath() / "Presets";
    JuceVelkaroLib::IPresetManager mManager;
};

} // namespace Velkaro::Testing
