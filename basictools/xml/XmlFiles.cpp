// Loading and saving of XML files (declared in XmlTools.h).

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

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/xml/XmlPrinter.h"
#include "basictools/xml/XmlTools.h"

namespace xml_tools
{

namespace
{

constexpr const char* kLogCategory = "internal";
constexpr const char* kRootNodeName = "rootnode";
// File name shown in parse errors of LoadFileInPlace.
constexpr const char* kInPlaceFileName = "<string>";
// Longest text at the error position that a parse error shows.
constexpr std::size_t kMaxLocationExcerpt = 100;
// Attempts at finding a temporary file name nobody else holds.
constexpr int kTemporaryNameAttempts = 100;

// A relative path would be resolved against the process's working folder,
// which is whatever the host happened to start in; such a path is a caller
// whose base folder was never set.
bool IsAcceptedPath(const std::string& path, const char* operation)
{
    if (!path.empty() && std::filesystem::path(path).is_absolute())
        return true;
    CSingleton<CLog>::GetInstance()->Log(kLogCategory, CLog::Warning, operation,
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
    const std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (contents.find_first_not_of('\n') == std::string::npos)
        return true;

    text.reserve(text.size() + contents.size());
    for (std::size_t i = 0; i < contents.size(); ++i)
    {
        const char c = contents[i];
        if (c == '\n')
            text += ' ';
        else if (c == '\r' && i + 1 < contents.size() && contents[i + 1] == '\n')
            continue; // the CR of a CR LF line end
        else
            text += c;
    }
    return true;
}

// Parses text in place; a parse error becomes ThrowParseError.
void Parse(Document& document, std::string& text, bool fullParse, const std::string& fileName)
{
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

std::string ErrorText(int error)
{
    return std::strerror(error);
}

// Writes the whole of fd or reports the error number.
int WriteAll(int fd, const std::string& contents)
{
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0)
    {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

// Creates a new temporary file beside path, private to the user.
int CreateTemporary(const std::string& path, std::string& temporaryPath)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt)
    {
        temporaryPath = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Replaces path with contents so that path always holds either its old or
// its complete new contents: the new text goes to a temporary file in the
// same folder, which is written fully, synced and closed without error before
// it is renamed over path. Returns an empty text or the reason of the failure.
std::string ReplaceFile(const std::string& linkOrPath, const std::string& contents)
{
    // Renaming over a symbolic link would replace the link itself; the new
    // contents belong to the file it points to.
    std::string path = linkOrPath;
    std::error_code error;
    if (std::filesystem::is_symlink(linkOrPath, error))
    {
        path = std::filesystem::canonical(linkOrPath, error).string();
        if (error)
            return "cannot follow the symbolic link: " + error.message();
    }

    struct stat existing
    {
    };
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return "the path exists and is not a regular file";

    std::string temporaryPath;
    const int fd = CreateTemporary(path, temporaryPath);
    if (fd < 0)
        return "cannot create a temporary file: " + ErrorText(errno);

    std::string failure;
    // An existing file keeps its permissions; a new one stays private.
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0)
        failure = "cannot set permissions: " + ErrorText(errno);
    if (failure.empty())
        if (const int error = WriteAll(fd, contents); error != 0)
            failure = "cannot write: " + ErrorText(error);
    if (failure.empty() && ::fsync(fd) != 0)
        failure = "cannot flush: " + ErrorText(errno);
    if (::close(fd) != 0 && failure.empty())
        failure = "cannot close: " + ErrorText(errno);
    if (failure.empty() && ::rename(temporaryPath.c_str(), path.c_str()) != 0)
        failure = "cannot replace the file: " + ErrorText(errno);

    if (!failure.empty())
    {
        ::unlink(temporaryPath.c_str());
        return failure;
    }

    // Make the rename itself durable; the new file is complete either way.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0)
    {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return {};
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
    VELKARO_THROW("Failed to parse file: " + fileName + "\n" + "with message: \"" + error.what() + "\"\n" +
                  "at location: " + excerpt);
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
        if (node->type() == rapidxml::node_element &&
            std::string_view(node->name(), node->name_size()) == kRootNodeName)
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

    const std::string failure = ReplaceFile(path, printed.str());
    if (failure.empty())
        return true;
    CSingleton<CLog>::GetInstance()->Log(kLogCategory, CLog::Error, "Could not save XML file \"", path,
                                         "\": ", failure);
    return false;
}

} // namespace xml_tools
