#include "jucevelkarolib/src/preset/PresetTextOArchive.h"

#include <charconv>
#include <cstring>

namespace Velkaro::JuceVelkaroLib
{

namespace
{
constexpr char kPresetArchiveSignature[] = "serialization::archive";
constexpr std::size_t kPresetArchivePendingBytes = 64 * 1024;
} // namespace

PresetTextOArchive::PresetTextOArchive(std::ostream& out) : mOut(out)
{
    WriteText(kPresetArchiveSignature);
    WriteUnsigned(kLibraryVersion);
}

void PresetTextOArchive::Finish()
{
    mPending.push_back('\n');
    Flush();
    mOut.flush();
    if (!mOut)
        throw PresetArchiveError("output stream error");
}

void PresetTextOArchive::Flush()
{
    mOut.write(mPending.data(), static_cast<std::streamsize>(mPending.size()));
    mPending.clear();
    if (!mOut)
        throw PresetArchiveError("output stream error");
}

void PresetTextOArchive::WriteToken(const char* text, std::size_t length)
{
    if (!mFirstToken)
        mPending.push_back(' ');
    mFirstToken = false;
    mPending.append(text, length);
    if (mPending.size() >= kPresetArchivePendingBytes)
        Flush();
}

void PresetTextOArchive::WriteToken(const char* text)
{
    WriteToken(text, std::strlen(text));
}

void PresetTextOArchive::WriteText(const std::string& text)
{
    WriteUnsigned(text.size());
    // The bytes follow one space after the length, raw: a text of length 0
    // leaves that space, so two spaces precede the next token.
    WriteToken(text.data(), text.size());
}

void PresetTextOArchive::WriteSigned(int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    WriteToken(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

void PresetTextOArchive::WriteUnsigned(uint64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    WriteToken(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

void PresetTextOArchive::WriteFloat(float value)
{
    // The default notation of a text stream with precision 8 (as "%.8g"),
    // independent of the process's locale.
    char buffer[48];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 8);
    WriteToken(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

} // namespace Velkaro::JuceVelkaroLib
