// Reading the mapping file and finding each slot's macros and mappable
// parameters in its descriptors.
#include "wrapperlib/src/Macros/ParamMappingMgr.h"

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
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/Preset/InstrumentTable.h"
#include "wrapperlib/interfaces/ExpressionEvaluator.h"
#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/Params/ParameterIds.h"
#include "wrapperlib/src/VST3/ReservedParamNames.h"

namespace Velkaro::WrapperLib
{

namespace
{

// The same file name serves twice in LoadConfigFiles: once for the main mapping file directly in
// the resources folder, and once for the file in an instrument's own resources folder.
constexpr const char* kMappingFileName = "mapping.pref.xml";

// The type test comes first because rapidxml also hands out comment and text nodes while siblings
// are walked. The name is compared through its stored size, so a terminating zero is not relied
// on.
bool IsElementNamed(const xml_tools::Node* node, std::string_view name)
{
    return node->type() == rapidxml::node_element &&
           std::string_view(node->name(), node->name_size()) == name;
}

// Gives null when the attribute is absent, which callers use to tell a missing setting from an
// empty one.
const xml_tools::Attribute* FindMappingAttribute(const xml_tools::Node* node, const std::string& name)
{
    return node->first_attribute(name.data(), name.size());
}

// The fallback applies when the attribute is absent. An attribute that is present but empty gives
// an empty string, so a numeric setting written as "" reaches std::stof as "" and throws instead
// of taking its default.
std::string MappingAttributeOr(const xml_tools::Node* node, const std::string& name,
                               const std::string& fallback)
{
    const xml_tools::Attribute* attribute = FindMappingAttribute(node, name);
    return attribute != nullptr ? std::string(attribute->value(), attribute->value_size()) : fallback;
}

bool MappingBoolOr(const xml_tools::Node* node, const std::string& name, bool fallback)
{
    const xml_tools::Attribute* attribute = FindMappingAttribute(node, name);
    return attribute != nullptr ? xml_tools::GetBool(attribute, std::string(node->name(), node->name_size()))
                                : fallback;
}

// Loop indexes stand for IDX and IDX2 inside the texts of a repeated node.
struct LoopIndexes
{
    // False leaves texts untouched, so a literal IDX outside a loop keeps its spelling.
    bool active = false;
    std::string idx;
    // Stays empty when the loop has no idx2 expression, and IDX2 in a text is then replaced by
    // nothing.
    std::string idx2;
};

// Replaces the markers from left to right. With idx "3" and idx2 "7", "osc_IDX_mod_IDX2" becomes
// "osc_3_mod_7".
std::string SubstituteLoopIndexes(std::string text, const LoopIndexes& loop)
{
    if (!loop.active)
        return text;
    for (std::size_t at = text.find("IDX"); at != std::string::npos; at = text.find("IDX", at))
    {
        // IDX is also the start of IDX2, so the longer marker has to be tested first. Otherwise
        // IDX2 with index 3 would turn into "32" instead of the second index.
        const bool second = text.compare(at, 4, "IDX2") == 0;
        const std::string& with = second ? loop.idx2 : loop.idx;
        text.replace(at, second ? 4 : 3, with);
        // The search resumes after the inserted text, so a replacement is not scanned again and
        // the loop moves on even if that text held a marker.
        at += with.size();
    }
    return text;
}

std::string LoopText(const xml_tools::Node* node, const std::string& name, const LoopIndexes& loop)
{
    return SubstituteLoopIndexes(MappingAttributeOr(node, name, ""), loop);
}

// Substitution happens before the conversion, so a threshold may itself be written as IDX: in the
// round for index 4 it reads as 4.0. An absent attribute gives kNotSet, while text that does not
// start with a number makes std::stof throw, which ends the load through the rollback in
// LoadConfig.
float LoopThreshold(const xml_tools::Node* node, const std::string& name, const LoopIndexes& loop)
{
    const xml_tools::Attribute* attribute = FindMappingAttribute(node, name);
    if (attribute == nullptr)
        return MappingCondition::kNotSet;
    return std::stof(SubstituteLoopIndexes(std::string(attribute->value(), attribute->value_size()), loop));
}

// Fills one condition from the attributes of a "condition" node, or of the "dest" node itself when
// the test is written inline. An absent text becomes an empty string and an absent threshold
// becomes kNotSet, so one reader serves conditions with one, two or three tests.
void ReadMappingCondition(const xml_tools::Node* node, const MappingEntry& entry, const LoopIndexes& loop,
                          MappingCondition& out)
{
    out.mIfParam = LoopText(node, "if", loop);
    out.mDiscreteValue = LoopThreshold(node, "discrete_value", loop);
    out.mNotDiscreteValue = LoopThreshold(node, "not_discrete_value", loop);
    out.mValue = LoopThreshold(node, "value", loop);
    out.mGreaterThan = LoopThreshold(node, "greater_than", loop);
    out.mLessThan = LoopThreshold(node, "less_than", loop);
    // Presence alone counts here: the value is not read, so sample_active="0" also sets the flag.
    out.mSampleActive = FindMappingAttribute(node, "sample_active") != nullptr;
    out.mAndIfParam = LoopText(node, "and_if", loop);
    out.mAndDiscreteValue = LoopThreshold(node, "and_discrete_value", loop);
    out.mAndNotDiscreteValue = LoopThreshold(node, "and_not_discrete_value", loop);
    out.mAndValue = LoopThreshold(node, "and_value", loop);
    out.mAndNotValue = LoopThreshold(node, "and_not_value", loop);
    out.mAndGreaterThan = LoopThreshold(node, "and_greater_than", loop);
    out.mAndLessThan = LoopThreshold(node, "and_less_than", loop);
    out.mAnd2IfParam = LoopText(node, "and2_if", loop);
    out.mAnd2DiscreteValue = LoopThreshold(node, "and2_discrete_value", loop);
    out.mAnd2NotDiscreteValue = LoopThreshold(node, "and2_not_discrete_value", loop);
    out.mAnd2Value = LoopThreshold(node, "and2_value", loop);
    out.mAnd2NotValue = LoopThreshold(node, "and2_not_value", loop);
    out.mParam = LoopText(node, "param", loop);
    out.mElseParam = LoopText(node, "else_param", loop);
    out.mDisplayName = LoopText(node, "display_name", loop);
    out.mElseDisplayName = LoopText(node, "else_display_name", loop);
    // The condition takes copies of the entry's formulas and steps, so ReadMappingEntry must have
    // read both before it adds a condition. Later changes to the entry's own lists would not reach
    // the conditions.
    out.mFormulas = entry.mFormulas;
    out.mSteps = entry.mSteps;
}

// A "for" node's range; false (logged) when either end is missing.
bool ReadMappingLoopRange(const xml_tools::Node* node, int& from, int& to)
{
    const xml_tools::Attribute* first = FindMappingAttribute(node, "from");
    const xml_tools::Attribute* last = FindMappingAttribute(node, "to");
    if (first == nullptr || last == nullptr)
    {
        GetLogger().Log("parameters", CLog::Error,
                        "[XML] Mapping : For Node bad formed (from and to are mandatory)");
        return false;
    }
    // Both ends belong to the range in the callers' loops: from 1 to 3 gives three rounds, and a
    // "from" above "to" gives none. Text that is not a number throws instead of returning false.
    from = std::stoi(std::string(first->value(), first->value_size()));
    to = std::stoi(std::string(last->value(), last->value_size()));
    return true;
}

// Builds one mapping target in a fixed order: names, then formulas and steps, then conditions. The
// conditions copy the formulas and steps, so they have to come last. They are stored with the
// inline one first, followed by the children in file order, loops being expanded in place.
MappingEntry ReadMappingEntry(const xml_tools::Node* dest)
{
    // The position in this list is the index into mFormulas, so reordering the names would change
    // which formula lands in which place.
    static const std::array<std::string, MappingEntry::kFormulaCount> formulaNames = {
        "min", "max", "env_ymin", "env_xmid", "env_ymid", "env_ymax"};
    MappingEntry entry;
    entry.mName = xml_tools::GetAttributeValue(dest, "name");
    entry.mSelectable = MappingBoolOr(dest, "selectable", true);
    entry.mDisplayName = MappingAttributeOr(dest, "display_name", "");
    for (std::size_t f = 0; f < formulaNames.size(); ++f)
        entry.mFormulas[f] = MappingAttributeOr(dest, formulaNames[f], "");
    // Steps are numbered from 1 without gaps, because the first missing number ends the list: with
    // env_step1, env_step2 and env_step4, two steps are kept.
    for (std::size_t step = 1;; ++step)
    {
        const xml_tools::Attribute* attribute = FindMappingAttribute(dest, "env_step" + std::to_string(step));
        if (attribute == nullptr)
            break;
        // The check runs after the attribute is found, so exactly kMaxSteps steps are accepted and
        // one more throws.
        if (step > MappingEntry::kMaxSteps)
            ThrowCException("Does not support more than 31 steps (e.g 32 points) on envelopes - you must "
                            "modify both gui-macro.xml and macro-internal-params.xml");
        entry.mSteps.emplace_back(attribute->value(), attribute->value_size());
    }
    const LoopIndexes none;
    // A test written directly on the "dest" node becomes the first condition, ahead of those in
    // child nodes.
    if (FindMappingAttribute(dest, "if") != nullptr)
        ReadMappingCondition(dest, entry, none, entry.mConditions.emplace_back());
    for (const xml_tools::Node* child = dest->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (IsElementNamed(child, "condition"))
            ReadMappingCondition(child, entry, none, entry.mConditions.emplace_back());
        else if (IsElementNamed(child, "layout"))
            entry.mLayout.emplace_back(xml_tools::GetAttributeValue(child, "name"),
                                       xml_tools::GetAttributeValue(child, "param"));
        else if (IsElementNamed(child, "for"))
        {
            int from = 0;
            int to = 0;
            // A loop without a complete range is dropped and the remaining children are still
            // read. The helper has already logged it.
            if (!ReadMappingLoopRange(child, from, to))
                continue;
            const std::string idx2 = MappingAttributeOr(child, "idx2", "");
            // The loop is unrolled while loading: three rounds over two "condition" nodes append
            // six conditions, those of the first index before those of the second.
            for (int index = from; index <= to; ++index)
            {
                LoopIndexes loop{true, std::to_string(index), ""};
                if (!idx2.empty())
                {
                    // The expression sees the current index as the constant IDX, so idx2 is worked
                    // out again in each round. With "IDX+1" and index 3 the second index is 4.
                    const ExpressionEvaluator::Constants named{{"IDX", static_cast<double>(index)}};
                    ExpressionEvaluator evaluator(idx2);
                    const double second = evaluator.evaluate(named);
                    // Only a finite index in range becomes an integer.
                    if (!std::isfinite(second) || std::fabs(second) > 1e9)
                        ThrowCException("Invalid idx2 " + idx2 + " in mapping file");
                    // The cast drops the fraction toward zero, so 2.9 gives "2" and the
                    // substituted name holds a plain integer. The range test above must stay in
                    // front of it, since converting a NaN or an oversized double to an integer is
                    // undefined.
                    loop.idx2 = std::to_string(static_cast<long long>(second));
                }
                for (const xml_tools::Node* condition = child->first_node(); condition != nullptr;
                     condition = condition->next_sibling())
                    if (IsElementNamed(condition, "condition"))
                        ReadMappingCondition(condition, entry, loop, entry.mConditions.emplace_back());
            }
        }
    }
    return entry;
}

void ReadMappingDisplay(const xml_tools::Node* node, const LoopIndexes& loop,
                        ParamMappingInstrumentData& data)
{
    MappingDisplayRule rule;
    rule.mParam = LoopText(node, "param", loop);
    rule.mDisplayName = LoopText(node, "display_name", loop);
    rule.mConditionParam = LoopText(node, "cond_param", loop);
    const std::string step = LoopText(node, "cond_discrete_value", loop);
    // -1 marks a rule without a step condition. The text is tested for being empty first because
    // std::stoi throws on an empty string.
    rule.mConditionStep = step.empty() ? -1 : std::stoi(step);
    data.mDisplays.push_back(std::move(rule));
}

// Both linked_param and linked_value must be present, otherwise the node is skipped without a log
// line. The second link is optional: left out, it has an empty parameter name, a value of 1 and an
// if-value of -1.
void ReadMappingLink(const xml_tools::Node* node, ParamMappingInstrumentData& data)
{
    if (FindMappingAttribute(node, "linked_param") == nullptr ||
        FindMappingAttribute(node, "linked_value") == nullptr)
        return;
    MappingLink link;
    link.mName = MappingAttributeOr(node, "name", "");
    link.mLinkedParam = MappingAttributeOr(node, "linked_param", "");
    link.mLinkedValue = std::stof(MappingAttributeOr(node, "linked_value", "1"));
    link.mLinkedIfValue = std::stof(MappingAttributeOr(node, "linked_if_value", "-1"));
    link.mLinkedParam2 = MappingAttributeOr(node, "linked_param2", "");
    link.mLinkedValue2 = std::stof(MappingAttributeOr(node, "linked_value2", "1"));
    link.mLinkedIfValue2 = std::stof(MappingAttributeOr(node, "linked_if_value2", "-1"));
    data.mLinks.push_back(std::move(link));
}

// A macro is told apart from an ordinary mappable parameter by its number of mappings: one mapping
// is not enough, two or more are. CheckMacroCount states the same rule in its log message, so the
// two must change together.
bool IsMacroDescriptor(const ParamDescriptor& descriptor)
{
    return descriptor.mMappable && descriptor.mNbMapping >= 2;
}

} // namespace

// "lfo_rate12" gives "lfo_rate" and the number 12. A text made up of digits alone comes back
// whole, so a non-empty input does not yield an empty name, although its number is still reported.
std::string ParamMappingMgr::StripTrailingDigits(const std::string& text, int64_t* number)
{
    std::size_t end = text.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(text[end - 1])))
        --end;
    // The number is -1 when there are no trailing digits, and also when there are 18 or more. The
    // limit keeps std::stoll within 64 bits, so a long digit run cannot throw here.
    if (number != nullptr)
        *number = end < text.size() && text.size() - end < 18 ? std::stoll(text.substr(end)) : -1;
    return end == 0 ? text : text.substr(0, end);
}

