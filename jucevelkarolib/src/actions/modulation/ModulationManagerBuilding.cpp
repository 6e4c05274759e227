// ModulationManager's construction from the GUI XML: its sources,
// destinations and groups as the element lists them, and the transfers wired
// between them.
#include "jucevelkarolib/src/actions/modulation/ModulationManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "basictools/Exception.h"
#include "basictools/Logger.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/actions/dispatch/SignalDispatcher.h"
#include "jucevelkarolib/src/actions/modulation/ModulationManagerDest.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SignalConnector.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/widgets/controls/ButtonControlled.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::IViewControlled;
using DeclarativeUI::SmartComponent;

namespace
{

using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

// ConnectModValueSignal asks each component it wires for this signal. The slots it is joined to
// take (int, float): the id of the changed parameter, then its value.
constexpr const char* kModValueSignal = "ParameterValueChangedWithParamId";

// Doubled, leading and trailing separators give no piece; pieces keep their
// blanks.
std::vector<std::string> SplitModList(const std::string& text, char separator)
{
    // "a;;b;" gives "a" and "b", and " a" stays " a". An empty text gives an empty list, so
    // callers that loop over the result do nothing for it.
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t at = text.find(separator, start);
        // The last piece has no separator after it, so it runs to the end of the text. The loop
        // ends on that same round, after the piece has been stored.
        std::string item = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (!item.empty())
            items.push_back(std::move(item));
        if (at == std::string::npos)
            return items;
        start = at + 1;
    }
}

// Replaces text constants before the value is used as a component name. Lists are split after this
// step, so a constant may itself stand for several names joined by ';'.
std::string ResolvedModValue(const Attribute& attribute, const DeclarativeUI::SShared& shared)
{
    return UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(attribute), shared.mTextConstants);
}

SmartComponent* ModComponentNamed(const DeclarativeUI::SShared& shared, const std::string& name)
{
    // Null means either an absent name or a name with no component behind it. Callers that must
    // tell the two apart ask ModComponentKnown first.
    const auto found = shared.mComponents.find(name);
    return found == shared.mComponents.end() ? nullptr : found->second;
}

// A name may stand in the table with no component behind it: that one is
// found, but binds nothing.
bool ModComponentKnown(const DeclarativeUI::SShared& shared, const std::string& name)
{
    return shared.mComponents.count(name) != 0;
}

// Steps to the next attribute with the same name, since these elements may repeat an attribute to
// list several components. Null in gives null out, so a list that has already ended can be stepped
// again without a check.
const Attribute* NextModAttribute(const Attribute* attribute)
{
    return attribute == nullptr ? nullptr : attribute->next_attribute(attribute->name());
}

// A control of a source entry: it must exist and bind parameters.
IViewControlled* ModSourceControl(const DeclarativeUI::SShared& shared, const std::string& name,
                                  const std::string& kind, const std::string& value)
{
    // An unknown name and a known name without a usable control give different messages. A null
    // table entry passes this test and is then stopped by the cast below, because dynamic_cast of
    // null is null.
    if (!ModComponentKnown(shared, value))
        ThrowCException(name + ": " + kind + " Component " + value + " not found.",
                        {ModulationManager::kSource});
    auto* controlled = dynamic_cast<IViewControlled*>(ModComponentNamed(shared, value));
    if (controlled == nullptr)
        ThrowCException(name + ": " + kind + " Component " + value + " doesn't control a parameter.",
                        {ModulationManager::kSource});
    return controlled;
}

// Turns one "src" element into entries by reading its repeated attributes side by side: the first
// title goes with the first amount, sc-amount, sidechain and activated, the second with the
// second, and so on. Two titles and one amount give two entries, the second with a null amount.
// The entries share one source index, group and sc-amount-param-index.
void AddModSource(const Node& node, ModulationManagerAttributes& attributes, const std::string& name,
                  DeclarativeUI::SShared& shared)
{
    ModSrcEntry base;
    // The count so far is the index of this source, so the first element gets 0. It is also the
    // source's offset within a destination's row of the matrix.
    base.index = attributes.mNbSrcs;
    base.scAmountParamIndex =
        UIBuilderUtils::GetAttributeInt("sc-amount-param-index", &node, nullptr, 0, shared.mNumericConstants);
    base.group = UIBuilderUtils::GetAttributeInt("group", &node, nullptr, 0, shared.mNumericConstants);
    const Attribute* title = node.first_attribute("title");
    const Attribute* amount = node.first_attribute("amount");
    const Attribute* scAmount = node.first_attribute("sc-amount");
    const Attribute* sidechain = node.first_attribute("sidechain");
    const Attribute* activated = node.first_attribute("activated");
    // Runs as long as the longest of the five lists. A shorter list leaves its field null in the
    // later entries, which is why code reading mSrcs tests each pointer before using it.
    while (title != nullptr || amount != nullptr || scAmount != nullptr || sidechain != nullptr ||
           activated != nullptr)
    {
        ModSrcEntry entry = base;
        if (title != nullptr)
        {
            const std::string value = ResolvedModValue(*title, shared);
            if (!ModComponentKnown(shared, value))
                ThrowCException(name + ": src: Component " + value + " not found.",
                                {ModulationManager::kSource});
            entry.button = dynamic_cast<ButtonControlled*>(ModComponentNamed(shared, value));
            if (entry.button == nullptr)
                ThrowCException(name + ": src: Component " + value + " not a buttoncontrolled.",
                                {ModulationManager::kSource});
        }
        if (amount != nullptr)
        {
            const std::string value = ResolvedModValue(*amount, shared);
            if (!ModComponentKnown(shared, value))
                ThrowCException(name + ": Amount Component " + value + " not found.",
                                {ModulationManager::kSource});
            // The cast only proves that the component controls a parameter. The entry keeps the
            // SmartComponent itself, because ConnectSourceEntries needs that type to connect its
            // signal and to add the manager as a listener.
            SmartComponent* component = ModComponentNamed(shared, value);
            if (dynamic_cast<IViewControlled*>(component) == nullptr)
                ThrowCException(name + ": Amount Component " + value + " doesn't control a parameter.",
                                {ModulationManager::kSource});
            entry.amount = component;
        }
        if (scAmount != nullptr)
            entry.scAmount = ModSourceControl(shared, name, "sc-amount", ResolvedModValue(*scAmount, shared));
        if (sidechain != nullptr)
            entry.sidechain =
                ModSourceControl(shared, name, "sidechain", ResolvedModValue(*sidechain, shared));
        if (activated != nullptr)
            entry.activated =
                ModSourceControl(shared, name, "activated", ResolvedModValue(*activated, shared));
        attributes.mSrcs.push_back(entry);
        title = NextModAttribute(title);
        amount = NextModAttribute(amount);
        scAmount = NextModAttribute(scAmount);
        sidechain = NextModAttribute(sidechain);
        activated = NextModAttribute(activated);
    }
    // Raised once per element, not per entry, and even when the element named no component. The
    // count must agree with the number of matrix columns and with the items of the current source
    // parameter.
    ++attributes.mNbSrcs;
}

