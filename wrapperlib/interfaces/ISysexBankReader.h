#pragma once

#include <vector>

namespace Velkaro::JuceVelkaroLib
{
class PresetData;
} // namespace Velkaro::JuceVelkaroLib

namespace Velkaro::WrapperLib
{

// Reads the presets of a system-exclusive bank file for the preset manager's
// import. An instrument that understands no such file has no reader.
class ISysexBankReader
{
public:
    virtual ~ISysexBankReader() = default;
    // The presets of the bank in bank order; false when the file is not a
    // bank this reader understands (nothing is then imported).
    virtual bool ReadPresets(std::vector<JuceVelkaroLib::PresetData>& presets) = 0;
};

} // namespace Velkaro::WrapperLib
