/*
 * Keeps named styles as copies inside one document and finds them through a map from name to node.
 * Both insert methods refuse a taken name, so replacing a style means erasing it first. Nodes
 * handed out stay readable until Clear or the table's end, since the document owns them.
 */
#include "jucevelkarolib/src/declarativeui/PredefinedStyleTable.h"

#include "basictools/xml/XmlTools.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{
} // namespace

PredefinedStyleTable::PredefinedStyleTable() : mDocument(std::make_unique<Document>()) {}
PredefinedStyleTable::~PredefinedStyleTable() = default;
// The document lives on the heap, so moving the table leaves the node addresses in the map valid.
// A moved-from table has no document until Clear makes one.
PredefinedStyleTable::PredefinedStyleTable(PredefinedStyleTable&&) noexcept = default;
PredefinedStyleTable& PredefinedStyleTable::operator=(PredefinedStyleTable&&) noexcept = default;

const PredefinedStyleTable::Node* PredefinedStyleTable::Find(const std::string& name) const
{
    const auto found = mStyles.find(name);
    return found != mStyles.end() ? found->second : nullptr;
}

bool PredefinedStyleTable::Insert(const std::string& name, const Node& source)
{
    // Checked before copying, because a discarded copy would still occupy the document's pool.
    if (Contains(name))
        return false;
    // Attached to the document so that it is released with it; the document's
    // own children are never printed or walked.
    Node* copy =
        xml_tools::CopyNode(mDocument.get(), xml_tools::NameOf(source), mDocument.get(), &source, {});
    mStyles.emplace(name, copy);
    return true;
}

bool PredefinedStyleTable::InsertDerived(const std::string& name, const Node& base, const Node& overrides)
{
    if (Contains(name))
        return false;
    Node* copy = xml_tools::CopyNode(mDocument.get(), xml_tools::NameOf(base), mDocument.get(), &base, {});
    for (const auto* attribute = overrides.first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        // Base a=1 b=2 with overrides a=3 ends as b=2 a=3.
        const std::string attributeName = xml_tools::NameOf(*attribute);
        if (auto* previous = copy->first_attribute(attributeName.c_str(), attributeName.size()))
            copy->remove_attribute(previous);
        xml_tools::AppendAttribute(mDocument.get(), copy, attributeName, xml_tools::ValueOf(*attribute));
    }
    // Done after the merge, so a title that came from overrides is dropped as well.
    if (auto* title = copy->first_attribute("title"))
        copy->remove_attribute(title);
    mStyles.emplace(name, copy);
    return true;
}

void PredefinedStyleTable::Erase(const std::string& name)
{
    mStyles.erase(name);
}

void PredefinedStyleTable::Clear()
{
    // The entries go first, so none is left pointing into the released document.
    mStyles.clear();
    mDocument = std::make_unique<Document>();
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
