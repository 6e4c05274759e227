#pragma once

#include <memory>
#include <string>

#include "basictools/xml/XmlTools.h"

// Reads one XML file of the system's own layout and hands out its root, the
// top-level element "rootnode". Owns the parsed document and the file's text
// for as long as the caller walks the tree. Never throws for a bad file: a
// missing, empty, malformed or rootless file logs a line on "gui" and leaves
// IsOk false. Belongs to the thread that made it.
class XMLReader
{
public:
    XMLReader();
    explicit XMLReader(const std::string& path);
    virtual ~XMLReader();

    XMLReader(const XMLReader&) = delete;
    XMLReader& operator=(const XMLReader&) = delete;

    // Drops what was read before and reads path.
    void ReadFile(const std::string& path);

    bool IsOk() const { return mOk; }

    // The "rootnode" element; null unless IsOk. Invalid once the reader is
    // destroyed or reads another file.
    xml_tools::Node* GetRootNode() const { return mRoot; }

private:
    void Reset();

    bool mOk = false;
    std::unique_ptr<xml_tools::Document> mDocument;
    std::string mText; // the parsed nodes point into it
    xml_tools::Node* mRoot = nullptr;
};
