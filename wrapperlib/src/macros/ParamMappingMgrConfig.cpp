// Reading the mapping file and finding each slot's macros and mappable
// parameters in its descriptors.
#include "wrapperlib/src/macros/ParamMappingMgr.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "basictools/StringUtils.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "wrapperlib/interfaces/ExpressionEvaluator.h"
#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/ReservedParamNames.h"

namespace Velkaro::WrapperLib
{

namespace
{

constexpr const char* kMappingFileName = "mapping.pref.xml";

// The node type is tested first, so text, comment and other non-element nodes never match,
// whatever name they carry.
bool IsElementNamed(const xml_tools::Node* node, std::string_view name)
{
    return node->type() == rapidxml::node_element && xml_tools::NameOf(*node) == name;
}

// Returns null when the attribute is absent, which the readers below use to tell "not given" from
// a given value. The pointer belongs to the parsed document and dies with it, so values are copied
// out as strings or numbers and no attribute pointer is stored.
const xml_tools::Attribute* FindMappingAttribute(const xml_tools::Node* node, const std::string& name)
{
    return node->first_attribute(name.data(), name.size());
}

std::string MappingAttributeOr(const xml_tools::Node* node, const std::string& name,
                               const std::string& fallback)
{
    const xml_tools::Attribute* attribute = FindMappingAttribute(node, name);
    return xml_tools::ValueOr(attribute, fallback);
}

// A bad flag's error names the node as nodeName says (a family by its full
// name, so that a parameter repeated by a block is found).
bool MappingBoolOr(const xml_tools::Node* node, const std::string& name, bool fallback,
                   const std::string& nodeName)
{
    // Only a present attribute reaches GetBool, so nodeName matters for a badly written flag and
    // not for one that is left out.
    const xml_tools::Attribute* attribute = FindMappingAttribute(node, name);
    return attribute != nullptr ? xml_tools::GetBool(attribute, nodeName) : fallback;
}

// The loop indexes a condition inside a "for" is read with; -1 when none.
struct LoopIndexes
{
    // In both fields -1 stands for "no such index", and SubstituteLoopIndexes then leaves the
    // matching marker in the text. A condition outside any loop is therefore read through the same
    // code with a default LoopIndexes.
    int idx = -1;
    int idx2 = -1;
};

constexpr const char* kBadLoopMessage = "[XML] Mapping : For Node bad formed (from and to are mandatory)";

// IDX2 goes first so that its IDX is not taken by the loop index; without a
// second index "IDX2" becomes the index followed by "2".
std::string SubstituteLoopIndexes(std::string text, const LoopIndexes& loop)
{
    // With idx 3 and idx2 5, "osc_IDX_IDX2" becomes "osc_3_5". With idx 3 alone it becomes
    // "osc_3_32", because the "IDX" within "IDX2" is replaced too.
    if (loop.idx2 != -1)
        text = ReplaceAll(std::move(text), "IDX2", std::to_string(loop.idx2));
    if (loop.idx != -1)
        text = ReplaceAll(std::move(text), "IDX", std::to_string(loop.idx));
    return text;
}

// The attribute must not be null: it is dereferenced directly. Callers test the result of
// FindMappingAttribute first. The text is returned as an own string, so it outlives the document.
std::string AttributeText(const xml_tools::Attribute* attribute)
{
    return xml_tools::ValueOf(*attribute);
}

float MappingFloat(const xml_tools::Attribute* attribute)
{
    return Velkaro::NumberText::StrictFloat(AttributeText(attribute));
}

// Reads the float of a present attribute into field; false when absent.
bool ReadFloatIfPresent(const xml_tools::Node* node, const char* name, float& field)
{
    // When the attribute is absent the field keeps the value it came with. That is how a test
    // nobody wrote stays at its default, and how LoadCondition can chain these calls with || and
    // stop at the first one present.
    const xml_tools::Attribute* attribute = FindMappingAttribute(node, name);
    if (attribute == nullptr)
        return false;
    field = MappingFloat(attribute);
    return true;
}

// A "for" node's range; false when either end is missing.
bool ReadMappingLoopRange(const xml_tools::Node* node, int& from, int& to)
{
    // Only an absent "from" or "to" gives false, which callers log before skipping the loop. Text
    // that is not a number makes std::stoi throw instead, and that ends the whole load. A range
    // with from above to is accepted and simply runs zero times.
    const xml_tools::Attribute* first = FindMappingAttribute(node, "from");
    const xml_tools::Attribute* last = FindMappingAttribute(node, "to");
    if (first == nullptr || last == nullptr)
        return false;
    from = std::stoi(AttributeText(first));
    to = std::stoi(AttributeText(last));
    return true;
}

// Overlays the envelope attributes of node: a present formula replaces its
// text; "env_step1", "env_step2", ... up to the first missing number are
// appended to the steps. An envelope has at most 31 steps.
void LoadEnvelope(const xml_tools::Node* node, std::array<std::string, MappingEntry::kFormulaCount>& formulas,
                  std::vector<std::string>& steps)
{
    // The position in this list is the index into the formulas array, so the order is part of the
    // data's meaning: 0 is "min", 1 is "max", 5 is "env_ymax". Reordering it would silently swap
    // formulas for all readers of that array.
    static const std::array<std::string, MappingEntry::kFormulaCount> formulaNames = {
        "min", "max", "env_ymin", "env_xmid", "env_ymid", "env_ymax"};
    for (std::size_t f = 0; f < formulaNames.size(); ++f)
        if (const xml_tools::Attribute* attribute = FindMappingAttribute(node, formulaNames[f]))
            formulas[f] = AttributeText(attribute);
    // Numbering starts at 1 and the first gap ends it: with env_step1, env_step2 and env_step4
    // given, two steps are read. Steps already in the list stay in front, so a child condition
    // that inherited two steps and gives three of its own ends up with five.
    for (std::size_t step = 1;; ++step)
    {
        const xml_tools::Attribute* attribute = FindMappingAttribute(node, "env_step" + std::to_string(step));
        if (attribute == nullptr)
            break;
        steps.push_back(AttributeText(attribute));
    }
    // The limit applies to the whole list, inherited steps included: 20 from the destination and
    // 12 from a condition make 32 and throw. The exception ends the load of the entire file, not
    // just of this node.
    if (steps.size() > MappingEntry::kMaxSteps)
        ThrowCException("Does not support more than 31 steps (e.g 32 points) on envelopes - you must "
                        "modify both gui-macro.xml and macro-internal-params.xml");
}

// Fills condition from node's attributes; false when node gives none (no
// "if" or "param").
bool LoadCondition(const xml_tools::Node* node, MappingCondition& condition, const LoopIndexes& loop)
{
    // The condition may be half filled when this returns false, since the parameters are stored
    // before the tests are looked at. Callers must therefore read into a local object and keep it
    // only on true.
    const xml_tools::Attribute* ifAttribute = FindMappingAttribute(node, "if");
    const xml_tools::Attribute* param = FindMappingAttribute(node, "param");
    if (ifAttribute == nullptr || param == nullptr)
        return false;
    condition.mIfParam = SubstituteLoopIndexes(AttributeText(ifAttribute), loop);
    condition.mParam = SubstituteLoopIndexes(AttributeText(param), loop);

    // The first present test wins; the others are not read.
    const bool tested = ReadFloatIfPresent(node, "discrete_value", condition.mDiscreteValue) ||
                        ReadFloatIfPresent(node, "not_discrete_value", condition.mNotDiscreteValue) ||
                        ReadFloatIfPresent(node, "value", condition.mValue) ||
                        ReadFloatIfPresent(node, "greater_than", condition.mGreaterThan) ||
                        ReadFloatIfPresent(node, "less_than", condition.mLessThan);
    // Looked at only when no numeric test was found. The presence of the attribute is what counts;
    // its value is not read.
    if (!tested && FindMappingAttribute(node, "sample_active") != nullptr)
        condition.mSampleActive = true;
    // Without any test only an "if" of "1" (always) makes a condition.
    if (!tested && !condition.mSampleActive && condition.mIfParam != "1")
        return false;
    condition.mDisplayName = MappingAttributeOr(node, "display_name", "");

    // Unlike the main test above, these are not exclusive: each one present is stored, so
    // "and_greater_than" and "and_less_than" can both be given to form a range. A third clause,
    // "and2_if", is read only inside a second one; without "and_if" it is ignored.
    if (const xml_tools::Attribute* andIf = FindMappingAttribute(node, "and_if"))
    {
        condition.mAndIfParam = SubstituteLoopIndexes(AttributeText(andIf), loop);
        ReadFloatIfPresent(node, "and_discrete_value", condition.mAndDiscreteValue);
        ReadFloatIfPresent(node, "and_not_discrete_value", condition.mAndNotDiscreteValue);
        ReadFloatIfPresent(node, "and_value", condition.mAndValue);
        ReadFloatIfPresent(node, "and_not_value", condition.mAndNotValue);
        ReadFloatIfPresent(node, "and_greater_than", condition.mAndGreaterThan);
        ReadFloatIfPresent(node, "and_less_than", condition.mAndLessThan);
        if (const xml_tools::Attribute* and2If = FindMappingAttribute(node, "and2_if"))
        {
            condition.mAnd2IfParam = SubstituteLoopIndexes(AttributeText(and2If), loop);
            ReadFloatIfPresent(node, "and2_discrete_value", condition.mAnd2DiscreteValue);
            ReadFloatIfPresent(node, "and2_not_discrete_value", condition.mAnd2NotDiscreteValue);
            ReadFloatIfPresent(node, "and2_value", condition.mAnd2Value);
            ReadFloatIfPresent(node, "and2_not_value", condition.mAnd2NotValue);
        }
    }

    // An "else" parameter without its own label borrows the condition's: display_name "Cutoff"
    // with an else_param and no else_display_name labels both parameters "Cutoff". An
    // else_display_name that is present but empty stays empty, and LoadDefaultParams then derives
    // no label for the else parameter.
    condition.mElseParam = SubstituteLoopIndexes(MappingAttributeOr(node, "else_param", ""), loop);
    if (const xml_tools::Attribute* elseName = FindMappingAttribute(node, "else_display_name"))
        condition.mElseDisplayName = AttributeText(elseName);
    else if (!condition.mDisplayName.empty() && !condition.mElseParam.empty())
        condition.mElseDisplayName = condition.mDisplayName;
    // Done last, so a node that turned out not to be a condition adds no steps and cannot hit the
    // step limit. Formulas given here replace the inherited ones one by one; those not given stay
    // as the destination had them.
    LoadEnvelope(node, condition.mFormulas, condition.mSteps);
    return true;
}

// One "dest": its name, flags and envelope, its own condition, then those of
// its "condition" and "for" children, then its layout items.
MappingEntry ReadMappingEntry(const xml_tools::Node* dest)
{
    MappingEntry entry;
    entry.mName = xml_tools::GetAttributeValue(dest, "name");
    if (const xml_tools::Attribute* selectable = FindMappingAttribute(dest, "selectable"))
        entry.mSelectable = xml_tools::GetBool(selectable, "selectable");
    entry.mDisplayName = MappingAttributeOr(dest, "display_name", "");
    // Must come before the child conditions are read, because they copy this envelope as their
    // starting point.
    LoadEnvelope(dest, entry.mFormulas, entry.mSteps);

    const LoopIndexes none;
    // The destination's own condition starts from an empty one and not from the entry's envelope.
    // LoadCondition reads the envelope from this same node again, so starting from a filled list
    // would append the steps twice: two env_step attributes would give four steps.
    if (MappingCondition own; LoadCondition(dest, own, none))
        entry.mConditions.push_back(std::move(own));
    // A child condition starts from the destination's envelope.
    const auto fresh = [&entry]
    {
        // The envelope is copied, so a condition that overrides a formula or adds steps changes
        // neither the entry nor its sibling conditions.
        MappingCondition condition;
        condition.mFormulas = entry.mFormulas;
        condition.mSteps = entry.mSteps;
        return condition;
    };
    // Children are taken in document order, with "condition" and "for" mixed as written, so
    // mConditions holds the own condition first and then the others in the order of the file.
    for (const xml_tools::Node* child = dest->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (IsElementNamed(child, "condition"))
        {
            if (MappingCondition condition = fresh(); LoadCondition(child, condition, none))
                entry.mConditions.push_back(std::move(condition));
        }
        else if (IsElementNamed(child, "for"))
        {
            int from = 0;
            int to = 0;
            if (!ReadMappingLoopRange(child, from, to))
            {
                // Only this loop is dropped; the destination keeps its other conditions and the
                // load goes on.
                GetLogger().Log("parameters", CLog::Error, kBadLoopMessage);
                continue;
            }
            const xml_tools::Attribute* idx2 = FindMappingAttribute(child, "idx2");
            for (int index = from; index <= to; ++index)
            {
                LoopIndexes loop{index, -1};
                if (idx2 != nullptr)
                {
                    // The expression is evaluated anew for each index with IDX bound to it, so
                    // "IDX+1" gives 4 at index 3. Here IDX is a named constant of the evaluator,
                    // not a text replacement.
                    const std::string text = AttributeText(idx2);
                    const ExpressionEvaluator::Constants named{{"IDX", static_cast<double>(index)}};
                    ExpressionEvaluator evaluator(text);
                    const double second = evaluator.evaluate(named);
                    // Only a finite index in range becomes an integer.
                    if (!std::isfinite(second) || std::fabs(second) > 1e9)
                        ThrowCException("Invalid idx2 " + text + " in mapping file");
                    // The cast drops the fraction, so 2.7 becomes 2. It relies on the range check
                    // above: converting a double that does not fit an int, or a NaN, is undefined,
                    // while 1e9 fits a 32-bit int.
                    loop.idx2 = static_cast<int>(second);
                }
                // The index is the outer loop: from 1 to 2 with conditions A and B yields A1, B1,
                // A2, B2. Only direct "condition" children are read, so a "for" nested in a "for"
                // contributes nothing.
                for (const xml_tools::Node* condition = child->first_node("condition"); condition != nullptr;
                     condition = condition->next_sibling("condition"))
                    if (MappingCondition read = fresh(); LoadCondition(condition, read, loop))
                        entry.mConditions.push_back(std::move(read));
                if (index == to)
                    break; // "to" may be the largest int
            }
        }
    }
    // Layout items are gathered in a pass of their own, so where they stand among the conditions
    // does not matter; only their order among themselves is kept.
    for (const xml_tools::Node* layout = dest->first_node("layout"); layout != nullptr;
         layout = layout->next_sibling("layout"))
        entry.mLayout.push_back(MappingLayoutItem{xml_tools::GetAttributeValue(layout, "name"),
                                                  xml_tools::GetAttributeValue(layout, "param")});
    return entry;
}

// A "display" with all four attributes; the loop index replaces IDX in its
// parameter and condition parameter.
void ReadMappingDisplay(const xml_tools::Node* node, const LoopIndexes& loop,
                        ParamMappingInstrumentData& data)
{
    // A node without all four attributes is dropped without a log line. An absent attribute is
    // treated differently from a bad number: a cond_discrete_value that does not convert throws
    // out of the load.
    const xml_tools::Attribute* param = FindMappingAttribute(node, "param");
    const xml_tools::Attribute* name = FindMappingAttribute(node, "display_name");
    const xml_tools::Attribute* conditionParam = FindMappingAttribute(node, "cond_param");
    const xml_tools::Attribute* step = FindMappingAttribute(node, "cond_discrete_value");
    if (param == nullptr || name == nullptr || conditionParam == nullptr || step == nullptr)
        return;
    MappingDisplayItem rule;
    rule.mParam = SubstituteLoopIndexes(AttributeText(param), loop);
    // The label is taken as written, without index substitution, so a display repeated by a "for"
    // gives the same text to each of its parameters.
    rule.mDisplayName = AttributeText(name);
    rule.mConditionParam = SubstituteLoopIndexes(AttributeText(conditionParam), loop);
    rule.mConditionStep = std::stoi(AttributeText(step));
    data.mDisplays.push_back(std::move(rule));
}

// Calls read(item, loop) for each child named item of each "for" child of
// page, once per index; a "for" without its bounds is logged and skipped.
template <typename Read> void ForEachLoopItem(const xml_tools::Node* page, const char* item, Read read)
{
    // Only the direct "for" children of the page are visited. The callback receives both the node
    // and the index because the node itself is the same on each round; the callback must
    // substitute the index into whatever it stores.
    for (const xml_tools::Node* loop = page->first_node("for"); loop != nullptr;
         loop = loop->next_sibling("for"))
    {
        int from = 0;
        int to = 0;
        if (!ReadMappingLoopRange(loop, from, to))
        {
            GetLogger().Log("parameters", CLog::Error, kBadLoopMessage);
            continue;
        }
        for (int index = from; index <= to; ++index)
        {
            // The second index is fixed at "none": an "idx2" attribute has an effect in the loops
            // of conditions but not in those read here.
            for (const xml_tools::Node* child = loop->first_node(item); child != nullptr;
                 child = child->next_sibling(item))
                read(child, LoopIndexes{index, -1});
            // Leaving before the increment matters when "to" is the largest int: stepping past it
            // would be signed overflow, and index <= to could never become false.
            if (index == to)
                break;
        }
    }
}

// Name, parameter and value are all required; a link without one of them is dropped silently. The
// "linked_if_value" is optional and keeps its default when absent.
void ReadMappingLink(const xml_tools::Node* node, ParamMappingInstrumentData& data)
{
    const xml_tools::Attribute* name = FindMappingAttribute(node, "name");
    const xml_tools::Attribute* param = FindMappingAttribute(node, "linked_param");
    const xml_tools::Attribute* value = FindMappingAttribute(node, "linked_value");
    if (name == nullptr || param == nullptr || value == nullptr)
        return;
    MappingLink link;
    link.mName = AttributeText(name);
    link.mLinkedParam = AttributeText(param);
    link.mLinkedValue = MappingFloat(value);
    ReadFloatIfPresent(node, "linked_if_value", link.mLinkedIfValue);
    // The second pair is kept only whole.
    const xml_tools::Attribute* param2 = FindMappingAttribute(node, "linked_param2");
    const xml_tools::Attribute* value2 = FindMappingAttribute(node, "linked_value2");
    if (param2 != nullptr && value2 != nullptr)
    {
        link.mLinkedParam2 = AttributeText(param2);
        link.mLinkedValue2 = MappingFloat(value2);
        // Read only inside the complete second pair, so a lone linked_if_value2 leaves no trace in
        // the link.
        ReadFloatIfPresent(node, "linked_if_value2", link.mLinkedIfValue2);
    }
    data.mLinks.push_back(std::move(link));
}

// A mappable parameter with a single mapping is an ordinary one; from two mappings on it counts as
// a macro. CheckMacroCount uses this for both the visible and the internal parameters, and its
// error text states the same rule.
bool IsMacroDescriptor(const ParamDescriptor& descriptor)
{
    return descriptor.mMappable && descriptor.mNbMapping >= 2;
}

} // namespace

// Splits a numbered name: "osc12" gives "osc" and the number 12, "osc" gives "osc" and -1. A name
// made of digits alone is returned whole, since stripping it would leave nothing, but its number
// is still reported: "128" gives "128" and 128. The number pointer may be null when only the name
// is wanted.
std::string ParamMappingMgr::StripTrailingDigits(const std::string& text, int64_t* number)
{
    std::size_t end = text.size();
    // The cast to unsigned char is needed because std::isdigit is undefined for negative values,
    // which bytes above 127 become where char is signed.
    while (end > 0 && std::isdigit(static_cast<unsigned char>(text[end - 1])))
        --end;
    // At most 17 digits are converted, which always fits a long long, so std::stoll cannot throw
    // for range. A longer run of digits gives -1, the same answer as no digits, although the
    // digits are still stripped from the name.
    if (number != nullptr)
        *number = end < text.size() && text.size() - end < 18 ? std::stoll(text.substr(end)) : -1;
    return end == 0 ? text : text.substr(0, end);
}

bool ParamMappingMgr::LoadConfig(JuceVelkaroLib::IPresetManager* presetManager, uint32_t instrumentId,
                                 const std::string& resourcesFolder)
{
    // Once loaded, further calls succeed without doing anything, even with another preset manager,
    // instrument or folder.
    if (mConfigLoaded)
        return true;
    // A load that fails leaves the manager as it was before: not loaded,
    // with the families, default macros and instrument lists it had, so
    // that a later load starts clean instead of declaring half a file twice.
    const std::size_t familiesBefore = mFamilies.size();
    // Full copies are needed here, while a size is enough for the families: loading only appends
    // families, but it clears and refills the macro defaults and the links in place, which a size
    // could not undo.
    const auto defaultsBefore = mMacroDefaults;
    const auto instrumentDataBefore = mInstrumentData;
    JuceVelkaroLib::IPresetManager* const presetManagerBefore = mPresetManager;
    const uint32_t currentInstrumentBefore = mCurrentInstrumentId;
    const uint32_t slotInstrumentBefore = mSlots[0].mInstrumentId;
    try
    {
        LoadConfigFiles(presetManager, instrumentId, resourcesFolder);
    }
    catch (...)
    {
        // Cutting the tail is a complete undo because new families are always added at the end.
        // Those from before the call keep their places.
        mFamilies.erase(mFamilies.begin() + static_cast<std::ptrdiff_t>(familiesBefore), mFamilies.end());
        mMacroDefaults = defaultsBefore;
        mInstrumentData = instrumentDataBefore;
        mPresetManager = presetManagerBefore;
        mCurrentInstrumentId = currentInstrumentBefore;
        mSlots[0].mInstrumentId = slotInstrumentBefore;
        mConfigLoaded = false;
        throw;
    }
    // Reached only after a load that succeeded, and not on the early return at the top, so the
    // look-up and its warnings happen once per load.
    FindReservedParameters();
    RegisterReservedListeners(true);
    return true;
}

// Fills mReservedIds for the watched parameters and logs the ones that are not declared. Nothing
// found or not found here makes the load fail; the outcome shows in the ids, which
// FindReservedParam consults later.
void ParamMappingMgr::FindReservedParameters()
{
    // Looked up once: what the contents do not declare is said once here,
    // and the editor's look-ups skip it from then on.
    mReservedIds.fill(kNoParam);
    if (mParamManager == nullptr)
        return;
    // Only the watched parameters are looked up. The others keep kNoParam without having been
    // asked for, so kNoParam alone does not prove that a parameter is undeclared.
    for (const std::size_t index : kWatchedReserved)
    {
        const BaseParameter* param =
            mParamManager->GetReservedParamInterface(static_cast<uint32_t>(index), 0);
        if (param != nullptr)
            mReservedIds[index] = static_cast<int32_t>(param->GetId());
        else
            GetLogger().Log("parameters", CLog::Warning, "ParamMappingMgr", " [ ", "LoadConfig", " ] ",
                            "Reserved parameter ", ReservedParamNames::kReserved[index],
                            " is not declared: the macro editor goes without it.");
    }
    // These two are only checked for the log; no id is stored for them, and their absence is
    // information, not a warning.
    for (const std::size_t index :
         {std::size_t{ReservedParamNames::kMidiAssign}, std::size_t{ReservedParamNames::kMidiControllerName}})
        if (!mParamManager->HasReservedInternalParam(static_cast<uint32_t>(index), 0))
            GetLogger().Log("parameters", CLog::Info, "ParamMappingMgr", " [ ", "LoadConfig", " ] ",
                            "Reserved parameter ", ReservedParamNames::kReservedInternal[index],
                            " is not declared.");
    // The hardware buttons selecting slots 1 and 2 follow the one of slot 0.
    const int32_t first = mReservedIds[ReservedParamNames::kControllerTabSelect1];
    // The buttons are assumed to have consecutive ids: if the one of slot 0 has id 40, slots 1 and
    // 2 are looked for at 41 and 42. When the first button is not declared the loop does not run,
    // so the log has one warning instead of three.
    for (uint32_t tab = 1; first != kNoParam && tab < kSlotCount; ++tab)
    {
        const uint32_t id = static_cast<uint32_t>(first) + tab;
        try
        {
            // Called for its exception alone: a throw is what marks the id as undeclared, and the
            // returned parameter is not used. Catching it inside the loop lets the next button
            // still be checked.
            mParamManager->GetParamInterface(id);
        }
        catch (const std::exception&)
        {
            GetLogger().Log("parameters", CLog::Warning, "ParamMappingMgr", " [ ", "LoadConfig", " ] ",
                            "No slot button ", tab, " after ", ReservedParamNames::kReserved[3], " (id ", id,
                            ").");
        }
    }
    // Set last, once the ids can be relied on. Until then FindReservedParam ignores them and asks
    // the manager, which is what happens when LoadConfigFiles counts the macros during the first
    // load.
    mReservedFound = true;
}

// Returns null both when there is no parameter manager and when the parameter is known to be
// undeclared. Callers must test the result, as GetMacroCount does.
BaseParameter* ParamMappingMgr::FindReservedParam(std::size_t index) const
{
    if (mParamManager == nullptr)
        return nullptr;
    // The shortcut needs all of these: the look-up has run, the index lies within the table, the
    // id is kNoParam, and the parameter is a watched one. Without the last test an unwatched
    // parameter would be reported as undeclared just because it was never looked up.
    if (mReservedFound && index < mReservedIds.size() && mReservedIds[index] == kNoParam &&
        std::find(kWatchedReserved.begin(), kWatchedReserved.end(), index) != kWatchedReserved.end())
        return nullptr;
    return mParamManager->GetReservedParamInterface(static_cast<uint32_t>(index), 0);
}

void ParamMappingMgr::LoadConfigFiles(JuceVelkaroLib::IPresetManager* presetManager, uint32_t instrumentId,
                                      const std::string& resourcesFolder)
{
    // Set at the start and taken back by LoadConfig if anything below throws. This method undoes
    // nothing itself, so it must be called through LoadConfig.
    mConfigLoaded = true;
    mPresetManager = presetManager;
    mCurrentInstrumentId = instrumentId;
    // The slot's instrument has to be in place before the file is read: a top-level
    // "defaultmappingmacro" is stored under the instrument of slot 0.
    mSlots[0].mInstrumentId = instrumentId;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        mSlots[slot].mSlotIndex = slot;
    // Has to run before the generated families are appended, since those are counted from the
    // macro ids collected here. Its result is not used: a wrong count is logged and the load goes
    // on.
    CheckMacroCount(0);

    const std::string path = (std::filesystem::path(resourcesFolder) / kMappingFileName).string();
    // The families stay for the manager's life: a load after Shutdown
    // (terminate, then initialize again) must not declare them twice.
    const bool unread = mFamilies.empty();
    // Three cases follow. With families already declared nothing is read; an absent file is only
    // logged and the load still succeeds; a file that opens but does not parse throws. Opening it
    // first is what separates the last two.
    if (unread && !std::ifstream(path).is_open())
    {
        GetLogger().Log("parameters", CLog::Info, "ParamMappingMgr", ":", __LINE__, " [ ", "LoadConfig",
                        " ] ", " No param mapping file : ", path);
    }
    else if (unread)
    {
        const bool multi = JuceVelkaroLib::InstrumentIds::IsMultiHost(instrumentId);
        // A multi host also takes the default macros of each instrument from that instrument's own
        // mapping file. Nothing else is read from those files. They come before the main file,
        // whose own macro lists for an instrument then replace these.
        if (multi)
            for (uint32_t instrument = 0; instrument < kInstrumentCount; ++instrument)
            {
                const std::string own = resourcesFolder + "/" +
                                        JuceVelkaroLib::GetInstrumentRowName(instrument) + "/resources//" +
                                        kMappingFileName;
                if (!std::ifstream(own).is_open())
                    continue;
                // The nodes live in the document and their names and values point into the parsed
                // text, as rapidxml parses in place. Both objects must therefore stay alive until
                // the macros have been copied out.
                auto document = std::make_unique<xml_tools::Document>();
                std::string text;
                const xml_tools::Node* root = nullptr;
                try
                {
                    root = xml_tools::LoadRootNode(own, document, text, true);
                }
                catch (const std::exception&)
                {
                    // A parser exception and a null root end in the same error, which adds the
                    // path of the file concerned.
                    root = nullptr;
                }
                if (root == nullptr)
                    ThrowCException("Error on opening mapping XML file : " + own);
                // The result is not tested, so a macro page that does not read merely ends that
                // instrument's list. A file without the element empties the list, so nothing from
                // before is carried on for that instrument.
                if (const xml_tools::Node* macros = root->first_node("defaultmappingmacro"))
                    LoadMacroDefaults(macros, instrument);
                else
                    mMacroDefaults[instrument].clear();
            }

        auto document = std::make_unique<xml_tools::Document>();
        std::string text;
        const xml_tools::Node* root = nullptr;
        try
        {
            root = xml_tools::LoadRootNode(path, document, text, true);
        }
        catch (const std::exception&)
        {
            root = nullptr;
        }
        if (root == nullptr)
            ThrowCException("Error on opening mapping XML file : " + path);
        // The walk starts without a prefix and with block index -1, which marks families outside
        // any block. A false from any depth arrives here and becomes an exception, so LoadConfig
        // can roll back.
        if (!LoadMappedParams(root, "", -1))
            ThrowCException("Load mapped parameter failed on file : " + path);
        if (!multi)
            AppendGeneratedMacroFamilies();
    }
    // Runs even when no file was read, and only after the last family is declared: it looks the
    // families up by name and keeps pointers to them.
    InitMappableParameters(0);
    PublishTargets();
}

// Walks one section and calls itself for blocks, extending the prefix as it goes down. The first
// failure stops the walk and is passed up unchanged. Elements of an unknown kind are ignored,
// though they need a name too.
bool ParamMappingMgr::LoadMappedParams(const Node* parent, const std::string& prefix, int32_t blockIndex)
{
    for (const Node* child = parent->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        // Every child of a section is named; a nameless one is reported by
        // its element's name.
        const xml_tools::Attribute* nameAttribute = FindMappingAttribute(child, "name");
        UIBuilderUtils::CheckRequiredAttribute(nameAttribute, __FILE__, __LINE__, xml_tools::NameOf(*child),
                                               "");
        // The full name joins prefix and name with an underscore: "osc1" and "pitch" give
        // "osc1_pitch". Without a prefix the name stands alone, and an empty name inside a block
        // gives just the prefix, "osc1".
        const std::string name = AttributeText(nameAttribute);
        const std::string fullName = prefix.empty() ? name : (name.empty() ? prefix : prefix + "_" + name);
        if (IsElementNamed(child, "block"))
        {
            const std::string text = xml_tools::GetAttributeValue(child, "nbblock");
            // A count is unsigned: a negative one would wrap to a near
            // endless repetition.
            if (text.find('-') != std::string::npos)
                ThrowCException("Invalid nbblock " + text + " in mapping block " + fullName);
            // std::stoul accepts a minus sign and wraps the value, which is why the text is
            // searched for one first. Text that is no number at all throws here.
            const unsigned long count = std::stoul(text);
            // A block of one keeps its name without a number and has index 0. A block "osc" of
            // three is read three times, as "osc1", "osc2" and "osc3" with indexes 0, 1 and 2. A
            // count of 0 declares nothing.
            if (count == 1 && !LoadMappedParams(child, fullName, 0))
                return false;
            for (unsigned long k = 1; count > 1 && k <= count; ++k)
                if (!LoadMappedParams(child, fullName + std::to_string(k), static_cast<int32_t>(k - 1)))
                    return false;
        }
        else if (IsElementNamed(child, "param"))
        {
            if (!LoadFamily(child, fullName, blockIndex))
                return false;
        }
        else if (IsElementNamed(child, "defaultmappingmacro"))
        {
            if (!LoadMacroDefaults(child, InstrumentIndex(mSlots[0].mInstrumentId)))
                return false;
        }
    }
    return true;
}

bool ParamMappingMgr::LoadFamily(const Node* param, const std::string& fullName, int32_t blockIndex)
{
    const bool dests = param->first_node("dest") != nullptr;
    const bool instruments = param->first_node("instrument") != nullptr;
    const bool slots = param->first_node("slot") != nullptr;
    // Exactly one kind of child must be present, since it decides how the pages are indexed. A
    // mixture or none of them gives false, and that fails the whole file.
    if (int(dests) + int(instruments) + int(slots) != 1)
    {
        GetLogger().Log("parameters", CLog::Error, "ParamMappingMgr", ":", __LINE__, " [ ",
                        "LoadMappedParams", " ] ",
                        "mapping file: 'param' node must have either 'instrument' or 'slot' or "
                        "'default_param_name' as children");
        return false;
    }
    // A parameter that does not say otherwise takes part in the default mapping.
    const bool defaultMapping = MappingBoolOr(param, "default_mapping", true, fullName);
    // Besides the words "current" and "any" only a number is accepted; other text makes std::stoi
    // throw. This is parsed before the family is added, so no nameless family is appended for it.
    const std::string slot = xml_tools::GetAttributeValue(param, "dest_slot");
    const int32_t destinationSlot = slot == "current" ? MappingFamily::kCurrentSlot
                                    : slot == "any"   ? MappingFamily::kAnySlot
                                                      : std::stoi(slot);
    // The family is declared before its pages are read: a page that fails
    // leaves it as far as it was read.
    MappingFamily& family = mFamilies.emplace_back();
    // The reference stays valid to the end of the method because nothing called from here adds
    // another family.
    family.mName = fullName;
    family.mBlockIndex = blockIndex;
    family.mDestinationSlot = destinationSlot;
    family.mDefaultMapping = defaultMapping;
    // These attributes count from 0, "prefix_slot0" being the first slot, unlike the envelope
    // steps, which count from 1.
    for (std::size_t s = 0; s < family.mSlotPrefixes.size(); ++s)
        family.mSlotPrefixes[s] = MappingAttributeOr(param, "prefix_slot" + std::to_string(s), "");

    if (dests)
    {
        // The destination slot stays as read: the macros and the hardware
        // controls reach every slot's parameters through "any".
        family.mKind = MappingFamily::kSinglePage;
        // There is one page for all slots and instruments. Its links, names and displays belong to
        // no particular instrument and go to entry 0 of the instrument data, as do those of the
        // per-slot pages below.
        family.mPages.resize(1);
        if (!LoadDefaultParams(param, family.mPages[0], mInstrumentData[0]))
            return false;
    }
    else if (slots)
    {
        family.mKind = MappingFamily::kPagePerSlot;
        // Every slot's id first: the pages run up to the largest one.
        std::vector<unsigned long> ids;
        for (const Node* child = param->first_node("slot"); child != nullptr;
             child = child->next_sibling("slot"))
        {
            // A negative id such as "-1" is wrapped to a huge number by std::stoul, so the upper
            // limit below rejects it as well. The limit also bounds the resize that follows.
            const unsigned long page = std::stoul(xml_tools::GetAttributeValue(child, "id"));
            // A page number is a slot; far beyond any real one is a typo.
            if (page >= 1000)
                ThrowCException("Invalid slot id " + std::to_string(page) + " in mapping family " + fullName);
            ids.push_back(page);
        }
        // Ids 0 and 3 give four pages, with pages 1 and 2 left empty. Dereferencing the maximum is
        // valid because this branch is entered only when there is at least one "slot" child.
        family.mPages.resize(*std::max_element(ids.begin(), ids.end()) + 1);
        std::size_t next = 0;
        // Visits the same children in the same order as the first pass, which is what pairs each
        // one with its id. If an id is given twice the later page replaces the earlier, as
        // LoadDefaultParams clears the page first.
        for (const Node* child = param->first_node("slot"); child != nullptr;
             child = child->next_sibling("slot"))
            if (!LoadDefaultParams(child, family.mPages[ids[next++]], mInstrumentData[0]))
                return false;
    }
    else
    {
        family.mKind = MappingFamily::kPagePerInstrument;
        // Pages are indexed by instrument id. Page 0 stays empty, as 0 is not accepted as an
        // instrument below, and instruments the family does not mention keep an empty page.
        family.mPages.resize(kInstrumentCount);
        for (const Node* child = param->first_node("instrument"); child != nullptr;
             child = child->next_sibling("instrument"))
        {
            // The instrument's table name, else its display name, else its id.
            const std::string name = xml_tools::GetAttributeValue(child, "name");
            // An id outside 1 to kInstrumentCount - 1 counts as not found, and the next way of
            // reading the name is then tried. A name that consists of digits is thus taken as an
            // id only if neither table knows it.
            uint32_t instrument = JuceVelkaroLib::GetInstrumentIdFromTableName(name);
            if (instrument < 1 || instrument >= kInstrumentCount)
                instrument = JuceVelkaroLib::GetInstrumentIdFromName(name);
            // At most eight digits are allowed, so the conversion below cannot overflow before the
            // range is checked.
            const bool numeric =
                !name.empty() && name.size() < 9 && name.find_first_not_of("0123456789") == std::string::npos;
            if ((instrument < 1 || instrument >= kInstrumentCount) && numeric)
                instrument = static_cast<uint32_t>(std::stoul(name));
            if (instrument < 1 || instrument >= kInstrumentCount)
            {
                GetLogger().Log("parameters", CLog::Error,
                                "[XML] Mapping : bad instrument name found : ", name);
                continue; // the other instruments of the family still load
            }
            if (!LoadDefaultParams(child, family.mPages[instrument], mInstrumentData[instrument]))
            {
                // For this instrument a page without destinations is no error. Reading ends there
                // and the family counts as loaded with the pages it has; its macros and the
                // instruments after it in the file are not read.
                if (instrument == JuceVelkaroLib::InstrumentIds::kPresetPlayer2)
                    break;
                GetLogger().Log("parameters", CLog::Error, "[XML] Mapping : instrument ",
                                JuceVelkaroLib::GetInstrumentRowName(instrument), " not found.");
                return false;
            }
            // Macros given here replace the list the instrument already had, since
            // LoadMacroDefaults clears it first.
            if (const Node* macros = child->first_node("defaultmappingmacro"))
                if (!LoadMacroDefaults(macros, instrument))
                {
                    GetLogger().Log("parameters", CLog::Error, "[XML] Macro Mapping : instrument ",
                                    JuceVelkaroLib::GetInstrumentRowName(instrument), " invalid.");
                    return false;
                }
        }
    }
    return true;
}

// Fills one page from its "dest" children and adds what the page says about names, displays,
// bipolar parameters and links to the instrument's data. The result is false only when the page
// has no "dest"; the rest of the data has been stored by then.
bool ParamMappingMgr::LoadDefaultParams(const Node* page, MappingPage& entries,
                                        ParamMappingInstrumentData& data)
{
    entries.clear();
    for (const Node* dest = page->first_node("dest"); dest != nullptr; dest = dest->next_sibling("dest"))
        entries.push_back(ReadMappingEntry(dest));
    // Discrete destinations come before continuous ones (an unnamed one does
    // not count).
    bool continuousSeen = false;
    for (const MappingEntry& entry : entries)
    {
        // An entry with steps is discrete, one without is continuous. Two discrete entries
        // followed by a continuous one pass; a discrete one after a named continuous one throws.
        // Only the entry's own steps count, not those of its conditions.
        if (!entry.mSteps.empty() && continuousSeen)
            ThrowCException(
                "[Mapping] Cannot define a discrete parameter after a continuous parameter on mapping",
                ThrowSite{"LoadDefaultParams"});
        if (entry.mSteps.empty() && !entry.mName.empty())
            continuousSeen = true;
    }

    // The links are replaced and not added up, in contrast to the lists below: after several pages
    // for the same data, the links of the last one remain.
    data.mLinks.clear();
    for (const Node* link = page->first_node("link"); link != nullptr; link = link->next_sibling("link"))
        ReadMappingLink(link, data);
    // The names, displays and bipolar names of every element of the
    // instrument add up: a later element does not drop an earlier one's.
    for (const Node* names = page->first_node("names"); names != nullptr;
         names = names->next_sibling("names"))
    {
        const xml_tools::Attribute* name = FindMappingAttribute(names, "name");
        const xml_tools::Attribute* param = FindMappingAttribute(names, "display_param_name");
        if (name != nullptr && param != nullptr)
            data.mNames.push_back(MappingNameItem{AttributeText(name), AttributeText(param)});
    }

    const LoopIndexes none;
    // The displays written in the file come first, then those inside "for" elements, then the ones
    // derived from the destinations, so the list keeps explicit rules ahead of derived ones within
    // a page.
    for (const Node* display = page->first_node("display"); display != nullptr;
         display = display->next_sibling("display"))
        ReadMappingDisplay(display, none, data);
    ForEachLoopItem(page, "display",
                    [&data](const Node* display, const LoopIndexes& loop)
                    { ReadMappingDisplay(display, loop, data); });
    // What the destinations and their conditions name.
    const auto derive = [&data](const std::string& param, const std::string& name)
    {
        // An empty condition parameter with step -1 marks a label that holds without any
        // condition. Nothing is added when either the parameter or the label is empty.
        if (!param.empty() && !name.empty())
            data.mDisplays.push_back(MappingDisplayItem{param, name, "", -1});
    };
    for (const MappingEntry& entry : entries)
    {
        // Within one entry the labels of its conditions are stored before that of the destination
        // itself.
        for (const MappingCondition& condition : entry.mConditions)
        {
            derive(condition.mParam, condition.mDisplayName);
            derive(condition.mElseParam, condition.mElseDisplayName);
        }
        derive(entry.mName, entry.mDisplayName);
    }

    for (const Node* bipolar = page->first_node("bipolar"); bipolar != nullptr;
         bipolar = bipolar->next_sibling("bipolar"))
        if (const xml_tools::Attribute* name = FindMappingAttribute(bipolar, "name"))
            data.mBipolarNames.push_back(AttributeText(name));
    ForEachLoopItem(page, "bipolar",
                    [&data](const Node* bipolar, const LoopIndexes& loop)
                    {
                        if (const xml_tools::Attribute* name = FindMappingAttribute(bipolar, "name"))
                            data.mBipolarNames.push_back(SubstituteLoopIndexes(AttributeText(name), loop));
                    });
    return !entries.empty();
}

bool ParamMappingMgr::LoadMacroDefaults(const Node* node, uint32_t instrumentId)
{
    // The at() throws for an instrument id outside the table instead of writing past it.
    std::vector<MacroDefault>& defaults = mMacroDefaults.at(instrumentId);
    defaults.clear();
    for (const Node* macro = node->first_node("macro"); macro != nullptr;
         macro = macro->next_sibling("macro"))
    {
        // The entry is added before its page is read and is filled in place through the reference,
        // which holds because nothing else is appended to this list meanwhile.
        MacroDefault& entry = defaults.emplace_back();
        entry.mName = MappingAttributeOr(macro, "name", "");
        entry.mDisplayParamName = MappingAttributeOr(macro, "display_param_name", "");
        // The list ends at a macro whose page does not read: that macro
        // stays, without destinations.
        if (!LoadDefaultParams(macro, entry.mEntries, mInstrumentData[instrumentId]))
        {
            GetLogger().Log("parameters", CLog::Error, "[XML] Mapping : instrument ",
                            JuceVelkaroLib::GetInstrumentRowName(instrumentId), " not found.");
            return false;
        }
    }
    return true;
}

void ParamMappingMgr::AppendGeneratedMacroFamilies()
{
    // One family is made per macro of the current slot, so CheckMacroCount must have collected the
    // ids before. The file's own families are already in the list; where a name occurs twice,
    // FindFamily returns the one from the file.
    const std::size_t macros = mSlots[mCurrentSlot].mMacroIds.size();
    for (std::size_t n = 1; n <= macros; ++n)
    {
        MappingFamily family;
        family.mName = MappingFamily::MacroName(n);
        family.mKind = MappingFamily::kSinglePage;
        family.mDestinationSlot = MappingFamily::kAnySlot;
        family.mDefaultMapping = false;
        // The name counts from 1 and the block index from 0, as with repeated blocks: the first
        // macro has index 0.
        family.mBlockIndex = static_cast<int32_t>(n - 1);
        // The single page exists but has no entries; these macros start without destinations.
        family.mPages.resize(1);
        mFamilies.push_back(std::move(family));
    }
}

uint32_t ParamMappingMgr::GetMacroCount() const
{
    if (mParamManager == nullptr)
        return 0;
    // The count is the number of choices the "macro edited" parameter offers, not a count of
    // macros in the descriptors. CheckMacroCount compares the two. Without the parameter the count
    // is 0.
    const BaseParameter* edited = FindReservedParam(ReservedParamNames::kMacroEdited);
    return edited != nullptr ? static_cast<uint32_t>(edited->GetItemCount()) : 0;
}

bool ParamMappingMgr::CheckMacroCount(uint32_t slot)
{
    if (slot >= kSlotCount)
        return false;
    SlotMappingState& state = mSlots[slot];
    // The lists are rebuilt from nothing on each call, so a slot that is no longer mapped ends up
    // with empty ones.
    state.mMacroIds.clear();
    state.mMacroNameIds.clear();
    state.mMacroNames.clear();
    if (mDescProxy != nullptr && mDescProxy->IsSlotMapped(slot))
    {
        const std::size_t visibles = mDescProxy->GetVstParamCount(slot);
        for (uint32_t i = 0; i < visibles; ++i)
        {
            const uint32_t id = ParameterIds::Make(slot, i, false);
            if (IsMacroDescriptor(mDescProxy->GetDescriptor(id)))
                state.mMacroIds.push_back(id);
        }
        // Taken once, between the two loops. Internal macros count only when there is no visible
        // one; testing the list itself inside the loop would stop after the first internal macro,
        // because the list would no longer be empty.
        const bool visibleMacros = !state.mMacroIds.empty();
        const std::size_t internals = mDescProxy->GetInternalParamCount(slot);
        for (uint32_t i = 0; i < internals; ++i)
        {
            const uint32_t id = ParameterIds::Make(slot, i, true);
            const ParamDescriptor& descriptor = mDescProxy->GetDescriptor(id);
            // A parameter that holds a macro's name is taken as such even if it is also mappable,
            // and it is collected whether or not the macros are visible ones.
            if (descriptor.mIsMacroNameParam)
                state.mMacroNameIds.push_back(static_cast<int32_t>(id));
            else if (!visibleMacros && IsMacroDescriptor(descriptor))
                state.mMacroIds.push_back(id);
        }
    }
    bool result = true;
    const std::size_t count = state.mMacroIds.size();
    // Having no name parameters at all is allowed; having some but not one per macro is an error,
    // for example 8 macros with 7 names.
    if (!state.mMacroNameIds.empty() && state.mMacroNameIds.size() != count)
    {
        GetLogger().Log("parameters", CLog::Error, "There is ", count, " macro parameters, but there is ",
                        state.mMacroNameIds.size(),
                        " parameters to give the name of these macros. These numbers should be equal.");
        result = false;
    }
    // From here on the id, name-parameter and name lists have the same length, so one macro index
    // works in all three. With 8 macros and 6 name parameters the last two get kNoParam; surplus
    // name parameters are cut off.
    state.mMacroNameIds.resize(count, kNoParam);
    state.mMacroNames.assign(count, "");
    const uint32_t steps = GetMacroCount();
    // This second check concerns the current slot, whichever slot was just rebuilt, and a mismatch
    // gives false whatever the first check said.
    const std::size_t current = mSlots[mCurrentSlot].mMacroIds.size();
    if (steps != current)
    {
        GetLogger().Log(
            "parameters", CLog::Error, "The parameter ", "Macro Edited", " has ", steps,
            " macros, but there are actually ", current,
            " macro parameters defined in the XML.\n[LOG] ## (A macro is a param with mappable=\"1\" "
            "and nb_mapping=\"X\", X > 1)");
        return false;
    }
    return result;
}

void ParamMappingMgr::InitMappableParameters(uint32_t slot)
{
    if (slot >= kSlotCount)
        return;
    SlotMappingState& state = mSlots[slot];
    state.mMappables.clear();
    if (mDescProxy != nullptr && mDescProxy->IsSlotMapped(slot))
    {
        const std::size_t visibles = mDescProxy->GetVstParamCount(slot);
        for (uint32_t i = 0; i < visibles; ++i)
            AddMappableParameter(slot, ParameterIds::Make(slot, i, false));
        const std::size_t internals = mDescProxy->GetInternalParamCount(slot);
        // Internal parameters are considered only when no visible one was registered. The test
        // stands outside the loop, so all internal ones are then tried. A visible parameter whose
        // family is unknown is not registered and does not count here.
        if (state.mMappables.empty())
            for (uint32_t i = 0; i < internals; ++i)
                AddMappableParameter(slot, ParameterIds::Make(slot, i, true));
    }
    if (state.mMappables.empty())
        GetLogger().Log("parameters", CLog::Error,
                        "InitMappableParameters : Couldn't find any mappable parameters.");
}

// The caller must have checked that the slot is valid and the descriptor proxy is there; neither
// is tested again.
void ParamMappingMgr::AddMappableParameter(uint32_t slot, uint32_t paramId)
{
    const ParamDescriptor& descriptor = mDescProxy->GetDescriptor(paramId);
    if (!descriptor.mMappable)
        return;
    // The number at the end tells copies of a mappable apart, while the family is shared: "macro3"
    // is looked up as "macro".
    const std::string familyName = StripTrailingDigits(descriptor.mMappingParamName);
    const MappingFamily* family = FindFamily(familyName);
    if (family == nullptr)
    {
        GetLogger().Log("parameters", CLog::Error, "Couldn't find parameter ", familyName,
                        " in the list of mapped parameters.");
        return;
    }
    MappableParamInfo info;
    // Points into the manager's list of families, so the list must not be changed while this entry
    // is in use.
    info.mFamily = family;
    info.mName = descriptor.mName;
    info.mMappingParam = descriptor.mMappingParamName;
    info.mNbMapping = descriptor.mNbMapping;
    // A parameter of slot 1 or higher is mapped to its own slot; one of slot 0 takes the slot its
    // descriptor names.
    info.mMappedSlot = slot != 0 ? static_cast<int32_t>(slot) : descriptor.mMappedSlot;
    mSlots[slot].mMappables[paramId] = std::move(info);
    // The GUI's selectors of this mappable join its (kept) entry.
    mSelectors.try_emplace(paramId);
}

// Compares whole names, including case. With duplicate names the family declared first wins. The
// result is null for an unknown name and otherwise points into the list itself.
const MappingFamily* ParamMappingMgr::FindFamily(const std::string& name) const
{
    for (const MappingFamily& family : mFamilies)
        if (family.mName == name)
            return &family;
    return nullptr;
}

} // namespace Velkaro::WrapperLib