// Turns one "dest" element into entries that share a destination index. Titles may be repeated and
// each may hold a ';' list; selects are handed out one per title item, in order. With title "a;b"
// and three selects s1, s2 and s3, the entries are (a, s1), (b, s2) and (none, s3).
void AddModDestination(const Node& node, ModulationManagerAttributes& attributes, const std::string& name,
                       DeclarativeUI::SShared& shared)
{
    const std::size_t index = attributes.mNbDests;
    const bool onlyOneSrc =
        UIBuilderUtils::GetAttributeBool("only-one-src", &node, nullptr, false, shared.mNumericConstants);
    // This cursor is shared by the title loop and the loop after it, so a select is used once and
    // the second loop starts where the first one stopped.
    const Attribute* select = node.first_attribute("select");
    const auto selectComponent = [&](const Attribute& attribute)
    {
        const std::string value = ResolvedModValue(attribute, shared);
        SmartComponent* component = ModComponentNamed(shared, value);
        // Stricter than the title check: a name that is in the table with no component behind it
        // is refused here too, so a select stored in an entry is not null.
        if (component == nullptr)
            ThrowCException(name + ": Component " + value + " not found.", {ModulationManager::kSource});
        return component;
    };
    for (const Attribute* title = node.first_attribute("title"); title != nullptr;
         title = NextModAttribute(title))
    {
        for (const std::string& item : SplitModList(ResolvedModValue(*title, shared), ';'))
        {
            if (!ModComponentKnown(shared, item))
                ThrowCException(name + ": Component " + item + " not found.", {ModulationManager::kSource});
            SmartComponent* component = ModComponentNamed(shared, item);
            auto* controlled = dynamic_cast<IViewControlled*>(component);
            if (controlled == nullptr)
                ThrowCException(name + ": Component " + item + " doesn't control a parameter.",
                                {ModulationManager::kSource});
            // A destination must be both a parameter control and a ModulationManagerDest. Both
            // views of the one component are kept in the entry, so later steps need no further
            // casts.
            auto* dest = dynamic_cast<ModulationManagerDest*>(component);
            if (dest == nullptr)
                ThrowCException(name + ": Component " + item +
                                    " doesn't have a parameter for modulation amount.",
                                {ModulationManager::kSource});
            // Tells the component which matrix row it belongs to. All components listed by one
            // element receive the same index.
            dest->SetDestIndex(index);
            ModDestEntry entry;
            entry.index = index;
            entry.component = component;
            entry.controlled = controlled;
            entry.dest = dest;
            entry.onlyOneSrc = onlyOneSrc;
            // Group numbers are plain leading integers ("2x" is 2, "x" is 0),
            // never expressions.
            const std::vector<std::string> parts = SplitModList(
                UIBuilderUtils::GetAttributeString("group", &node, nullptr, shared.mTextConstants, ""), ',');
            // Checked before the copy below, which would otherwise write past the fixed array:
            // "1,2,3" fits and "1,2,3,4" throws. Places left unused stay 0, so a destination
            // naming fewer than three groups also matches group 0 in CollectGroup.
            if (parts.size() > std::size(entry.groups))
                ThrowCException(name + ": dests are currently limited to " +
                                    std::to_string(std::size(entry.groups)) + " groups maximum.",
                                {ModulationManager::kSource});
            for (std::size_t i = 0; i < parts.size(); ++i)
                entry.groups[i] = std::atoi(parts[i].c_str());
            if (select != nullptr)
            {
                entry.select = selectComponent(*select);
                select = NextModAttribute(select);
            }
            attributes.mDests.push_back(entry);
        }
    }
    // Selects left over after the titles get entries of their own, with null component, controlled
    // and dest. Loops over mDests therefore have to test those pointers.
    for (; select != nullptr; select = NextModAttribute(select))
    {
        ModDestEntry entry;
        entry.index = index;
        entry.select = selectComponent(*select);
        attributes.mDests.push_back(entry);
    }
    // Raised once per element whatever it listed, so that the indices stay in step with the matrix
    // rows and with the items of the current destination parameter.
    ++attributes.mNbDests;
}

