#pragma once

// A preset database of many presets (TAVORIN_BENCH_PRESETS of them, 20000
// unless set), written straight into the tables, with the browser
// controller over it owned by a preset manager; one for the whole program,
// removed at exit. Presets have a name "Preset <n>", one of 40 packs, 8
// types, 24 subtypes, 12 designers, two of 18 characteristics and one of 11
// tags; every ninth is a favourite. No preset file is written. The home is
// the database's temporary folder.

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/FilterColumnKinds.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

namespace Velkaro::Bench
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::Database;
using Velkaro::JuceVelkaroLib::IPresetManager;
using Velkaro::JuceVelkaroLib::PresetBrowserController;
using Velkaro::JuceVelkaroLib::SmartFilledController;

inline int FilterBenchPresetCount()
{
    const char* text = std::getenv("TAVORIN_BENCH_PRESETS");
    const int count = text != nullptr ? std::atoi(text) : 0;
    return count > 0 ? count : 20000;
}

// One indexed database for the whole program, removed at exit.
struct FilledDatabase
{
    FilledDatabase()
    {
        std::string pattern = (fs::temp_directory_path() / "tavorin-bench-filter-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        root = pattern;
        // The playlists the controller makes live below the home.
        ::setenv("HOME", root.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        manager = std::make_unique<IPresetManager>();
        manager->mPresetsRootFolder = root.string();
        auto controller = std::make_unique<PresetBrowserController>((root / "db.db3").string(), manager.get(),
                                                                    std::vector<std::string>{"Tavorin"});
        browser = controller.get();
        manager->SetPresetBrowserController(std::move(controller));
        // The manager's first pass over its (empty) presets folder would drop
        // every row written below: it ends first.
        browser->WaitForDatabase(std::chrono::minutes(5));
        Database& db = browser->GetModel().GetDatabase();
        const std::string count = std::to_string(FilterBenchPresetCount());
        const int code = db.execute(
            "BEGIN;"
            // The result query joins the presets' instrument.
            "INSERT OR IGNORE INTO Instruments (key_id, name, version) VALUES (53, 'Tavorin', '1');"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
            " INSERT INTO Packs (key_id, name, factory) SELECT i, 'Pack ' || i, i % 4 != 0 FROM n;"
            "INSERT INTO Types_V2 (key_id, name) VALUES (1, 'Bass'), (2, 'Keys'), (3, 'Synth Lead'), (4, "
            "'Pad'),"
            " (5, 'Piano'), (6, 'Organ'), (7, 'Strings'), (8, 'Drums');"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 24)"
            " INSERT INTO Subtypes_V2 (key_id, name, type_key) SELECT i, 'Subtype ' || i, 1 + i % 8 FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12)"
            " INSERT INTO Sound_Designers (key_id, name) SELECT i, 'Designer ' || i FROM n;"
            "INSERT INTO Characteristics_Types (key_id, name) VALUES (1, 'Styles'), (2, 'Genres'),"
            " (3, 'Characteristics');"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 18)"
            " INSERT INTO Characteristics (key_id, name, type_key) SELECT i, 'Trait ' || i, 1 + i % 3 FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 11)"
            " INSERT INTO Tags (key_id, name) SELECT i, 'tag' || i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            count +
            ") INSERT INTO Preset_Id (key_id, name, pack, type_v2, subtype_v2, sound_designer, "
            "instrument_key,"
            " favorite, hide_in_browser, time_last_open, comment, file_path, mode, time_last_save,"
            " instrument_variation_key_id) SELECT i, 'Preset ' || i, 1 + i % 40, 1 + i % 8, 1 + i % 24,"
            " 1 + i % 12, 53, i % 9 = 0, 0, 0, 'comment ' || (i % 100), '/presets/' || i, 0, '0', 1 FROM n;"
            "INSERT OR IGNORE INTO Preset_Characteristics (preset_key, characteristic_key)"
            " SELECT key_id, 1 + key_id % 18 FROM Preset_Id UNION ALL SELECT key_id, 1 + (key_id / 18) % 18 "
            "FROM"
            " Preset_Id;"
            "INSERT INTO Preset_Tags (preset_key, tag_key) SELECT key_id, 1 + key_id % 11 FROM Preset_Id;"
            "COMMIT;");
        if (code != 0)
        {
            std::fprintf(stderr, "filling the database failed: %s\n", db.GetLastErrorMessage().c_str());
            std::abort();
        }
        browser->UpdateSmartFilledControllers(false);
        // As with the browser open: one column's list is open at a time.
        for (SmartFilledController* column : std::initializer_list<SmartFilledController*>{
                 &browser->GetFilterCharacteristicsController(), &browser->GetFilterVariationsController(),
                 &browser->GetFilterTypesController(), &browser->GetFilterDesignersController()})
            column->SetOpen(false);
        browser->GetPacksController().SetOpen(true);
    }
    ~FilledDatabase()
    {
        manager.reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path root;
    // The manager owns the controller, as in the plug-in: the views find
    // it through the manager.
    std::unique_ptr<IPresetManager> manager;
    PresetBrowserController* browser = nullptr;
};

inline FilledDatabase& Filled()
{
    static FilledDatabase filled;
    return filled;
}

} // namespace Velkaro::Bench
