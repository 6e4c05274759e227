#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What every harness shares, in the fuzzing engine and in the replay
// program alike: a scratch folder for the files an input is written to, and
// the oracle check that stops the run with the input's name.
namespace Velkaro::Fuzz
{

// This process's scratch folder; on first use TAVORIN_TEST is set and
// TAVORIN_ROOT pointed at a fresh temporary folder, so no harness reaches the
// real home. Removed when the process ends.
const std::string& ScratchFolder();

// Writes the bytes to a file of that name in the scratch folder (replacing
// it) and returns its absolute path.
std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);

// Names the input being replayed, for the message of a failed oracle.
void SetCurrentInput(const std::string& name);

// Prints the broken oracle and aborts, which both the fuzzing engine and the
// replay's test runner report as a failure.
[[noreturn]] void OracleFailed(const char* file, int line, const std::string& what);

} // namespace Velkaro::Fuzz

#define FUZZ_EXPECT(condition, what)                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
            ::Velkaro::Fuzz::OracleFailed(__FILE__, __LINE__, std::string(#condition) + ": " + (what));      \
    } while (false)