// Loads once and either returns true or throws. While the configuration is loaded, a further call
// returns at once without looking at its arguments, so another instrument or folder has no effect
// through this path.
bool ParamMappingMgr::LoadConfig(JuceVelkaroLib::IPresetManager* presetManager, uint32_t instrumentId,
                                 const std::string& resourcesFolder)
{
    if (mConfigLoaded)
        return true;
    // A load that fails leaves the manager as it was before: not loaded,
    // with the families, default macros and instrument lists it had, so
    // that a later load starts clean instead of declaring half a file twice.
    const std::size_t familiesBefore = mFamilies.size();
    // Loading appends to mFamilies, so remembering its size is enough to undo that. The macro
    // defaults are cleared and refilled in place by LoadMacroDefaults, so they need a full copy.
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
        // Cuts off the families appended by the failed load and keeps the earlier ones where they
        // were.
        mFamilies.erase(mFamilies.begin() + static_cast<std::ptrdiff_t>(familiesBefore), mFamilies.end());
        mMacroDefaults = defaultsBefore;
        mInstrumentData = instrumentDataBefore;
        mPresetManager = presetManagerBefore;
        mCurrentInstrumentId = currentInstrumentBefore;
        mSlots[0].mInstrumentId = slotInstrumentBefore;
        // LoadConfigFiles sets this flag before it reads anything. Without the reset, the next
        // call would return true at the top and the mapping would stay unread.
        mConfigLoaded = false;
        throw;
    }
    FindReservedParameters();
    return true;
}

