// The preprocessing walk of GUI XML children: "if", "for", "with", "array"
// and array-like elements ("replace" and "group" children). Directives never
// change the document; they set constants of the build context and hand the
// same template elements to the caller's handler, once or several times.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "basictools/Timing.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

using Velkaro::CException;
using Velkaro::ThrowCException;

namespace UIBuilderUtils
{

namespace
{

constexpr const char* kGroupSource = "ReplaceNodeGetListOfAliasMap";

std::string PreprocessNumberedName(const char* base, int k)
{
    return k >= 2 ? std::string(base) + std::to_string(k) : std::string(base);
}

const Attribute* FindOwn(const Node& node, const std::string& name)
{
    return node.first_attribute(name.c_str(), name.size());
}

bool HasChildNamed(const Node& node, const char* name)
{
    for (const Node* child = node.first_node(name); child != nullptr; child = child->next_sibling(name))
        if (xml_tools::IsElement(*child))
            return true;
    return false;
}

bool PreprocessIsLetter(const std::string& text)
{
    return text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0])) != 0;
}

// Truncated toward zero; a value no int can hold (a division by zero, say)
// is refused instead of being converted undefinedly.
int TruncateToInt(double value, const std::string& what, const std::string& text)
{
    const double truncated = std::trunc(value);
    if (!std::isfinite(truncated) || truncated > std::numeric_limits<int>::max() ||
        truncated < std::numeric_limits<int>::min())
        ThrowCException(what + " is not an integer in range: " + text, {kUIBuilderUtilsSource});
    return static_cast<int>(truncated);
}

// "Build Array " + title + " - parent : " + the walked element's title, at
// notice level in milliseconds; nothing when timing is off or untitled.
std::unique_ptr<CTiming> StartProbe(const Node& directive, const Node& parent, unsigned flags)
{
    if ((flags & kTimeArrays) == 0)
        return nullptr;
    const Attribute* title = FindOwn(directive, "title");
    if (title == nullptr)
        return nullptr;
    const Attribute* parentTitle = FindOwn(parent, "title");
    return std::make_unique<CTiming>("Build Array " + xml_tools::ValueOf(*title) +
                                         " - parent : " + xml_tools::ValueOr(parentTitle),
                                     CLog::Notice, true);
}

template <typename Table>
void CheckWithName(const std::string& name, const Table& table, const char* equalSuffix)
{
    for (const auto& entry : table)
    {
        if (!ConstantNameOverlaps(name, entry.first))
            continue;
        if (name == entry.first)
            ThrowCException("<with>: constant " + name + equalSuffix, {kUIBuilderUtilsSource});
        ThrowCException("Conflict in constant names in <with> node (one is a substring of the other): " +
                            name + " vs " + entry.first + " ",
                        {kUIBuilderUtilsSource});
    }
    if (name.empty())
        ThrowCException("<with>: src must not be empty.", {kUIBuilderUtilsSource});
}

void ExpandIf(const Node& directive, SShared& context, const std::string& elementName,
              const ElementHandler& handler, unsigned flags)
{
    const Attribute* constant = FindOwn(directive, "constant");
    CheckRequiredAttribute(constant, kUIBuilderUtilsSource, __LINE__, "constant", "if");
    const std::string text = ResolveConstants(xml_tools::ValueOf(*constant), context.mTextConstants);
    const int value =
        TruncateToInt(EvaluateExpression(text, context.mNumericConstants), "<if>: constant", text);
    bool expand = false;
    if (FindOwn(directive, "positive_or_negative") != nullptr)
        expand = value >= 1;
    else if (value == 1)
        expand = true;
    else if (value != 0)
        ThrowCException("<if>: constant must evaluate to 0 or 1.", {kUIBuilderUtilsSource});
    if (expand)
        PreprocessXmlNode(directive, context, elementName, handler, flags);
}

