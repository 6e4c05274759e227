// Reading the controllers file into controller descriptions.
#include "wrapperlib/src/midi/OutputMidiManager.h"

#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/midi/ActionSenderTable.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/Preferences.h"

#include "basictools/Exception.h"
#include "basictools/Logger.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Velkaro::WrapperLib
{
namespace
{

using XmlNode = rapidxml::xml_node<char>;
using XmlAttribute = rapidxml::xml_attribute<char>;

// Gives null when the attribute is absent, so callers can tell a missing attribute from one
// present with empty text; for several attributes, such as init, mere presence decides what is
// read.
const XmlAttribute* FileAttribute(const XmlNode* node, const char* name)
{
    return node->first_attribute(name);
}

// Null turns into an empty string, so an optional attribute can go straight into an error message
// without a check first.
std::string FileAttributeText(const XmlAttribute* attribute)
{
    return attribute == nullptr ? std::string() : xml_tools::ValueOf(*attribute);
}

// The context goes into the error report: it is the controller's name, or empty while that name,
// or the default controller's, is itself being read.
const XmlAttribute* RequireFileAttribute(const XmlNode* node, const char* name, const std::string& context)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    UIBuilderUtils::CheckRequiredAttribute(attribute, __FILE__, __LINE__, name, context);
    return attribute;
}

// The fallback stands for an absent attribute only; one that is present is judged by GetBool,
// which also gets the element's name.
bool FileBool(const XmlNode* node, const char* name, bool fallback)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    return attribute == nullptr ? fallback : xml_tools::GetBool(attribute, node->name());
}

// An unsigned decimal number: leading blanks and a sign allowed, text after
// it ignored. False when the text holds no number or it overflows.
bool FileUnsigned(const std::string& text, std::uint64_t& number)
{
    // Text "12abc" yields 12, while "abc" leaves end at begin and is refused.
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would make a good number look too large.
    errno = 0;
    number = std::strtoull(begin, &end, 10);
    return end != begin && errno != ERANGE;
}

// One element may repeat an attribute, as in midiname="A" midiname="B", which gives {"A", "B"} in
// document order. No occurrence gives an empty list.
std::vector<std::string> AllFileAttributes(const XmlNode* node, const char* name)
{
    std::vector<std::string> values;
    for (const XmlAttribute* a = node->first_attribute(name); a != nullptr; a = a->next_attribute(name))
        values.push_back(FileAttributeText(a));
    return values;
}

// Actions of these types act on no item: ParseActionAttributes refuses onvalue, itemid and item
// children for them and returns before its item checks.
bool IsItemlessType(std::uint64_t type)
{
    return type == static_cast<std::uint64_t>(ControllerActionType::Lcd) ||
           type == static_cast<std::uint64_t>(ControllerActionType::SendCurrentValues);
}

// This relies on the order of the enumerators: SendCurrentValues and whatever has a higher value
// takes no version attribute, and ReadController gives it version 1. A new type that needs a
// version has to come before SendCurrentValues.
bool HasVersionlessType(std::uint64_t type)
{
    return type >= static_cast<std::uint64_t>(ControllerActionType::SendCurrentValues);
}

} // namespace

// The result is the name's index, which the rest of the code compares with ControllerActionType
// values, so the name table must keep the order of the enumeration. The match is exact, including
// case.
std::uint64_t OutputMidiManager::ParseMessageType(const XmlNode* node, const std::string& context) const
{
    const std::string text = FileAttributeText(RequireFileAttribute(node, "type", context));
    for (std::size_t i = 0; i < kControllerActionTypeNames.size(); ++i)
        if (text == kControllerActionTypeNames[i])
            return i;
    ThrowCException(context + ": Unknown midi message type '" + text + "'");
}

