/*
 * Converts a sample record to and from a portable binary archive and hands out its path as bounded
 * text. Both constructors that take stored data go through one reading function, which logs a
 * failure instead of passing it on. Serialize writes the fields in the order that function reads
 * them, so the two must change together.
 */
#include "wrapperlib/interfaces/AudioSampleRecord.h"

#include "wrapperlib/interfaces/PortableBinaryArchive.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace Velkaro::WrapperLib
{

namespace
{

namespace Archive = Velkaro::WrapperLib::PortableBinaryArchive;

void ReadAudioSampleFrom(AudioSampleRecord& sample, const void* bytes, std::size_t count)
{
    try
    {
        // Each integer field is assigned after its read has returned, so a throw keeps the earlier
        // ones: data ending before the entry index leaves path, length and indexer id set, and
        // mEntryIndex at -1.
        Archive::Reader reader(bytes, count);
        reader.ReadPreamble();
        reader.ReadRaw(sample.mPath, AudioSampleRecord::kPathBytes);
        sample.mLength = static_cast<std::uint64_t>(reader.ReadInteger(8));
        sample.mIndexerId = static_cast<std::int32_t>(reader.ReadInteger(4));
        sample.mEntryIndex = static_cast<std::int32_t>(reader.ReadInteger(4));
    }
    catch (const Archive::Error& error)
    {
        GetLogger().Log(
            "parameters", CLog::Error,
            "[AudioSample]: Unable to deserialize audio sample data, boost exception: ", error.what());
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("parameters", CLog::Error,
                        "[AudioSample]: Unable to deserialize audio sample data with error : ", error.what());
    }
    catch (...)
    {
        GetLogger().Log("parameters", CLog::Error, "[AudioSample]: Unable to deserialize audio sample data");
    }
    // A stored length beyond the buffer (a hostile or damaged record) must
    // never let a reader run past the 256 bytes.
    sample.mPath[AudioSampleRecord::kPathBytes - 1] = '\0';
}

} // namespace

AudioSampleRecord::AudioSampleRecord(const std::string& path, int indexerId, int entryIndex)
    : mIndexerId(indexerId), mEntryIndex(entryIndex)
{
    // One byte stays free for the terminator, which the zero-filled buffer already holds: a
    // 300-character path keeps 255 characters and mLength becomes 255.
    const std::size_t kept = std::min(path.size(), kPathBytes - 1);
    std::memcpy(mPath, path.data(), kept);
    mLength = kept;
}

AudioSampleRecord::AudioSampleRecord(const std::string& stored)
{
    ReadAudioSampleFrom(*this, stored.data(), stored.size());
}

AudioSampleRecord::AudioSampleRecord(const void* bytes, std::size_t count)
{
    ReadAudioSampleFrom(*this, bytes, count);
}

std::string AudioSampleRecord::Serialize() const
{
    Archive::Writer writer;
    writer.WritePreamble();
    writer.WriteRaw(mPath, kPathBytes);
    writer.WriteInteger(static_cast<std::int64_t>(mLength));
    writer.WriteInteger(mIndexerId);
    writer.WriteInteger(mEntryIndex);
    return writer.GetBytes();
}

std::string AudioSampleRecord::GetPath() const
{
    const std::size_t terminated = ::strnlen(mPath, kPathBytes);
    // A stored length is not checked on reading, so the smaller bound wins: length 300 with "abc"
    // in the buffer gives 3 characters, length 2 gives "ab".
    const std::size_t length = mLength < terminated ? static_cast<std::size_t>(mLength) : terminated;
    return std::string(mPath, length);
}

} // namespace Velkaro::WrapperLib