void AddModMisc(const Node& node, ModulationManagerAttributes& attributes, const std::string& name,
                DeclarativeUI::SShared& shared)
{
    // A misc component has no place in the matrix and no index. It is recorded only with its
    // group, so that CollectGroup can include it in transfers.
    const std::string title =
        UIBuilderUtils::GetRequiredAttributeString("title", &node, nullptr, shared.mTextConstants, "misc");
    SmartComponent* component = ModComponentNamed(shared, title);
    if (component == nullptr)
        ThrowCException(name + ": src: Component " + title + " not found.", {ModulationManager::kSource});
    // An expression over the constants; a negative group is a group too.
    const int group = UIBuilderUtils::GetRequiredAttributeInt(
        "group", &node, nullptr, shared.mNumericConstants, std::numeric_limits<int>::max(), "misc");
    attributes.mMiscs.push_back({group, component});
}

// The raw text: constants may only stand inside a piece's expression.
std::vector<int> ModGroupList(const std::string& text, const DeclarativeUI::SShared& shared)
{
    // Each piece is evaluated on its own, unlike the destinations' own group numbers, which go
    // through atoi. An empty text gives an empty list, and InModGroups then matches nothing.
    std::vector<int> groups;
    for (const std::string& item : SplitModList(text, ','))
        groups.push_back(
            static_cast<int>(UIBuilderUtils::EvaluateExpression(item, shared.mNumericConstants)));
    return groups;
}

std::string RawModGroups(const Node& node, const char* attributeName, const std::string& title)
{
    const Attribute* attribute = node.first_attribute(attributeName);
    // Has to come before the return below, which dereferences the attribute without a test of its
    // own.
    UIBuilderUtils::CheckRequiredAttribute(attribute, ModulationManager::kSource, __LINE__, attributeName,
                                           title);
    return xml_tools::ValueOf(*attribute);
}

bool InModGroups(const std::vector<int>& groups, std::int32_t group)
{
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// Joins a control's value signal to one of the manager's slots by name, so the slot must have been
// registered before this is called. A failed connection stops the construction with the caller's
// message.
void ConnectModValueSignal(SmartComponent* component, ModulationManager& manager, const std::string& slot,
                           const std::string& message)
{
    DeclarativeUI::SignalConnector connector(component, &manager);
    // The null test stands first so that Connect is not tried without a component. A control with
    // no owner, for which ModOwnerOf gives null, ends in the same exception as a component that
    // lacks the signal.
    if (component == nullptr || !connector.Connect(kModValueSignal, slot))
        ThrowCException(message, {ModulationManager::kSource});
}

SmartComponent* ModOwnerOf(IViewControlled* controlled)
{
    return controlled == nullptr ? nullptr : controlled->GetOwner();
}

// A selection button's "on" value: its item index+1 of its parameter's
// items, in 0..1.
void SetOnValueOf(ButtonControlled& button, std::size_t index)
{
    // Item 0 of the parameter means "none", so index 0 is item 1. With three sources there are
    // four items, and indices 0, 1 and 2 give 1/3, 2/3 and 1. The test for more than one item
    // keeps the division away from zero. CheckSelectionItemCounts has to run first, as it ensures
    // that index + 1 does not pass the last item.
    const int items = button.GetParamItemCount(button.GetParamIdFromIdx(0));
    button.SetOnValue(items > 1 ? static_cast<float>(index + 1) / static_cast<float>(items - 1) : 0.0f);
}

} // namespace

// ---------------------------------------------------------------------------
// Building

void ModulationManager::AddAllSrcAndDst(const Node& node, ModulationManagerAttributes& attributes,
                                        const std::string& name, DeclarativeUI::SShared& shared)
{
    // Other children ("slot", "signal", ...) are read once the manager exists.
    UIBuilderUtils::PreprocessXmlNodeWith(
        node, shared,
        [&](const Node& child)
        {
            // Indices follow the order in which the children are visited and continue from the
            // counts already in attributes. Moving a "src" or "dest" child in the XML therefore
            // moves it to other matrix cells.
            const std::string childName = xml_tools::NameOf(child);
            if (childName == "src")
                AddModSource(child, attributes, name, shared);
            else if (childName == "dest")
                AddModDestination(child, attributes, name, shared);
            else if (childName == "misc")
                AddModMisc(child, attributes, name, shared);
        },
        0u);
}

const std::vector<std::string>& ModulationManager::ExpectedNames()
{
    // The Position enumerators index this list, so the order here and the values there must change
    // together: "first-amount" is 0 and "first-sidechain-amount" is 6, which makes kPositionCount
    // 7.
    static const std::vector<std::string> names{
        "first-amount",        "current-mod-src", "current-mod-dest",      "first-activated",
        "first-dest-assigned", "first-sidechain", "first-sidechain-amount"};
    return names;
}