std::uint64_t OutputMidiManager::ParseProtocolVersion(const XmlNode* node, std::uint64_t type,
                                                      const std::string& context) const
{
    const std::string text = FileAttributeText(RequireFileAttribute(node, "version", context));
    std::uint64_t version = 0;
    // Checks run from the text to the meaning: first that there is a number, then that it is 1 or
    // 2, last that this action type has a sender for it. Version "3" fails at the second check,
    // and "2" can still fail at the third.
    if (!FileUnsigned(text, version))
        ThrowCException(context + ": Bad version for action node: '" + text + "'");
    if (version != 1 && version != 2)
        ThrowCException(context + ": Bad version for action node: '" + text + "'. Max version is " + "2");
    // The table is asked for the pair, since a type may exist in one protocol version and not in
    // the other. Refusing it here reports the mistake while the file is loaded, with the
    // controller's name.
    if (ActionSenderTable::Find(type, version) == nullptr)
        ThrowCException(context + ": Action '" + kControllerActionTypeNames[type] +
                        "' not supported by protocol version " + std::to_string(version));
    return version;
}

// Fills an action already placed in its controller's containers. For a parameter's action the
// caller must have set mParamId first, because the item count check at the end reads it. A throw
// leaves the action half filled, which is harmless only because LoadControllersFile drops the
// descriptions on failure.
void OutputMidiManager::ParseActionAttributes(const XmlNode* node, ControllerAction& action,
                                              std::uint64_t type, std::uint64_t version,
                                              const std::string& context) const
{
    action.mType = type;
    action.mVersion = version;
    if (const XmlAttribute* onValue = FileAttribute(node, "onvalue"))
    {
        if (IsItemlessType(type))
            ThrowCException(context + ": " + FileAttributeText(FileAttribute(node, "type")) +
                            ": can't have 'onvalue' attribute.");
        const std::string text = FileAttributeText(onValue);
        const char* begin = text.c_str();
        char* end = nullptr;
        errno = 0;
        // Base 0 lets the prefix choose the notation: "127" and "0x7F" both give 127, and "010" is
        // octal and gives 8. Item ids go through FileUnsigned instead and are decimal.
        const long number = std::strtol(begin, &end, 0);
        if (end == begin || errno == ERANGE || number < INT_MIN || number > INT_MAX)
            ThrowCException(context + ": Bad onvalue: " + text);
        // The cast to unsigned checks both ends at once: -1 becomes the largest unsigned long and
        // fails just as 128 does. No file can therefore produce the -1 that marks an absent
        // onvalue.
        if (static_cast<unsigned long>(number) > 127u)
            ThrowCException(context + ": onvalue must be between 0 and 127.");
        action.mOnValue = static_cast<std::int32_t>(number);
    }
    else
    {
        action.mOnValue = -1;
    }
    const XmlAttribute* transmit = FileAttribute(node, "transmitfromcc");
    const XmlAttribute* only = FileAttribute(node, "onlyfromcc");
    // The two exclude each other by presence, so giving both is refused even when one or both are
    // false.
    if (transmit != nullptr && only != nullptr)
        ThrowCException(context + ": can't have both transmitfromcc and onlyfromcc.");
    // The mode ends as 0 when neither attribute is true, 1 for transmitfromcc and 2 for
    // onlyfromcc.
    action.mFromCCMode = 0;
    if (transmit != nullptr && xml_tools::GetBool(transmit, node->name()))
        action.mFromCCMode = 1;
    if (only != nullptr && xml_tools::GetBool(only, node->name()))
        action.mFromCCMode = 2;

    const XmlAttribute* itemId = FileAttribute(node, "itemid");
    const XmlNode* firstItem = node->first_node("item");
    // Itemless types finish here. They must not reach the checks below, which demand either an
    // itemid or a list and would refuse them.
    if (IsItemlessType(type))
    {
        if (itemId != nullptr || firstItem != nullptr)
            ThrowCException(context + ": " + FileAttributeText(FileAttribute(node, "type")) +
                            " action can't have an itemid attribute or a list of items.'");
        return;
    }
    const std::string where = std::strcmp(node->name(), "param") == 0
                                  ? ": action on param " + FileAttributeText(FileAttribute(node, "param"))
                                  : std::string(": action on init ");
    // Together with the next check this demands exactly one of the two forms: a single itemid on
    // the element, or item children.
    if (itemId != nullptr && firstItem != nullptr)
        ThrowCException(context + where + ": can't have an itemid attribute and a list of items'");
    if (itemId == nullptr && firstItem == nullptr)
        ThrowCException(context + where + ": must have either an itemid attribute or a list of items'");
    // Serves both forms of item id. As the number is decimal, "0x10" stops at the x and reads as
    // 0, which the single form accepts and the list form refuses.
    const auto readItem = [&context](const XmlAttribute* attribute)
    {
        std::uint64_t number = 0;
        const std::string text = FileAttributeText(attribute);
        if (!FileUnsigned(text, number))
            ThrowCException(context + ": Bad itemid: " + text);
        return static_cast<std::int32_t>(number);
    };
    // The single form is stored in mItemId and leaves mItems alone. It returns before the count
    // check, so it suits a parameter with any number of items.
    if (itemId != nullptr)
    {
        action.mItemId = readItem(itemId);
        return;
    }
    // Items are appended in document order, so an item's place in the file is its index in mItems.
    for (const XmlNode* item = firstItem; item != nullptr; item = item->next_sibling("item"))
    {
        const XmlAttribute* id = FileAttribute(item, "itemid");
        const XmlAttribute* off = FileAttribute(item, "all_items_off");
        // The comparison is true when both attributes are there and when neither is, so each item
        // must carry exactly one of them.
        if ((id == nullptr) == (off == nullptr))
            ThrowCException(
                context +
                ": must have EITHER an itemid=Item HW or all_items_off='1' (all others items are off)");
        if (off != nullptr)
        {
            // The text itself is compared and GetBool is not used, so "true" is refused along with
            // "0".
            if (FileAttributeText(off) != "1")
                ThrowCException(context +
                                ": noitem=1 is the only syntax enabled with attribute all_items_off");
            // Zero in the list stands for "all items off". That is why an explicit itemid of 0 is
            // refused below: the two could not be told apart once stored.
            action.mItems.push_back(0);
            continue;
        }
        const std::int32_t number = readItem(id);
        if (number == 0)
            ThrowCException(
                context +
                ": cannot have itemid=0. You must use all_items_off='1' (all others items are off)");
        action.mItems.push_back(number);
    }
    // A list parameter needs one item per value name.
    if (action.mParamId != -1 && mBaseController != nullptr)
    {
        // The check needs a real parameter, so it is skipped for an action whose mParamId is -1
        // and when no base controller is set.
        const BaseParameter& param =
            mBaseController->GetParamInterface(static_cast<std::uint32_t>(action.mParamId));
        const std::uint32_t names = param.GetItemCount();
        // A parameter without value names accepts a list of any length. One with three names needs
        // exactly three items, with all_items_off entries counted too.
        if (names > 0 && names != action.mItems.size())
            ThrowCException(context + ": nb items (" + std::to_string(action.mItems.size()) +
                            ") MUST BE EQUAL to param nb items (" + std::to_string(names) + ")");
    }
}

