#pragma once

#include <string>
#include <vector>

// The text forms the sound-design tool writes: CSV cells, YAML scalars,
// file names made from pack names, and the plain text files themselves.
namespace Velkaro::JuceVelkaroLib::SoundDesignText
{

// One CSV field as RFC 4180 has it: quoted (inner quotes doubled) when it
// holds a comma, a quote, a line feed or a carriage return. A text that a
// spreadsheet would take for a formula (it begins with "=", "+", "-", "@",
// a tab or a carriage return) gets a leading apostrophe first.
std::string CsvField(const std::string& text);
// The fields as one CSV record, ended by a line feed.
std::string CsvRecord(const std::vector<std::string>& fields);

// A double-quoted YAML scalar: backslash, quote and control bytes escaped,
// so ": ", " #", leading dashes and the like stay text.
std::string YamlQuoted(const std::string& text);

// A pack name as one file-name component: "/" and "\" become "_", and a
// name of only dots becomes underscores, so no export leaves its folder.
std::string PackFileComponent(const std::string& pack);

// ASCII letters A to Z lowered, every other byte kept.
std::string LowerAscii(std::string text);

// Writes content as the whole file (replacing it); false, with the file as
// it was, when it cannot be written completely.
bool WriteTextFile(const std::string& path, const std::string& content);

// Whether the whole text reads as one decimal number, no blank before or
// after it: "0.5", "1" and "1." are numbers; "", " 1", ".", "0.5.1" and
// "1x" are not.
bool IsNumber(const std::string& text);

// The designers in first-seen order, each once, compared exactly; empty
// names left out.
std::vector<std::string> DistinctDesigners(const std::vector<std::string>& designers);

} // namespace Velkaro::JuceVelkaroLib::SoundDesignText