void ExpandFor(const Node& directive, const Node& parent, SShared& context, const std::string& elementName,
               const ElementHandler& handler, unsigned flags)
{
    const auto probe = StartProbe(directive, parent, flags);
    std::vector<ForSource> sources = ParseForNode(directive, context.mNumericConstants);
    NumericConstants* numeric = (flags & kPublishNumbers) != 0 ? &context.mNumericConstants : nullptr;
    for (;;)
    {
        bool ended = false;
        // Every source steps on every pass, even after one has ended.
        for (ForSource& source : sources)
            if (!NextForValue(source, context.mTextConstants, numeric))
                ended = true;
        if (ended)
            break;
        PreprocessXmlNode(directive, context, elementName, handler, flags);
    }
}

void ExpandWith(const Node& directive, SShared& context, const std::string& elementName,
                const ElementHandler& handler, unsigned flags)
{
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<std::pair<std::string, double>> numbers;
    for (int k = 1;; ++k)
    {
        const std::string srcName = PreprocessNumberedName("src", k);
        const Attribute* src = FindOwn(directive, srcName);
        if (src == nullptr)
            break;
        const std::string stringName = PreprocessNumberedName("string", k);
        const std::string doubleName = PreprocessNumberedName("double", k);
        const Attribute* text = FindOwn(directive, stringName);
        const Attribute* number = FindOwn(directive, doubleName);
        if (text == nullptr && number == nullptr)
            ThrowCException("<with>: " + srcName + " needs " + stringName + " or " + doubleName + ".",
                            {kUIBuilderUtilsSource});
        if (text != nullptr && number != nullptr)
            ThrowCException("<with>: " + srcName + " can't have both " + stringName + " and " + doubleName +
                                ".",
                            {kUIBuilderUtilsSource});
        if (text != nullptr)
            texts.emplace_back(xml_tools::ValueOf(*src),
                               ResolveConstants(xml_tools::ValueOf(*text), context.mTextConstants));
        else
            numbers.emplace_back(xml_tools::ValueOf(*src),
                                 EvaluateExpression(xml_tools::ValueOf(*number), context.mNumericConstants));
    }
    for (const auto& [name, value] : texts)
    {
        CheckWithName(name, context.mTextConstants, " must not exist !!");
        context.mTextConstants[name] = value;
    }
    for (const auto& [name, value] : numbers)
    {
        CheckWithName(name, context.mNumericConstants, " must not exist !");
        context.mNumericConstants[name] = value;
    }
    PreprocessXmlNode(directive, context, elementName, handler, flags);
    for (const auto& entry : texts)
        context.mTextConstants.erase(entry.first);
    for (const auto& entry : numbers)
        context.mNumericConstants.erase(entry.first);
}

// A "replace" range bound: an alphabet position for one letter, else a
// truncated expression. upper tells the case of a letter.
struct RangeBound
{
    int value = 0;
    bool letter = false;
    bool upper = false;
};

RangeBound ReadBound(const Attribute* attribute, const NumericConstants& numericConstants)
{
    RangeBound bound;
    if (attribute == nullptr)
        return bound;
    const std::string text = xml_tools::ValueOf(*attribute);
    if (PreprocessIsLetter(text))
    {
        const auto c = static_cast<unsigned char>(text[0]);
        bound.letter = true;
        bound.upper = std::islower(c) == 0;
        bound.value = std::tolower(c) - 'a';
        return bound;
    }
    bound.value = TruncateToInt(EvaluateExpression(text, numericConstants),
                                "<replace>: " + xml_tools::NameOf(*attribute), text);
    return bound;
}

std::string AliasValue(long long index, bool letter, bool upper)
{
    if (letter)
        return std::string(1, static_cast<char>((upper ? 'A' : 'a') + index));
    return std::to_string(index);
}

