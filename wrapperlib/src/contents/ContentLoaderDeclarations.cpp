// The declarations of a contents file: constants, item lists, mapping tables,
// and the value mapping read from a parameter's attributes.
#include "wrapperlib/src/contents/ContentLoader.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "basictools/math/mapping/NamedPotardMapping.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/math/mapping/TablePotardMapping.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlNodeIterator.h"
#include "basictools/xml/XmlTools.h"
#include "wrapperlib/interfaces/ExpressionEvaluator.h"
#include "wrapperlib/src/contents/ContentValueReaders.h"
#include "wrapperlib/src/params/CheckLog.h"

#include <cmath>
#include <stdexcept>

namespace Velkaro::WrapperLib
{

namespace
{

// More items than any list a musician can browse: a range beyond it is a
// typing error in the file, refused before it allocates.
constexpr double kMaxRangeItems = 100000.0;

// An item's engine value crosses to the processor as a whole number.
constexpr const char* kNonIntDiscreteValue =
    " uses a non int discrete value, the items should be mapped to int values for the processor";

// The value an item after the list's last one takes; a last value at the top
// of the int range wraps instead of overflowing.
int32_t NextItemCounter(const ItemList& list)
{
    // Continues from the last value, not the largest: a list ending in 7 goes on at 8, and one
    // holding 5 then 2 goes on at 3. An empty list starts at 0.
    if (list.mProcessorValues.empty())
        return 0;
    return static_cast<int32_t>(static_cast<int64_t>(list.mProcessorValues.back()) + 1);
}

} // namespace

// Sees the numeric constants read so far, so a constant has to be declared before an expression
// uses it.
double ContentLoader::Evaluate(const std::string& text) const
{
    ExpressionEvaluator evaluator(text);
    return evaluator.evaluate(mNumericConstants);
}

bool ContentLoader::ConstantNameOverlaps(const std::string& a, const std::string& b)
{
    // Equal names overlap too, and an empty name overlaps with everything. "Osc" conflicts with
    // "OscCount", while "OscA" and "OscB" can stand together.
    return a.empty() || b.empty() || a.find(b) != std::string::npos || b.find(a) != std::string::npos;
}

// Stops at the first "constants" element; later ones among the siblings are not read. Having none
// is fine and gives true. Only an unknown kind of child gives false, whereas bad names and
// conflicts throw. Constants added before a failure stay in the tables.
bool ContentLoader::ParseConstants(const xml_tools::Node* firstChild)
{
    const xml_tools::Node* constants = firstChild;
    while (constants != nullptr &&
           !(constants->type() == rapidxml::node_element && xml_tools::NameOf(*constants) == "constants"))
        constants = constants->next_sibling();
    if (constants == nullptr)
        return true;

    for (xml_tools::XmlNodeIterator child(constants, ""); child; ++child)
    {
        const xml_tools::Attribute* nameAttribute = child->first_attribute("name");
        UIBuilderUtils::CheckRequiredAttribute(nameAttribute, ContentLoader::kSource, __LINE__, "name", "");
        const std::string name = xml_tools::ValueOr(nameAttribute);
        // A leading digit or minus sign would make the name look like a number inside an
        // expression.
        if (name.empty() || name[0] == '-' || (name[0] >= '0' && name[0] <= '9'))
            ThrowCException("Constants can't begin with a '-' or a number: " + name,
                            {ContentLoader::kSource});

        const std::string kind = xml_tools::NameOf(*child);
        // Only the exact text "1" turns this on; "true" leaves it off.
        const bool skipIfExists = xml_tools::ValueOr(child->first_attribute("ignore-if-exists")) == "1";
        if (kind == "double")
        {
            // Skips before "value" is looked at, so the first declaration stands and the new value
            // is not even evaluated. Only the identical name is skipped: a name that merely
            // overlaps still goes on to the conflict check.
            if (skipIfExists && mNumericConstants.count(name) != 0)
                continue;
            const xml_tools::Attribute* value = child->first_attribute("value");
            UIBuilderUtils::CheckRequiredAttribute(value, ContentLoader::kSource, __LINE__, "value", "");
            // Evaluated before the constant is added, so it can build on earlier constants but not
            // on itself.
            const double number = Evaluate(xml_tools::ValueOr(value));
            // Also catches a plain redeclaration, since a name contains itself. The emplace below
            // therefore always inserts.
            for (const auto& [existing, unused] : mNumericConstants)
                if (ConstantNameOverlaps(name, existing))
                    ThrowCException("Conflict in constant names (one is a substring of the other): " + name +
                                        " vs " + existing + " ",
                                    {ContentLoader::kSource});
            mNumericConstants.emplace(name, number);
        }
        else if (kind == "string")
        {
            if (skipIfExists && mTextConstants.count(name) != 0)
                continue;
            const xml_tools::Attribute* value = child->first_attribute("value");
            UIBuilderUtils::CheckRequiredAttribute(value, ContentLoader::kSource, __LINE__, "value", "");
            // Compared with the other text constants only, so a text and a numeric constant may
            // share a name. The value is kept as written and is not evaluated.
            for (const auto& [existing, unused] : mTextConstants)
                if (ConstantNameOverlaps(name, existing))
                    ThrowCException("Conflict in constant names (one is a substring of the other): " + name +
                                        " vs " + existing + " ",
                                    {ContentLoader::kSource});
            mTextConstants.emplace(name, xml_tools::ValueOr(value));
        }
        else
        {
            // The loader's lines name the loader itself, whichever of its
            // sources writes them.
            LogCheck("gui", CLog::Error, "ContentLoader", __LINE__, "ParseConstants",
                     "[XML] Constants Node not supported in param xml: " + kind + " title = " + name);
            // Ends the read of the constants at once; the children after this one are not looked
            // at.
            return false;
        }
    }
    return true;
}

// Registers the named lists directly under root. With clear false they join those already known,
// which lets several files contribute to one set of names.
void ContentLoader::ReadItemLists(const xml_tools::Node* root, bool clear)
{
    // Forgets the names only. The map holds plain pointers, and the lists themselves were created
    // through the instrument's tables.
    if (clear)
        mItemLists.clear();
    for (xml_tools::XmlNodeIterator element(root, "item_list"); element; ++element)
    {
        const xml_tools::Attribute* nameAttribute = element->first_attribute("name");
        UIBuilderUtils::CheckRequiredAttribute(nameAttribute, ContentLoader::kSource, __LINE__, "name", "");
        const std::string name = xml_tools::ValueOr(nameAttribute);
        // Tested before the list is read, so a duplicate leaves no stray list in the tables.
        // Generated ranges keep their "__From..." keys in this same map.
        if (mItemLists.count(name) != 0)
            ThrowCException("Duplicated Item List name " + name, {ContentLoader::kSource});
        // The name is added only after the list has been read, so a list can refer to those above
        // it but not to itself. The stored pointer requires that adding more lists does not move
        // the existing ones.
        ItemList& list = ReadUnversionnedItemList(*element, name, false);
        mItemLists.emplace(name, &list);
    }
}

// Gives the list described by element's children. A lone "item_list" reference returns the named
// list itself, and a lone range returns one shared by its key; anything else builds a new list.
// The result may therefore be in use by several owners, and changing it would change it for them
// too.
ItemList& ContentLoader::ReadUnversionnedItemList(const xml_tools::Node& element, const std::string& owner,
                                                  bool processorValuesRequired)
{
    std::size_t childCount = 0;
    const xml_tools::Node* onlyChild = nullptr;
    for (xml_tools::XmlNodeIterator child(&element, ""); child; ++child)
    {
        ++childCount;
        onlyChild = child.Get();
    }

    // A reference on its own needs no copy. Next to other children, the same reference is appended
    // to a new list further down.
    if (childCount == 1 && xml_tools::NameOf(*onlyChild) == "item_list")
    {
        const xml_tools::Attribute* nameAttribute = onlyChild->first_attribute("name");
        UIBuilderUtils::CheckRequiredAttribute(nameAttribute, ContentLoader::kSource, __LINE__, "name", "");
        const std::string name = xml_tools::ValueOr(nameAttribute);
        const auto found = mItemLists.find(name);
        if (found == mItemLists.end())
            ThrowCException("Item List " + name + " not existing", {ContentLoader::kSource});
        return *found->second;
    }
    if (childCount == 1 && onlyChild->first_attribute("from") != nullptr)
    {
        // Starts at 0 because a range that stands alone has no items before it. What the call
        // leaves in the counter is not needed.
        int32_t counter = 0;
        return GetPrecomputedFromToList(nullptr, *onlyChild, owner, counter);
    }

    ItemList& list = GetInstrumentParamDesc().AddItemList();
    // Only a starting size: one range or nested list can add many items for a single child.
    list.mItemNames.reserve(childCount);
    list.mProcessorValues.reserve(childCount);
    // The value the next item takes if it gives none. Ranges and nested lists move it on as well.
    int32_t counter = 0;
    for (xml_tools::XmlNodeIterator child(&element, ""); child; ++child)
    {
        // A child that is neither "item" nor "item_list" adds nothing here.
        const std::string childName = xml_tools::NameOf(*child);
        if (childName == "item" && child->first_attribute("from") != nullptr)
        {
            // The range continues the numbering: after two plain items with values 0 and 1, a
            // newly generated range of three takes 2, 3 and 4, and the next item takes 5.
            GetPrecomputedFromToList(&list, *child, owner, counter);
        }
        else if (childName == "item")
        {
            const xml_tools::Attribute* textAttribute = child->first_attribute("text");
            UIBuilderUtils::CheckRequiredAttribute(textAttribute, ContentLoader::kSource, __LINE__, "text",
                                                   "");
            const std::string text = xml_tools::ValueOr(textAttribute);
            // Counts bytes rather than characters: 256 pass, 257 are refused.
            if (text.size() > static_cast<std::size_t>(kMaxItemLength))
                ThrowCException("Item too long " + text, {ContentLoader::kSource});
            list.mItemNames.push_back(text);

            const xml_tools::Attribute* valueAttribute = child->first_attribute("processorvalue");
            int32_t value = counter;
            if (valueAttribute != nullptr)
            {
                // One explicit value marks the whole list, which changes how the items after it
                // are treated when they give none.
                list.mImplicitProcessorValues = false;
                const double number = ContentValues::LeadingDouble(xml_tools::ValueOr(valueAttribute));
                // The value crosses to the processor as a single-precision
                // float: 16777217 would arrive as 16777216.
                const bool inRange =
                    std::isfinite(number) && number >= -2147483648.0 && number <= 2147483647.0;
                // Passes only if the number survives the trip through int and float unchanged: 2.5
                // comes back as 2 and is refused, as is 16777217.
                const bool whole = inRange && static_cast<double>(
                                                  static_cast<float>(static_cast<int32_t>(number))) == number;
                if (!whole)
                {
                    GetLogger().Log("description", CLog::Error, childName, kNonIntDiscreteValue);
                    ThrowCException(owner + kNonIntDiscreteValue, {"ReadUnversionnedItemList"});
                }
                value = static_cast<int32_t>(number);
            }
            else if (!list.mImplicitProcessorValues)
            {
                // Only logged: the item keeps the counter as its value and the read goes on,
                // unless the caller requires values.
                GetLogger().Log("description", CLog::Error,
                                "item uses item without specifying the value for the "
                                "processor\nIf you prefer to have automatic "
                                "values use just never set the processor value for any "
                                "of the items and values will be starting "
                                "at zero like an enumeration ");
            }
            list.mProcessorValues.push_back(value);
            // For a caller that needs explicit values, a list that mixes both styles is handled as
            // missing a required attribute. A list with no explicit value at all is accepted.
            if (processorValuesRequired && !list.mImplicitProcessorValues && valueAttribute == nullptr)
                UIBuilderUtils::CheckRequiredAttribute(nullptr, ContentLoader::kSource, __LINE__,
                                                       "processorvalue", "");
            // Moves by one whatever the explicit value was: after an item with processorvalue 10
            // read at counter 0, the counter is 1.
            ++counter;
        }
        else if (childName == "item_list")
        {
            if (child->first_attribute("version") != nullptr)
                ThrowCException(owner + ": can't have versionned item_list inside another item_list.",
                                {ContentLoader::kSource});
            const xml_tools::Attribute* nameAttribute = child->first_attribute("name");
            UIBuilderUtils::CheckRequiredAttribute(nameAttribute, ContentLoader::kSource, __LINE__, "name",
                                                   "");
            const std::string name = xml_tools::ValueOr(nameAttribute);
            const auto found = mItemLists.find(name);
            if (found == mItemLists.end())
                ThrowCException("Item List " + name + " not existing", {ContentLoader::kSource});
            // Copies into this list and leaves the named one as it was. The counter then follows
            // the last value taken over, so after a nested list ending in 7 the next item gets 8.
            list.Append(*found->second);
            counter = NextItemCounter(list);
        }
    }
    return list;
}

// Builds the items of a range, in one of two forms: "from" with "to", or "from" with "nb" and an
// optional "step". Without a target, the result is a list of its own, stored under a key made from
// its bounds and text so that later requests reuse it. With a target, the items are appended
// there. counter gives the first value and comes back as the one after the last.
ItemList& ContentLoader::GetPrecomputedFromToList(ItemList* target, const xml_tools::Node& element,
                                                  const std::string& owner, int32_t& counter)
{
    const xml_tools::Attribute* from = element.first_attribute("from");
    const xml_tools::Attribute* to = element.first_attribute("to");
    const xml_tools::Attribute* nb = element.first_attribute("nb");
    const xml_tools::Attribute* step = element.first_attribute("step");
    const std::string text = xml_tools::ValueOr(element.first_attribute("text"));
    // Both callers test for "from" first, so getting here without it is an error in the code, not
    // in the file.
    if (from == nullptr)
        ThrowCException("Internal error in GetPrecomputedFromToList.", {ContentLoader::kSource});
    // Refused before the cache is asked: a range without an end would
    // otherwise take whichever list is named by its text alone.
    if (to == nullptr && nb == nullptr)
        ThrowCException(owner + ": 'from' requires 'to' or 'nb'.", {ContentLoader::kSource});

    std::string key;
    int32_t first = 0;
    int32_t last = 0;
    double start = 0.0;
    double increment = 1.0;
    uint64_t count = 0;
    bool whole = false;
    if (to != nullptr)
    {
        if (nb != nullptr)
            ThrowCException(owner + ": 'to' and 'nb' are mutually exclusive.", {ContentLoader::kSource});
        if (step != nullptr)
            ThrowCException(owner + ": 'to' and 'step' can't be used together. Use 'step' and 'nb' instead.",
                            {ContentLoader::kSource});
        first = ContentValues::CheckedInt32(Evaluate(xml_tools::ValueOr(from)), owner + ": 'from'");
        last = ContentValues::CheckedInt32(Evaluate(xml_tools::ValueOr(to)), owner + ": 'to'");
        // Computed in double, because subtracting two extreme ints could overflow. The 1 counts
        // both ends: 0 to 99999 is 100000 items and passes, 0 to 100000 doesn't.
        if (std::fabs(static_cast<double>(last) - first) + 1.0 > kMaxRangeItems)
            ThrowCException(owner + ": range of items too large.", {ContentLoader::kSource});
        // With from 1, to 3 and the text "Ch" the full key is "__From1_To3_Ch".
        key = "__From" + std::to_string(first) + "_To" + std::to_string(last);
    }
    else
    {
        // The start is narrowed to float while the step stays a double.
        start = static_cast<float>(Evaluate(xml_tools::ValueOr(from)));
        increment = step != nullptr ? Evaluate(xml_tools::ValueOr(step)) : 1.0;
        const double number = Evaluate(xml_tools::ValueOr(nb));
        // A count that is not a finite, non-negative, modest number never
        // becomes a size.
        if (!std::isfinite(start) || !std::isfinite(increment) || !std::isfinite(number) || number < 0.0 ||
            number > kMaxRangeItems)
            ThrowCException(owner +
                                ": 'from', 'step' and 'nb' must give a finite range of at most 100000 items.",
                            {ContentLoader::kSource});
        // The fraction is dropped, so nb 3.7 gives three items and 0 gives an empty range.
        count = static_cast<uint64_t>(number);
        // True only if start and step are whole and small enough for the int32_t casts in the key
        // just below.
        whole = std::trunc(start) == start && std::trunc(increment) == increment &&
                std::fabs(start) < 2147483648.0 && std::fabs(increment) < 2147483648.0;
        if (whole)
        {
            key = "__From" + std::to_string(static_cast<int32_t>(start)) + "_Step" +
                  std::to_string(static_cast<int32_t>(increment)) + "_Nb" +
                  std::to_string(static_cast<int32_t>(count));
        }
        else
        {
            // Written with a point whatever the host's numeric locale, so a
            // range keeps one name in every host.
            key = "__From" + Velkaro::NumberText::Fixed(start, 6) + "_Step" +
                  Velkaro::NumberText::Fixed(static_cast<double>(static_cast<float>(increment)), 6) + "_Nb" +
                  std::to_string(count);
        }
    }
    if (!text.empty())
        key += "_" + text;

    // A known range is reused even when a target is given: its items are copied into the target
    // instead of being generated again.
    if (const auto found = mItemLists.find(key); found != mItemLists.end())
    {
        ItemList* result = found->second;
        if (target != nullptr)
        {
            target->Append(*result);
            result = target;
        }
        // With a target, result is now the target itself, so the counter follows everything it
        // holds.
        counter = NextItemCounter(*result);
        return *result;
    }

    ItemList* result = target;
    if (result == nullptr)
    {
        result = &GetInstrumentParamDesc().AddItemList();
        // Only a range that stands alone is stored. Items written into a target sit among others,
        // and that list could not serve as the range.
        mItemLists.emplace(key, result);
    }
    const xml_tools::Attribute* firstValue = element.first_attribute("first-processor-value");
    // "first-processor-value" replaces the caller's counter: with 10 and three items the values
    // are 10, 11 and 12, and the counter returns as 13.
    const int64_t base =
        firstValue != nullptr ? ContentValues::LeadingInt(xml_tools::ValueOr(firstValue)) : counter;

    int64_t generated = 0;
    if (to != nullptr)
    {
        // The range may run down: from 3 to 1 gives the items 3, 2 and 1, while their values still
        // rise.
        const int64_t direction = last >= first ? 1 : -1;
        // The test sits after the item is added, so both ends are included and equal bounds give
        // one item. The 64-bit index can step past the int range without overflowing.
        for (int64_t i = first;; i += direction)
        {
            result->mItemNames.push_back(text + std::to_string(i));
            result->mProcessorValues.push_back(static_cast<int32_t>(base + generated));
            ++generated;
            if (i == last)
                break;
        }
    }
    else
    {
        // Sums in double and narrows only the number shown, so the narrowing doesn't build up from
        // item to item. From 0 with step 0.5 and nb 3, x takes 0, 0.5 and 1.
        double x = start;
        for (uint64_t k = 0; k < count; ++k)
        {
            const double shown = whole ? std::trunc(x) : x;
            const std::string number =
                Velkaro::NumberText::General(static_cast<double>(static_cast<float>(shown)), 6);
            result->mItemNames.push_back(text + number);
            result->mProcessorValues.push_back(static_cast<int32_t>(base + generated));
            ++generated;
            x += increment;
        }
    }
    counter = static_cast<int32_t>(base + generated);
    return *result;
}

// Registers every "mapping-table" among the given node and its siblings. The curves go to the
// shared PotardMappingUtils, where ReadParamMapping looks them up by name, so this has to run
// before the parameters that use them.
void ContentLoader::ReadMappingTables(const xml_tools::Node* firstChild)
{
    for (const xml_tools::Node* node = firstChild; node != nullptr; node = node->next_sibling())
    {
        if (node->type() != rapidxml::node_element || xml_tools::NameOf(*node) != "mapping-table")
            continue;
        const xml_tools::Attribute* nameAttribute = node->first_attribute("name");
        UIBuilderUtils::CheckRequiredAttribute(nameAttribute, ContentLoader::kSource, __LINE__, "name", "");
        const xml_tools::Attribute* valuesAttribute = node->first_attribute("values");
        UIBuilderUtils::CheckRequiredAttribute(valuesAttribute, ContentLoader::kSource, __LINE__, "values",
                                               "");
        const std::string name = xml_tools::ValueOr(nameAttribute);
        const std::string values = xml_tools::ValueOr(valuesAttribute);

        std::vector<float> table;
        std::size_t position = 0;
        while (position < values.size())
        {
            const char c = values[position];
            // Skipping 'f' along with the separators allows values written as float literals:
            // "0.5f, 1.0f" gives 0.5 and 1.
            if (c == 'f' || c == ',' || c == ' ' || c == '\t')
            {
                ++position;
                continue;
            }
            std::size_t consumed = 0;
            const double value =
                ContentValues::LeadingDouble(std::string_view(values).substr(position), &consumed);
            // Nothing consumed means no number starts here. Without the throw, position would stay
            // put and the loop would not end.
            if (consumed == 0)
                ThrowCException("mapping-table '" + name +
                                    "': Can't convert value to float: " + values.substr(position),
                                {ContentLoader::kSource});
            table.push_back(static_cast<float>(value));
            position += consumed;
        }
        // The registry takes ownership of the curve; nothing here keeps a pointer to it.
        MappingTools::PotardMappingUtils::RegisterTableMapping(
            name, std::make_unique<MappingTools::TablePotardMapping>(std::move(table)));
    }
}

// Takes the curve either from a registered table, which brings its own range, or from a named
// mapping with a minimum and a maximum. The result points at the curve without owning it.
std::optional<MappingTools::ParamMapping> ContentLoader::ReadParamMapping(const xml_tools::Node& element,
                                                                          const std::string& context)
{
    const xml_tools::Attribute* mapping = element.first_attribute("mapping");
    const xml_tools::Attribute* minimum = element.first_attribute("mapping-min");
    const xml_tools::Attribute* maximum = element.first_attribute("mapping-max");
    const xml_tools::Attribute* precision = element.first_attribute("mapping-precision");
    const xml_tools::Attribute* fineTune = element.first_attribute("mapping-precision-finetune");
    const xml_tools::Attribute* flipped = element.first_attribute("mapping-flipped");
    const xml_tools::Attribute* table = element.first_attribute("mapping-table");
    // The precision and flip attributes alone don't make a mapping; without one of these four they
    // are ignored.
    if (mapping == nullptr && minimum == nullptr && maximum == nullptr && table == nullptr)
        return std::nullopt;
    if (table != nullptr && (mapping != nullptr || minimum != nullptr || maximum != nullptr))
        ThrowCException("mapping-table is not compatible with mapping, mapping-min, and mapping-max.",
                        {ContentLoader::kSource});

    MappingTools::ParamMapping result;
    if (table != nullptr)
    {
        const std::string name = xml_tools::ValueOr(table);
        const MappingTools::TablePotardMapping* curve =
            MappingTools::PotardMappingUtils::FindTableMapping(name);
        if (curve == nullptr)
            ThrowCException("mapping-table '" + name + "' not found.", {ContentLoader::kSource});
        result.mMapping = curve;
        // The ends are the first and last values, not the smallest and largest: a table of 1, 0.5
        // and 0 gives a minimum of 1 and a maximum of 0.
        result.mMin = curve->GetTable().front();
        result.mMax = curve->GetTable()[curve->GetValueCount() - 1];
    }
    else
    {
        // Giving only the bounds is enough for a straight mapping.
        const std::string tag = mapping != nullptr ? xml_tools::ValueOr(mapping) : std::string("linear");
        result.mMapping = MappingTools::PotardMappingUtils::GetNamedMapping(tag);
        if (result.mMapping->HasOwnRange())
        {
            // Such a mapping ignores "mapping-min" and "mapping-max" even when the element gives
            // them.
            result.mMin = 0.0f;
            result.mMax = 0.0f;
        }
        else
        {
            // Both bounds are needed here, so an element with "mapping-min" alone is reported with
            // its context.
            UIBuilderUtils::CheckRequiredAttribute(minimum, ContentLoader::kSource, __LINE__, "mapping-min",
                                                   context);
            UIBuilderUtils::CheckRequiredAttribute(maximum, ContentLoader::kSource, __LINE__, "mapping-max",
                                                   context);
            result.mMin = static_cast<float>(ContentValues::LeadingDouble(xml_tools::ValueOr(minimum)));
            result.mMax = static_cast<float>(ContentValues::LeadingDouble(xml_tools::ValueOr(maximum)));
        }
    }
    if (precision != nullptr)
    {
        result.mSteps = ContentValues::LeadingInt(xml_tools::ValueOr(precision));
        // Fine steps follow the normal ones unless given: precision 100 with finetune 1000 gives
        // 100 and 1000, while a finetune of -1 counts as not given and leaves 100 for both.
        result.mFineSteps = result.mSteps;
        if (fineTune != nullptr)
        {
            const int32_t fine = ContentValues::LeadingInt(xml_tools::ValueOr(fineTune));
            if (fine != -1)
                result.mFineSteps = fine;
        }
    }
    else
    {
        // Without "mapping-precision" both become -1, and a finetune value given alone has no
        // effect.
        result.mSteps = -1;
        result.mFineSteps = -1;
    }
    // The null test comes first, so a missing attribute means not inverted and GetBool runs only
    // on a real one.
    result.mInverted = flipped != nullptr && xml_tools::GetBool(flipped, xml_tools::NameOf(element));
    return result;
}

} // namespace Velkaro::WrapperLib
