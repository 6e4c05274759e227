#pragma once

#include <limits>
#include <string>

#include <juce_graphics/juce_graphics.h>
#include <rapidxml/rapidxml.hpp>

#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

// Reads a slider element's attributes the way every view and feature does:
// on the element first, then on the predefined style it names; numbers as
// expressions over the UI constants, booleans as 0, 1 or a constant's name,
// colours through the skin's named colours. Failures are the readers'
// CExceptions.
class SliderXmlReader
{
public:
    using Node = rapidxml::xml_node<char>;
    using Attribute = rapidxml::xml_attribute<char>;

    SliderXmlReader(const Node* node, DeclarativeUI::SShared& shared);

    const Attribute* Find(const char* name) const;
    bool Has(const char* name) const { return Find(name) != nullptr; }
    float Float(const char* name, float defaultValue) const;
    int Int(const char* name, int defaultValue) const;
    std::uint64_t UInt(const char* name, std::uint64_t defaultValue) const;
    // Absent: the default.
    bool Bool(const char* name, bool defaultValue) const;
    // Absent: the colour given.
    juce::Colour Colour(const char* name, juce::Colour defaultValue) const;
    std::string String(const char* name, const std::string& defaultValue) const;
    std::string RequiredString(const char* name, const std::string& context) const;
    double Evaluate(const std::string& expression) const;

    const Node* GetNode() const noexcept { return mElement.GetNode(); }
    const Node* GetStyle() const noexcept { return mElement.GetStyle(); }
    DeclarativeUI::SShared& GetShared() const noexcept { return mShared; }
    std::string NodeName() const { return mElement.GetElementName(); }

private:
    UIBuilderUtils::ElementReader mElement;
    DeclarativeUI::SShared& mShared;
};

} // namespace Velkaro::JuceVelkaroLib
