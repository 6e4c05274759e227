// The browser's filter queries over a preset database of many presets
// (TAVORIN_BENCH_PRESETS of them, 20000 unless set), written straight into
// the tables: a filtered result query with the matching names of the open
// column, the reload of every filter column, and one keystroke of a search
// typed into the browser.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/PresetBrowser/FilterColumnKinds.h"
#include "jucevelkarolib/src/PresetBrowser/PacksController.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::Database;
using Velkaro::JuceVelkaroLib::PresetBrowserController;
using Velkaro::JuceVelkaroLib::SmartFilledController;

int FilterBenchPresetCount()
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
        browser = std::make_unique<PresetBrowserController>((root / "db.db3").string(), nullptr,
                                                            std::vector<std::string>{"Tavorin"});
        Database& db = browser->GetModel().GetDatabase();
        const std::string count = std::to_string(FilterBenchPresetCount());
        const int code = db.execute(
            "BEGIN;"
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
        browser.reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path root;
    std::unique_ptr<PresetBrowserController> browser;
};

FilledDatabase& Filled()
{
    static FilledDatabase filled;
    return filled;
}

void BM_FilterQueryWithMatchingNames(benchmark::State& state)
{
    PresetBrowserController& browser = *Filled().browser;
    browser.ClearAllFilters(false);
    browser.GetFilterTypesController().SetSelectedItems({"Pad", "Bass"}, false);
    browser.GetPacksController().SetSelectedItems({"Pack 3", "Pack 7", "Pack 12"}, false);
    browser.GetFilterCharacteristicsController().SetSelectedItems({"Trait 4"}, false);
    for (auto _ : state)
        browser.UpdateResults(true, true);
    state.counters["presets"] = FilterBenchPresetCount();
    state.counters["rows"] = static_cast<double>(browser.GetResultRows().size());
    browser.ClearAllFilters(false);
}
BENCHMARK(BM_FilterQueryWithMatchingNames)->Unit(benchmark::kMillisecond);

void BM_UpdateSmartFilledControllers(benchmark::State& state)
{
    PresetBrowserController& browser = *Filled().browser;
    for (auto _ : state)
        browser.UpdateSmartFilledControllers(false);
    state.counters["presets"] = FilterBenchPresetCount();
}
BENCHMARK(BM_UpdateSmartFilledControllers)->Unit(benchmark::kMillisecond);

// Each iteration is one keystroke: the text grows a letter at a time and
// starts again, each one a result query. While the search box has the
// keyboard no column's list is open.
void BM_SearchAsYouTypeKeystroke(benchmark::State& state)
{
    PresetBrowserController& browser = *Filled().browser;
    browser.ClearAllFilters(false);
    browser.GetPacksController().SetOpen(false);
    const std::string word = "preset 12";
    size_t length = 0;
    for (auto _ : state)
    {
        length = length % word.size() + 1;
        browser.filterPresetList(word.substr(0, length), false, false, false, false, false, 1, false, 3,
                                 false);
    }
    state.counters["presets"] = FilterBenchPresetCount();
    browser.GetPacksController().SetOpen(true);
}
BENCHMARK(BM_SearchAsYouTypeKeystroke)->Unit(benchmark::kMillisecond);

} // namespace
