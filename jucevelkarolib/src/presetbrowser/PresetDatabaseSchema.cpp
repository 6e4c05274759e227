/*
 * Holds the SQL text that creates the preset database: one list of tables and one of indexes, each
 * built on first use and handed out by reference. Nothing here touches a database; the caller runs
 * the strings, table statements before index statements, because SQLite can't index a table that
 * does not exist yet. Preset_Id is the centre, with one row per preset file and integer keys into
 * the name tables, while link tables such as Preset_Tags pair presets with other rows. The look-up
 * and repair code spells out these table and column names in its own SQL, so a rename has to be
 * made there too.
 */
#include "jucevelkarolib/src/presetbrowser/PresetDatabaseSchema.h"

namespace Velkaro::JuceVelkaroLib
{

// Editing a column here changes new files but not old ones: IF NOT EXISTS leaves an existing table
// as it is, so such a change needs a higher kPresetDatabaseVersion. Some entries refer to tables
// further down, as Preset_Characteristics does to Preset_Id; SQLite accepts this because it does
// not look up the parent table when it creates the child. The local static is built once, even
// when several threads make the first call, and lives until the program ends, so the reference
// stays valid.
const std::vector<PresetDatabaseTable>& GetPresetDatabaseTables()
{
    // Booleans carries two statements in one string, so whoever runs an entry has to run the whole
    // string; OR IGNORE lets its two rows be seeded again without an error. The UNIQUE constraints
    // decide what a duplicate is: in Packs it is name and factory together, so ("Basics", 0) and
    // ("Basics", 1) are two packs, while Preset_Id takes the same name many times but each
    // file_path once. Some defaults carry meaning elsewhere: type_v2 or subtype_v2 of 0 selects a
    // preset for RepairUntypedPresets, and instrument_variation_key_id of 1 selects it for
    // UpdatePresetsVariations.
    static const std::vector<PresetDatabaseTable> tables = {
        {"Status",
         "CREATE TABLE IF NOT EXISTS `Status` (`name` TEXT NOT NULL PRIMARY KEY, `value` TEXT NOT NULL, "
         "`timestamp` TEXT NOT NULL)"},
        {"Booleans", "CREATE TABLE IF NOT EXISTS `Booleans` (`value` INTEGER NOT NULL PRIMARY KEY); "
                     "INSERT OR IGNORE INTO Booleans VALUES (0),(1);"},
        {"Characteristics_Types",
         "CREATE TABLE IF NOT EXISTS `Characteristics_Types` (`key_id` INTEGER PRIMARY "
         "KEY, `name` TEXT UNIQUE NOT NULL)"},
        {"Characteristics",
         "CREATE TABLE IF NOT EXISTS `Characteristics` (`key_id` INTEGER PRIMARY KEY, `name` TEXT UNIQUE NOT "
         "NULL, `type_key` INTEGER, FOREIGN KEY(`type_key`) REFERENCES `Characteristics_Types`(`key_id`))"},
        {"Instruments",
         "CREATE TABLE IF NOT EXISTS `Instruments` (`key_id` INTEGER PRIMARY KEY, `name` TEXT NOT "
         "NULL, `version` TEXT NOT NULL, `category_id` INTEGER)"},
        {"Packs", "CREATE TABLE IF NOT EXISTS `Packs` (`key_id` INTEGER PRIMARY KEY, `name` TEXT NOT NULL, "
                  "`factory` INTEGER DEFAULT 0, CONSTRAINT `uc_Pack` UNIQUE (`name`, `factory`))"},
        {"Preset_Characteristics",
         "CREATE TABLE IF NOT EXISTS `Preset_Characteristics` (`key_id` INTEGER NOT NULL PRIMARY KEY, "
         "`preset_key` INTEGER, `characteristic_key` INTEGER, FOREIGN KEY(`preset_key`) REFERENCES "
         "`Preset_Id`(`key_id`), FOREIGN KEY(`characteristic_key`) REFERENCES `Characteristics`(`key_id`), "
         "CONSTRAINT `uc_Preset_Char` UNIQUE (`preset_key`, `characteristic_key`))"},
        {"Preset_Id",
         "CREATE TABLE IF NOT EXISTS `Preset_Id` (`key_id` INTEGER PRIMARY KEY, `name` TEXT NOT NULL, `type` "
         "INTEGER NOT NULL DEFAULT 0, `type_v2` INTEGER NOT NULL DEFAULT 0, `subtype_v2` INTEGER NOT NULL "
         "DEFAULT "
         "0, `instrument_key` INTEGER NOT NULL, `sound_designer` INTEGER NOT NULL, `rating` REAL NOT NULL "
         "DEFAULT 0.0, `pack` INTEGER NOT NULL, `comment` TEXT NOT NULL DEFAULT '', `file_path` TEXT UNIQUE "
         "NOT "
         "NULL, `time_last_save` TEXT NOT NULL, `time_last_open` TEXT NOT NULL DEFAULT 0, `favorite` INTEGER "
         "DEFAULT 0, `instrument_variation_key_id` INTEGER DEFAULT 1, `featured_idx` INTEGER DEFAULT 10000, "
         "`mode` INTEGER DEFAULT 0, `instrument_key_part1` INTEGER DEFAULT 0, `instrument_key_part2` INTEGER "
         "DEFAULT 0, `instrument_variation_part1_key_id` INTEGER DEFAULT 1, "
         "`instrument_variation_part2_key_id` "
         "INTEGER DEFAULT 1, `hide_in_browser` INTEGER DEFAULT 0, `brimsel_factory` INTEGER DEFAULT 0, "
         "`sample_duration` INTEGER DEFAULT 0, FOREIGN KEY(`instrument_key`) REFERENCES "
         "`Instruments`(`key_id`))"},
        {"Preset_Recommendation_Names", "CREATE TABLE IF NOT EXISTS `Preset_Recommendation_Names` (`key_id` "
                                        "INTEGER PRIMARY KEY, `file_path` TEXT UNIQUE NOT NULL)"},
        {"Preset_Recommendation_Coords",
         "CREATE TABLE IF NOT EXISTS `Preset_Recommendation_Coords` (`key_id` INTEGER PRIMARY KEY, "
         "`note_value` "
         "INTEGER, `coordinates` BLOB, `preset_id` INTEGER, `version` INTEGER DEFAULT 1, FOREIGN "
         "KEY(`preset_id`) REFERENCES `Preset_Recommendation_Names`(`key_id`))"},
        {"Sound_Designers",
         "CREATE TABLE IF NOT EXISTS `Sound_Designers` (`key_id` INTEGER PRIMARY KEY, `name` "
         "TEXT UNIQUE NOT NULL)"},
        {"Types",
         "CREATE TABLE IF NOT EXISTS `Types` (`key_id` INTEGER PRIMARY KEY, `name` TEXT UNIQUE NOT NULL)"},
        {"Variations",
         "CREATE TABLE IF NOT EXISTS `Variations` (`key_id` INTEGER PRIMARY KEY, `name` TEXT NOT "
         "NULL, `variation_idx` INTEGER DEFAULT 0, `instrument_id` INTEGER DEFAULT 0, CONSTRAINT "
         "`uc_Variation` UNIQUE (`variation_idx`, `name`, `instrument_id`))"},
        {"Preset_Playlists",
         "CREATE TABLE IF NOT EXISTS `Preset_Playlists` (`key_id` INTEGER NOT NULL PRIMARY KEY, `preset_key` "
         "INTEGER DEFAULT -1, `playlist_key` INTEGER, `idx` INTEGER DEFAULT 0, FOREIGN KEY(`preset_key`) "
         "REFERENCES `Preset_Id`(`key_id`), FOREIGN KEY(`playlist_key`) REFERENCES `Playlists`(`key_id`))"},
        {"Playlists",
         "CREATE TABLE IF NOT EXISTS `Playlists` (`key_id` INTEGER PRIMARY KEY, `name` TEXT NOT NULL "
         "DEFAULT '', `idx` INTEGER DEFAULT 0, `instrument_id` INTEGER DEFAULT 0, `factory` INTEGER "
         "DEFAULT 0, `notes` TEXT NOT NULL DEFAULT '')"},
        {"Preset_Metadata",
         "CREATE TABLE IF NOT EXISTS `Preset_Metadata` (`key_id` INTEGER NOT NULL PRIMARY KEY, `preset_key` "
         "INTEGER NOT NULL, `name` TEXT NOT NULL, `value` TEXT NOT NULL, FOREIGN KEY(`preset_key`) "
         "REFERENCES "
         "`Preset_Id`(`key_id`), CONSTRAINT `uc_Metadata` UNIQUE (`preset_key`, `name`))"},
        {"Tags",
         "CREATE TABLE IF NOT EXISTS `Tags` (`key_id` INTEGER PRIMARY KEY, `name` TEXT UNIQUE NOT NULL)"},
        {"Preset_Tags",
         "CREATE TABLE `Preset_Tags` (`key_id` INTEGER NOT NULL PRIMARY KEY, `preset_key` INTEGER, "
         "`tag_key` INTEGER, FOREIGN KEY(`preset_key`) REFERENCES `Preset_Id`(`key_id`), FOREIGN "
         "KEY(`tag_key`) REFERENCES `Tags`(`key_id`), CONSTRAINT `uc_Preset_tags` UNIQUE "
         "(`preset_key`, `tag_key`))"},
        {"Featured",
         "CREATE TABLE IF NOT EXISTS `Featured` (`key_id` INTEGER NOT NULL PRIMARY KEY, "
         "`featured_idx` INTEGER NOT NULL, `instrument_key` INTEGER NOT NULL, `preset_key` INTEGER "
         "NOT NULL, FOREIGN KEY(`instrument_key`) REFERENCES `Instruments`(`key_id`), FOREIGN "
         "KEY(`preset_key`) REFERENCES `Preset_Id`(`key_id`), CONSTRAINT `uc_Featured` UNIQUE "
         "(`preset_key`, `instrument_key`, `featured_idx`))"},
        {"Types_V2",
         "CREATE TABLE IF NOT EXISTS `Types_V2` (`key_id` INTEGER PRIMARY KEY, `name` TEXT UNIQUE NOT NULL)"},
        {"Subtypes_V2",
         "CREATE TABLE IF NOT EXISTS `Subtypes_V2` (`key_id` INTEGER NOT NULL PRIMARY KEY, `name` "
         "TEXT NOT NULL DEFAULT '', `type_key` INTEGER NOT NULL, FOREIGN KEY(`type_key`) REFERENCES "
         "`Types_V2`(`key_id`), FOREIGN KEY(`type_key`) REFERENCES `Preset_Id`(`type`), CONSTRAINT "
         "`uc_Subtypes` UNIQUE (`name`, `type_key`))"},
        {"Descriptions", "CREATE TABLE IF NOT EXISTS `Descriptions` (`key_id` INTEGER NOT NULL PRIMARY KEY, "
                         "`table_display_name` TEXT NOT NULL, `name` TEXT NOT NULL, `description` TEXT, "
                         "CONSTRAINT `uc_Descriptions` UNIQUE (`table_display_name`, `name`))"},
    };
    return tables;
}

// IF NOT EXISTS goes by the index name alone, so changing the columns under an existing name has
// no effect on a file that already has that index; a new column list needs a new name.
const std::vector<const char*>& GetPresetDatabaseIndexes()
{
    // The UNIQUE constraints of the two link tables already give SQLite an index that starts with
    // preset_key, which serves the way from a preset to its tags. These start with the other key
    // and serve the way back: for tag 5 SQLite goes straight to the entries (5, ...) and reads the
    // preset keys from the index itself. Swapping the columns would lose that.
    static const std::vector<const char*> indexes = {
        "CREATE INDEX IF NOT EXISTS `Preset_Characteristics_characteristic_key` ON `Preset_Characteristics` "
        "(`characteristic_key`, `preset_key`)",
        "CREATE INDEX IF NOT EXISTS `Preset_Tags_tag_key` ON `Preset_Tags` (`tag_key`, `preset_key`)",
    };
    return indexes;
}

} // namespace Velkaro::JuceVelkaroLib
