// The walk over a parameter list: parameters, repeated blocks of parameters
// under generated names, and included files.
#include "wrapperlib/src/contents/ContentLoader.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlNodeIterator.h"
#include "basictools/xml/XmlTools.h"
#include "wrapperlib/src/contents/ContentValueReaders.h"

#include <cmath>
#include <limits>

namespace Velkaro::WrapperLib
{

namespace
{

// Compares against the ASCII range, so the result doesn't depend on the locale and a negative char
// needs no cast, as std::isdigit would.
bool IsBlockDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A parameter contents files no longer need to declare; one that still does
// is read as any other, with this warning.
constexpr const char* kDeprecatedPluginEnabled =
    "Deprecated mandatory parameter PluginEnabled found in xml parameters file, consider removing it.";

} // namespace

// Replaces each "IDX_" token and the block name after it with the instance number that follows
// that name in context, plus offset. With text "Env IDX_Osc", context "Osc2_Env1" and offset 0,
// the name is "Osc", the digits after it are "2", and the result is "Env 2". An offset of -1 would
// give "Env 1". A name that context doesn't hold with a number throws.
std::string ContentLoader::ResolveBlockIndices(const std::string& text, const std::string& context,
                                               int32_t offset)
{
    static const std::string token = "IDX_";
    if (text.size() < 4 || text.find(token) == std::string::npos)
        return text;

    std::string result = text;
    std::size_t position = result.find(token);
    while (position != std::string::npos)
    {
        const std::size_t nameStart = position + token.size();
        // The block name ends at the next underscore or space, so "IDX_Osc_Level" asks for Osc and
        // becomes "2_Level" inside Osc2. With neither, it runs to the end of the text.
        std::size_t nameEnd = result.find_first_of("_ ", nameStart);
        // Two tokens may touch. In "IDX_OscIDX_Env" the next underscore belongs to the second
        // token, and without this bound the first name would be read as "OscIDX".
        const std::size_t nextToken = result.find(token, nameStart);
        if (nextToken != std::string::npos && (nameEnd == std::string::npos || nextToken < nameEnd))
            nameEnd = nextToken;
        if (nameEnd == std::string::npos)
            nameEnd = result.size();
        const std::string blockName = result.substr(nameStart, nameEnd - nameStart);
        if (blockName.empty())
            ThrowCException("Empty block name in '" + text + "' for parameter " + context,
                            {ContentLoader::kSource});

        // The first occurrence followed by a digit: a block with
        // underscore="0" joins its instances without a separator
        // ("Osc1Env2_Level"), so the name is not required to start a
        // component.
        std::size_t found = context.find(blockName);
        // An occurrence without a digit after it is passed over: in "OscMix_Osc2" the search for
        // Osc skips "OscMix" and stops at "Osc2".
        while (found != std::string::npos)
        {
            const std::size_t after = found + blockName.size();
            if (after < context.size() && IsBlockDigit(context[after]))
                break;
            found = context.find(blockName, after);
        }
        // A block with a single instance gets no generated number in its prefix, so a token naming
        // such a block ends here unless its name is followed by a digit some other way.
        if (found == std::string::npos)
            ThrowCException("Couldn't find idx in block " + blockName + " for parameter " + context,
                            {ContentLoader::kSource});
        std::size_t digitsEnd = found + blockName.size();
        // Takes the whole run of digits, so "Osc12" gives 12 and not 1.
        while (digitsEnd < context.size() && IsBlockDigit(context[digitsEnd]))
            ++digitsEnd;
        const std::string digits =
            context.substr(found + blockName.size(), digitsEnd - found - blockName.size());
        int64_t number = 0;
        try
        {
            std::size_t used = 0;
            // The digits are known to be non-empty, but a run too long for an int makes std::stoi
            // throw. The catch turns that into an error that names the parameter.
            number = std::stoi(digits, &used);
        }
        catch (const std::exception&)
        {
            ThrowCException("Bad block index for parameter " + context + ": " + digits,
                            {ContentLoader::kSource});
        }
        // number is 64 bits wide, so adding the offset can't overflow.
        const std::string replacement = std::to_string(number + offset);
        result.replace(position, token.size() + blockName.size(), replacement);
        // Resumes after the inserted number, at a position that is already up to date with the
        // changed length of result.
        position = result.find(token, position + replacement.size());
    }
    return result;
}

// Returns a copy of the item names of a declared list, for use as instance names. The list must
// already be in mItemLists.
std::vector<std::string> ContentLoader::FindBlockNameList(const std::string& blockName, int64_t count,
                                                          const std::string& listName) const
{
    const ItemList* list = FindItemList(listName);
    if (list == nullptr)
        ThrowCException("can't find item_list " + listName + " for block " + blockName,
                        {ContentLoader::kSource});
    // The sizes must match exactly, neither shorter nor longer. This lets ReadAndInsertParamsTags
    // index the names by instance number without a bounds check.
    if (static_cast<int64_t>(list->mItemNames.size()) != count)
        ThrowCException("item_list " + listName + " has " + std::to_string(list->mItemNames.size()) +
                            " values but block " + blockName + " expects " + std::to_string(count),
                        {ContentLoader::kSource});
    return list->mItemNames;
}

namespace
{

// nbblock: an expression whose whole part is the instance count.
int32_t BlockInstanceCount(double value, const std::string& blockName)
{
    // Checked before the cast, because converting a NaN or an out-of-range double to int32_t is
    // undefined. The bounds apply to the whole part, so 2147483647.5 still passes.
    if (!std::isfinite(value) ||
        std::trunc(value) > static_cast<double>(std::numeric_limits<int32_t>::max()) ||
        std::trunc(value) < static_cast<double>(std::numeric_limits<int32_t>::min()))
        ThrowCException("Bad nbblock in block " + blockName + ": " + std::to_string(value),
                        {ContentLoader::kSource});
    const auto count = static_cast<int32_t>(std::trunc(value));
    // Tested after truncation: -0.5 becomes 0 and gives an empty block, while -1 is refused.
    // Likewise 2.9 gives two instances.
    if (count < 0)
        ThrowCException("Bad nbblock in block " + blockName + ": " + std::to_string(count),
                        {ContentLoader::kSource});
    return count;
}

} // namespace

// Counts the parameters below element and records the total for it in helper.mPreCounts. A block's
// entry is the size of one instance; the repetition is applied by its parent. A list with 2
// parameters and a block of 4 with nbblock 3 records 4 for the block and 2 + 3 * 4 = 14 for the
// list. It has to run before ReadAndInsertParamsTags with the same helper, which takes the
// instance sizes from this map.
uint64_t ContentLoader::CountParamsTags(const xml_tools::Node& element, ParametersParsingHelper& helper)
{
    uint64_t total = 0;
    for (xml_tools::XmlNodeIterator block(&element, "block"); block; ++block)
    {
        const xml_tools::Attribute* nbblock = block->first_attribute("nbblock");
        UIBuilderUtils::CheckRequiredAttribute(nbblock, ContentLoader::kSource, __LINE__, "nbblock", "");
        const int32_t count = BlockInstanceCount(Evaluate(xml_tools::ValueOr(nbblock)),
                                                 xml_tools::ValueOr(block->first_attribute("name")));
        total += static_cast<uint64_t>(count) * CountParamsTags(*block, helper);
    }
    for (xml_tools::XmlNodeIterator param(&element, "param"); param; ++param)
        ++total;
    for (xml_tools::XmlNodeIterator include(&element, "xmlfile_parameters"); include; ++include)
    {
        const xml_tools::Node& root = GetIncludedDocument(*include);
        // Asks for the constants alone and does so before counting, since the included file's own
        // nbblock expressions may use them.
        ReadIncludedDeclarations(root, true);
        total += CountParamsTags(root, helper);
    }
    // Keyed by node address, so the later walk must go over the same parsed tree. Included
    // parameters are part of the total, and so of the size of a block instance that includes them.
    helper.mPreCounts[&element] = total;
    return total;
}

// Walks the children in document order and adds their descriptors depth first, so a block's first
// instance is complete before its second begins. context carries the prefixes built by the
// enclosing blocks, and runningId is both read and moved on for the caller.
void ContentLoader::ReadAndInsertParamsTags(const xml_tools::Node& element, ParametersParsingHelper& helper,
                                            uint32_t& runningId, const ParamTagContext& context)
{
    GetLogger().Log("description", CLog::Info, "ReadAndInsertParamsTags ", xml_tools::NameOf(element),
                    ", inBlockNodeName:", context.mNamePrefix);
    // Taken before the loop moves runningId, so the checks made for this list share one base: a
    // list entered with runningId 9 has base 10.
    const uint32_t listBase = runningId + 1;
    // The separator is set by the enclosing block and not by the one being joined: underscore="0"
    // on Osc gives "Osc1Env2" for a nested Env.
    const std::string separator = context.mSeparator ? "_" : "";
    const std::string displaySeparator = context.mSeparator ? " " : "";

    for (xml_tools::XmlNodeIterator child(&element, ""); child; ++child)
    {
        const std::string childName = xml_tools::NameOf(*child);
        if (childName == "param")
        {
            ParamDescriptor descriptor;
            ReadParamTag(descriptor, *child, helper.mHostVisible, context, helper.mMainProcessorName,
                         helper.mAllowAssignableInternalParam, helper.mMidiAssignableByDefault);
            if (descriptor.mName == "PluginEnabled")
                GetLogger().Log("description", CLog::Warning, kDeprecatedPluginEnabled);
            // Needs the name that ReadParamTag has just filled in, for its errors.
            runningId = CheckParamId(*child, descriptor.mName, runningId, listBase);
            // The hook must see the descriptor before the next line moves from it.
            helper.OnParameterRead(descriptor, *child);
            helper.AddDescriptor(std::move(descriptor), false);
        }
        else if (childName == "block")
        {
            const xml_tools::Attribute* nameAttribute = child->first_attribute("name");
            UIBuilderUtils::CheckRequiredAttribute(nameAttribute, ContentLoader::kSource, __LINE__, "name",
                                                   "");
            const std::string blockName = xml_tools::ValueOr(nameAttribute);
            const xml_tools::Attribute* displayAttribute = child->first_attribute("display_name");
            // Only the check is wanted here. The result is dropped, and runningId moves on after
            // each instance below.
            CheckParamId(*child, blockName, runningId, listBase);

            const xml_tools::Attribute* nbblock = child->first_attribute("nbblock");
            UIBuilderUtils::CheckRequiredAttribute(nbblock, ContentLoader::kSource, __LINE__, "nbblock", "");
            const int32_t count = BlockInstanceCount(Evaluate(xml_tools::ValueOr(nbblock)), blockName);
            uint64_t first = 1;
            if (const xml_tools::Attribute* firstBlock = child->first_attribute("firstblock"))
                first = std::stoul(xml_tools::ValueOr(firstBlock));

            // Starts from fresh settings, so a nested block without an "underscore" attribute
            // joins with "_" again even inside a block that turned it off.
            ParamTagContext inner;
            inner.mSeparator = true;
            if (const xml_tools::Attribute* underscore = child->first_attribute("underscore"))
                inner.mSeparator = xml_tools::GetBool(underscore, blockName);
            inner.mKeepProcessorName = false;
            if (const xml_tools::Attribute* keep = child->first_attribute("block_procname_no_prefix"))
                inner.mKeepProcessorName = xml_tools::GetBool(keep, blockName);

            std::vector<std::string> names;
            std::vector<std::string> displayNames;
            const xml_tools::Attribute* nameList = child->first_attribute("name_list");
            if (nameList != nullptr)
                names = FindBlockNameList(blockName, count, xml_tools::ValueOr(nameList));
            const xml_tools::Attribute* displayList = child->first_attribute("display_name_list");
            if (displayList != nullptr)
                displayNames = FindBlockNameList(blockName, count, xml_tools::ValueOr(displayList));
            const std::string procBase = xml_tools::ValueOr(child->first_attribute("block_procname"));

            // The size of one instance, as recorded by CountParamsTags. A block without an entry
            // counts as 0, which would leave runningId where it is.
            const auto perInstance = helper.mPreCounts.find(child.Get());
            const uint64_t instanceCount = perInstance != helper.mPreCounts.end() ? perInstance->second : 0;
            for (int32_t p = 0; p < count; ++p)
            {
                // The "block1_name" style attributes count from 1 whatever "firstblock" says.
                const int32_t k = p + 1;
                // With two instances and firstblock="3" the numbers are 3 and 4. A lone instance
                // has none, so its name stays "Osc" rather than "Osc1".
                const std::string number =
                    count == 1 ? std::string() : std::to_string(first + static_cast<uint64_t>(p));
                std::string instanceName;
                // The instance's own attribute wins over the name list, and the list wins over the
                // numbered block name.
                if (const xml_tools::Attribute* own =
                        child->first_attribute(("block" + std::to_string(k) + "_name").c_str()))
                    instanceName = xml_tools::ValueOr(own);
                else if (nameList != nullptr)
                    instanceName = names[static_cast<std::size_t>(p)];
                else
                    instanceName = blockName + number;

                inner.mNamePrefix = context.mNamePrefix.empty()
                                        ? instanceName
                                        : context.mNamePrefix + separator + instanceName;

                std::string instanceDisplay;
                if (const xml_tools::Attribute* own =
                        child->first_attribute(("block" + std::to_string(k) + "_displayname").c_str()))
                {
                    // The prefix already includes this instance, so a token can refer to this
                    // block or to one around it. The name prefix must therefore be set first.
                    instanceDisplay = ResolveBlockIndices(xml_tools::ValueOr(own), inner.mNamePrefix, 0);
                }
                else if (displayList != nullptr)
                {
                    instanceDisplay = displayNames[static_cast<std::size_t>(p)];
                }
                else if (displayAttribute != nullptr)
                {
                    instanceDisplay =
                        ResolveBlockIndices(xml_tools::ValueOr(displayAttribute), inner.mNamePrefix, 0);
                    // An empty display name stays empty; the number alone would otherwise become
                    // the prefix.
                    if (!instanceDisplay.empty())
                        instanceDisplay += number;
                }
                else
                {
                    instanceDisplay = instanceName;
                }
                inner.mDisplayNamePrefix =
                    context.mDisplayNamePrefix.empty()
                        ? instanceDisplay
                        : context.mDisplayNamePrefix + displaySeparator + instanceDisplay;
                // Uses the same number as the name: block_procname="osc" with two instances gives
                // "osc1" and "osc2".
                inner.mProcessorNamePrefix =
                    (context.mProcessorNamePrefix.empty() ? std::string()
                                                          : context.mProcessorNamePrefix + separator) +
                    (procBase.empty() ? std::string() : procBase + number);

                // Each instance counts its "paramid"s from its own first
                // parameter; the list moves on by the instance's size.
                uint32_t instanceId = runningId;
                ReadAndInsertParamsTags(*child, helper, instanceId, inner);
                // With runningId at 10 and 4 parameters per instance, the instances start from 10,
                // 14 and 18, however far instanceId went inside them.
                runningId += static_cast<uint32_t>(instanceCount);
            }
        }
        else if (childName == "xmlfile_parameters")
        {
            const xml_tools::Node& root = GetIncludedDocument(*child);
            // Now reads the declarations beyond the constants too, before the walk reaches
            // parameters that may refer to them.
            ReadIncludedDeclarations(root, false);
            // The including list's running id is kept: the ids of the
            // included parameters are their own list's.
            uint32_t includedId = runningId;
            // The default context drops the prefixes of the enclosing blocks, so an included list
            // starts its names afresh.
            ReadAndInsertParamsTags(root, helper, includedId, ParamTagContext{});
        }
        else if (childName == "constants" || childName == "item_list" || childName == "mapping-table")
        {
        }
        else
        {
            // An unknown element stops the read, so a misspelt tag can't silently lose its
            // parameters.
            ThrowCException("Node not enabled " + childName + " under parent " + xml_tools::NameOf(element),
                            {ContentLoader::kSource});
        }
    }
}

} // namespace Velkaro::WrapperLib
