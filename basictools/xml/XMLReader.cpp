#include "basictools/xml/XMLReader.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "basictools/Log.h"
#include "basictools/Logger.h"

namespace
{

constexpr const char* kXmlReaderLogCategory = "gui";
constexpr const char* kOperation = "XMLReader";

// The file name of a source path, for the location that starts a log line.
constexpr const char* BaseName(const char* path)
{
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c)
        if (*c == '/' || *c == '\\')
            name = c + 1;
    return name;
}

template <typename... Args> void LogReaderError(int line, const Args&... message)
{
    GetLogger().Log(kXmlReaderLogCategory, CLog::Error, BaseName(__FILE__), ":", line, " [ ", kOperation,
                    " ] ", message...);
}

} // namespace

XMLReader::XMLReader() = default;

XMLReader::XMLReader(const std::string& path)
{
    ReadFile(path);
}

XMLReader::~XMLReader() = default;

void XMLReader::Reset()
{
    mOk = false;
    mRoot = nullptr;
    mDocument.reset();
    mText.clear();
}

void XMLReader::ReadFile(const std::string& path)
{
    Reset();

    // Never resolved against the working folder, which is the host's.
    if (path.empty() || !std::filesystem::path(path).is_absolute())
    {
        LogReaderError(__LINE__, " Path is not absolute : ", path);
        return;
    }
    if (!std::ifstream(path).is_open())
    {
        LogReaderError(__LINE__, " File not found : ", path);
        return;
    }

    mDocument = std::make_unique<xml_tools::Document>();
    try
    {
        if (xml_tools::LoadFile(path, mDocument, mText, false))
        {
            for (xml_tools::Node* node = mDocument->first_node(); node != nullptr;
                 node = node->next_sibling())
            {
                if (node->type() == rapidxml::node_element &&
                    xml_tools::NameOf(*node) == xml_tools::kRootNodeName)
                {
                    mRoot = node;
                    mOk = true;
                    return;
                }
            }
        }
    }
    catch (const std::exception& error)
    {
        // A malformed file is the file's fault, not the host's: it must not
        // unwind through a host callback.
        Reset();
        LogReaderError(__LINE__, " Error on opening XML file : ", path, " : ", error.what());
        return;
    }
    LogReaderError(__LINE__, " Error on opening XML file : ", path);
}