std::uint32_t OutputMidiManager::ParseParamName(const XmlNode* node, const std::string& context,
                                                const ParamNameToId& paramNameToId) const
{
    const std::string name = FileAttributeText(RequireFileAttribute(node, "param", context));
    const std::uint32_t id = paramNameToId(name);
    // The look-up reports an unknown name with this highest 32-bit value, so it can never be the
    // id of a parameter named in the file.
    if (id == 0xFFFFFFFFu)
        ThrowCException(context + ": bad parameter name: " + name);
    return id;
}

// Reads one controller element and appends its description: first the names and ports, then single
// actions, then action groups, then flags. The first error throws and ends the whole load.
void OutputMidiManager::ReadController(const XmlNode* node, const std::string& path,
                                       const ParamNameToId& paramNameToId)
{
    const std::string name = FileAttributeText(RequireFileAttribute(node, "name", std::string()));
    // Checks that there is at least one midiname; the values are collected below, where all
    // repetitions are read.
    RequireFileAttribute(node, "midiname", name);
    ControllerDescription description;
    description.mName = name;
    description.mSubstr = FileBool(node, "substr", false);
    description.mOutputNames = AllFileAttributes(node, "midiname");
    if (FileAttribute(node, "inputname") != nullptr)
    {
        if (description.mSubstr)
            ThrowCException(path + " : if you're using substr attribute, you can't use inputname.");
        description.mInputNames = AllFileAttributes(node, "inputname");
    }
    else
    {
        // Without any inputname the inputs take the output names, so the size check below holds by
        // itself and matters only when the file names its inputs.
        description.mInputNames = description.mOutputNames;
    }
    if (description.mInputNames.size() != description.mOutputNames.size())
        ThrowCException(
            path + ": " + name +
            " : there must be as much midi input names as output names.(or don't give any input name "
            "to use the same as output).");
    // A controller opens its output unless the file says otherwise, while synth and midiforward
    // stay off until asked for.
    description.mOpenOutput = FileBool(node, "openoutput", true);
    description.mSynth = FileBool(node, "synth", false);
    description.mMidiForward = FileBool(node, "midiforward", false);
    // The description is moved into the list before its actions are read, and the rest is filled
    // in through the reference. That reference holds only while nothing else is added to
    // mControllers, so no step below may append there. The local description is moved from and
    // must not be read again.
    mControllers.push_back(std::move(description));
    ControllerDescription& controller = mControllers.back();

    // Shared by single actions and groups. For versionless types the version attribute is not
    // looked at, so it may be missing or hold anything.
    const auto readVersion = [this, &name](const XmlNode* element, std::uint64_t type)
    { return HasVersionlessType(type) ? std::uint64_t{1} : ParseProtocolVersion(element, type, name); };
    for (const XmlNode* action = node->first_node("action"); action != nullptr;
         action = action->next_sibling("action"))
    {
        const std::uint64_t type = ParseMessageType(action, name);
        const std::uint64_t version = readVersion(action, type);
        // Only the presence of init counts, not its value. It is tested before param, so an action
        // carrying both becomes an init action and its param is ignored.
        if (FileAttribute(action, "init") != nullptr)
        {
            if (type == static_cast<std::uint64_t>(ControllerActionType::Lcd))
                ThrowCException(name + ": lcd action can't be done at init.");
            controller.mInitActions.emplace_back();
            ParseActionAttributes(action, controller.mInitActions.back(), type, version, name);
        }
        else if (FileAttribute(action, "param") != nullptr)
        {
            const std::uint32_t id = ParseParamName(action, name, paramNameToId);
            // emplace leaves an existing entry alone and reports it through added. A parameter has
            // at most one action per controller, and groups fill the same map, so naming it once
            // in an action and again in a group is refused too.
            const auto [entry, added] = controller.mParamActions.emplace(id, ControllerAction{});
            if (!added)
                ThrowCException(name + ": param " + FileAttributeText(FileAttribute(action, "param")) +
                                " has been assigned twice.");
            // Must come before ParseActionAttributes, which uses it to compare the item list with
            // the parameter's value names.
            entry->second.mParamId = static_cast<std::int32_t>(id);
            ParseActionAttributes(action, entry->second, type, version, name);
        }
        else
        {
            ThrowCException("  " + name +
                            ": single action node requires \"init\" or \"param\" attribute.\n  Did you mean "
                            "\"actions\" instead of \"action\" ?\n");
        }
    }
    // Groups are read after all single actions, wherever they stand in the element, so init
    // actions from groups follow the single ones in mInitActions. The type and version belong to
    // the group and apply to each of its children.
    for (const XmlNode* group = node->first_node("actions"); group != nullptr;
         group = group->next_sibling("actions"))
    {
        const std::uint64_t type = ParseMessageType(group, name);
        const std::uint64_t version = readVersion(group, type);
        if (FileAttribute(group, "init") != nullptr || FileAttribute(group, "param") != nullptr)
            ThrowCException(
                "  " + name +
                ": actions node can't have \"init\" or \"param\" attribute (must be child nodes).\n  "
                "Did you mean \"action\" instead of \"actions\" ?\n");
        for (const XmlNode* param = group->first_node("param"); param != nullptr;
             param = param->next_sibling("param"))
        {
            const std::uint32_t id = ParseParamName(param, name, paramNameToId);
            const auto [entry, added] = controller.mParamActions.emplace(id, ControllerAction{});
            if (!added)
                ThrowCException(name + ": paramid " + std::to_string(id) + " have been assigned two times.");
            entry->second.mParamId = static_cast<std::int32_t>(id);
            ParseActionAttributes(param, entry->second, type, version, name);
        }
        const XmlNode* firstInit = group->first_node("init");
        // An lcd group may hold param children but no init ones, the same rule as for single
        // actions.
        if (firstInit != nullptr && type == static_cast<std::uint64_t>(ControllerActionType::Lcd))
            ThrowCException(name + ": lcd or display_value action can't be done at init.");
        for (const XmlNode* init = firstInit; init != nullptr; init = init->next_sibling("init"))
        {
            controller.mInitActions.emplace_back();
            ParseActionAttributes(init, controller.mInitActions.back(), type, version, name);
        }
    }
    for (const XmlNode* flags = node->first_node("flags"); flags != nullptr;
         flags = flags->next_sibling("flags"))
    {
        const std::pair<const char*, std::uint64_t> bits[] = {
            {"display_values", ControllerDescription::kDisplayValues},
            {"can_select_filtering_mode", ControllerDescription::kCanSelectFilteringMode},
            {"fix_browsing_params", ControllerDescription::kFixBrowsingParams},
            {"slow_browse_encoder", ControllerDescription::kSlowBrowseEncoder},
            {"emulate_toggle_buttons", ControllerDescription::kEmulateToggleButtons}};
        // An absent attribute leaves its bit as it was, and an explicit false clears it. With
        // several flags elements the last one to name an attribute decides: display_values true,
        // then false, ends with the bit off.
        for (const auto& [attribute, bit] : bits)
            if (const XmlAttribute* flag = FileAttribute(flags, attribute))
            {
                if (xml_tools::GetBool(flag, flags->name()))
                    controller.mFlags |= bit;
                else
                    controller.mFlags &= ~bit;
            }
    }
}