// Builds the manager in a fixed order: settings, then sources, destinations and miscs, then the
// object itself, and last its transfers. The constructor copies the attributes and connects from
// that copy, so they must be complete by then. The transfers are member calls that look through
// the copied entries, so they can only follow.
std::unique_ptr<DeclarativeUI::ISmartComponentListener>
ModulationManager::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException(std::string("Rapid xml node must not be null : ") + kSource, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    const Node* style = element.GetStyle();
    ModulationManagerAttributes attributes;
    // An absent attribute leaves the colour at kUnsetColour. Because that value marks "not given",
    // a colour in the XML that equals it is refused rather than silently treated as absent.
    const auto readColour = [&](const char* attributeName, juce::Colour& colour)
    {
        const Attribute* attribute = element.Find(attributeName);
        if (attribute == nullptr)
            return;
        colour = VColour::GetColourFromAttribute(attribute, shared);
        if (colour.getARGB() == kUnsetColour)
            ThrowCException(std::string("Cannot use transparentwhite colour for attribute ") + attributeName +
                                " on component " + name + "as it is the default value",
                            {"Create"});
    };
    readColour("src-color-assigned", attributes.mSrcColorAssigned);
    readColour("src-color-default", attributes.mSrcColorDefault);
    // One colour is enough to turn colouring on. The one that was not given then stays at
    // kUnsetColour, which has zero alpha.
    attributes.mUseSrcColors = attributes.mSrcColorAssigned.getARGB() != kUnsetColour ||
                               attributes.mSrcColorDefault.getARGB() != kUnsetColour;
    // This counts the bound parameters only. That the two required roles are among them is checked
    // in the constructor by CheckRequiredParam.
    if (parameters.paramIds.size() < 2)
        ThrowCException(name + ": ModulationManager requires at least 2 parameters: first mod amount and "
                               "current mod src",
                        {kSource});
    // An absent attribute leaves the flag as it is, so the defaults are the ones set in
    // ModulationManagerAttributes.
    const auto readBool = [&](const char* attributeName, bool& value)
    {
        if (const Attribute* attribute = element.Find(attributeName))
            value = xml_tools::GetBoolWithConstants(attribute, "modulationmanager", shared.mNumericConstants);
    };
    readBool("hover-on-src", attributes.mHoverOnSrc);
    readBool("signal-assigned-to-dst", attributes.mSignalAssignedToDst);
    readBool("allow-rm-popup", attributes.mAllowRmPopup);

    // The element's own children are read before those of its style, so the counts noted below
    // belong to the element alone and a later rise can only come from the style.
    AddAllSrcAndDst(*node, attributes, name, shared);
    if (style != nullptr)
    {
        const std::size_t ownDests = attributes.mNbDests;
        const std::size_t ownSrcs = attributes.mNbSrcs;
        AddAllSrcAndDst(*style, attributes, name, shared);
        // The style may supply the destinations only if the element has none. Two of its own and
        // one from the style make 3 > 2, which throws; none of its own and three from the style is
        // accepted. Sources are tested in the same way but separately, and misc children may come
        // from both places.
        if (ownDests > 0 && attributes.mNbDests > ownDests)
            ThrowCException(name +
                                ": can't have dest nodes in the predefined-style if there are dests in the "
                                "modulationmanager node. (the order would be ambiguous)",
                            {kSource});
        if (ownSrcs > 0 && attributes.mNbSrcs > ownSrcs)
            ThrowCException(name + ": can't have src nodes in the predefined-style if there are srcs in the "
                                   "modulationmanager node. (the order would be ambiguous)",
                            {kSource});
    }

    std::vector<std::string> boundNames = parameters.paramNames;
    // Gives the names the same length as the ids, padding with empty strings where the binding
    // named fewer parameters.
    boundNames.resize(parameters.paramIds.size());
    auto manager = std::make_unique<ModulationManager>(name, shared.mGenerator, parameters.paramIds,
                                                       boundNames, attributes);

    // Transfers are read from the element itself, not from its style.
    for (const Node* slot = node->first_node("slot"); slot != nullptr; slot = slot->next_sibling("slot"))
    {
        const auto required = [&](const char* attributeName)
        {
            return UIBuilderUtils::GetRequiredAttributeString(attributeName, slot, nullptr,
                                                              shared.mTextConstants, name);
        };
        const std::string title = required("title");
        // The groups are taken as raw text because ModGroupList evaluates constants piece by
        // piece, after splitting at the commas.
        const std::vector<int> groups = ModGroupList(RawModGroups(*slot, "transfer-to-group", title), shared);
        const std::string slotName = required("slot");
        const std::string type = required("type");
        SlotType slotType = SlotType::kVoid;
        if (type == "string")
            slotType = SlotType::kString;
        else if (type == "int")
            slotType = SlotType::kInt;
        else if (type != "void")
            ThrowCException(name + ": slot \"type\" must be \"string\", \"int\" or \"void\".", {kSource});
        manager->AddSlotToTransfer(title, groups, slotName, slotType);
    }
    for (const Node* signal = node->first_node("signal"); signal != nullptr;
         signal = signal->next_sibling("signal"))
    {
        const auto required = [&](const char* attributeName)
        {
            return UIBuilderUtils::GetRequiredAttributeString(attributeName, signal, nullptr,
                                                              shared.mTextConstants, name);
        };
        const std::string title = required("title");
        const std::vector<int> groups = ModGroupList(RawModGroups(*signal, "from-group", title), shared);
        const std::string signalName = required("signal");
        const std::string type = required("type");
        const std::string combine = required("combine");
        if (type != "int")
            ThrowCException(name + ": signal \"type\" only supports \"int\".", {kSource});
        // The word is more than a choice: AddSignalToTransfer passes it on as the dispatcher's
        // kind and builds the input slot names from it, so its spelling and case must be exactly
        // these.
        if (combine != "Or" && combine != "And")
            ThrowCException(name + ": signal \"combine\" method must be \"Or\" or \"And\".", {kSource});
        manager->AddSignalToTransfer(title, groups, signalName, SlotType::kInt, combine);
    }
    return manager;
}

