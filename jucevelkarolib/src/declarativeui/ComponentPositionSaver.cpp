/*
 * Finds the XML element that describes a component, rewrites its position and saves the result as
 * the user's copy of the GUI file. SaveComponentBoundsInFile checks the scale and hands over to
 * SaveInFile, which loads one file, searches it and calls itself for the included files when the
 * element is not there. Once the element is found, WritePosition changes the tree in memory, a
 * version stamp is set if the tree came from the shipped file, and only then is the copy written.
 * mOpenFiles holds the chain of files now being searched and is what ends an include cycle.
 */
#include "jucevelkarolib/src/declarativeui/ComponentPositionSaver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <string_view>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"
#include "basictools/Timing.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/GuiFileUserCopy.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{
using Attribute = rapidxml::xml_attribute<char>;
using Node = rapidxml::xml_node<char>;

// The operation is the builder's: its messages carry the builder's name.
constexpr const char* kLogFile = "UIBuilder";
constexpr const char* kOperation = "SaveComponentBoundsInFile";

// Position attributes in order of preference, per axis.
constexpr const char* kHorizontal[] = {"x", "offset-x", "center-x"};
// The index into these arrays selects the formula in WritePosition: 0 is the plain edge, 1 the
// offset from the reference sibling, 2 the centre. Both arrays must keep that order.
constexpr const char* kVertical[] = {"y", "offset-y", "center-y"};

// Narrows rapidxml's result, a mutable attribute even from a const node, to a read-only one.
const Attribute* FindAttribute(const Node& node, const char* name)
{
    return node.first_attribute(name);
}

// The component's entry in its parent's child list comes just after the
// reference sibling; a component missing from the list is placed after the
// last entry. Zero (the parent's edge) without a sibling before it.
float ReferenceEdge(const SmartComponent& component, bool horizontal)
{
    const SmartComponent* parent = component.GetParentSmartComponent();
    if (parent == nullptr)
        return 0.0f;
    const auto count = static_cast<unsigned>(parent->GetAttachedComponentCount());
    const SmartComponent* reference = nullptr;
    bool found = false;
    for (unsigned i = 0; i < count; ++i)
    {
        const SmartComponent* child = parent->GetAttachedComponent(i);
        // Stopping here leaves reference at the sibling just before the component. For the first
        // child it is still null, which gives the parent's edge, 0.
        if (child == &component)
        {
            found = true;
            break;
        }
        reference = child;
    }
    if (!found && count > 0)
        reference = parent->GetAttachedComponent(count - 1);
    if (reference == nullptr)
        return 0.0f;
    // The far edge of the sibling: one at x 10 with width 50 gives 60, and an offset is counted
    // from there.
    return horizontal ? static_cast<float>(reference->getX() + reference->getWidth())
                      : static_cast<float>(reference->getY() + reference->getHeight());
}

// Truncated toward zero, as "%i" text; values no int holds are clamped
// rather than overflowing the conversion.
std::string IntegerText(float value)
{
    // A NaN would pass through the clamp unchanged, and converting it to int is undefined.
    // Infinities become 0 here as well rather than the limit.
    if (!std::isfinite(value))
        value = 0.0f;
    // The limit is a float that lies exactly below the largest int. The largest int itself would
    // round up as a float and overflow the cast.
    constexpr float kLimit = 2.0e9f;
    // Truncation drops the fraction on both sides of zero: 12.9 gives 12 and -3.7 gives -3.
    const int truncated = static_cast<int>(std::clamp(std::trunc(value), -kLimit, kLimit));
    // The longest text is "-2000000000", 11 characters and the terminator, so 16 bytes are enough.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%i", truncated);
    return buffer;
}

// The first of names present on element, or null.
Attribute* ChooseAttribute(Node& element, const char* const (&names)[3], int& which)
{
    // The order of names decides, not the order in the XML: an element with both "center-x" and
    // "x" has its "x" rewritten. When none is present, which keeps its old value, so it may be
    // read only after a non-null result.
    for (int i = 0; i < 3; ++i)
        if (Attribute* attribute = element.first_attribute(names[i]))
        {
            which = i;
            return attribute;
        }
    return nullptr;
}

// Gives different spellings of one file the same text, so that the cycle check can compare
// strings. The path need not exist; if it cannot be resolved, it is compared as written.
std::string PositionSaverCanonicalPath(const std::string& path)
{
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}
} // namespace

bool ComponentPositionSaver::SaveComponentBoundsInFile(const SmartComponent& component,
                                                       const std::string& path)
{
    // WritePosition multiplies by the reciprocal of the scale, so this check must come first. The
    // finiteness test is needed for NaN, which would pass the comparison with zero.
    if (!std::isfinite(mScale) || mScale <= 0.0f)
    {
        GetLogger().Log("gui", CLog::Error, GuiLogLocation(kLogFile, __LINE__, kOperation),
                        "refused to save positions at scale ", mScale, ": ", path);
        return false;
    }
    return SaveInFile(component, path);
}

