#pragma once

#include <stdexcept>
#include <string>

namespace Velkaro::TestHost
{
// Exit codes of the host. Usage errors are told apart from run-time failures so
// a test can check that a bad command line is refused before any plug-in loads.
enum class EExitCode : int
{
    Ok = 0,
    Failure = 1,
    Usage = 2
};

// Every failure of the host is one of these; main() prints the message on
// stderr and exits with the code.
class CHostError : public std::runtime_error
{
public:
    CHostError(const std::string& message, EExitCode code = EExitCode::Failure)
        : std::runtime_error(message), mCode(code)
    {
    }

    EExitCode GetCode() const noexcept { return mCode; }

private:
    EExitCode mCode;
};
} // namespace Velkaro::TestHost