void AppendReplacePasses(const Node& replace, const Node& group, const NumericConstants& numericConstants,
                         std::vector<AliasMap>& passes)
{
    const Attribute* srcAttribute = FindOwn(replace, "src");
    const std::string src = xml_tools::ValueOr(srcAttribute);
    const Attribute* fromAttribute = FindOwn(replace, "from");
    const Attribute* toAttribute = FindOwn(replace, "to");
    // A letter range needs both ends to be letters; otherwise both are numbers.
    const bool letterRange = fromAttribute != nullptr && toAttribute != nullptr &&
                             PreprocessIsLetter(xml_tools::ValueOf(*fromAttribute)) &&
                             PreprocessIsLetter(xml_tools::ValueOf(*toAttribute));
    RangeBound first;
    RangeBound last;
    if (letterRange)
    {
        first = ReadBound(fromAttribute, numericConstants);
        last = ReadBound(toAttribute, numericConstants);
    }
    else
    {
        if (fromAttribute != nullptr)
            first.value =
                TruncateToInt(EvaluateExpression(xml_tools::ValueOf(*fromAttribute), numericConstants),
                              "<replace>: from", xml_tools::ValueOf(*fromAttribute));
        if (toAttribute != nullptr)
            last.value = TruncateToInt(EvaluateExpression(xml_tools::ValueOf(*toAttribute), numericConstants),
                                       "<replace>: to", xml_tools::ValueOf(*toAttribute));
    }

    struct FurtherAlias
    {
        std::string name;
        long long offset = 0;
        bool letter = false;
        bool upper = false;
    };
    std::vector<FurtherAlias> further;
    for (int k = 2;; ++k)
    {
        const Attribute* name = FindOwn(replace, PreprocessNumberedName("src", k));
        if (name == nullptr)
            break;
        const RangeBound start =
            ReadBound(FindOwn(replace, PreprocessNumberedName("from", k)), numericConstants);
        if (start.letter && ('a' + start.value) + (static_cast<long long>(last.value) - first.value) > 'z')
            ThrowCException("Can't use letters in array node because it would go after Z.",
                            {kUIBuilderUtilsSource});
        further.push_back({xml_tools::ValueOf(*name), static_cast<long long>(start.value) - first.value,
                           start.letter, start.upper});
    }
    // Further aliases are assigned in name order.
    std::sort(further.begin(), further.end(),
              [](const FurtherAlias& a, const FurtherAlias& b) { return a.name < b.name; });

    const long long low = std::min(first.value, last.value);
    const long long high = std::max(first.value, last.value);
    for (long long k = low; k <= high; ++k)
    {
        std::map<std::string, std::string> aliases;
        if (!src.empty())
        {
            const long long index = last.value < first.value ? first.value + last.value - k : k;
            aliases[src] = AliasValue(index, letterRange, first.upper);
        }
        for (const FurtherAlias& alias : further)
            aliases[alias.name] = AliasValue(k + alias.offset, alias.letter, alias.upper);

        bool anyItem = false;
        for (const Node* item = replace.first_node("item"); item != nullptr;
             item = item->next_sibling("item"))
        {
            if (!xml_tools::IsElement(*item))
                continue;
            anyItem = true;
            for (int n = 1;; ++n)
            {
                const std::string srcName = PreprocessNumberedName("src", n);
                const Attribute* itemSrc = FindOwn(*item, srcName);
                if (n >= 2 && itemSrc == nullptr)
                    break;
                const std::string destName = PreprocessNumberedName("dest", n);
                const Attribute* itemDest = FindOwn(*item, destName);
                CheckRequiredAttribute(itemSrc, kUIBuilderUtilsSource, __LINE__, srcName, "");
                CheckRequiredAttribute(itemDest, kUIBuilderUtilsSource, __LINE__, destName, "");
                aliases[xml_tools::ValueOf(*itemSrc)] =
                    ResolveConstants(xml_tools::ValueOf(*itemDest), aliases);
            }
            GetLogger().Log("gui", CLog::Notice,
                            "[XML] Array - Duplicate node - Item - Add one duplicate. Src = ",
                            xml_tools::ValueOf(*FindOwn(*item, "src")),
                            " Dest = ", xml_tools::ValueOf(*FindOwn(*item, "dest")));
            passes.push_back({aliases, &group});
        }
        if (!anyItem)
        {
            GetLogger().Log("gui", CLog::Notice,
                            "[XML] Array - Duplicate node - No item - Add one duplicate. Src = ", src,
                            " Dest = ", k);
            passes.push_back({aliases, &group});
        }
    }
}

} // namespace