ModulationManager::ModulationManager(const std::string& name,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<std::uint32_t>& paramIds,
                                     const std::vector<std::string>& boundNames,
                                     const ModulationManagerAttributes& attributes)
    : ModulationManagerAttributes(attributes), ISmartComponentListener(name),
      IViewControlledWithParamList(generator, nullptr, kPositionCount, ExpectedNames(), paramIds, boundNames),
      mGenerator(generator), mLifetime(std::make_shared<ModulationManager*>(this))
{
    // Both checks stand before the first GetParamIdAt, since the amounts and the current source
    // are needed whatever else is bound. The other five positions are optional and are tested with
    // IsBound where they are used.
    CheckRequiredParam(name, kCurrentSrc);
    CheckRequiredParam(name, kFirstAmount);
    mFirstAmountId = static_cast<std::int32_t>(GetParamIdAt(kFirstAmount));
    // An unbound block gets -1. The amount slots read a negative start as "no such block" and
    // ignore the call.
    const auto blockStart = [this](std::size_t position)
    { return IsBound(position) ? static_cast<std::int32_t>(GetParamIdAt(position)) : -1; };
    mFirstActivatedId = blockStart(kFirstActivated);
    mFirstSidechainId = blockStart(kFirstSidechain);
    mFirstSidechainAmountId = blockStart(kFirstSidechainAmount);

    // Both registrations must precede the Connect steps below, which look these slots up by name.
    RegisterSelectionSlots();
    RegisterAmountSlots();

    const std::uint32_t srcId = GetParamIdAt(kCurrentSrc);
    // Must come before the entries are connected, because SetOnValueOf computes the buttons'
    // values from these item counts.
    CheckSelectionItemCounts(name, srcId);

    ConnectSourceEntries(name, srcId);
    ConnectDestEntries(name);
    // Handles the parameters' present values as if they had just changed, so that the manager
    // starts from the actual selection and not from -1. This comes last, when the widgets are
    // already connected. Inside a constructor the virtual call reaches this class's own version.
    OnParameterChanged(srcId);
    if (IsBound(kCurrentDest))
        OnParameterChanged(GetParamIdAt(kCurrentDest));
}

void ModulationManager::RegisterSelectionSlots()
{
    RegisterSignal("FocusedSrc", DeclarativeUI::e_void_int, &mFocusedSrcSignal);
    RegisterSignal("HoveredDest", DeclarativeUI::e_void_int, &mHoveredDestSignal);
    RegisterSlot<void()>(
        "NotifyFocusedSrc", DeclarativeUI::e_void_void,
        [this]
        {
            DeclarativeUI::GuardGuiCallback(
                "NotifyFocusedSrc", GetListenerName(),
                [this] {
                    // The hovered source wins over the selected one. The signal carries item
                    // numbers, where 0 is "no source": hovering source 2 emits 3, and with both at
                    // -1 it emits 0.
                    mFocusedSrcSignal(static_cast<int>((mHoveredSrc != -1 ? mHoveredSrc : mCurrentSrc) + 1));
                });
        });
    RegisterSlot<void()>("UnselectModSrc", DeclarativeUI::e_void_void,
                         [this]
                         {
                             DeclarativeUI::GuardGuiCallback("UnselectModSrc", GetListenerName(),
                                                             [this]
                                                             {
                                                                 // 0.0f is item 0 of the current source parameter,
                                                                 // the value that stands for no source.
                                                                 if (IsBound(kCurrentSrc))
                                                                     SetOwn(kCurrentSrc, true, 0.0f);
                                                             });
                         });
}