// Returns true once controllers were read and one was made current. False means the file could not
// be opened or describes no controller, and a mistake in the content throws.
bool OutputMidiManager::LoadMIDIControllers(const XmlNode* root, const std::string& path,
                                            const ParamNameToId& paramNameToId)
{
    // The old state goes before anything is read, so each early return below leaves no
    // controllers, no current name and a released output instead of those of the previous file.
    mControllers.clear();
    ReleaseOutput();
    mCurrentControllerName.clear();
    if (root == nullptr)
    {
        GetLogger().Log("midi", CLog::Error, "OutputMidiManager", ":", __LINE__, " [ ", "LoadMIDIControllers",
                        " ] ", " Error on opening XML file : ", path);
        return false;
    }
    // A file without controllers is a valid setup and is logged as information, not as an error;
    // defaultcontroller is not required then.
    if (root->first_node("controller") == nullptr)
    {
        GetLogger().Log("midi", CLog::Info, "OutputMidiManager", ":", __LINE__, " [ ", "LoadMIDIControllers",
                        " ] ", path, ": no output midi config.");
        return false;
    }
    const XmlNode* defaultNode = root->first_node("defaultcontroller");
    xml_tools::ThrowNodeRequired(defaultNode, __FILE__, __LINE__, "defaultcontroller", std::string());
    std::string current = FileAttributeText(RequireFileAttribute(defaultNode, "name", std::string()));
    for (const XmlNode* node = root->first_node("controller"); node != nullptr;
         node = node->next_sibling("controller"))
        ReadController(node, path, paramNameToId);
    bool described = false;
    for (const ControllerDescription& controller : mControllers)
        described = described || controller.mName == current;
    // The default may name a controller the file does not describe. It then gets an empty
    // description with its output kept closed, so the name can still be found: default "None" with
    // controllers "A" and "B" gives three entries, the last being "None".
    if (!described)
    {
        ControllerDescription empty;
        empty.mName = current;
        empty.mOpenOutput = false;
        mControllers.push_back(std::move(empty));
    }
    std::string preferred;
    // A stored preference wins over the file's default. It is passed on by name as it stands, and
    // the choice has to wait until mControllers is complete.
    if (mPreferences != nullptr && mPreferences->GetStringPref(kControllerPreference, preferred))
        current = preferred;
    SetCurrentControllerByName(current);
    return true;
}

