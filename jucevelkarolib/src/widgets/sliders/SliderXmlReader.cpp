/*
 * Reads typed values from a slider element, mostly by delegating to the shared ElementReader.
 * Booleans and colours are handled here instead: the attribute is located with Find and then
 * converted with the help of the shared UI state.
 */
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

// The shared state is held by reference, so it must outlive the reader.
SliderXmlReader::SliderXmlReader(const Node* node, DeclarativeUI::SShared& shared)
    : mElement(node, shared), mShared(shared)
{
}

const SliderXmlReader::Attribute* SliderXmlReader::Find(const char* name) const
{
    return mElement.Find(name);
}

float SliderXmlReader::Float(const char* name, float defaultValue) const
{
    return mElement.Float(name, defaultValue);
}

int SliderXmlReader::Int(const char* name, int defaultValue) const
{
    return mElement.Int(name, defaultValue);
}

std::uint64_t SliderXmlReader::UInt(const char* name, std::uint64_t defaultValue) const
{
    return mElement.UInt(name, defaultValue);
}

// A default applies only when Find returns null; an attribute that is present decides the result
// even when it evaluates to false. The node name is handed to the parser along with the constants.
bool SliderXmlReader::Bool(const char* name, bool defaultValue) const
{
    const Attribute* attribute = Find(name);
    if (attribute == nullptr)
        return defaultValue;
    return xml_tools::GetBoolWithConstants(attribute, NodeName(), mShared.mNumericConstants);
}

// Takes the whole attribute rather than its text, as the colour conversion needs the shared state
// to resolve it.
juce::Colour SliderXmlReader::Colour(const char* name, juce::Colour defaultValue) const
{
    const Attribute* attribute = Find(name);
    if (attribute == nullptr)
        return defaultValue;
    return VColour::GetColourFromAttribute(attribute, mShared);
}

std::string SliderXmlReader::String(const char* name, const std::string& defaultValue) const
{
    return mElement.String(name, defaultValue);
}

std::string SliderXmlReader::RequiredString(const char* name, const std::string& context) const
{
    return mElement.RequiredString(name, context);
}

// Works on expression text the caller already holds, not on an attribute name, using the same
// numeric constants as Bool.
double SliderXmlReader::Evaluate(const std::string& expression) const
{
    return UIBuilderUtils::EvaluateExpression(expression, mShared.mNumericConstants);
}

} // namespace Velkaro::JuceVelkaroLib
