// Loading and saving of XML files (declared in XmlTools.h).

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "basictools/AtomicFile.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlNestingDepth.h"
#include "basictools/xml/XmlPrinter.h"
#include "basictools/xml/XmlTools.h"

namespace xml_tools
{

namespace
{

constexpr const char* kXmlFilesLogCategory = "internal";
// File name shown in parse errors of LoadFileInPlace.
constexpr const char* kInPlaceFileName = "<string>";
// Longest text at the error position that a parse error shows.
constexpr std::size_t kMaxLocationExcerpt = 100;

// A relative path would be resolved against the process's working folder,
// which is whatever the host happened to start in; such a path is a caller
// whose base folder was never set.
bool IsAcceptedPath(const std::string& path, const char* operation)
{
    if (!path.empty() && std::filesystem::path(path).is_absolute())
        return true;
    GetLogger().Log(kXmlFilesLogCategory, CLog::Warning, operation,
                    ": refused XML path that is not absolute: \"", path, "\"");
    return false;
}

// Appends the file's text to text with every line end (LF, or CR LF) read as
// one blank: a raw line break is not part of any value (values carry theirs
// as "&#10;"), but it still separates what it stood between, so neither
// attributes nor words are glued together. A file of nothing but line feeds
// adds nothing. False when the file cannot be opened.
bool ReadText(const std::string& path, std::string& text)
{
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open())
        return false;
    // Read in one piece where the size is known (a contents file is some
    // megabytes), straight behind what text holds; a stream without one (a
    // pipe) is read to its end.
    const std::size_t start = text.size();
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size > 0 && file)
    {
        text.resize(start + static_cast<std::size_t>(size));
        file.read(text.data() + start, size);
        text.resize(start + static_cast<std::size_t>(std::max<std::streamsize>(0, file.gcount())));
    }
    else
    {
        file.clear();
        text.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    if (text.find_first_not_of('\n', start) == std::string::npos)
    {
        text.resize(start);
        return true;
    }

    // Line ends become spaces; the CR of a CR LF goes. In place: what is
    // written never passes what is still to be read. Without a CR (most
    // files) nothing moves, and the plain loop runs many bytes a step.
    char* const read = text.data() + start;
    const std::size_t count = text.size() - start;
    if (std::memchr(read, '\r', count) == nullptr)
    {
        for (std::size_t i = 0; i < count; ++i)
            read[i] = read[i] == '\n' ? ' ' : read[i];
        return true;
    }
    char* out = read;
    for (std::size_t i = 0; i < count; ++i)
    {
        const char c = read[i];
        if (c == '\n')
            *out++ = ' ';
        else if (c == '\r' && i + 1 < count && read[i + 1] == '\n')
            continue;
        else
            *out++ = c;
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
    return true;
}

// Parses text in place; a parse error becomes ThrowParseError. A document
// nested too deep for the parser's recursion is refused before parsing.
void Parse(Document& document, std::string& text, bool fullParse, const std::string& fileName)
{
    if (MeasureXmlNestingDepth(text.c_str(), fullParse, kMaxXmlNestingDepth) > kMaxXmlNestingDepth)
        Velkaro::ThrowCException("Failed to parse file: " + fileName + "\n" +
                                 "with message: \"elements nested deeper than " +
                                 std::to_string(kMaxXmlNestingDepth) + " levels\"");
    try
    {
        if (fullParse)
            document.parse<rapidxml::parse_full>(text.data());
        else
            document.parse<rapidxml::parse_default>(text.data());
    }
    catch (const rapidxml::parse_error& error)
    {
        ThrowParseError(error, text, fileName);
    }
}

} // namespace

void ThrowParseError(const rapidxml::parse_error& error, const std::string& text, const std::string& fileName)
{
    std::string excerpt;
    const char* position = error.where<char>();
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (position != nullptr && std::less_equal<const char*>()(begin, position) &&
        std::less<const char*>()(position, end))
    {
        for (const char* c = position; c != end && excerpt.size() < kMaxLocationExcerpt; ++c)
        {
            if (*c == '\n' || *c == '\0')
                break;
            excerpt += *c;
            if (*c == '>')
                break;
        }
    }
    Velkaro::ThrowCException("Failed to parse file: " + fileName + "\n" + "with message: \"" + error.what() +
                             "\"\n" + "at location: " + excerpt);
}

bool LoadFile(const std::string& path, const std::unique_ptr<Document>& document, std::string& text,
              bool fullParse)
{
    if (!document || !IsAcceptedPath(path, "LoadFile"))
        return false;
    if (!ReadText(path, text) || text.empty())
        return false;
    Parse(*document, text, fullParse, path);
    return true;
}

bool LoadFileInPlace(const std::string& path, std::unique_ptr<XmlDocumentHolder>& holder, bool fullParse)
{
    if (!IsAcceptedPath(path, "LoadFileInPlace"))
        return false;
    auto loaded = std::make_unique<XmlDocumentHolder>();
    if (!ReadText(path, loaded->mText) || loaded->mText.empty())
        return false;
    Parse(loaded->mDocument, loaded->mText, fullParse, kInPlaceFileName);

    Node* first = loaded->mDocument.first_node();
    if (first != nullptr && first->type() == rapidxml::node_declaration)
        first = first->next_sibling();
    loaded->mFirstNode = first;
    holder = std::move(loaded);
    return true;
}

Node* LoadRootNode(const std::string& path, const std::unique_ptr<Document>& document, std::string& text,
                   bool fullParse)
{
    if (!LoadFile(path, document, text, fullParse))
        return nullptr;
    for (Node* node = document->first_node(); node != nullptr; node = node->next_sibling())
        if (node->type() == rapidxml::node_element && xml_tools::NameOf(*node) == kRootNodeName)
            return node;
    return nullptr;
}

bool SaveFile(const std::string& path, const std::unique_ptr<Document>& document)
{
    if (!document || !IsAcceptedPath(path, "SaveFile"))
        return false;

    // Printed into memory first, so nothing reaches the disk unless the whole
    // document could be printed.
    std::ostringstream printed;
    PrintXmlNode(printed, document.get(), 0);

    const std::string failure = Velkaro::ReplaceFileContents(path, printed.str());
    if (failure.empty())
        return true;
    GetLogger().Log(kXmlFilesLogCategory, CLog::Error, "Could not save XML file \"", path, "\": ", failure);
    return false;
}

} // namespace xml_tools
