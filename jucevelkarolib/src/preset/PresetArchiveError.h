#pragma once

#include <stdexcept>
#include <string>

namespace Velkaro::JuceVelkaroLib
{

// A preset archive that cannot be read or written: a bad header, a token that
// is not the expected number, an early end, a length or count larger than
// what the stream holds, or a class version this code does not know.
class PresetArchiveError : public std::runtime_error
{
public:
    explicit PresetArchiveError(const std::string& text) : std::runtime_error(text) {}
};

} // namespace Velkaro::JuceVelkaroLib
