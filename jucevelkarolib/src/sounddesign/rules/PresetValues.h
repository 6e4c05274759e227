#pragma once

#include <string>

#include "jucevelkarolib/src/Preset/PresetData.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// How the content rules reach a preset's values. Reading never adds a
// parameter: a finding's copy (and a file an automatic fix saves from it)
// must hold the parameters the preset had, not every name a rule looked up.

// The parameter's value; 0 when the preset lacks it.
float ReadPresetValue(const PresetData& preset, const std::string& name);
bool HasPresetValue(const PresetData& preset, const std::string& name);
// Sets the parameter, adding it when missing.
void WritePresetValue(PresetData& preset, const std::string& name, float value);
// The string value up to its first NUL; empty when the key is missing.
std::string ReadPresetText(const PresetData& preset, const std::string& key);

// A value as printf's "%f" writes it: six digits after the point.
std::string FormatFixed(double value);

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
