#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "jucevelkarolib/src/sounddesign/rules/PresetCheckResult.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// The first line our preset writer gives every preset file: the archive
// signature, the archive library version, then the tracking level and
// class version of the stored preset.
struct PresetFileHeaderLayout
{
    static constexpr const char* kSignatureLength = "22";
    static constexpr const char* kSignature = "serialization::archive";
    static constexpr unsigned kLibraryVersion = 10;
    static constexpr const char* kTracking = "0";
    // The expected line with the class version our writer stores.
    static constexpr const char* kExpectedLine = "22 serialization::archive 10 0 7";
    // How much of a line a finding quotes.
    static constexpr std::size_t kQuotedLength = 32;
    // How much of a line the check reads: room for a class version of
    // several digits, never past the first line break.
    static constexpr std::size_t kReadLength = 64;
};

// Checks the first line of the preset file at path. A file that cannot be
// opened records code 23 (message: the path); a first line that is not our
// writer's header records code 27 (path " : " the line read, at most 32
// characters). Returns the stored class version, or nothing ("unknown")
// when the file cannot be read or the line does not carry one: a short line
// is never read past its end.
std::optional<int32_t> CheckPresetFileHeader(PresetCheckResultContainer& errors, const std::string& path,
                                             int32_t presetIndex);

// What the first line of a file says, without recording anything.
struct PresetFileHeaderReading
{
    bool mOpened = false;
    // The first line, at most kReadLength characters, without its break.
    std::string mLine;
    std::optional<int32_t> mClassVersion;
};
PresetFileHeaderReading ReadPresetFileHeader(const std::string& path);

// The class version a first line states, when the line is our writer's
// header; nothing otherwise.
std::optional<int32_t> ParsePresetFileHeader(const std::string& line);

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
