/*
 * Writes and reads a compact byte form whose integers carry their own size. Writer appends to one
 * growing string, header first; Reader walks a borrowed buffer with the position mAt, which moves
 * on only after a check against the bytes that remain. Fields have no names or types in the bytes,
 * so they must be read in the order in which they were written, and the buffer must outlive the
 * Reader.
 */
#include "wrapperlib/interfaces/PortableBinaryArchive.h"

#include <cstring>

namespace Velkaro::WrapperLib::PortableBinaryArchive
{

Writer::Writer()
{
    WriteText(kSignature);
    WriteInteger(kLibraryVersion);
    mBytes.push_back('\0');
}

// 300 becomes 02 2C 01 and -1 becomes FF 01: the size byte's sign carries the value's sign.
void Writer::WriteInteger(std::int64_t value)
{
    if (value == 0)
    {
        mBytes.push_back('\0');
        return;
    }
    // The magnitude of the most negative value still fits the unsigned form.
    std::uint64_t magnitude =
        value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::uint8_t low[8];
    int size = 0;
    while (magnitude != 0)
    {
        low[size++] = static_cast<std::uint8_t>(magnitude & 0xFFu);
        magnitude >>= 8;
    }
    mBytes.push_back(static_cast<char>(value < 0 ? -size : size));
    mBytes.append(reinterpret_cast<const char*>(low), static_cast<std::size_t>(size));
}

void Writer::WriteText(const std::string& text)
{
    WriteInteger(static_cast<std::int64_t>(text.size()));
    mBytes.append(text);
}

void Writer::WriteRaw(const void* bytes, std::size_t count)
{
    mBytes.append(static_cast<const char*>(bytes), count);
}

void Writer::WritePreamble()
{
    WriteInteger(0);
    WriteInteger(0);
}

Reader::Reader(const void* bytes, std::size_t count)
    : mBytes(static_cast<const std::uint8_t*>(bytes)), mCount(count)
{
    // A null source counts as empty, so the first read throws "input stream error".
    if (mBytes == nullptr)
        mCount = 0;
    const std::string signature = ReadText();
    if (signature != kSignature)
        throw Error("invalid signature");
    if (ReadInteger(2) > kLibraryVersion)
        throw Error("unsupported version");
    // The flag comes after the version, so it governs only the integers read after the header.
    std::uint8_t flags = 0;
    ReadRaw(&flags, 1);
    mBigEndian = (flags & kBigEndianFlag) != 0;
}

std::int64_t Reader::ReadInteger(std::size_t width)
{
    std::uint8_t sizeByte = 0;
    ReadRaw(&sizeByte, 1);
    const int size = static_cast<std::int8_t>(sizeByte);
    if (size == 0)
        return 0;
    const std::size_t magnitudeSize = static_cast<std::size_t>(size < 0 ? -size : size);
    // Widths reach at most 8, so this check also keeps the read within low; a size byte of -128
    // gives 128 and fails here.
    if (magnitudeSize > width)
        throw Error("integer cannot be represented");
    std::uint8_t low[8] = {};
    ReadRaw(low, magnitudeSize);
    if (mBigEndian)
        for (std::size_t i = 0; i < magnitudeSize / 2; ++i)
            std::swap(low[i], low[magnitudeSize - 1 - i]);
    std::uint64_t magnitude = 0;
    for (std::size_t i = magnitudeSize; i-- > 0;)
        magnitude = (magnitude << 8) | low[i];
    std::uint64_t value = size < 0 ? 0u - magnitude : magnitude;
    if (width < 8)
    {
        // Truncate to the field, then sign-extend as the field's type would.
        const unsigned bits = static_cast<unsigned>(width * 8);
        // For width 2 a stored 65535 is 0xFFFF with bit 15 set, and comes back as -1.
        value &= (std::uint64_t{1} << bits) - 1;
        if ((value >> (bits - 1)) & 1u)
            value |= ~((std::uint64_t{1} << bits) - 1);
    }
    return static_cast<std::int64_t>(value);
}

std::string Reader::ReadText()
{
    const std::int64_t length = ReadInteger(8);
    // Checked before the string is built, so a damaged length neither allocates nor reads past the
    // buffer.
    if (length < 0 || static_cast<std::uint64_t>(length) > GetRemaining())
        throw Error("input stream error");
    std::string text(reinterpret_cast<const char*>(mBytes + mAt), static_cast<std::size_t>(length));
    mAt += static_cast<std::size_t>(length);
    return text;
}

void Reader::ReadRaw(void* out, std::size_t count)
{
    if (count > GetRemaining())
        throw Error("input stream error");
    if (count != 0)
        std::memcpy(out, mBytes + mAt, count);
    mAt += count;
}

void Reader::ReadPreamble()
{
    ReadInteger(1);
    ReadInteger(4);
}

} // namespace Velkaro::WrapperLib::PortableBinaryArchive
