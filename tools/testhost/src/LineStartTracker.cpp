/*
 * Passes what is written to a stream on to the stream's own buffer unchanged, noting after each
 * write whether it ended in a newline.
 */
#include "tools/testhost/src/LineStartTracker.h"

namespace Velkaro::TestHost
{
CLineStartTracker::CLineStartTracker(std::ostream& stream) : mStream(stream), mTarget(stream.rdbuf())
{
    mStream.rdbuf(this);
}

CLineStartTracker::~CLineStartTracker()
{
    mStream.flush();
    mStream.rdbuf(mTarget);
}

// No put area is set, so single characters arrive here one by one; the flag changes only once the
// target has taken the character.
int CLineStartTracker::overflow(int c)
{
    if (c == traits_type::eof())
        return traits_type::not_eof(c);
    if (mTarget->sputc(static_cast<char>(c)) == traits_type::eof())
        return traits_type::eof();
    mAtLineStart = c == '\n';
    return c;
}

std::streamsize CLineStartTracker::xsputn(const char* text, std::streamsize count)
{
    const std::streamsize written = mTarget->sputn(text, count);
    if (written > 0)
        mAtLineStart = text[written - 1] == '\n';
    return written;
}

int CLineStartTracker::sync()
{
    return mTarget->pubsync();
}

void StartLine(std::ostream& out)
{
    // Any other buffer fails the cast and gets no newline.
    const auto* tracker = dynamic_cast<const CLineStartTracker*>(out.rdbuf());
    if (tracker != nullptr && !tracker->IsAtLineStart())
        out << '\n';
}
} // namespace Velkaro::TestHost
