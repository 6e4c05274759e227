#pragma once

// What the rule tests share: presets made by our own writer (written to its
// text form and read back, so the values are those a preset file holds),
// the recorded findings as (code, message) lists, and a way to run a small
// Python program over a text as an independent reference.

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetArchive.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckResult.h"

namespace SoundDesignRulesTest
{

using Velkaro::JuceVelkaroLib::PresetData;
using Velkaro::JuceVelkaroLib::SoundDesign::PresetCheckResultContainer;

using Findings = std::vector<std::pair<int32_t, std::string>>;

inline constexpr const char* kPresetName = "Bright Keys";

// The preset as our writer stores it and our reader reads it back.
inline PresetData ThroughWriter(PresetData preset)
{
    const std::string text = Velkaro::JuceVelkaroLib::WritePresetDataToString(preset);
    PresetData read;
    Velkaro::JuceVelkaroLib::ReadPresetDataFromString(read, text);
    return read;
}

inline PresetData MakePreset(uint32_t instrument, const std::map<std::string, float>& values = {},
                             const std::map<std::string, std::string>& texts = {})
{
    PresetData preset;
    preset.mId.mName = kPresetName;
    preset.mId.mPackName = "Test Pack";
    preset.mId.mInstrumentId = instrument;
    preset.mId.mType = "Keys";
    preset.mId.mIsFactory = true;
    preset.mParameterValues = values;
    preset.mStringValues = texts;
    return ThroughWriter(preset);
}

// Every finding of a container, group by group, in recorded order.
inline Findings AllFindings(const PresetCheckResultContainer& container)
{
    Findings findings;
    for (const auto& [code, list] : container.results)
        for (const auto& result : list)
            findings.emplace_back(code, result.message);
    return findings;
}

inline std::string TableName(uint32_t instrument)
{
    return Velkaro::JuceVelkaroLib::InstrumentTable()[instrument].mName;
}

// The recorded texts of the two guideline composers (code 10).
inline std::pair<int32_t, std::string> Warning(uint32_t instrument, const std::string& text)
{
    return {10, "[" + TableName(instrument) + "] " + kPresetName + " - " + text + "."};
}

inline std::pair<int32_t, std::string> Failure(uint32_t instrument, const std::string& text)
{
    return {10, "[" + TableName(instrument) + "] " + kPresetName + " (failed). " + text + "."};
}

// Runs python3 on program with input as standard input; the exit code
// and standard output. -1 when python3 cannot be started.
inline int RunPython(const std::string& program, const std::string& input, std::string& output)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("sounddesign_rules_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path script = folder / "check.py";
    const std::filesystem::path data = folder / "input.txt";
    std::ofstream(script, std::ios::binary) << program;
    std::ofstream(data, std::ios::binary) << input;
    const std::string command = "python3 '" + script.string() + "' < '" + data.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr)
        output += buffer.data();
    const int status = pclose(pipe);
    std::filesystem::remove_all(folder);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace SoundDesignRulesTest
