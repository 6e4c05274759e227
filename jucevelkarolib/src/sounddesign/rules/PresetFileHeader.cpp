/*
 * Reads the first line of a preset file and decides whether it is the expected archive header,
 * giving back the class version it states. Reading, parsing and recording are separate steps:
 * CheckPresetFileHeader calls ReadPresetFileHeader, which hands its line to ParsePresetFileHeader.
 * The first two can thus be used without recording a finding.
 */
#include "jucevelkarolib/src/sounddesign/rules/PresetFileHeader.h"

#include <fstream>
#include <vector>

#include "jucevelkarolib/src/sounddesign/rules/PresetCheckMessages.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

namespace
{
using HL = PresetFileHeaderLayout;

// Splits at single blanks. Two blanks in a row give an empty token between them, which shifts the
// later tokens and makes the header comparison fail; one trailing blank adds no token.
std::vector<std::string> Tokens(const std::string& line)
{
    std::vector<std::string> tokens;
    std::size_t start = 0;
    while (start < line.size())
    {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos)
            end = line.size();
        tokens.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return tokens;
}

bool IsNumber(const std::string& token)
{
    // Nine digits at most, so the largest value is 999999999, which fits an int32_t and keeps
    // std::stol from throwing.
    if (token.empty() || token.size() > 9)
        return false;
    for (const char c : token)
        if (c < '0' || c > '9')
            return false;
    return true;
}
} // namespace

std::optional<int32_t> ParsePresetFileHeader(const std::string& line)
{
    // The version token must end inside what was read: a line cut at the
    // read limit cannot prove its last token whole.
    const std::vector<std::string> tokens = Tokens(line);
    // With a sixth token, the fifth is known to end at a blank. With exactly five, the line must
    // be shorter than the 64 characters read, as the 32 of the expected line are.
    if (tokens.size() < 5 || (tokens.size() == 5 && line.size() >= HL::kReadLength))
        return std::nullopt;
    if (tokens[0] != HL::kSignatureLength || tokens[1] != HL::kSignature ||
        tokens[2] != std::to_string(HL::kLibraryVersion) || tokens[3] != HL::kTracking ||
        !IsNumber(tokens[4]))
        return std::nullopt;
    return static_cast<int32_t>(std::stol(tokens[4]));
}

PresetFileHeaderReading ReadPresetFileHeader(const std::string& path)
{
    PresetFileHeaderReading reading;
    std::ifstream file(path, std::ios::binary);
    reading.mOpened = static_cast<bool>(file);
    char c = 0;
    // The size test comes before file.get, so no character is taken beyond the limit. Either break
    // character ends the line, and an empty file gives an empty line.
    while (reading.mOpened && reading.mLine.size() < HL::kReadLength && file.get(c) && c != '\n' && c != '\r')
        reading.mLine.push_back(c);
    reading.mClassVersion = ParsePresetFileHeader(reading.mLine);
    return reading;
}

std::optional<int32_t> CheckPresetFileHeader(PresetCheckResultContainer& errors, const std::string& path,
                                             int32_t presetIndex)
{
    const PresetFileHeaderReading reading = ReadPresetFileHeader(path);
    if (!reading.mOpened)
        errors.AddFileResult(CheckCode::kInvalidFile, path, presetIndex);
    // A file that did not open has an empty line and no version, so it gets this finding as well,
    // with nothing after the " : ".
    if (!reading.mClassVersion)
        errors.AddFileResult(CheckCode::kHeader, path + " : " + reading.mLine.substr(0, HL::kQuotedLength),
                             presetIndex);
    return reading.mClassVersion;
}

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
