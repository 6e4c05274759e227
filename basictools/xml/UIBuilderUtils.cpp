/*
 * Checks that an XML attribute is present and substitutes named constants in a text, as two
 * independent helpers that keep no state.
 */
#include "basictools/xml/UIBuilderUtils.h"

#include "basictools/Exception.h"
#include "basictools/StringUtils.h"

namespace UIBuilderUtils
{

void CheckRequiredAttribute(const rapidxml::xml_attribute<char>* attribute, const char* file, int line,
                            const std::string& attributeName, const std::string& context)
{
    if (attribute != nullptr)
        return;
    std::string message = context.empty() ? std::string() : context + ": ";
    message += "Attribute (" + attributeName + ") required not defined";
    Velkaro::ThrowCException(message, {file, line});
}

std::string ResolveConstants(const std::string& text, const std::map<std::string, std::string>& table)
{
    if (const auto whole = table.find(text); whole != table.end())
        return whole->second;

    std::string result = text;
    bool anyReplaced = false;
    // The map's order matters, because a later name also matches text that an earlier one
    // inserted: with A giving B and B giving x, "A+" becomes "B+" and then "x+".
    for (const auto& [name, replacement] : table)
    {
        if (name.empty())
            continue; // an empty name would match everywhere
        bool replaced = false;
        result = ReplaceAll(result, name, replacement, replaced);
        anyReplaced = anyReplaced || replaced;
    }
    // Without a replacement, result still equals text, whose lookup has already failed above.
    if (anyReplaced)
        if (const auto whole = table.find(result); whole != table.end())
            return whole->second;
    return result;
}

} // namespace UIBuilderUtils