// Fills mReservedIds, which FindReservedParam consults to avoid asking again for parameters known
// to be absent. Missing parameters are logged and do not fail the load.
void ParamMappingMgr::FindReservedParameters()
{
    // Looked up once: what the contents do not declare is said once here,
    // and the editor's look-ups skip it from then on.
    mReservedIds.fill(kNoParam);
    if (mParamManager == nullptr)
        return;
    for (const std::size_t index : kWatchedReserved)
    {
        // Asks the parameter manager directly instead of going through FindReservedParam. If
        // mReservedFound is already true, that method would take the freshly filled kNoParam
        // entries for absent parameters and return null.
        const BaseParameter* param =
            mParamManager->GetReservedParamInterface(static_cast<uint32_t>(index), 0);
        if (param != nullptr)
            mReservedIds[index] = static_cast<int32_t>(param->GetId());
        else
            GetLogger().Log("parameters", CLog::Warning, "ParamMappingMgr", " [ ", "LoadConfig", " ] ",
                            "Reserved parameter ", ReservedParamNames::kReserved[index],
                            " is not declared: the macro editor goes without it.");
    }
    for (const std::size_t index :
         {std::size_t{ReservedParamNames::kMidiAssign}, std::size_t{ReservedParamNames::kMidiControllerName}})
        if (!mParamManager->HasReservedInternalParam(static_cast<uint32_t>(index), 0))
            GetLogger().Log("parameters", CLog::Info, "ParamMappingMgr", " [ ", "LoadConfig", " ] ",
                            "Reserved parameter ", ReservedParamNames::kReservedInternal[index],
                            " is not declared.");
    // The hardware buttons selecting slots 1 and 2 follow the one of slot 0.
    const int32_t first = mReservedIds[ReservedParamNames::kControllerTabSelect1];
    // The buttons are expected at consecutive ids: if the first has id 40, tab 1 is looked for at
    // 41 and tab 2 at 42. When the first button was not found, the loop does not run, as there is
    // no base to count from.
    for (uint32_t tab = 1; first != kNoParam && tab < kSlotCount; ++tab)
    {
        const uint32_t id = static_cast<uint32_t>(first) + tab;
        try
        {
            // The returned parameter is not used. The call is a test of existence, with an
            // exception as the negative answer, and catching it lets the load go on.
            mParamManager->GetParamInterface(id);
        }
        catch (const std::exception&)
        {
            GetLogger().Log("parameters", CLog::Warning, "ParamMappingMgr", " [ ", "LoadConfig", " ] ",
                            "No slot button ", tab, " after ", ReservedParamNames::kReserved[3], " (id ", id,
                            ").");
        }
    }
    // Set last, once the table is complete, because from here on FindReservedParam reads kNoParam
    // as "known to be absent".
    mReservedFound = true;
}

