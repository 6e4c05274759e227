#pragma once

// A host parameter's texts as a host reads and types them, in UTF-8.

#include "wrapperlib/src/params/ConvertUtf8ToUtf16.h"
#include "wrapperlib/src/params/VstParam.h"

#include <string>
#include <vector>

namespace Velkaro::Testing
{

// The text the host shows for a normalised value of param.
inline std::string HostTextOf(const WrapperLib::VstParam& param, double normalized)
{
    Steinberg::Vst::String128 text{};
    param.toString(normalized, text);
    return WrapperLib::ConvertUtf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text)));
}

// The normalised value a host's typed text gives param; false when refused.
inline bool HostValueOfText(const WrapperLib::VstParam& param, const std::string& text, double& value)
{
    const std::u16string wide = WrapperLib::ConvertUtf8ToUtf16(text);
    std::vector<Steinberg::Vst::TChar> buffer(wide.begin(), wide.end());
    buffer.push_back(0);
    return param.fromString(buffer.data(), value);
}

} // namespace Velkaro::Testing
