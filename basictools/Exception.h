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

// Where a CException says it was thrown. The messages name either the
// throwing file or a fixed source text (a module's own path, an operation);
// some name a fixed line as well. A site without a source names the file
// that throws, a site without a line the line of the throwing statement.
struct ThrowSite
{
    const char* source = nullptr;
    int line = kOwnLine;

    static constexpr int kOwnLine = -1;
};

// The one way to throw a CException: the message followed by the site's
// "(source:line)". The caller's place comes from the compiler's builtins
// rather than std::source_location, which the fuzzing build's clang lacks.
[[noreturn]] void ThrowCException(const std::string& message, ThrowSite site = {},
                                  const char* file = __builtin_FILE(), int line = __builtin_LINE());

} // namespace Velkaro