void PreprocessXmlNode(const Node& node, SShared& context, const std::string& elementName,
                       const ElementHandler& handler, unsigned flags)
{
    if (HasChildNamed(node, "replace") || HasChildNamed(node, "group"))
    {
        if ((flags & kForbidArrays) != 0)
            ThrowCException(
                "<array> and <replace> nodes are not supported in this context. Use <for> instead.",
                {kUIBuilderUtilsSource});
        if (HasChildNamed(node, "for"))
            ThrowCException("Can't mix <for> and <replace> inside the same node", {kUIBuilderUtilsSource});
        ExpandAliasMaps(node, context, elementName, handler, (flags & kPublishNumbers) != 0);
        return;
    }

    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (!xml_tools::IsElement(*child))
            continue;
        const std::string name = xml_tools::NameOf(*child);
        if (name == "if")
            ExpandIf(*child, context, elementName, handler, flags);
        else if (name == "for")
            ExpandFor(*child, node, context, elementName, handler, flags);
        else if (name == "with")
            ExpandWith(*child, context, elementName, handler, flags);
        else if (name == "array")
        {
            if ((flags & kForbidArrays) != 0)
                ThrowCException(
                    "<array> and <replace> nodes are not supported in this context. Use <for> instead.",
                    {kUIBuilderUtilsSource});
            const auto probe = StartProbe(*child, node, flags);
            ExpandAliasMaps(*child, context, elementName, handler, (flags & kPublishNumbers) != 0);
        }
        else if (elementName.empty() || elementName == name)
            handler(*child);
    }
}

void PreprocessXmlNodeWith(const Node& node, SShared& context, const ElementHandler& handler, unsigned flags)
{
    PreprocessXmlNode(node, context, std::string(), handler, flags);
}

std::vector<AliasMap> ReplaceNodeGetListOfAliasMap(const Node& node, const SShared& context)
{
    std::vector<const Node*> groups{&node};
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (!xml_tools::IsElement(*child))
            continue;
        if (xml_tools::NameOf(*child) == "group")
            groups.push_back(child);
        else if (groups.size() > 1)
            ThrowCException(
                "Group failed in " + xml_tools::NameOf(node) +
                    ": as soon as there is a group, we cant have different children - move it to a "
                    "group wihtout replace",
                {kGroupSource, 89});
    }

    std::vector<AliasMap> passes;
    for (const Node* group : groups)
    {
        if (!HasChildNamed(*group, "replace"))
        {
            passes.push_back({{}, group});
            continue;
        }
        for (const Node* replace = group->first_node("replace"); replace != nullptr;
             replace = replace->next_sibling("replace"))
            if (xml_tools::IsElement(*replace))
                AppendReplacePasses(*replace, *group, context.mNumericConstants, passes);
    }
    GetLogger().Log("gui", CLog::Notice, "[XML] Array - Duplicate node ", passes.size(), " times.");
    return passes;
}

void ApplyAliasMap(const std::map<std::string, std::string>& aliases, TextConstants& textConstants)
{
    for (const auto& [name, text] : aliases)
    {
        const auto found = textConstants.find(name);
        if (found == textConstants.end())
            ThrowCException("Constants " + name + " has not be defined in constants",
                            {kUIBuilderUtilsSource});
        found->second = ResolveConstants(text, textConstants);
    }
}

void ExpandAliasMaps(const Node& node, SShared& context, const std::string& elementName,
                     const ElementHandler& handler, bool publishNumbers)
{
    for (const AliasMap& pass : ReplaceNodeGetListOfAliasMap(node, context))
    {
        ApplyAliasMap(pass.mAliases, context.mTextConstants);
        if (publishNumbers)
            for (const auto& [name, text] : pass.mAliases)
            {
                // Only a text that is wholly a decimal number is published.
                std::size_t used = 0;
                try
                {
                    const double value = Velkaro::NumberText::StrictDouble(text, &used);
                    if (used == text.size())
                        context.mNumericConstants[name] = value;
                }
                catch (const std::exception&)
                {
                }
            }
        for (const Node* child = pass.mElement->first_node(); child != nullptr; child = child->next_sibling())
        {
            if (!xml_tools::IsElement(*child))
                continue;
            const std::string name = xml_tools::NameOf(*child);
            if (name == "replace")
                continue;
            if (elementName.empty() || elementName == name)
                handler(*child);
        }
    }
}

} // namespace UIBuilderUtils