// Registers the slots that the source controls' value signals call. They receive just a parameter
// id and a value, so each first turns the id back into a source and a destination.
void ModulationManager::RegisterAmountSlots()
{
    const std::size_t cells = mNbSrcs * mNbDests;
    // The reverse of CellId. With four sources and a block starting at 100, id 109 has offset 9,
    // which is destination 9 / 4 = 2 and source 9 % 4 = 1. An id before the block or past its last
    // cell gives false and leaves src and dest untouched. The cell count is captured by value, so
    // the numbers of sources and destinations must not change after this point.
    const auto cellOf = [this, cells](std::int32_t first, int id, std::size_t& src, std::size_t& dest)
    {
        // The order matters: the start is tested first, then that id is not below it, so the
        // difference is not negative when it is cast to an unsigned type. The test for zero
        // sources protects the division and the remainder below.
        if (first < 0 || id < first || static_cast<std::size_t>(id - first) >= cells || mNbSrcs == 0)
            return false;
        const auto offset = static_cast<std::size_t>(id - first);
        dest = offset / mNbSrcs;
        src = offset % mNbSrcs;
        return true;
    };
    RegisterSlot<void(int, float)>(
        "SrcAmountChanged", DeclarativeUI::e_void_int_float,
        [this, cellOf](int id, float value)
        {
            DeclarativeUI::GuardGuiCallback(
                "SrcAmountChanged", GetListenerName(),
                [&]
                {
                    std::size_t src = 0;
                    std::size_t dest = 0;
                    if (!cellOf(mFirstAmountId, id, src, dest))
                        return;
                    // The neutral amount belongs to the destination and need not be zero. A source
                    // counts as assigned when its amount differs from it at all; the comparison is
                    // exact, with no tolerance.
                    const float neutral = NeutralAmountOf(dest);
                    const bool assigned = value != neutral;
                    if (mUseSrcColors)
                        for (const ModSrcEntry& entry : mSrcs)
                            if (entry.index == src && entry.button != nullptr)
                                ColourSource(*entry.button, assigned ? mSrcColorAssigned : mSrcColorDefault);
                    // Other destinations' cells may change too, but listeners are told about the
                    // current one only. mCurrentDest is -1 when there is none, which no cell
                    // matches.
                    if (mSignalAssignedToDst && static_cast<std::int64_t>(dest) == mCurrentDest)
                    {
                        // Without the sidechain check the amount alone decides, so one signal for
                        // this source is enough: 1 or 0, then its index counted from 0. Otherwise
                        // the whole destination goes to NotifySrcsAssignedToDest.
                        if (!SidechainCheck())
                            mSrcAssignedSignal(assigned ? 1 : 0, static_cast<int>(src));
                        else
                            NotifySrcsAssignedToDest(dest, neutral);
                    }
                });
        });
    // Makes the handler shared by the two sidechain slots, which differ in block and name. The
    // block is passed as a pointer to member, so its start is read when the slot runs. The name is
    // kept as a bare pointer and must therefore be a string literal or live as long as the slot.
    const auto sidechainSlot = [this, cellOf](std::int32_t ModulationManager::*first, const char* slot)
    {
        return [this, cellOf, first, slot](int id, float)
        {
            DeclarativeUI::GuardGuiCallback(slot, GetListenerName(),
                                            [&]
                                            {
                                                std::size_t src = 0;
                                                std::size_t dest = 0;
                                                if (!cellOf(this->*first, id, src, dest))
                                                    return;
                                                // The new value is not used: the call only says that
                                                // something changed, and the sources of the current
                                                // destination are evaluated again as a whole.
                                                if (mSignalAssignedToDst &&
                                                    static_cast<std::int64_t>(dest) == mCurrentDest)
                                                    NotifySrcsAssignedToDest(dest, NeutralAmountOf(dest));
                                            });
        };
    };
    RegisterSlot<void(int, float)>(
        "SrcSCAmountChanged", DeclarativeUI::e_void_int_float,
        sidechainSlot(&ModulationManager::mFirstSidechainAmountId, "SrcSCAmountChanged"));
    RegisterSlot<void(int, float)>("SrcSCChanged", DeclarativeUI::e_void_int_float,
                                   sidechainSlot(&ModulationManager::mFirstSidechainId, "SrcSCChanged"));
    // Offered only if the element asked for it. The slots above emit this signal under the same
    // flag.
    if (mSignalAssignedToDst)
        RegisterSignal("SrcAssignedToCurrentDst", DeclarativeUI::e_void_int_int, &mSrcAssignedSignal);
}

void ModulationManager::CheckSelectionItemCounts(const std::string& name, std::uint32_t srcId)
{
    // One item more than there are sources is needed, because item 0 means none: four sources
    // require five values.
    const int srcItems = GetParamItemCount(srcId);
    // A negative count is caught before the cast, which would turn it into a huge unsigned number.
    if (srcItems < 0 || static_cast<std::size_t>(srcItems) != mNbSrcs + 1)
        ThrowCException(name + ": modulationmanager has " + std::to_string(mNbSrcs) +
                            " sources, but the param for current mod source has " + std::to_string(srcItems) +
                            " discrete values. It should have " + std::to_string(mNbSrcs + 1) +
                            " values. (counting the value 0 for no src)",
                        {kSource});
    // The current destination parameter is optional. When it is bound it follows the same rule,
    // with item 0 for no destination.
    if (IsBound(kCurrentDest))
    {
        const int destItems = GetParamItemCount(GetParamIdAt(kCurrentDest));
        if (destItems < 0 || static_cast<std::size_t>(destItems) != mNbDests + 1)
            ThrowCException(name + ": modulationmanager has " + std::to_string(mNbDests) +
                                " destinations, but the param for current mod dest has " +
                                std::to_string(destItems) + " discrete values. It should have " +
                                std::to_string(mNbDests + 1) + " values. (counting the value 0 for no dest)",
                            {kSource});
    }
}

