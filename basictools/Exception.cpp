#include "basictools/Exception.h"

namespace Velkaro
{

CException::CException(const std::string& message, const char* file, int line)
    : mText(message + "(" + (file != nullptr ? file : "") + ":" + std::to_string(line) + ")")
{
}

CException::~CException() = default;

void ThrowCException(const std::string& message, ThrowSite site, std::source_location here)
{
    const char* source = site.source != nullptr ? site.source : here.file_name();
    const int line = site.line != ThrowSite::kOwnLine ? site.line : static_cast<int>(here.line());
    throw CException(message, source, line);
}

const char* CException::what() const noexcept
{
    return mText.c_str();
}

} // namespace Velkaro
