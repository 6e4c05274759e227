#pragma once

#include <string>

#include "jucevelkarolib/src/preset/PresetData.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// How the content rules reach a preset's values. A read adds a missing
// parameter at 0, so the preset gains every name a rule looked up: the copy a
// later finding holds (and a file an automatic fix saves from it) has them.

// The parameter's value; a missing one is added at 0 and read as 0.
float ReadPresetValue(PresetData& preset, const std::string& name);
bool HasPresetValue(const PresetData& preset, const std::string& name);
// Sets the parameter, adding it when missing.
void WritePresetValue(PresetData& preset, const std::string& name, float value);
// The string value up to its first NUL; empty when the key is missing.
std::string ReadPresetText(const PresetData& preset, const std::string& key);

// A value as printf's "%f" writes it: six digits after the point.
std::string FormatFixed(double value);

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