bool ComponentPositionSaver::SaveInFile(const SmartComponent& component, const std::string& path)
{
    const std::string canonical = PositionSaverCanonicalPath(path);
    // Only the chain of files that led here is compared. A file included from two separate
    // branches is therefore searched twice, which is no cycle.
    if (std::find(mOpenFiles.begin(), mOpenFiles.end(), canonical) != mOpenFiles.end())
    {
        // A component file that includes itself, directly or not, would be
        // searched for ever.
        GetLogger().Log("gui", CLog::Error, GuiLogLocation(kLogFile, __LINE__, kOperation),
                        "Skipped component file already being searched (include cycle): ", path);
        return false;
    }
    mOpenFiles.push_back(canonical);
    // Takes the path off again on each way out, including the exceptions thrown below. A path left
    // behind would make a later save on this object refuse the file as a cycle.
    struct Pop
    {
        std::vector<std::string>& files;
        ~Pop() { files.pop_back(); }
    } pop{mOpenFiles};

    // The bundle is never written: the position goes into the user's copy of
    // the file, edited further when it is readable and made from the shipped
    // file otherwise. The file searched is the one the builder reads.
    std::string copy;
    const GuiUserCopyState copyState = InspectUserCopyOfGuiFile(path, copy);
    // With a broken or stale copy the shipped file is searched instead, so the search can still go
    // on into its includes.
    const std::string source = copyState == GuiUserCopyState::Readable ? copy : path;

    // A rapidxml document embeds its first memory pool and is therefore large. On the heap it does
    // not add to the stack at each level of includes.
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    std::string text;
    bool loaded = false;
    try
    {
        loaded = xml_tools::LoadFile(source, document, text, true);
    }
    catch (const std::exception& error)
    {
        // The parser's message is only used to add a hint about closing brackets; the refusal line
        // and the exception follow for other errors too.
        const std::string what = error.what();
        if (what.find("expected element name") != std::string::npos)
            GetLogger().Log("gui", CLog::Error, GuiLogLocation(kLogFile, __LINE__, kOperation),
                            " Error parsing the XML document, you might have too many closing brackets ",
                            path);
        GetLogger().Log("gui", CLog::Error, GuiLogLocation(kLogFile, __LINE__, kOperation),
                        " Refused the XML document, nothing written: ", path);
        ThrowCException("Could not parse " + path + " : " + what, {UIBuilder::kSource});
    }

    // A failed load and a missing "rootnode" both end as a null root, so they share the error line
    // and the exception below.
    Node* root = loaded ? document->first_node("rootnode") : nullptr;
    if (root == nullptr)
        GetLogger().Log("gui", CLog::Error, GuiLogLocation(kLogFile, __LINE__, kOperation),
                        " Error on opening XML document ", path);
    xml_tools::ThrowNodeRequired(root, UIBuilder::kSource, __LINE__, "rootnode", "");

    CTiming timing("BuildComponentsNode", 1, true);
    Node* components = root->first_node("components");
    xml_tools::ThrowNodeRequired(components, UIBuilder::kSource, __LINE__, "components", "");

    Node* element = FindComponentNode(component, *components);
    if (element == nullptr)
    {
        // Included files are tried only when this one has no match, in the order they appear. A
        // false from one include, whether nothing was found or the save was refused, lets the next
        // be tried; an exception from one ends the whole search.
        std::vector<std::string> includes;
        GetXMLFileComponentPaths(*components, includes);
        for (const std::string& include : includes)
            if (SaveInFile(component, include))
                return true;
        return false;
    }

    // Checked after the search on purpose of order: a broken copy matters only for the file that
    // holds the element, not for one that merely includes it.
    if (copyState == GuiUserCopyState::Broken)
    {
        // It may hold hand edits: refused rather than overwritten.
        GetLogger().Log("gui", CLog::Error, GuiLogLocation(kLogFile, __LINE__, kOperation),
                        " The user's copy does not read, nothing written: ", copy);
        return false;
    }
    if (copy.empty())
    {
        GetLogger().Log("gui", CLog::Error, GuiLogLocation(kLogFile, __LINE__, kOperation),
                        " No place for the user's copy (outside the resources folder, or no per-user root), "
                        "nothing written: ",
                        path);
        return false;
    }
    // The refusals above come before this call, and it changes only the tree in memory, so the
    // disk is untouched until SaveFile.
    WritePosition(component, *document, *element);
    // A readable copy keeps the stamp it has. Otherwise the tree was loaded from the shipped file
    // and must carry that file's version, by which a copy made from another version can be
    // recognised.
    if (copyState != GuiUserCopyState::Readable)
    {
        if (copyState == GuiUserCopyState::Stale)
            GetLogger().Log("gui", CLog::Warning, GuiLogLocation(kLogFile, __LINE__, kOperation),
                            " The user's copy was made from another version of ", path,
                            ": it is made again from the shipped file ", copy);
        const std::string version = ShippedGuiFileVersion(path);
        // rapidxml stores pointers, not copies, so the local string has to be copied into the
        // document's pool. The copy includes the terminator while the length passed leaves it out:
        // "abc" takes 4 bytes and has length 3.
        if (xml_tools::Attribute* stamp = root->first_attribute(kShippedVersionAttribute))
            stamp->value(document->allocate_string(version.c_str(), version.size() + 1), version.size());
        else
            xml_tools::AppendAttribute(document.get(), root, kShippedVersionAttribute, version);
    }
    // The folder has to exist before the copy can be written into it.
    if (!CreatePrivateFolders(std::filesystem::path(copy).parent_path().string()))
    {
        GetLogger().Log("gui", CLog::Error, GuiLogLocation(kLogFile, __LINE__, kOperation),
                        " Could not create the folder of the user's copy, nothing written: ", copy);
        return false;
    }
    if (!xml_tools::SaveFile(copy, document))
    {
        // The old file is still whole; saying so beats reporting success.
        GetLogger().Log("gui", CLog::Error, GuiLogLocation(kLogFile, __LINE__, kOperation),
                        " Could not write the XML document, it keeps its previous contents: ", copy);
        return false;
    }
    GetLogger().Log("gui", CLog::Notice, "[XML] Saved the position of ", component.getName().toStdString(),
                    " into the user's copy ", copy);
    return true;
}

