/*
 * Turns presets, factory-modified records and file lists into text archives and back, over streams
 * or strings. The string writer goes through its stream counterpart. Readers fill a local object
 * and move it to the caller's record as their last step, so a throw on the way leaves that record
 * as it was. ReadStreamToString stands apart and returns raw bytes without parsing them.
 */
#include "jucevelkarolib/src/preset/PresetArchive.h"

#include <sstream>
#include <stdexcept>

#include "jucevelkarolib/src/preset/PresetTextIArchive.h"
#include "jucevelkarolib/src/preset/PresetTextOArchive.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
constexpr std::size_t kPresetStreamPieceSize = 8192;

// T must be default-constructible and movable. The move runs after Read has returned, which keeps
// a half-read object away from the caller.
template <class T> T& ReadPresetObject(T& out, std::istream& in)
{
    T scratch;
    PresetTextIArchive::Read(in, scratch);
    out = std::move(scratch);
    return out;
}
} // namespace

std::ostream& WritePresetDataToStream(std::ostream& out, PresetData& preset)
{
    PresetTextOArchive::Write(out, preset);
    return out;
}

PresetData& ReadPresetDataFromStream(PresetData& out, std::istream& in)
{
    return ReadPresetObject(out, in);
}

std::string WritePresetDataToString(PresetData& preset)
{
    std::ostringstream out;
    WritePresetDataToStream(out, preset);
    return std::move(out).str();
}

PresetData& ReadPresetDataFromString(PresetData& out, const std::string& text)
{
    return ReadPresetDataFromString(out, text, PresetData());
}

PresetData& ReadPresetDataFromString(PresetData& out, const std::string& text, PresetData&& spare)
{
    std::istringstream in(text);
    PresetData scratch;
    // The archive reader takes the entries of the maps it reads into as
    // spares; every PresetData archive holds both maps.
    scratch.mParameterValues = std::move(spare.mParameterValues);
    scratch.mStringValues = std::move(spare.mStringValues);
    // A moved-from map is valid but its content is unspecified, so clearing is what guarantees
    // that spare ends up empty.
    spare.mParameterValues.clear();
    spare.mStringValues.clear();
    PresetTextIArchive::Read(in, scratch);
    in >> std::ws;
    // An archive followed by a newline passes, one followed by a letter throws here, before out is
    // assigned.
    if (in.peek() != std::char_traits<char>::eof())
        throw PresetArchiveError("input stream error: bytes after the end of the archive");
    out = std::move(scratch);
    return out;
}

PresetDataId& ReadPresetIdFromStream(PresetDataId& out, std::istream& in)
{
    PresetDataParseHelper helper;
    PresetTextIArchive::Read(in, helper);
    out = std::move(helper.mId);
    return out;
}

std::ostream& WriteFactoryModifiedToStream(std::ostream& out, PresetDataFactoryModified& record)
{
    PresetTextOArchive::Write(out, record);
    return out;
}

PresetDataFactoryModified& ReadFactoryModifiedFromStream(PresetDataFactoryModified& out, std::istream& in)
{
    return ReadPresetObject(out, in);
}

std::ostream& WriteFilesToImportToStream(std::ostream& out, std::vector<FileToImport>& files)
{
    PresetTextOArchive::Write(out, files);
    return out;
}

std::vector<FileToImport>& ReadFilesToImportFromStream(std::vector<FileToImport>& out, std::istream& in)
{
    return ReadPresetObject(out, in);
}

std::string ReadStreamToString(std::istream& in)
{
    // The size comes from seeking to the end. A failed stream reports -1 and, like an empty one,
    // gives an empty text.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size <= 0)
        return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (in && done < text.size())
    {
        // 20000 bytes are read as 8192, 8192 and 3616, so the last request never asks for more
        // than is left.
        const std::size_t piece = std::min(kPresetStreamPieceSize, text.size() - done);
        in.read(text.data() + done, static_cast<std::streamsize>(piece));
        if (static_cast<std::size_t>(in.gcount()) != piece)
            throw std::runtime_error("Failed to read file.");
        done += piece;
    }
    return text;
}

} // namespace Velkaro::JuceVelkaroLib