// Returns null without asking the manager when the index is a watched one and the earlier look-up
// found nothing. For an index outside kWatchedReserved, kNoParam means that it was not looked up,
// so the question still goes to the manager.
BaseParameter* ParamMappingMgr::FindReservedParam(std::size_t index) const
{
    if (mParamManager == nullptr)
        return nullptr;
    if (mReservedFound && index < mReservedIds.size() && mReservedIds[index] == kNoParam &&
        std::find(kWatchedReserved.begin(), kWatchedReserved.end(), index) != kWatchedReserved.end())
        return nullptr;
    return mParamManager->GetReservedParamInterface(static_cast<uint32_t>(index), 0);
}

// Works in dependent steps: count the macros, read the families, then link the slot's parameters
// to those families and publish the targets. An error leaves as an exception, and LoadConfig
// undoes the recorded state.
void ParamMappingMgr::LoadConfigFiles(JuceVelkaroLib::IPresetManager* presetManager, uint32_t instrumentId,
                                      const std::string& resourcesFolder)
{
    mConfigLoaded = true;
    mPresetManager = presetManager;
    mCurrentInstrumentId = instrumentId;
    mSlots[0].mInstrumentId = instrumentId;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        mSlots[slot].mSlotIndex = slot;
    // Has to come before the families, since AppendGeneratedMacroFamilies creates one family for
    // each macro id collected here. The result is ignored, so a count that does not match is
    // logged and loading continues.
    CheckMacroCount(0);

    const std::string path = (std::filesystem::path(resourcesFolder) / kMappingFileName).string();
    // The families stay for the manager's life: a load after Shutdown
    // (terminate, then initialize again) must not declare them twice.
    const bool unread = mFamilies.empty();
    // A missing main file is not an error: it is logged as information and loading goes on without
    // families.
    if (unread && !std::ifstream(path).is_open())
    {
        GetLogger().Log("parameters", CLog::Info, "ParamMappingMgr", ":", __LINE__, " [ ", "LoadConfig",
                        " ] ", " No param mapping file : ", path);
    }
    else if (unread)
    {
        const bool multi = JuceVelkaroLib::InstrumentIds::IsMultiHost(instrumentId);
        if (multi)
            for (uint32_t instrument = 0; instrument < kInstrumentCount; ++instrument)
            {
                // For a multi host, the instruments' own files contribute their default macros and
                // nothing else. An instrument without a file is skipped and keeps the defaults it
                // had.
                const std::string own = resourcesFolder + "/" +
                                        JuceVelkaroLib::GetInstrumentRowName(instrument) + "/resources//" +
                                        kMappingFileName;
                if (!std::ifstream(own).is_open())
                    continue;
                auto document = std::make_unique<xml_tools::Document>();
                // rapidxml parses in place and its nodes point into the source text, so the text
                // and the document must both live as long as root is used.
                std::string text;
                const xml_tools::Node* root = nullptr;
                try
                {
                    root = xml_tools::LoadRootNode(own, document, text, true);
                }
                catch (const std::exception&)
                {
                    // A parse error and a missing root are brought to the same result, so that the
                    // exception below names the file in both cases.
                    root = nullptr;
                }
                if (root == nullptr)
                    ThrowCException("Error on opening mapping XML file : " + own);
                if (const xml_tools::Node* macros = root->first_node("defaultmappingmacro"))
                    LoadMacroDefaults(macros, instrument);
                else
                    mMacroDefaults[instrument].clear();
            }

        // The main file is read after the instruments' files, so a "defaultmappingmacro" node in
        // it replaces the list already loaded for the same instrument.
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
        // Starts with an empty prefix and block index -1, which marks families that are not inside
        // a block.
        if (!LoadMappedParams(root, "", -1))
            ThrowCException("Load mapped parameter failed on file : " + path);
        if (!multi)
            AppendGeneratedMacroFamilies();
    }
    // Runs even when the families were kept from an earlier load, because the slot's parameters
    // are looked up again in the current descriptors.
    InitMappableParameters(0);
    PublishTargets();
}

