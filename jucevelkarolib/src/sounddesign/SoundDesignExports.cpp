/*
 * Turns strings into CSV cells, YAML scalars and file-name parts, and writes finished text to
 * disk. The functions share no state and can be called in any order; CsvRecord builds its line
 * from CsvField. Text is handled byte by byte and only ASCII bytes are changed, so UTF-8 sequences
 * pass through whole.
 */
#include "jucevelkarolib/src/sounddesign/SoundDesignExports.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <locale>
#include <set>
#include <sstream>

namespace Velkaro::JuceVelkaroLib::SoundDesignText
{

std::string CsvField(const std::string& text)
{
    std::string value = text;
    // Done before the quoting test so that the apostrophe ends up inside the quotes: =A,B becomes
    // "'=A,B". A negative number is marked too, -3 becoming '-3.
    if (!value.empty() && (value[0] == '=' || value[0] == '+' || value[0] == '-' || value[0] == '@' ||
                           value[0] == '\t' || value[0] == '\r'))
        value.insert(value.begin(), '\'');
    if (value.find_first_of(",\"\n\r") == std::string::npos)
        return value;
    std::string quoted = "\"";
    for (char c : value)
    {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string CsvRecord(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
    {
        if (i != 0)
            line += ',';
        line += CsvField(fields[i]);
    }
    line += '\n';
    return line;
}

std::string YamlQuoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The unsigned copy matters here: where char is signed, UTF-8 bytes from 0x80 up are
            // negative and would pass as below 0x20.
            if (byte < 0x20 || byte == 0x7F)
            {
                char escaped[8];
                std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
                out += escaped;
            }
            else
                out += c;
        }
    }
    out += '"';
    return out;
}

std::string PackFileComponent(const std::string& pack)
{
    std::string name = pack;
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '\\', '_');
    // ".." becomes "__", while "v1.2" keeps its dot. An empty name stays empty.
    if (!name.empty() && name.find_first_not_of('.') == std::string::npos)
        std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool WriteTextFile(const std::string& path, const std::string& content)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    // Kept in the target's own folder, so that the rename stays within one file system.
    const fs::path temporary = target.parent_path() / (target.filename().string() + ".part");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Closing flushes the buffer, so a full disk shows in the stream state before the rename.
        out.close();
        if (!out)
        {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error)
    {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

std::vector<std::string> DistinctDesigners(const std::vector<std::string>& designers)
{
    std::vector<std::string> distinct;
    std::set<std::string> seen;
    for (const std::string& designer : designers)
        if (!designer.empty() && seen.insert(designer).second)
            distinct.push_back(designer);
    return distinct;
}

bool IsNumber(const std::string& text)
{
    std::istringstream in(text);
    // Keeps the dot as decimal sign whatever the global locale is.
    in.imbue(std::locale::classic());
    in >> std::noskipws;
    double value = 0.0;
    in >> value;
    // The order counts: peeking at a stream already at its end sets the fail bit. "0.5.1" fails
    // here because the second dot is left over.
    return !in.fail() && in.peek() == std::char_traits<char>::eof();
}

} // namespace Velkaro::JuceVelkaroLib::SoundDesignText
