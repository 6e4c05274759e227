/*
 * Gives the content rules access to a preset's number and text values by name, and formats numbers
 * for output. Reading a number can change the preset, whereas the presence test and the text read
 * leave it alone.
 */
#include "jucevelkarolib/src/sounddesign/rules/PresetValues.h"

#include <cstdio>

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

float ReadPresetValue(PresetData& preset, const std::string& name)
{
    // try_emplace leaves an existing value alone and inserts 0 otherwise. Ask HasPresetValue
    // before this call, since afterwards it is true for the name.
    return preset.mParameterValues.try_emplace(name, 0.0f).first->second;
}

bool HasPresetValue(const PresetData& preset, const std::string& name)
{
    return preset.mParameterValues.count(name) != 0;
}

void WritePresetValue(PresetData& preset, const std::string& name, float value)
{
    preset.mParameterValues[name] = value;
}

std::string ReadPresetText(const PresetData& preset, const std::string& key)
{
    const auto found = preset.mStringValues.find(key);
    if (found == preset.mStringValues.end())
        return {};
    const std::string& value = found->second;
    // Without a NUL, find gives npos and substr returns the whole value.
    return value.substr(0, value.find('\0'));
}

std::string FormatFixed(double value)
{
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%f", value);
    if (length < 0)
        return {};
    // The length excludes the closing NUL, so 63 characters still fit and 64 do not. 1.5 gives the
    // 8 characters "1.500000"; 1e300 needs 308 and takes the path below.
    if (static_cast<std::size_t>(length) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(length));
    // Only huge magnitudes need more room than the buffer.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%f", value);
    // Removes the extra character that gave snprintf room for its NUL.
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
