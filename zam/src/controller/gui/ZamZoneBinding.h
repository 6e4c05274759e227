#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <rapidxml/rapidxml.hpp>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
struct SShared;
}

namespace Velkaro::Zam
{

// Binds a product element to the parameters of one keyboard zone. An element
// with a "zone" attribute (1 to 8, an expression over the numeric constants)
// names no parameter itself: the widget's roles are the zone's parameters
// "KeyboardZone<zone>_<suffix>", so a page cannot bind half a widget to one
// zone and half to another. An element without it is bound as the GUI
// library binds its elements (its "param" and "multiple_params").
//
// The library's factories read the bindings from the element; the zone's are
// handed to them as a copy of the element with one "multiple_params" child
// per role (parameter name, role title). The copy lives as long as this
// object and points into the original element's texts. GUI message thread,
// while the editor is built.
class ZamZoneBinding
{
public:
    using Node = rapidxml::xml_node<char>;
    // (parameter suffix after "KeyboardZone<k>_", the role's title); one role
    // with an empty title binds the element's "param" instead.
    using Roles = std::vector<std::pair<std::string, std::string>>;

    static constexpr int kZoneCount = 8;
    static constexpr const char* kSource = "zam/src/controller/gui/ZamZoneBinding";

    // Throws CException when the zone is outside 1..8, one of its parameters
    // is unknown to the build, or the element also binds parameters itself.
    ZamZoneBinding(const Node& node, const std::string& name, JuceVelkaroLib::DeclarativeUI::SShared& shared,
                   const Roles& roles);
    ~ZamZoneBinding();
    ZamZoneBinding(const ZamZoneBinding&) = delete;
    ZamZoneBinding& operator=(const ZamZoneBinding&) = delete;

    // The element the library's factory reads: the bound copy, or the
    // original when it has no "zone".
    const Node& GetNode() const noexcept { return *mNode; }
    // 1..8, or 0 when the element has no "zone".
    int GetZone() const noexcept { return mZone; }
    // The one parameter a single-value widget shows: the element's current
    // parameter, else the first it binds. Throws CException (from `source`)
    // naming the component when it binds none.
    std::uint32_t GetSingleParamId(const std::string& name, JuceVelkaroLib::DeclarativeUI::SShared& shared,
                                   const char* source) const;

    // The id the build gives a parameter name; throws CException naming the
    // component when the build knows no such parameter. Internal parameters'
    // ids have the top bit set: only 0xFFFFFFFF means none.
    static std::uint32_t FindParamId(const std::string& name, const std::string& paramName,
                                     JuceVelkaroLib::DeclarativeUI::SShared& shared);
    // "KeyboardZone<zone>_<suffix>".
    static std::string ParamName(int zone, const std::string& suffix);
    // The element's zone, 0 without a "zone" attribute; throws for a zone
    // outside 1..8.
    static int ReadZone(const Node& node, const std::string& name,
                        JuceVelkaroLib::DeclarativeUI::SShared& shared);

private:
    std::unique_ptr<rapidxml::xml_document<char>> mDocument;
    const Node* mNode;
    int mZone = 0;
};

} // namespace Velkaro::Zam
