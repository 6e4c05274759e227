#pragma once

#include <map>
#include <string>

#include <rapidxml/rapidxml.hpp>

// The attribute helpers of the GUI builder that the XML tools need as well.
// They live with the basic tools so that neither the engine library nor the
// XML layer links the GUI library; the GUI library adds its readers to this
// same namespace.
namespace UIBuilderUtils
{

// Throws Velkaro::CException, with the given file and line, for a null
// attribute: context + ": " (only when context is not empty) +
// "Attribute (" + attributeName + ") required not defined".
void CheckRequiredAttribute(const rapidxml::xml_attribute<char>* attribute, const char* file, int line,
                            const std::string& attributeName, const std::string& context);

// Substitutes text constants. A text that is itself a name gives that name's
// replacement. Otherwise every name, in ascending order, is replaced wherever
// it occurs (left to right, never rescanning inserted text); when something
// was replaced and the result is itself a name, that name's replacement is
// returned, else the result. Names are non-empty.
std::string ResolveConstants(const std::string& text, const std::map<std::string, std::string>& table);

} // namespace UIBuilderUtils