void ComponentPositionSaver::WritePosition(const SmartComponent& component,
                                           rapidxml::xml_document<char>& document, Node& element) const
{
    // Single precision with one reciprocal, as the positions were always
    // computed.
    const float inverse = 1.0f / mScale;
    // JUCE gives the position relative to the parent component, in scaled pixels. Converting to
    // float first keeps the half pixel when an odd width is halved for the centre.
    const float x = static_cast<float>(component.getX());
    const float y = static_cast<float>(component.getY());
    const float w = static_cast<float>(component.getWidth());
    const float h = static_cast<float>(component.getHeight());

    // The text must come from the document's pool, since the attribute keeps only a pointer and
    // the local string ends with the lambda.
    const auto write = [&](Attribute& attribute, float value)
    {
        const std::string text = IntegerText(value);
        attribute.value(document.allocate_string(text.c_str(), text.size() + 1), text.size());
    };

    int which = 0;
    // An element with none of the three attributes on an axis is left alone on that axis; none is
    // added.
    if (Attribute* attribute = ChooseAttribute(element, kHorizontal, which))
    {
        // At scale 2, with x 120, width 40 and a sibling ending at 60: "x" becomes 120 / 2 = 60,
        // "offset-x" (120 - 60) / 2 = 30, and "center-x" (120 + 20) / 2 = 70.
        const float value = which == 0   ? x * inverse
                            : which == 1 ? (x - ReferenceEdge(component, true)) * inverse
                                         : (x + w / 2.0f) * inverse;
        write(*attribute, value);
    }
    if (Attribute* attribute = ChooseAttribute(element, kVertical, which))
    {
        // The same three forms from the top edge and height. At scale 2 a y of 45 gives 22.5,
        // which is written as 22.
        const float value = which == 0   ? y * inverse
                            : which == 1 ? (y - ReferenceEdge(component, false)) * inverse
                                         : (y + h / 2.0f) * inverse;
        write(*attribute, value);
    }
}

ComponentPositionSaver::Node* ComponentPositionSaver::FindComponentNode(const SmartComponent& component,
                                                                        Node& node)
{
    const std::string name = component.getName().toStdString();
    // The search covers what lies below node, not node itself. Each element is tested before its
    // own children, so of several equal titles the first in the text wins.
    for (Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        // Comments and text are nodes too in rapidxml, but carry no title.
        if (child->type() != rapidxml::node_element)
            continue;
        // An element without a title never matches, not even for a component whose name is empty.
        if (const Attribute* title = FindAttribute(*child, "title");
            title != nullptr && xml_tools::ValueOf(*title) == name)
            return child;
        if (Node* inside = FindComponentNode(component, *child))
            return inside;
    }
    return nullptr;
}

void ComponentPositionSaver::GetXMLFileComponentPaths(const Node& node, std::vector<std::string>& paths)
{
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (xml_tools::NameOf(*child) != "xmlfile_component")
        {
            // Includes may sit inside other elements, so those are searched too. The paths come
            // out in document order, and a file named twice is listed twice.
            GetXMLFileComponentPaths(*child, paths);
            continue;
        }
        const Attribute* fileName = FindAttribute(*child, "filename");
        // Throws when the attribute is missing, so the dereference below relies on this call
        // coming first.
        UIBuilderUtils::CheckRequiredAttribute(fileName, UIBuilder::kSource, __LINE__, "filename", "");
        const std::string name = xml_tools::ValueOf(*fileName);
        std::string found;
        // A file that is not found costs only its own entry; the remaining includes are still
        // collected.
        if (CSingleton<Resources>::GetInstance()->FindFile(name, found, true))
            paths.push_back(found);
        else
            GetLogger().Log("gui", CLog::Error, "Could not get xml file: ", name);
    }
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
