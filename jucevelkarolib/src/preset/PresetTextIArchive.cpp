/*
 * Turns the bytes of a stream buffer into the typed values of a preset archive, throwing
 * PresetArchiveError at the first token that does not fit. The constructor measures the stream and
 * checks the header; after that the typed readers must be called in the order the values were
 * written, since tokens carry no names or types. Numbers and flags go through ReadToken, while
 * texts are copied as raw bytes after their length. Both paths count what they take in mConsumed,
 * which RemainingBytes compares with the measured size to bound declared lengths and counts.
 */
#include "jucevelkarolib/src/preset/PresetTextIArchive.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace Velkaro::JuceVelkaroLib
{

namespace
{
constexpr char kPresetArchiveSignatureText[] = "serialization::archive";
// No number of the archive needs more characters; a longer token is refused
// before it can grow.
constexpr std::size_t kMaxPresetTokenLength = 64;
constexpr std::size_t kPresetTextPieceSize = 64 * 1024;

bool IsPresetArchiveSpace(int c)
{
    // A fixed set instead of std::isspace, so the process's locale cannot change where tokens end.
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f';
}

[[noreturn]] void ThrowPresetArchiveEnd()
{
    throw PresetArchiveError("input stream error: the archive ends early");
}
} // namespace

PresetTextIArchive::PresetTextIArchive(std::istream& in) : mBuffer(in.rdbuf())
{
    if (mBuffer == nullptr || !in)
        throw PresetArchiveError("input stream error: the stream cannot be read");
    // The size is measured from the current position, as the archive may start mid-stream: start
    // 100 and end 350 give mSize 250. If seeking fails, mSize stays UINT64_MAX.
    const std::streampos start = mBuffer->pubseekoff(0, std::ios::cur, std::ios::in);
    if (start != std::streampos(-1))
    {
        const std::streampos end = mBuffer->pubseekoff(0, std::ios::end, std::ios::in);
        // Measuring moved the read position to the end, so it must be back at start before the
        // first token is read.
        if (end != std::streampos(-1) && mBuffer->pubseekpos(start, std::ios::in) == start && end >= start)
            mSize = static_cast<uint64_t>(end - start);
        else
            mBuffer->pubseekpos(start, std::ios::in);
    }

    const std::string sizeToken = ReadToken();
    if (sizeToken != std::to_string(sizeof kPresetArchiveSignatureText - 1))
        throw PresetArchiveError("invalid signature");
    // ReadToken stopped before a whitespace character or the end, so this drops just the
    // separator.
    NextChar();
    std::string signature(sizeof kPresetArchiveSignatureText - 1, '\0');
    const std::streamsize got =
        mBuffer->sgetn(signature.data(), static_cast<std::streamsize>(signature.size()));
    // sgetn bypasses NextChar, so its bytes are counted here; it may return fewer than asked.
    mConsumed += static_cast<uint64_t>(std::max<std::streamsize>(got, 0));
    if (got != static_cast<std::streamsize>(signature.size()) || signature != kPresetArchiveSignatureText)
        throw PresetArchiveError("invalid signature");
    const uint64_t version = ReadUnsigned(UINT32_MAX);
    if (version > kNewestLibraryVersion)
        throw PresetArchiveError("unsupported version " + std::to_string(version));
    mLibraryVersion = static_cast<unsigned>(version);
}

int PresetTextIArchive::NextChar()
{
    const int c = mBuffer->sbumpc();
    if (c != std::char_traits<char>::eof())
        ++mConsumed;
    return c;
}

int PresetTextIArchive::PeekChar()
{
    return mBuffer->sgetc();
}

std::string PresetTextIArchive::ReadToken()
{
    // Leading whitespace of any length is skipped, which absorbs the second space an empty text
    // leaves. The delimiter after the token stays unread: ReadText relies on finding it there.
    int c = NextChar();
    while (c != std::char_traits<char>::eof() && IsPresetArchiveSpace(c))
        c = NextChar();
    if (c == std::char_traits<char>::eof())
        ThrowPresetArchiveEnd();
    std::string token(1, static_cast<char>(c));
    for (c = PeekChar(); c != std::char_traits<char>::eof() && !IsPresetArchiveSpace(c); c = PeekChar())
    {
        // Checked before appending: 64 characters pass, a 65th throws.
        if (token.size() == kMaxPresetTokenLength)
            throw PresetArchiveError("input stream error: a token is too long");
        token.push_back(static_cast<char>(NextChar()));
    }
    return token;
}

void PresetTextIArchive::ReadText(std::string& out)
{
    // From "5 ab cd 1" this takes 5, drops one space and copies "ab cd", inner space included; the
    // next token is 1.
    const uint64_t length = ReadUnsigned(UINT64_MAX);
    // The one space between the length and the bytes.
    if (NextChar() == std::char_traits<char>::eof())
    {
        if (length != 0)
            ThrowPresetArchiveEnd();
        out.clear();
        return;
    }
    if (length > RemainingBytes())
        throw PresetArchiveError("input stream error: a text is longer than the archive");
    // Read over out, whose room is kept: a text read into a spare map entry
    // allocates nothing when it fits. A throw leaves out part-read, in the
    // scratch record the caller drops.
    out.clear();
    while (out.size() < length)
    {
        // A length of 150000 is read as 65536, 65536 and 18928 bytes, so a false length on an
        // unmeasured stream fails at the first short piece.
        const std::size_t piece =
            static_cast<std::size_t>(std::min<uint64_t>(length - out.size(), kPresetTextPieceSize));
        const std::size_t start = out.size();
        out.resize(start + piece);
        const std::streamsize got = mBuffer->sgetn(out.data() + start, static_cast<std::streamsize>(piece));
        mConsumed += static_cast<uint64_t>(std::max<std::streamsize>(got, 0));
        if (got != static_cast<std::streamsize>(piece))
            ThrowPresetArchiveEnd();
    }
}

bool PresetTextIArchive::ReadBool()
{
    const std::string token = ReadToken();
    if (token == "0")
        return false;
    if (token == "1")
        return true;
    throw PresetArchiveError("input stream error: \"" + token + "\" is not a bool");
}

float PresetTextIArchive::ReadFloat()
{
    const std::string token = ReadToken();
    float value = 0.0f;
    const char* end = token.data() + token.size();
    // from_chars ignores the locale and may stop early, hence the check of ptr against end: "1.5x"
    // is refused.
    const auto result = std::from_chars(token.data(), end, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end)
        throw PresetArchiveError("input stream error: \"" + token + "\" is not a float");
    return value;
}

int64_t PresetTextIArchive::ReadSigned(int64_t lowest, int64_t highest)
{
    const std::string token = ReadToken();
    int64_t value = 0;
    const char* end = token.data() + token.size();
    const auto result = std::from_chars(token.data(), end, value);
    // The bounds come from the target type, so Load's narrowing cast keeps the value: for int8_t,
    // "200" parses but exceeds 127 and throws.
    if (result.ec != std::errc() || result.ptr != end || value < lowest || value > highest)
        throw PresetArchiveError("input stream error: \"" + token + "\" is not an integer in range");
    return value;
}

uint64_t PresetTextIArchive::ReadUnsigned(uint64_t highest)
{
    const std::string token = ReadToken();
    uint64_t value = 0;
    const char* end = token.data() + token.size();
    // For an unsigned type from_chars takes no minus sign, so "-1" is refused instead of wrapping
    // round.
    const auto result = std::from_chars(token.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end || value > highest)
        throw PresetArchiveError("input stream error: \"" + token + "\" is not an unsigned integer in range");
    return value;
}

uint64_t PresetTextIArchive::ReadCount()
{
    // With 10 bytes left, a count up to 10 / 2 + 1 = 6 passes; the extra one allows for a last
    // element without a trailing space.
    const uint64_t count = ReadUnsigned(UINT64_MAX);
    // Every element takes at least two bytes (a token and its space).
    if (count > RemainingBytes() / 2 + 1)
        throw PresetArchiveError("input stream error: a count is larger than the archive");
    return count;
}

void PresetTextIArchive::ReadItemVersion()
{
    // The value is discarded, but its token must be consumed or it would be read as the first
    // element. Archives of library version 3 or lower are read as having none.
    if (mLibraryVersion > 3)
        ReadUnsigned(UINT32_MAX);
}

void PresetTextIArchive::ReadTrackingLevel()
{
    // No record is ever archived through a pointer or tracked; an archive
    // that says otherwise would also carry object ids this reader does not
    // know.
    if (ReadBool())
        throw PresetArchiveError("input stream error: tracked objects are not supported");
}

uint64_t PresetTextIArchive::RemainingBytes() const
{
    if (mSize == UINT64_MAX)
        return UINT64_MAX;
    // Clamped to 0, as the unsigned subtraction would wrap to a huge allowance if more was read
    // than first measured.
    return mSize > mConsumed ? mSize - mConsumed : 0;
}

} // namespace Velkaro::JuceVelkaroLib
