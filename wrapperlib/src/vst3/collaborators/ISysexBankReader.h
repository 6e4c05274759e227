#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace Velkaro::WrapperLib
{

// The presets of one system-exclusive bank file, as a product that reads
// such banks offers them: names and values by parameter name.
class ISysexBankReader
{
public:
    virtual ~ISysexBankReader() = default;
    virtual std::size_t GetPresetCount() const = 0;
    virtual std::string GetPresetName(std::size_t index) const = 0;
    virtual std::map<std::string, float> GetParameterValues(std::size_t index) const = 0;
    virtual std::map<std::string, std::string> GetStringValues(std::size_t index) const = 0;
};

} // namespace Velkaro::WrapperLib