void ModulationManager::ConnectSourceEntries(const std::string& name, std::uint32_t srcId)
{
    for (const ModSrcEntry& entry : mSrcs)
    {
        if (entry.button != nullptr)
        {
            // The binding count is tested first so that index 0 is not asked of a button without
            // bindings. The button must drive the current source parameter itself, as its "on"
            // value is one of that parameter's items.
            if (entry.button->GetBindingCount() == 0 || entry.button->GetParamIdFromIdx(0) != srcId)
                ThrowCException(name + ": src " + std::to_string(entry.index) + ": component " +
                                    entry.button->getName().toStdString() + " should be a buttoncontrolled" +
                                    " connected to the current-mod-src param.",
                                {kSource});
            SetOnValueOf(*entry.button, entry.index);
            // The buttons are listened to for hovering alone, so this depends on the flag. The
            // amount controls below are listened to in either case.
            if (mHoverOnSrc)
                entry.button->AddListener(this);
        }
        if (entry.amount != nullptr)
        {
            ConnectModValueSignal(entry.amount, *this, "SrcAmountChanged",
                                  "ModulationManager: Src Amount component should have a signal "
                                  "ParameterValueChangedWithParamId");
            entry.amount->AddListener(this);
        }
        // A sidechain control without a bound parameter block is left unconnected and raises no
        // error. Once the block is bound, a control that lacks the signal stops the construction.
        if (IsBound(kFirstSidechainAmount) && entry.scAmount != nullptr)
            ConnectModValueSignal(ModOwnerOf(entry.scAmount), *this, "SrcSCAmountChanged",
                                  "ModulationManager: Src SC Amount component should have a signal "
                                  "ParameterValueChangedWithParamId");
        if (IsBound(kFirstSidechain) && entry.sidechain != nullptr)
            ConnectModValueSignal(ModOwnerOf(entry.sidechain), *this, "SrcSCChanged",
                                  "ModulationManager: Src Sidechain component should have a signal "
                                  "ParameterValueChangedWithParamId");
        if (IsBound(kFirstActivated) && entry.activated != nullptr)
            ConnectModValueSignal(ModOwnerOf(entry.activated), *this, "SrcSCAmountChanged",
                                  "ModulationManager: Src Activated component should have a signal "
                                  "ParameterValueChangedWithParamId");
    }
}

void ModulationManager::ConnectDestEntries(const std::string& name)
{
    for (const ModDestEntry& entry : mDests)
    {
        // The component is watched when hovering matters or when the destination accepts a single
        // source; otherwise its mouse events are not asked for.
        if (entry.component != nullptr && (mHoverOnSrc || entry.onlyOneSrc))
            entry.component->AddListener(this);
        // Without a current destination parameter there is nothing to select, so the select
        // components are neither checked nor listened to.
        if (IsBound(kCurrentDest) && entry.select != nullptr)
        {
            // A select need not be a ButtonControlled. If it is one, it must be bound to the
            // current destination parameter and gets its "on" value; any other component is only
            // listened to.
            if (auto* button = dynamic_cast<ButtonControlled*>(entry.select))
            {
                if (button->GetBindingCount() == 0 ||
                    button->GetParamIdFromIdx(0) != GetParamIdAt(kCurrentDest))
                    ThrowCException(name + ": dest " + std::to_string(entry.index) + ": 'select' component " +
                                        button->getName().toStdString() + " should be a buttoncontrolled" +
                                        " connected to the current-mod-dest param.",
                                    {kSource});
                SetOnValueOf(*button, entry.index);
            }
            entry.select->AddListener(this);
        }
        // The assigned flags form a block with one parameter per destination, not one per cell:
        // with a block starting at 200, destination 3 uses 203. A negative index from
        // GetAssignedParamIdx means that the component has no place for it.
        if (IsBound(kFirstDestAssigned) && entry.controlled != nullptr && entry.dest != nullptr &&
            entry.dest->GetAssignedParamIdx() >= 0)
            entry.controlled->SetParamIdForIndex(
                entry.dest->GetAssignedParamIdx(),
                GetParamIdAt(kFirstDestAssigned) + static_cast<std::uint32_t>(entry.index), true);
    }
}

ModulationManager::~ModulationManager()
{
    // Goes first, so that anything holding a weak reference to it already finds the manager gone
    // during the rest of the teardown.
    mLifetime.reset();
    // The slots capture this, and some hold pointers to the transfer signals and dispatchers.
    // Their connections are cut before those objects are cleared below.
    ReleaseSlotConnections();
    // Walks over a copy, so that RemoveListener may change the watched set without invalidating
    // the loop.
    for (SmartComponent* component :
         std::vector<SmartComponent*>(GetWatchedComponents().begin(), GetWatchedComponents().end()))
        component->RemoveListener(this);
    stopTimer(kSrcHoverTimer);
    stopTimer(kDestHoverTimer);
    stopTimer(kSrcOnDestTimer);
    mTransferSignals.clear();
    mInternalDispatchers.clear();
}

// Appends the members of the groups in a fixed order: source buttons, destination components, then
// miscs. A component that stands in several matching entries is added once for each. Entries that
// hold only a select are passed over, as they have no component.
void ModulationManager::CollectGroup(const std::vector<int>& groups, std::vector<SmartComponent*>& out) const
{
    for (const ModSrcEntry& entry : mSrcs)
        if (entry.button != nullptr && InModGroups(groups, entry.group))
            out.push_back(entry.button);
    for (const ModDestEntry& entry : mDests)
        if (entry.component != nullptr &&
            std::any_of(std::begin(entry.groups), std::end(entry.groups),
                        [&groups](std::int32_t g) { return InModGroups(groups, g); }))
            out.push_back(entry.component);
    for (const ModMiscEntry& entry : mMiscs)
        if (entry.component != nullptr && InModGroups(groups, entry.group))
            out.push_back(entry.component);
}

SignalDispatcher& ModulationManager::MakeRelay(TransferTargets& transfer)
{
    // The dispatchers live in a deque because emplace_back there leaves references to earlier
    // elements valid. transfer.relay and the reference returned here rely on that; in a vector
    // they could dangle after the next transfer is added.
    SignalDispatcher& dispatcher = mInternalDispatchers.emplace_back(
        GetListenerName() + "_internal_dispatcher", transfer.kind, 0, std::vector<std::string>{});
    // A target deleted since it was collected reads as null through its SafePointer and is left
    // out.
    for (const auto& target : transfer.targets)
        if (SmartComponent* component = target.getComponent())
            dispatcher.AddChild(component, component->getName().toStdString(), transfer.slot);
    dispatcher.CheckAndRecordSlots();
    transfer.relay = &dispatcher;
    return dispatcher;
}

