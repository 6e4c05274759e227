#pragma once

#include <exception>
#include <string>

namespace Velkaro
{

// The exception of the utility code, the plug-in framework and the GUI. Its
// text is the message followed by "(" file ":" line ")", with no blank between.
class CException : public std::exception
{
public:
    CException(const std::string& message, const char* file, int line);
    ~CException() override;

    const char* what() const noexcept override;

private:
    std::string mText;
};

} // namespace Velkaro

// Throws a CException carrying the throw site's file and line.
#define VELKARO_THROW(message) throw ::Velkaro::CException((message), __FILE__, __LINE__)
