#include "basictools/Exception.h"

namespace Velkaro
{

CException::CException(const std::string& message, const char* file, int line)
    : mText(message + "(" + (file != nullptr ? file : "") + ":" + std::to_string(line) + ")")
{
}

CException::~CException() = default;

const char* CException::what() const noexcept
{
    return mText.c_str();
}

} // namespace Velkaro
