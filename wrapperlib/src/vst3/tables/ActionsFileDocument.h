#pragma once

#include "basictools/xml/XmlTools.h"

#include <memory>
#include <string>

namespace Velkaro::WrapperLib
{

// One parsed actions file; the text must outlive the document. A file that
// does not parse, or whose root is not "rootnode", throws.
struct ActionsFileDocument
{
    static constexpr const char* kReaderSource = "BaseController";
    static constexpr const char* kRootName = "rootnode";

    std::unique_ptr<rapidxml::xml_document<char>> mDocument =
        std::make_unique<rapidxml::xml_document<char>>();
    std::string mText;
    rapidxml::xml_node<char>* mRoot = nullptr;

    void Load(const std::string& path)
    {
        mRoot = xml_tools::LoadRootNode(path, mDocument, mText, false);
        xml_tools::ThrowNodeRequired(mRoot, kReaderSource, __LINE__, kRootName, "");
    }
};

} // namespace Velkaro::WrapperLib
