#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/FileToImport.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/preset/PresetDataFactoryModified.h"

namespace Velkaro::JuceVelkaroLib
{

// The stored forms of a preset: one text archive (header included) of one
// PresetData, the same for preset files, bundle entries and the plug-in
// state.
//
// Writers replace non-finite parameter values by 0 and pack the identity's
// metadata in the given record itself, as the stored form requires. Readers
// throw PresetArchiveError (format and version faults) or
// std::invalid_argument / std::out_of_range (a metadata integer that does not
// convert), and leave the output record untouched when they throw.

std::ostream& WritePresetDataToStream(std::ostream& out, PresetData& preset);
PresetData& ReadPresetDataFromStream(PresetData& out, std::istream& in);

std::string WritePresetDataToString(PresetData& preset);
// The whole text must be one archive; trailing white space is allowed.
PresetData& ReadPresetDataFromString(PresetData& out, const std::string& text);
// The same, the value maps built from the entries of spare's (which it
// empties) before any new one is made: a caller that reads archives of the
// same shape again and again keeps the last record's maps as spare and
// allocates almost nothing. What is read does not depend on spare.
PresetData& ReadPresetDataFromString(PresetData& out, const std::string& text, PresetData&& spare);

// Only the identity of a preset archive (the rest is not read).
PresetDataId& ReadPresetIdFromStream(PresetDataId& out, std::istream& in);

std::ostream& WriteFactoryModifiedToStream(std::ostream& out, PresetDataFactoryModified& record);
PresetDataFactoryModified& ReadFactoryModifiedFromStream(PresetDataFactoryModified& out, std::istream& in);

std::ostream& WriteFilesToImportToStream(std::ostream& out, std::vector<FileToImport>& files);
std::vector<FileToImport>& ReadFilesToImportFromStream(std::vector<FileToImport>& out, std::istream& in);

// The whole content of a seekable stream, from its start, read in pieces of
// at most 8192 bytes; a short piece throws std::runtime_error
// "Failed to read file.".
std::string ReadStreamToString(std::istream& in);

} // namespace Velkaro::JuceVelkaroLib