// Walks the tree and builds family names by joining the names on the way with "_". A node without
// a name adds nothing to the prefix. Other element names are passed over, and the first failure
// stops the walk.
bool ParamMappingMgr::LoadMappedParams(const Node* parent, const std::string& prefix, int32_t blockIndex)
{
    for (const Node* child = parent->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string name = xml_tools::GetAttributeValue(child, "name");
        const std::string fullName = prefix.empty() ? name : (name.empty() ? prefix : prefix + "_" + name);
        if (IsElementNamed(child, "block"))
        {
            const unsigned long count = std::stoul(xml_tools::GetAttributeValue(child, "nbblock"));
            // A single block gets no number in its name. Block "osc" holding parameter "pitch"
            // gives "osc_pitch" with index 0 for one block, but "osc1_pitch" with index 0 and
            // "osc2_pitch" with index 1 for two. A count of 0 declares nothing. In nested blocks,
            // the innermost index is the one handed on.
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

// Reads one family into a local object that joins mFamilies at the very end, so an early return or
// an exception does not leave a half-read family in the list.
bool ParamMappingMgr::LoadFamily(const Node* param, const std::string& fullName, int32_t blockIndex)
{
    MappingFamily family;
    family.mName = fullName;
    family.mBlockIndex = blockIndex;
    const std::string slot = xml_tools::GetAttributeValue(param, "dest_slot");
    // Anything other than "current" or "any" must be a slot number, and std::stoi throws on other
    // text, an empty one included.
    family.mDestinationSlot = slot == "current" ? MappingFamily::kCurrentSlot
                              : slot == "any"   ? MappingFamily::kAnySlot
                                                : std::stoi(slot);
    family.mDefaultMapping = MappingBoolOr(param, "default_mapping", true);
    for (std::size_t s = 0; s < family.mSlotPrefixes.size(); ++s)
        family.mSlotPrefixes[s] = MappingAttributeOr(param, "prefix_slot" + std::to_string(s), "");

    const bool dests = param->first_node("dest") != nullptr;
    const bool instruments = param->first_node("instrument") != nullptr;
    const bool slots = param->first_node("slot") != nullptr;
    // Exactly one kind of child is allowed, because it decides how the pages are indexed: a single
    // page, one per slot or one per instrument.
    if (int(dests) + int(instruments) + int(slots) != 1)
    {
        GetLogger().Log("parameters", CLog::Error, " [ ", "LoadMappedParams", " ] ",
                        "mapping file: 'param' node must have either 'instrument' or 'slot' or "
                        "'default_param_name' as children");
        return false;
    }
    if (dests)
    {
        family.mKind = MappingFamily::kSinglePage;
        family.mPages.resize(1);
        if (!LoadDefaultParams(param, family.mPages[0], mInstrumentData[0]))
            return false;
    }
    else if (slots)
    {
        family.mKind = MappingFamily::kPagePerSlot;
        for (const Node* child = param->first_node("slot"); child != nullptr;
             child = child->next_sibling("slot"))
        {
            const unsigned long page = std::stoul(xml_tools::GetAttributeValue(child, "id"));
            // A page number is a slot; far beyond any real one is a typo.
            if (page >= 1000)
                ThrowCException("Invalid slot id " + std::to_string(page) + " in mapping family " + fullName);
            // The list grows to the highest id seen, so ids may come in any order. A family with
            // slot 2 alone has three pages, of which 0 and 1 are empty.
            if (family.mPages.size() <= page)
                family.mPages.resize(page + 1);
            if (!LoadDefaultParams(child, family.mPages[page], mInstrumentData[0]))
                return false;
        }
    }
    else
    {
        family.mKind = MappingFamily::kPagePerInstrument;
        // Pages are indexed by instrument id and exist up front, so an instrument that the file
        // leaves out has an empty page. Page 0 stays empty because ids below 1 are refused.
        family.mPages.resize(kInstrumentCount);
        for (const Node* child = param->first_node("instrument"); child != nullptr;
             child = child->next_sibling("instrument"))
        {
            const std::string name = xml_tools::GetAttributeValue(child, "name");
            uint32_t instrument = 0;
            // An instrument may be given by number or by table name. Fewer than nine digits keeps
            // the number at 99999999 or below, which fits 32 bits, so the conversion neither
            // throws nor truncates.
            const bool numeric =
                !name.empty() && name.size() < 9 && name.find_first_not_of("0123456789") == std::string::npos;
            if (numeric)
                instrument = static_cast<uint32_t>(std::stoul(name));
            else
                instrument = JuceVelkaroLib::GetInstrumentIdFromTableName(name);
            // The id is used as an index right below, so it must be checked first. A bad name
            // costs its own node, and the other instruments are still read.
            if (instrument < 1 || instrument >= kInstrumentCount)
            {
                GetLogger().Log("parameters", CLog::Error,
                                "[XML] Mapping : bad instrument name found : ", name);
                continue;
            }
            if (!LoadDefaultParams(child, family.mPages[instrument], mInstrumentData[instrument]))
            {
                if (instrument == JuceVelkaroLib::InstrumentIds::kPresetPlayer2)
                    break;
                GetLogger().Log("parameters", CLog::Error, "[XML] Mapping : instrument ",
                                JuceVelkaroLib::GetInstrumentRowName(instrument), " not found.");
                return false;
            }
            if (const Node* macros = child->first_node("defaultmappingmacro"))
                if (!LoadMacroDefaults(macros, instrument))
                {
                    GetLogger().Log("parameters", CLog::Error, "[XML] Macro Mapping : instrument ", name,
                                    " invalid.");
                    return false;
                }
        }
    }
    mFamilies.push_back(std::move(family));
    return true;
}

// Appends the page's targets to entries in file order, while the names, displays and bipolar names
// go to the data shared by the instrument. The order of the "dest" nodes matters, as stepped
// targets must come before continuous ones.
bool ParamMappingMgr::LoadDefaultParams(const Node* page, MappingPage& entries,
                                        ParamMappingInstrumentData& data)
{
    data.mLinks.clear();
    bool continuousSeen = false;
    const LoopIndexes none;
    for (const Node* child = page->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (IsElementNamed(child, "dest"))
        {
            MappingEntry entry = ReadMappingEntry(child);
            if (!entry.mSteps.empty() && continuousSeen)
                ThrowCException(
                    "[Mapping] Cannot define a discrete parameter after a continuous parameter on mapping",
                    ThrowSite{"LoadDefaultParams"});
            // An entry without a name or steps does not count as continuous, so a stepped one may
            // still follow it. A named "cutoff" without steps followed by a "mode" with env_step1
            // throws.
            if (entry.mSteps.empty() && !entry.mName.empty())
                continuousSeen = true;
            entries.push_back(std::move(entry));
        }
        else if (IsElementNamed(child, "link"))
            ReadMappingLink(child, data);
        else if (IsElementNamed(child, "names"))
            data.mNames.emplace_back(MappingAttributeOr(child, "name", ""),
                                     MappingAttributeOr(child, "display_param_name", ""));
        else if (IsElementNamed(child, "display"))
            ReadMappingDisplay(child, none, data);
        else if (IsElementNamed(child, "bipolar"))
            data.mBipolarNames.push_back(MappingAttributeOr(child, "name", ""));
        else if (IsElementNamed(child, "for"))
        {
            int from = 0;
            int to = 0;
            if (!ReadMappingLoopRange(child, from, to))
                continue;
            for (int index = from; index <= to; ++index)
            {
                // This kind of loop has no second index, so IDX2 in its texts is replaced by
                // nothing.
                const LoopIndexes loop{true, std::to_string(index), ""};
                for (const Node* item = child->first_node(); item != nullptr; item = item->next_sibling())
                    if (IsElementNamed(item, "display"))
                        ReadMappingDisplay(item, loop, data);
                    else if (IsElementNamed(item, "bipolar"))
                        data.mBipolarNames.push_back(LoopText(item, "name", loop));
            }
        }
    }
    return true;
}

// Replaces the instrument's whole list, so when several nodes name the same instrument the last
// one read wins. The macros keep their file order.
bool ParamMappingMgr::LoadMacroDefaults(const Node* node, uint32_t instrumentId)
{
    // The checked access throws for an id outside the table before anything has been cleared.
    std::vector<MacroDefault>& defaults = mMacroDefaults.at(instrumentId);
    defaults.clear();
    for (const Node* macro = node->first_node("macro"); macro != nullptr;
         macro = macro->next_sibling("macro"))
    {
        MacroDefault entry;
        entry.mName = MappingAttributeOr(macro, "name", "");
        entry.mDisplayParamName = MappingAttributeOr(macro, "display_param_name", "");
        if (!LoadDefaultParams(macro, entry.mEntries, mInstrumentData[instrumentId]))
        {
            GetLogger().Log("parameters", CLog::Error, "[XML] Mapping : instrument ",
                            JuceVelkaroLib::GetInstrumentRowName(instrumentId), " not found.");
            return false;
        }
        defaults.push_back(std::move(entry));
    }
    return true;
}

// Adds one empty family per macro of the current slot, so that macro parameters can find a family
// without an entry in the file. The names count from 1 and the block indexes from 0: the third
// macro has index 2. FindFamily takes the first match, so a family of the same name from the file
// has priority.
void ParamMappingMgr::AppendGeneratedMacroFamilies()
{
    const std::size_t macros = mSlots[mCurrentSlot].mMacroIds.size();
    for (std::size_t n = 1; n <= macros; ++n)
    {
        MappingFamily family;
        family.mName = MappingFamily::MacroName(n);
        family.mKind = MappingFamily::kSinglePage;
        family.mDestinationSlot = MappingFamily::kAnySlot;
        family.mDefaultMapping = false;
        family.mBlockIndex = static_cast<int32_t>(n - 1);
        family.mPages.resize(1);
        mFamilies.push_back(std::move(family));
    }
}

// The number of macros is taken from the item count of the reserved parameter, not from the
// descriptors. That makes it an independent figure for CheckMacroCount, and it is 0 when there is
// no manager or no such parameter.
uint32_t ParamMappingMgr::GetMacroCount() const
{
    if (mParamManager == nullptr)
        return 0;
    const BaseParameter* edited = FindReservedParam(ReservedParamNames::kMacroEdited);
    return edited != nullptr ? static_cast<uint32_t>(edited->GetItemCount()) : 0;
}

// Rebuilds the slot's three macro lists and checks them against the declared counts. False reports
// a mismatch, but the lists have been filled by then; an unknown slot returns before anything is
// touched.
bool ParamMappingMgr::CheckMacroCount(uint32_t slot)
{
    if (slot >= kSlotCount)
        return false;
    SlotMappingState& state = mSlots[slot];
    state.mMacroIds.clear();
    state.mMacroNameIds.clear();
    state.mMacroNames.clear();
    if (mDescriptors != nullptr && mDescriptors->IsSlotMapped(slot))
    {
        const std::size_t visibles = mDescriptors->GetVstParamCount(slot);
        for (uint32_t i = 0; i < visibles; ++i)
        {
            const uint32_t id = ParameterIds::Make(slot, i, false);
            if (IsMacroDescriptor(mDescriptors->GetDescriptor(id)))
                state.mMacroIds.push_back(id);
        }
        // Remembered before the loop because that loop adds to the same list. Testing the list
        // itself would stop after the first internal macro and lose the others.
        const bool visibleMacros = !state.mMacroIds.empty();
        const std::size_t internals = mDescriptors->GetInternalParamCount(slot);
        for (uint32_t i = 0; i < internals; ++i)
        {
            const uint32_t id = ParameterIds::Make(slot, i, true);
            const ParamDescriptor& descriptor = mDescriptors->GetDescriptor(id);
            // The name test comes first, so a parameter that carries a macro's name is not counted
            // as a macro as well.
            if (descriptor.mIsMacroNameParam)
                state.mMacroNameIds.push_back(static_cast<int32_t>(id));
            else if (!visibleMacros && IsMacroDescriptor(descriptor))
                state.mMacroIds.push_back(id);
        }
    }
    bool result = true;
    const std::size_t count = state.mMacroIds.size();
    // Having no name parameters at all is accepted. Four macros with three name parameters is a
    // mismatch.
    if (!state.mMacroNameIds.empty() && state.mMacroNameIds.size() != count)
    {
        GetLogger().Log("parameters", CLog::Error, "There is ", count, " macro parameters, but there is ",
                        state.mMacroNameIds.size(),
                        " parameters to give the name of these macros. These numbers should be equal.");
        result = false;
    }
    // The three lists share one index, so the ids of the name parameters are padded with kNoParam
    // or cut to the number of macros. With four macros and three names, the fourth macro gets
    // kNoParam.
    state.mMacroNameIds.resize(count, kNoParam);
    state.mMacroNames.assign(count, "");
    const uint32_t steps = GetMacroCount();
    // The declared count is compared with the current slot, which may differ from the slot just
    // rebuilt.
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

// Rebuilds the slot's mappable parameters. The families must be loaded first, since a parameter
// without a family is left out.
void ParamMappingMgr::InitMappableParameters(uint32_t slot)
{
    if (slot >= kSlotCount)
        return;
    SlotMappingState& state = mSlots[slot];
    state.mMappables.clear();
    if (mDescriptors != nullptr && mDescriptors->IsSlotMapped(slot))
    {
        const std::size_t visibles = mDescriptors->GetVstParamCount(slot);
        for (uint32_t i = 0; i < visibles; ++i)
            AddMappableParameter(slot, ParameterIds::Make(slot, i, false));
        const std::size_t internals = mDescriptors->GetInternalParamCount(slot);
        // Internal parameters are a fallback for a slot where no visible one was accepted. That
        // includes the case where visible parameters are mappable but none has a known family.
        if (state.mMappables.empty())
            for (uint32_t i = 0; i < internals; ++i)
                AddMappableParameter(slot, ParameterIds::Make(slot, i, true));
    }
    if (state.mMappables.empty())
        GetLogger().Log("parameters", CLog::Error,
                        "InitMappableParameters : Couldn't find any mappable parameters.");
}

// Callers check mDescriptors first, as it is used here without a test.
void ParamMappingMgr::AddMappableParameter(uint32_t slot, uint32_t paramId)
{
    const ParamDescriptor& descriptor = mDescriptors->GetDescriptor(paramId);
    if (!descriptor.mMappable)
        return;
    // Numbered parameters share one family: "cutoff1" and "cutoff2" both look up "cutoff". The
    // full name is kept in mMappingParam, so the number is not lost.
    const std::string familyName = StripTrailingDigits(descriptor.mMappingParamName);
    const MappingFamily* family = FindFamily(familyName);
    if (family == nullptr)
    {
        GetLogger().Log("parameters", CLog::Error, "Couldn't find parameter ", familyName,
                        " in the list of mapped parameters.");
        return;
    }
    MappableParamInfo info;
    info.mFamily = family;
    info.mName = descriptor.mName;
    info.mMappingParam = descriptor.mMappingParamName;
    info.mNbMapping = descriptor.mNbMapping;
    // Slot 0 takes the mapped slot from its descriptor, while a parameter of any other slot is
    // mapped to that slot itself.
    info.mMappedSlot = slot != 0 ? static_cast<int32_t>(slot) : descriptor.mMappedSlot;
    mSlots[slot].mMappables[paramId] = std::move(info);
    // The GUI's selectors of this mappable join its (kept) entry.
    mSelectors.try_emplace(paramId);
}

// Compares whole names, case included, and the first match wins. The pointer leads into mFamilies
// and is kept in the mappables, so removing that family would leave it dangling.
const MappingFamily* ParamMappingMgr::FindFamily(const std::string& name) const
{
    for (const MappingFamily& family : mFamilies)
        if (family.mName == name)
            return &family;
    return nullptr;
}

} // namespace Velkaro::WrapperLib
