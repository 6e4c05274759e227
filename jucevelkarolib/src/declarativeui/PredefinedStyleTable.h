#pragma once

#include <map>
#include <memory>
#include <string>

#include <rapidxml/rapidxml.hpp>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// The predefined styles of a GUI: style name to the node whose attributes
// stand in for those an element lacks. The table owns its nodes: every style
// entered is copied into the table's own document, so a style stays valid as
// long as the table, whatever becomes of the file it was read from. (Keeping
// pointers into the parsed files would leave the table dangling once the
// build releases them.) Names are ordered byte-wise. GUI thread only.
class PredefinedStyleTable
{
public:
    using Node = rapidxml::xml_node<char>;

    PredefinedStyleTable();
    ~PredefinedStyleTable();
    PredefinedStyleTable(PredefinedStyleTable&&) noexcept;
    PredefinedStyleTable& operator=(PredefinedStyleTable&&) noexcept;

    // The style of that name, or null.
    const Node* Find(const std::string& name) const;
    bool Contains(const std::string& name) const { return mStyles.count(name) != 0; }

    // Copies source (attributes and element children, values unchanged) and
    // enters the copy under name; false, with nothing changed, when the name
    // is taken.
    bool Insert(const std::string& name, const Node& source);

    // Enters under name a copy of base whose attributes are then overridden by
    // those of overrides, in order (an attribute of the same name is replaced
    // and the new one goes to the end); the copy's first "title" is dropped.
    // base's element children are kept, overrides' are not. False, with
    // nothing changed, when the name is taken.
    bool InsertDerived(const std::string& name, const Node& base, const Node& overrides);

    // Removes a style; nothing when it is absent.
    void Erase(const std::string& name);

    std::size_t Size() const noexcept { return mStyles.size(); }
    bool Empty() const noexcept { return mStyles.empty(); }
    void Clear();

    // Name to node, for inspection.
    const std::map<std::string, const Node*>& Entries() const noexcept { return mStyles; }

private:
    using Document = rapidxml::xml_document<char>;

    // One document for all copies: rapidxml documents carry a large fixed
    // pool, so one per style would cost far more than the styles themselves.
    // An erased style's memory stays in the pool until Clear.
    std::unique_ptr<Document> mDocument;
    std::map<std::string, const Node*> mStyles;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
