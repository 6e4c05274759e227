#include <cstdint>
#include <string>
#include <utility>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace UIBuilderUtils
{

namespace
{

const Node* CheckedElement(const Node* node, const std::string& what)
{
    if (node == nullptr)
        Velkaro::ThrowCException("No element for " + what, {kUIBuilderUtilsSource});
    return node;
}

} // namespace

ElementReader::ElementReader(const Node* node, const SShared& shared, const std::string& what)
    : mNode(CheckedElement(node, what)), mStyle(GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                                   shared.mStyles, shared.mTextConstants)),
      mShared(shared)
{
}

ElementReader::ElementReader(const Node* node, const Node* style, const SShared& shared)
    : mNode(CheckedElement(node, "element")), mStyle(style), mShared(shared)
{
}

std::string ElementReader::GetElementName() const
{
    return xml_tools::NameOf(*mNode);
}

const Attribute* ElementReader::Find(const std::string& name) const
{
    return FindAttribute(name, mNode, mStyle);
}

std::string ElementReader::String(const std::string& name, const std::string& defaultValue) const
{
    return GetAttributeString(name, mNode, mStyle, mShared.mTextConstants, defaultValue);
}

std::string ElementReader::RequiredString(const std::string& name, const std::string& context) const
{
    return GetRequiredAttributeString(name, mNode, mStyle, mShared.mTextConstants, context);
}

bool ElementReader::Bool(const std::string& name, bool defaultValue) const
{
    return GetAttributeBool(name, mNode, mStyle, defaultValue, mShared.mNumericConstants);
}

int ElementReader::Int(const std::string& name, int defaultValue, int maximum) const
{
    return GetAttributeInt(name, mNode, mStyle, defaultValue, mShared.mNumericConstants, maximum);
}

std::uint64_t ElementReader::UInt(const std::string& name, std::uint64_t defaultValue,
                                  std::uint64_t maximum) const
{
    return GetAttributeUInt(name, mNode, mStyle, defaultValue, mShared.mNumericConstants, maximum);
}

float ElementReader::Float(const std::string& name, float defaultValue, float maximum) const
{
    return GetAttributeFloat(name, mNode, mStyle, defaultValue, mShared.mNumericConstants, maximum);
}

double ElementReader::Double(const std::string& name, double defaultValue, double maximum) const
{
    return GetAttributeDouble(name, mNode, mStyle, mShared.mNumericConstants, defaultValue, maximum);
}

int ElementReader::RequiredInt(const std::string& name, int maximum, const std::string& context) const
{
    return GetRequiredAttributeInt(name, mNode, mStyle, mShared.mNumericConstants, maximum, context);
}

std::uint64_t ElementReader::RequiredUInt(const std::string& name, std::uint64_t maximum,
                                          const std::string& context) const
{
    return GetRequiredAttributeUInt(name, mNode, mStyle, mShared.mNumericConstants, maximum, context);
}

float ElementReader::BoundedFloat(const std::string& name, float maximum, const std::string& context) const
{
    return GetBoundedFloatAttribute(name, mNode, mStyle, mShared.mNumericConstants, maximum, context);
}

double ElementReader::RequiredDouble(const std::string& name, double maximum,
                                     const std::string& context) const
{
    return GetRequiredAttributeDouble(name, mNode, mStyle, mShared.mNumericConstants, maximum, context);
}

std::pair<bool, double> ElementReader::OptionalDouble(const std::string& name) const
{
    return GetOptionalAttributeDouble(name, mNode, mStyle, mShared.mNumericConstants);
}

juce::Colour ElementReader::Colour(const std::string& name, const juce::Colour& defaultColour) const
{
    return Velkaro::JuceVelkaroLib::VColour::GetColourAttribute(name, mNode, mStyle, defaultColour, mShared);
}

juce::Colour ElementReader::RequiredColour(const std::string& name, const std::string& context) const
{
    return Velkaro::JuceVelkaroLib::VColour::GetRequiredColourAttribute(name, mNode, mStyle, mShared,
                                                                        context);
}

} // namespace UIBuilderUtils