bool OutputMidiManager::LoadControllersFile(const std::string& path, const ParamNameToId& paramNameToId)
{
    try
    {
        // Parsed nodes point into the document and the text, so both must live until
        // LoadMIDIControllers returns. The descriptions keep their own string copies and need
        // neither afterwards.
        auto document = std::make_unique<xml_tools::Document>();
        std::string text;
        const XmlNode* root = xml_tools::LoadRootNode(path, document, text, false);
        return LoadMIDIControllers(root, path, paramNameToId);
    }
    catch (const CException& error)
    {
        GetLogger().Log("midi", CLog::Error, "Error when parsing xml file: ", error.what());
        // A null root takes the branch that clears the state and returns false, which removes
        // whatever was read before the error. The exception is then passed on, so the caller sees
        // a throw and not a false.
        LoadMIDIControllers(nullptr, path, paramNameToId);
        throw;
    }
    catch (...)
    {
        // Not the file's fault (the owner's look-up failed): passed on as it
        // came, without the half-read file's descriptions.
        mControllers.clear();
        ReleaseOutput();
        mCurrentControllerName.clear();
        throw;
    }
}

// Lists names without touching the loaded controllers. The default comes first and the rest follow
// in document order, so a default that is also described appears twice: default "B" with "A" and
// "B" gives {"B", "A", "B"}. The list is empty when there is no root or no controller, and errors
// in the content throw.
std::vector<std::string> OutputMidiManager::ParseControllerNames(const std::string& path)
{
    auto document = std::make_unique<xml_tools::Document>();
    std::string text;
    const XmlNode* root = xml_tools::LoadRootNode(path, document, text, false);
    if (root == nullptr)
    {
        GetLogger().Log("midi", CLog::Error, "OutputMidiManager", ":", __LINE__, " [ ",
                        "ParseControllerNames", " ] ", " Error on opening XML file : ", path);
        return {};
    }
    if (root->first_node("controller") == nullptr)
    {
        GetLogger().Log("midi", CLog::Info, "OutputMidiManager", ":", __LINE__, " [ ", "ParseControllerNames",
                        " ] ", path, ": no MIDI controller.");
        return {};
    }
    const XmlNode* defaultNode = root->first_node("defaultcontroller");
    xml_tools::ThrowNodeRequired(defaultNode, __FILE__, __LINE__, "defaultcontroller", std::string());
    std::vector<std::string> names = {
        FileAttributeText(RequireFileAttribute(defaultNode, "name", std::string()))};
    for (const XmlNode* node = root->first_node("controller"); node != nullptr;
         node = node->next_sibling("controller"))
        names.push_back(FileAttributeText(RequireFileAttribute(node, "name", std::string())));
    return names;
}

} // namespace Velkaro::WrapperLib
