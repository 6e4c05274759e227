/*
 * Builds the exception text once at construction, so what() only hands out a pointer that lives as
 * long as the exception.
 */
#include "basictools/Exception.h"

namespace Velkaro
{

CException::CException(const std::string& message, const char* file, int line)
    : mText(message + "(" + (file != nullptr ? file : "") + ":" + std::to_string(line) + ")")
{
}

CException::~CException() = default;

void ThrowCException(const std::string& message, ThrowSite site, const char* file, int line)
{
    const char* source = site.source != nullptr ? site.source : file;
    throw CException(message, source, site.line != ThrowSite::kOwnLine ? site.line : line);
}

const char* CException::what() const noexcept
{
    return mText.c_str();
}

} // namespace Velkaro
