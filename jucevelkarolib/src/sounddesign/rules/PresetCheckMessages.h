#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// The error codes every validation rule records its findings under. The
// numbers are stored with exported results, so they never change.
namespace CheckCode
{
constexpr int32_t kCommentCapital = 0;
constexpr int32_t kCommentFinalPoint = 1;
constexpr int32_t kNameOpeningParenthesis = 2;
constexpr int32_t kNameClosingParenthesis = 3;
constexpr int32_t kNameUnderscore = 4;
constexpr int32_t kNameCapitals = 5;
constexpr int32_t kPackUnderscore = 6;
constexpr int32_t kVariation = 7;
constexpr int32_t kFactory = 8;
constexpr int32_t kFavorite = 9;
constexpr int32_t kGuideline = 10;
constexpr int32_t kPackCapitals = 11;
constexpr int32_t kCommentLength = 12;
constexpr int32_t kNoComment = 13;
constexpr int32_t kPackLength = 14;
constexpr int32_t kType = 15;
constexpr int32_t kSubtype = 16;
constexpr int32_t kSoundDesigner = 17;
constexpr int32_t kPack = 18;
constexpr int32_t kStyles = 19;
constexpr int32_t kPackNameForFile = 20;
constexpr int32_t kPresetNameForFile = 21;
constexpr int32_t kMissingSample = 22;
constexpr int32_t kInvalidFile = 23;
constexpr int32_t kBrimselMode = 24;
constexpr int32_t kPresetDataVersion = 25;
constexpr int32_t kNewerPresetFormat = 26;
constexpr int32_t kHeader = 27;
constexpr int32_t kPlaylistPreset = 28;
constexpr int32_t kInstrumentId = 29;
// Raised by the effect-slot query; it has no text of its own in the table.
constexpr int32_t kUnknownEffectSlot = 30;
constexpr int32_t kAlgorithm = 31;
constexpr int32_t kUnreadable = 32;
constexpr int32_t kCommentSpelling = 33;
constexpr int32_t kNameSpelling = 34;
constexpr int32_t kInstrumentVersion = 35;
} // namespace CheckCode

// Code -> the text that titles its group; every code from 0 to 35 but 30.
const std::map<int32_t, std::string>& PresetCheckMessages();
// The table's text of a code; an empty text for a code without one (30).
const std::string& GetPresetCheckMessage(int32_t code);

// The fixed name lists the file-level rules compare against. The designers
// and pack names are ours and live in resource files (one name a line);
// what is built in here is only the fallback when a file is missing.
struct PresetNameLists
{
    std::set<std::string> SoundDesigners;
    // Packs presets of the sampler instrument (26) in single mode may carry.
    std::set<std::string> LibraryPackNames;
    // Packs presets of instrument 22 may carry.
    std::set<std::string> VersionPackNames;
    // The emulated machine's factory banks: packs a preset of this product
    // may carry besides the pack being validated. Given by the product (no
    // file, none built in).
    std::set<std::string> mFactoryBankNames;

    // The built-in lists.
    static PresetNameLists BuiltIn();
    // Each list read from its file in folder ("sound_designers.txt",
    // "library_packs.txt", "version_packs.txt"); a list whose file cannot be
    // read keeps its built-in names.
    static PresetNameLists FromFolder(const std::string& folder);
};

// One name a line; blank lines and lines starting with '#' are skipped,
// a carriage return before the line feed is dropped, blanks are kept.
std::set<std::string> ParseNameList(const std::string& text);

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
