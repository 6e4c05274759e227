#pragma once

#include <atomic>
#include <ostream>
#include <streambuf>

namespace Velkaro::TestHost
{
// Stands between a stream and its buffer and remembers whether the last
// character written ended a line. The plug-in writes to the same standard
// output as the host, and not always whole lines; the host's own report
// lines use StartLine to begin on a line of their own. Installed for the
// lifetime of the object, then the stream's buffer is put back.
class CLineStartTracker final : public std::streambuf
{
public:
    explicit CLineStartTracker(std::ostream& stream);
    ~CLineStartTracker() override;
    CLineStartTracker(const CLineStartTracker&) = delete;
    CLineStartTracker& operator=(const CLineStartTracker&) = delete;

    bool IsAtLineStart() const { return mAtLineStart.load(); }

protected:
    int overflow(int c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    std::ostream& mStream;
    std::streambuf* mTarget;
    std::atomic<bool> mAtLineStart{true};
};

// Ends the line something else left open on out, when out is tracked.
void StartLine(std::ostream& out);
} // namespace Velkaro::TestHost
