/*
 * Reads preset values from a text archive of tokens separated by white space, with texts stored as
 * a length followed by raw bytes. The constructor checks the signature and version; after that the
 * stream position carries the state, so values must be read in the order they were written.
 * Numbers are taken as whole tokens and parsed strictly, and malformed input ends in a
 * PresetArchiveError. Lengths and counts are held against the bytes left before a caller relies on
 * them.
 */
#include "jucevelkarolib/src/Preset/PresetTextIArchive.h"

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

// Spelled out so that the result does not depend on the locale, and so that c may also be the
// end-of-file value.
bool IsPresetArchiveSpace(int c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f';
}

[[noreturn]] void ThrowPresetArchiveEnd()
{
    throw PresetArchiveError("input stream error: the archive ends early");
}
} // namespace

PresetTextIArchive::PresetTextIArchive(std::istream& in) : mIn(in)
{
    std::string signature;
    const std::string sizeToken = ReadToken();
    // sizeof counts the closing NUL, hence the - 1: the archive must begin with "22
    // serialization::archive". Tokens are compared as text, so "022" is refused.
    if (sizeToken != std::to_string(sizeof kPresetArchiveSignatureText - 1))
        throw PresetArchiveError("invalid signature");
    mIn.get();
    signature.resize(sizeof kPresetArchiveSignatureText - 1);
    mIn.read(signature.data(), static_cast<std::streamsize>(signature.size()));
    if (!mIn || signature != kPresetArchiveSignatureText)
        throw PresetArchiveError("invalid signature");
    const uint64_t version = ReadUnsigned(UINT32_MAX);
    if (version > kNewestLibraryVersion)
        throw PresetArchiveError("unsupported version " + std::to_string(version));
    mLibraryVersion = static_cast<unsigned>(version);
}

// The separator after the token stays in the stream, because it is only peeked at. The constructor
// and ReadText rely on this: they skip exactly one character before reading raw bytes.
std::string PresetTextIArchive::ReadToken()
{
    int c = mIn.get();
    while (c != std::char_traits<char>::eof() && IsPresetArchiveSpace(c))
        c = mIn.get();
    if (c == std::char_traits<char>::eof())
        ThrowPresetArchiveEnd();
    std::string token;
    while (c != std::char_traits<char>::eof() && !IsPresetArchiveSpace(c))
    {
        // Tested before the character is added, so 64 characters pass and the 65th throws.
        if (token.size() == kMaxPresetTokenLength)
            throw PresetArchiveError("input stream error: a token is too long");
        token.push_back(static_cast<char>(c));
        c = mIn.peek();
        if (c == std::char_traits<char>::eof() || IsPresetArchiveSpace(c))
            break;
        mIn.get();
    }
    // peek() at the end sets eofbit; the token is complete all the same.
    if (mIn.eof())
        mIn.clear(std::ios::eofbit);
    return token;
}

// Reads "3 a b" as the three bytes "a b"; white space inside a text is data, so ReadToken cannot
// be used for it. On a throw, out keeps its old value.
void PresetTextIArchive::ReadText(std::string& out)
{
    const uint64_t length = ReadUnsigned(UINT64_MAX);
    // The one space between the length and the bytes.
    if (mIn.get() == std::char_traits<char>::eof())
    {
        // An empty text may close the archive as a bare "0" without a following space.
        if (length != 0)
            ThrowPresetArchiveEnd();
        mIn.clear(std::ios::eofbit);
        out.clear();
        return;
    }
    if (length > RemainingBytes())
        throw PresetArchiveError("input stream error: a text is longer than the archive");
    std::string text;
    // When the size of the stream is unknown the check above lets any length through, so memory
    // grows only one piece ahead of the bytes received. 70000 bytes come as 65536 and then 4464.
    while (text.size() < length)
    {
        const std::size_t piece = static_cast<std::size_t>(std::min<uint64_t>(length - text.size(), kPresetTextPieceSize));
        const std::size_t start = text.size();
        text.resize(start + piece);
        mIn.read(text.data() + start, static_cast<std::streamsize>(piece));
        if (static_cast<std::size_t>(mIn.gcount()) != piece)
            ThrowPresetArchiveEnd();
    }
    out = std::move(text);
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
    // from_chars ignores the locale, so the decimal point is always ".". The test of ptr refuses a
    // number with a tail, such as "1.5x". "inf" and "nan" are accepted, so the value may be
    // non-finite.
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
    if (result.ec != std::errc() || result.ptr != end || value < lowest || value > highest)
        throw PresetArchiveError("input stream error: \"" + token + "\" is not an integer in range");
    return value;
}

uint64_t PresetTextIArchive::ReadUnsigned(uint64_t highest)
{
    const std::string token = ReadToken();
    uint64_t value = 0;
    const char* end = token.data() + token.size();
    // from_chars takes no minus sign for an unsigned type, so "-1" is refused and does not wrap to
    // a huge value.
    const auto result = std::from_chars(token.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end || value > highest)
        throw PresetArchiveError("input stream error: \"" + token + "\" is not an unsigned integer in range");
    return value;
}

uint64_t PresetTextIArchive::ReadCount()
{
    const uint64_t count = ReadUnsigned(UINT64_MAX);
    // Every element takes at least two bytes (a token and its space).
    if (count > RemainingBytes() / 2 + 1)
        throw PresetArchiveError("input stream error: a count is larger than the archive");
    return count;
}

void PresetTextIArchive::ReadItemVersion()
{
    // Only archives above version 3 hold this number. It is read to step over it; doing so in an
    // older archive would swallow the next value.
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

// Measures by seeking to the end and back, so the position is unchanged. UINT64_MAX means
// "unknown" and makes the callers' limits pass; 0 would refuse valid input.
uint64_t PresetTextIArchive::RemainingBytes()
{
    const std::istream::pos_type here = mIn.tellg();
    if (here == std::istream::pos_type(-1))
    {
        // After a token at the very end eofbit is set and tellg() fails. Only the failbit is
        // dropped, so the end of the stream stays visible.
        mIn.clear(mIn.rdstate() & ~std::ios::failbit);
        return UINT64_MAX;
    }
    mIn.seekg(0, std::ios::end);
    const std::istream::pos_type end = mIn.tellg();
    mIn.seekg(here);
    if (end == std::istream::pos_type(-1) || !mIn)
    {
        // seekg() does nothing on a failed stream, so the state is cleared before going back.
        mIn.clear();
        mIn.seekg(here);
        return UINT64_MAX;
    }
    return static_cast<uint64_t>(end - here);
}

} // namespace Velkaro::JuceVelkaroLib
