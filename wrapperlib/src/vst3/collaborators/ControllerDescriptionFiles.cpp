// The description files of an instrument, found through the resource search.
#include "wrapperlib/src/vst3/collaborators/ControllerDescriptionFiles.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "basictools/UserDataRoot.h"
#include "basictools/xml/XmlTools.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

namespace Velkaro::WrapperLib
{
namespace
{

// The part of name before its extension, when the last "." follows the last "/".
std::string BaseNameOfDescription(const std::string& name)
{
    const auto dot = name.rfind('.');
    const auto slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name;
    return name.substr(0, dot);
}

bool FileCanBeOpened(const std::string& path)
{
    std::ifstream file(path);
    return file.is_open();
}

// The "version" and "instrument_version_generated" of a contents file's
// "rootnode", joined; nothing when the file does not parse or has no root.
std::optional<std::string> ContentsVersionOf(const std::string& path)
{
    auto document = std::make_unique<xml_tools::Document>();
    std::string text;
    try
    {
        const xml_tools::Node* root = xml_tools::LoadRootNode(path, document, text, true);
        if (root == nullptr)
            return std::nullopt;
        std::string version;
        for (const char* name : {"version", "instrument_version_generated"})
            version += xml_tools::OptionalAttributeValue(*root, name) + "/";
        return version;
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

// The user's copy of the shipped contents file when there is one that parses,
// holds its "rootnode" and was made from this version of the shipped file. A
// broken copy gives way to the shipped file, so that a hand edit cut short
// does not take the instrument down, and so does a copy of another version:
// an updated product reads its own parameters, not those of an old edit.
std::string ReadableUserCopyOf(const std::string& shipped)
{
    if (shipped.empty())
        return {};
    const std::string copy = GetUserCopyOfResource(std::filesystem::path(shipped).filename().string());
    std::error_code error;
    if (copy.empty() || !std::filesystem::is_regular_file(copy, error))
        return {};
    const std::optional<std::string> copyVersion = ContentsVersionOf(copy);
    if (!copyVersion)
    {
        GetLogger().Log("description", CLog::Error, "The user's copy of the contents file ", copy,
                        " does not read: the shipped file ", shipped, " is read instead");
        return {};
    }
    if (copyVersion != ContentsVersionOf(shipped))
    {
        GetLogger().Log("description", CLog::Warning, "The user's copy of the contents file ", copy,
                        " was made from another version of the shipped file: ", shipped, " is read instead");
        return {};
    }
    GetLogger().Log("description", CLog::Notice, "The contents file is read from the user's copy ", copy);
    return copy;
}

} // namespace

void ControllerDescriptionFiles::Locate(const std::string& name)
{
    const std::string base = BaseNameOfDescription(name);
    auto& resources = *CSingleton<Resources>::GetInstance();
    // A description the object cannot run without is missing.
    const auto logMissing =
        [](const char* key, const std::string& file, const char* member, const std::string& value, int line)
    {
        GetLogger().Log("description", CLog::Error, "assert fail  => ", "fileStatus", "\n",
                        "at file : ", "BaseController", " +", line, "\n",
                        "[XML] File not found, unlock and exit.", "\n", "[LOG] ## ", key, " = ", file, "\n",
                        "[LOG] ## ", member, " = ", value);
    };
    std::string found;
    if (resources.FindFile(base + ".xml", found, true))
        mParamXML = found;
    else
        logMissing("filename", base + ".xml", "mParamXML", mParamXML, __LINE__);
    const std::string copy = ReadableUserCopyOf(mParamXML);
    mContentsXMLToRead = copy.empty() ? mParamXML : copy;
    found.clear();
    if (resources.FindFile(base + "_actions.xml", found, false))
        mActionsXML = found;
    else
        GetLogger().Log("description", CLog::Notice, "There's no parameter actions XML.");

    const std::string folder = GetParentFolder(mParamXML);
    mControllersMidiXML = folder + "/controllers/controllers.prefmidi.xml";
    if (!FileCanBeOpened(mControllersMidiXML))
    {
        mControllersMidiXML = folder + "/controllers/controllers-common.prefmidi.xml";
        if (!FileCanBeOpened(mControllersMidiXML))
            mControllersMidiXML.clear();
    }
    found.clear();
    if (resources.FindFile(base + "_gui.xml", found, true))
        mGUIXML = found;
    else
        logMissing("filename_gui", base + "_gui.xml", "mGUIXML", mGUIXML, __LINE__);
}

} // namespace Velkaro::WrapperLib