// Gives the dispatcher to call now. If no target has gone, the existing one is reused. If one of
// three has been deleted, a new dispatcher is made for the other two and is reused from then on.
// The old one is not called again and stays in the deque until the manager is destroyed, so
// references to it do not dangle.
SignalDispatcher& ModulationManager::LiveRelay(TransferTargets& transfer)
{
    const auto gone = std::remove_if(transfer.targets.begin(), transfer.targets.end(),
                                     [](const auto& target) { return target == nullptr; });
    if (gone == transfer.targets.end())
        return *transfer.relay;
    // The dead pointers are dropped before the new relay is made; if they stayed, each later call
    // would find them again and add another dispatcher.
    transfer.targets.erase(gone, transfer.targets.end());
    return MakeRelay(transfer);
}

// Registers a slot under title that passes its call on to the named slot of each component in the
// groups. The groups are resolved once, here; later calls only drop targets that have been
// deleted.
void ModulationManager::AddSlotToTransfer(const std::string& title, const std::vector<int>& groups,
                                          const std::string& slot, SlotType type)
{
    // Indexed by the numeric value of SlotType, so the order here must follow that enumeration.
    static const char* const kKinds[] = {"SignalAllVoid", "SignalAllInt", "SignalAllString"};
    // Shared because the slot's function outlives this call and may be copied: a relay remade by
    // LiveRelay must be seen by each copy.
    auto transfer = std::make_shared<TransferTargets>();
    transfer->kind = kKinds[static_cast<int>(type)];
    transfer->slot = slot;
    std::vector<SmartComponent*> targets;
    CollectGroup(groups, targets);
    for (SmartComponent* target : targets)
        transfer->targets.emplace_back(target);
    // Made at once, so that transfer->relay is set before the slot can run. LiveRelay dereferences
    // it without a test.
    MakeRelay(*transfer);
    // The registered signature has to match the type, since callers connect by it. The three cases
    // differ only in the argument they hand on.
    switch (type)
    {
    case SlotType::kVoid:
        RegisterSlot<void()>(title, DeclarativeUI::e_void_void,
                             [this, transfer]
                             {
                                 DeclarativeUI::GuardGuiCallback("transfer", GetListenerName(),
                                                                 [&]
                                                                 { LiveRelay(*transfer).CallChildren(); });
                             });
        break;
    case SlotType::kInt:
        RegisterSlot<void(int)>(title, DeclarativeUI::e_void_int,
                                [this, transfer](int v)
                                {
                                    DeclarativeUI::GuardGuiCallback(
                                        "transfer", GetListenerName(),
                                        [&] { LiveRelay(*transfer).CallChildren(v); });
                                });
        break;
    case SlotType::kString:
        RegisterSlot<void(const std::string&)>(title, DeclarativeUI::e_void_string,
                                               [this, transfer](const std::string& v)
                                               {
                                                   DeclarativeUI::GuardGuiCallback(
                                                       "transfer", GetListenerName(),
                                                       [&] { LiveRelay(*transfer).CallChildren(v); });
                                               });
        break;
    }
}

// Combines one signal of several components into a signal of the manager. A source's signal enters
// a numbered input of the dispatcher, the dispatcher calls the manager's slot named title, and
// that slot emits the signal of the same name to whoever is connected.
void ModulationManager::AddSignalToTransfer(const std::string& title, const std::vector<int>& groups,
                                            const std::string& signal, SlotType, const std::string& combine)
{
    std::vector<SmartComponent*> sources;
    CollectGroup(groups, sources);
    // A title that is already there keeps its signal object, so pointers to it held by earlier
    // registrations stay valid.
    auto& transfer = mTransferSignals[title];
    if (!transfer)
        transfer = std::make_unique<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>>();
    // The raw pointer stays good when the map grows, because the signal sits on the heap behind a
    // unique_ptr. The slot below keeps it until the destructor clears the map.
    auto* emitted = transfer.get();
    RegisterSignal(title, DeclarativeUI::e_void_int, emitted);
    RegisterSlot<void(int)>(
        title, DeclarativeUI::e_void_int,
        [this, emitted](int v)
        { DeclarativeUI::GuardGuiCallback("transfer signal", GetListenerName(), [&] { (*emitted)(v); }); });
    // The number of sources is handed over as the number of inputs and must match the numbered
    // connections made below.
    SignalDispatcher& dispatcher = mInternalDispatchers.emplace_back(
        GetListenerName() + "_internal_dispatcher", combine, static_cast<std::int32_t>(sources.size()),
        std::vector<std::string>{});
    // The manager is the dispatcher's one child, called through the slot registered above, so that
    // registration has to come first.
    dispatcher.AddChild(this, GetListenerName(), title);
    dispatcher.CheckAndRecordSlots();
    for (std::size_t i = 0; i < sources.size(); ++i)
    {
        // Each source gets an input of its own, so the dispatcher can tell them apart: "Or" with
        // three sources uses Or_0, Or_1 and Or_2, in CollectGroup's order. A false result from
        // Connect is ignored here, unlike in ConnectModValueSignal.
        DeclarativeUI::SignalConnector connector(sources[i], &dispatcher);
        (void)connector.Connect(signal, combine + "_" + std::to_string(i));
    }
}

} // namespace Velkaro::JuceVelkaroLib
