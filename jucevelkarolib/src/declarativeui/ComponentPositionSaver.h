#pragma once

#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

class SmartComponent;

// The developer tool that writes a moved component's position back into the
// GUI XML: it finds the element whose "title" is the component's name in a
// GUI file or in the component files it includes ("xmlfile_component",
// searched after the file itself, depth first), rewrites that element's
// horizontal and vertical position attribute in the form it already uses
// ("x", else "offset-x", else "center-x"; "y", "offset-y", "center-y") and
// saves that file's user copy. Only position is written, never size, in the
// unscaled units of the XML: the current position divided by the GUI's scale.
//
// The installed bundle is never written: the edited file goes to the user's
// copy of the shipped one (GuiFileUserCopy.h), which is edited further while
// it is readable and made from the shipped file at the first save (or again
// when it was made from another version of it); a copy that does not parse
// is refused, not overwritten. Files are replaced through a temporary file
// and a rename, so a copy always holds its old or its complete new text; a
// file that cannot be parsed is refused with an error line; paths that are
// not absolute are refused, and included files are looked up only in the
// resource folders, never in the working folder. Include cycles are cut.
// GUI message thread only, on the developer's request.
class ComponentPositionSaver
{
public:
    using Node = rapidxml::xml_node<char>;

    // scale: the GUI's current scale factor against its design size.
    explicit ComponentPositionSaver(float scale) noexcept : mScale(scale) {}

    // True when the component's element was found in path or in a file it
    // includes and the user's copy of the file holding it was written. False
    // when it was found nowhere, when the scale is not a positive number,
    // when that file has no place for a user copy, its copy does not parse,
    // or writing failed (the copy then keeps its old text; one error line
    // says why).
    // Throws Velkaro::CException for a file that cannot be read or parsed,
    // for a file without "rootnode" or "components", and for an include
    // element without "filename".
    bool SaveComponentBoundsInFile(const SmartComponent& component, const std::string& path);

    // The first element below node, depth first in document order and
    // whatever its name, whose "title" equals the component's name; null when
    // there is none.
    static Node* FindComponentNode(const SmartComponent& component, Node& node);

    // Appends the full path of every component file included below node; an
    // include is not searched inside. A file the resource folders do not hold
    // is logged and skipped.
    static void GetXMLFileComponentPaths(const Node& node, std::vector<std::string>& paths);

private:
    bool SaveInFile(const SmartComponent& component, const std::string& path);
    // Rewrites the element's position attributes; text is allocated from
    // document so it lives as long as the tree.
    void WritePosition(const SmartComponent& component, rapidxml::xml_document<char>& document,
                       Node& element) const;

    float mScale;
    // Canonical paths of the files being searched, outermost first.
    std::vector<std::string> mOpenFiles;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
