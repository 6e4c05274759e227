/*
 * Runs a patch bay in which the item index of an input's discrete parameter says which output it
 * is plugged into, so plugged cables are drawn from the parameters and not stored as connections.
 * Create builds the manager and its sub-menus; UpdateAfterChildrenLoading must then find the jacks
 * before drags, menus or visibility changes have anything to act on. Those write parameters
 * through SetItem, and OnParameterChanged reshapes the cables of a changed parameter. Slot k is
 * shared by mInputParamIds, mInputs and mCables, while mOutputs is indexed by item. A timer
 * animates the cables, which share one SCablePhysics.
 */
#include "jucevelkarolib/src/widgets/cables/CableManager.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "basictools/Exception.h"
#include "basictools/NumberText.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/widgets/cables/CableInput.h"
#include "jucevelkarolib/src/widgets/cables/CableOutput.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr const char* kCableSource = "widgets/CableManager";

// The mouse source mMouseReader starts with, giving a position relative to the manager.
// timerCallback and ComponentUnderMouse both read the mouse through that member, so they see the
// same source if it is replaced.
CableManager::MouseSample ReadToolkitMouse(const CableManager& manager)
{
    return {manager.getMouseXYRelative(), juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()};
}

// Looks at the element itself and not at its style, unlike an ElementReader. A missing attribute
// throws, but the text is read with atoi, so "12px" gives 12 and text without a leading number
// gives 0.
int CableRequiredInt(const rapidxml::xml_node<char>* node, const char* name)
{
    const auto* attribute = node->first_attribute(name);
    if (attribute == nullptr)
        ThrowCException(std::string("Attribute (") + name + ") required not defined", {kCableSource});
    return std::atoi(xml_tools::ValueOf(*attribute).c_str());
}

} // namespace

CableManager::CableManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<std::uint32_t>& paramIds,
                           const std::vector<std::string>& paramNames, const Layout& layout,
                           const SCablePhysics& physics)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"),
      IViewControlled(generator, paramIds, this), mNbInputs(layout.inputs), mNbOutputs(layout.outputs),
      mNoneIndex(layout.noneIndex), mPickedIndex(layout.noneIndex),
      mPhysics(std::make_unique<SCablePhysics>(physics)), mGenerator(generator),
      mMouseReader(&ReadToolkitMouse)
{
    // A negative count becomes 0 here, because casting it straight to size_t would wrap to a huge
    // number.
    const std::size_t inputs = static_cast<std::size_t>(std::max(mNbInputs, 0));
    // With nb-inputs at 4, four ids are the four inputs. Five ids make the last one the preset
    // loading flag, accepted when there are as many names as ids and the last name is
    // PresetLoading. Splitting it off leaves one id per input, which the index k relies on
    // everywhere below.
    if (paramIds.size() == inputs)
        mInputParamIds = paramIds;
    else if (paramIds.size() == inputs + 1)
    {
        if (paramNames.size() != paramIds.size() || paramNames.back() != "PresetLoading")
            ThrowCException(
                "Cable Manager - If you define an additional parameter, it must be at the end, be "
                "PresetLoading param and have the title PresetLoading",
                {kCableSource});
        mInputParamIds.assign(paramIds.begin(), paramIds.end() - 1);
        mPresetLoadingParamId = paramIds.back();
    }
    else
        ThrowCException("Cable Manager - The number of cable inputs does not match the number of parameters",
                        {kCableSource});
    for (const std::uint32_t id : mInputParamIds)
        CheckDiscrete(id);
    // The loose cable that follows the mouse during a drag; it belongs to no input slot.
    // addChildComponent adds it without making it visible, so it stays hidden until MouseDragged
    // shows it.
    mCurrentCable = std::make_unique<Cable>("Current Cable", mPhysics.get(), 0.0, 0.0, 0.0, 0.0);
    addChildComponent(mCurrentCable->GetStyle());
    mCurrentCable->SetMouseHeld(true);
    // The GUI switches single menu choices (counted across the sub-menus)
    // and whole sub-menus; indexes outside the lists change nothing.
    auto choices = [](std::vector<CableSubMenu>& menus)
    {
        // The slot refers to the member list itself and not to a copy. It is registered here while
        // the list is still empty, and Create adds the sub-menus afterwards, so a copy would never
        // see them.
        return [&menus](int index, int enabled)
        {
            if (index < 0)
                return;
            // The index is reduced by the size of each sub-menu it passes. With sub-menus of 3 and
            // 2 entries, index 4 passes the first, becomes 1 and reaches the second entry of the
            // second.
            for (CableSubMenu& menu : menus)
            {
                if (static_cast<std::size_t>(index) < menu.mEntries.size())
                {
                    menu.mEntries[static_cast<std::size_t>(index)].mEnabled = enabled != 0;
                    return;
                }
                index -= static_cast<int>(menu.mEntries.size());
            }
        };
    };
    auto subMenus = [](std::vector<CableSubMenu>& menus)
    {
        return [&menus](int index, int enabled)
        {
            if (index >= 0 && static_cast<std::size_t>(index) < menus.size())
                menus[static_cast<std::size_t>(index)].mEnabled = enabled != 0;
        };
    };
    RegisterSlot<void(int, int)>("SetInputMenuItemEnabled", DeclarativeUI::e_void_int_int,
                                 choices(mInputSubMenus));
    RegisterSlot<void(int, int)>("SetInputSubMenuEnabled", DeclarativeUI::e_void_int_int,
                                 subMenus(mInputSubMenus));
    RegisterSlot<void(int, int)>("SetOutputMenuItemEnabled", DeclarativeUI::e_void_int_int,
                                 choices(mOutputSubMenus));
    RegisterSlot<void(int, int)>("SetOutputSubMenuEnabled", DeclarativeUI::e_void_int_int,
                                 subMenus(mOutputSubMenus));
}

CableManager::~CableManager()
{
    // The timer stops first, since its callback walks the cables that are freed below.
    stopTimer();
    for (CableInput* input : mInputs)
        if (input != nullptr)
            input->RemoveListener(this);
    for (CableOutput* output : mOutputs)
        if (output != nullptr)
            output->RemoveListener(this);
    // Freed in the body, and so before any member is destroyed: the cables were handed a raw
    // pointer to the object mPhysics owns.
    mCables.clear();
    mCurrentCable.reset();
}

// Reads the layout and the physics first because the constructor needs both, then adds the
// sub-menus, whose entries are checked against the parameter list the constructor has settled. A
// setting that is missing from nb-inputs, nb-outputs or none-index ends the build, while a missing
// physics setting does not.
std::unique_ptr<DeclarativeUI::SmartComponent> CableManager::Create(const Node* node, const std::string& name,
                                                                    DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for cablemanager " + name, {kCableSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    Layout layout;
    layout.inputs = CableRequiredInt(node, "nb-inputs");
    layout.outputs = CableRequiredInt(node, "nb-outputs");
    layout.noneIndex = CableRequiredInt(node, "none-index");
    SCablePhysics physics;
    // An absent attribute leaves the field at its SCablePhysics default. The text passes through
    // float on its way to double, so 0.1 is stored as about 0.1000000015.
    auto number = [node](const char* attribute, double& field)
    {
        if (const auto* found = node->first_attribute(attribute))
            field = static_cast<double>(Velkaro::NumberText::StrictFloat(xml_tools::ValueOf(*found)));
    };
    // Standard conversion errors such as std::invalid_argument and std::out_of_range derive from
    // std::logic_error. They are thrown again from here with the component's name, which the
    // number parser does not know.
    try
    {
        number("gravity", physics.mGravity);
        number("spring_damping", physics.mSpringDamping);
        number("air_damping", physics.mAirDamping);
        number("spring_strength", physics.mSpringStrength);
        number("delta_time", physics.mDeltaTime);
        if (const auto* active = node->first_attribute("finger_active"))
            physics.mFingerActive = xml_tools::GetBool(active, name);
        number("finger_size", physics.mFingerSize);
        number("finger_strength", physics.mFingerStrength);
        number("cable_tension", physics.mCableTension);
        number("mass", physics.mMass);
    }
    catch (const std::logic_error& error)
    {
        ThrowCException(std::string("Cable Manager - not a number in the cable settings of ") + name + ": " +
                            error.what(),
                        {kCableSource});
    }
    std::vector<std::uint32_t> ids = parameters.ListedOrCurrentIds();
    auto manager =
        std::make_unique<CableManager>(name, shared.mGenerator, ids, parameters.paramNames, layout, physics);
    const UIBuilderUtils::ElementReader element(node, shared);
    for (const Node* child = node->first_node("input-submenu"); child != nullptr;
         child = child->next_sibling("input-submenu"))
        manager->AddInputSubMenu(UIBuilderUtils::ElementReader(child, element.GetStyle(), shared));
    for (const Node* child = node->first_node("output-submenu"); child != nullptr;
         child = child->next_sibling("output-submenu"))
        manager->AddOutputSubMenu(UIBuilderUtils::ElementReader(child, element.GetStyle(), shared));
    return manager;
}

namespace
{

// The parts of a display order ("0_1_2"), each read as a decimal integer
// (std::stoi's own exception for what is not one).
std::vector<int> CableDisplayOrder(const std::string& text)
{
    // Text without an underscore is a single part, and an empty part is an error: "1_" yields 1
    // and then an empty string, which std::stoi rejects with std::invalid_argument.
    std::vector<int> parts;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t end = text.find('_', start);
        parts.push_back(
            std::stoi(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

std::string CableMenuText(const rapidxml::xml_attribute<char>& attribute)
{
    return xml_tools::ValueOf(attribute);
}

// A sub-menu element: its title, the parts of its display order and the
// start of every message about it; none without a title or an order.
struct CableSubMenuElement
{
    std::string title;
    std::vector<int> parts;
    std::string prefix;
};

std::optional<CableSubMenuElement> ReadCableSubMenu(const UIBuilderUtils::ElementReader& item,
                                                    const std::string& component)
{
    const auto* title = item.Find("title");
    const auto* order = item.Find("display-order");
    if (title == nullptr || order == nullptr)
        return std::nullopt;
    const std::string text = CableMenuText(*order);
    return CableSubMenuElement{CableMenuText(*title), CableDisplayOrder(text),
                               "display-order " + text + " attribute on component " + component};
}

} // namespace

void CableManager::AddInputSubMenu(const UIBuilderUtils::ElementReader& item)
{
    const auto read = ReadCableSubMenu(item, getName().toStdString());
    if (!read)
        return;
    const auto& [title, parts, prefix] = *read;
    const int items = mInputParamIds.empty() ? 0 : GetParameterController(mInputParamIds[0])->GetItemCount();
    if (parts.size() > static_cast<std::size_t>(std::max(items, 0)))
        ThrowCException(prefix + " not well formed (idxVstX_idxVstY_...)", {"AddInputSubMenu"});
    // Filled locally and stored only once all parts have passed, so a rejected part leaves no
    // half-built sub-menu in the list.
    CableSubMenu menu;
    menu.mTitle = title;
    for (const int part : parts)
    {
        // The cast lets one comparison cover both ends of the range: a part of -1 becomes
        // 4294967295 and fails like any index that is too large. BuildOutputMenu indexes
        // mInputParamIds with these entries without checking again.
        if (static_cast<std::uint32_t>(part) >= mInputParamIds.size())
            ThrowCException(prefix + " out of order for indexParam " +
                                std::to_string(static_cast<std::uint32_t>(part)),
                            {"AddInputSubMenu"});
        menu.mEntries.push_back({part, true});
    }
    mInputSubMenus.push_back(std::move(menu));
}

void CableManager::AddOutputSubMenu(const UIBuilderUtils::ElementReader& item)
{
    const auto read = ReadCableSubMenu(item, getName().toStdString());
    if (!read)
        return;
    const auto& [title, parts, prefix] = *read;
    if (parts.size() > mInputParamIds.size())
        ThrowCException(prefix + " not well formed (idxVstX_idxVstY_...)", {"AddOutputSubMenu"});
    // The first input's parameter speaks for all of them here, as it does for the output names
    // elsewhere: the inputs are expected to share one item list.
    const auto items = static_cast<std::uint32_t>(
        std::max(mInputParamIds.empty() ? 0 : GetParameterController(mInputParamIds[0])->GetItemCount(), 0));
    CableSubMenu menu;
    menu.mTitle = title;
    for (std::size_t k = 0; k < parts.size(); ++k)
    {
        if (static_cast<std::uint32_t>(parts[k]) >= items)
            ThrowCException(prefix + " out of order for indexParam " +
                                std::to_string(static_cast<std::uint32_t>(parts[k])),
                            {"AddOutputSubMenu"});
        if (k >= items)
            ThrowCException(prefix + " out of order for indexDisplay " + std::to_string(k),
                            {"AddOutputSubMenu"});
        menu.mEntries.push_back({parts[k], true});
    }
    mOutputSubMenus.push_back(std::move(menu));
}

// Builds the menu of output m, offering the inputs it can be plugged into. An item id is
// kFirstChoiceItem plus the input's slot, and OnOutputMenuResult subtracts the same constant, so
// the two must change together. Entries carry no tick, since one output can feed several inputs at
// once.
juce::PopupMenu CableManager::BuildOutputMenu(int m)
{
    juce::PopupMenu menu;
    const std::vector<std::string> items = mInputParamIds.empty()
                                               ? std::vector<std::string>()
                                               : GetParameterController(mInputParamIds[0])->GetItemNames();
    if (m >= 0 && static_cast<std::size_t>(m) < items.size())
        menu.addSectionHeader(juce::String::fromUTF8(items[static_cast<std::size_t>(m)].c_str()));
    for (const CableSubMenu& sub : mInputSubMenus)
    {
        juce::PopupMenu inputs;
        for (const CableMenuEntry& entry : sub.mEntries)
            inputs.addItem(kFirstChoiceItem + entry.mIndex,
                           juce::String::fromUTF8(
                               GetParameterController(mInputParamIds[static_cast<std::size_t>(entry.mIndex)])
                                   ->GetParamName()
                                   .c_str()),
                           entry.mEnabled, false);
        menu.addSubMenu(juce::String::fromUTF8(sub.mTitle.c_str()), inputs, sub.mEnabled);
    }
    // The removal item appears only if at least one input currently holds item m.
    bool connected = false;
    for (const std::uint32_t id : mInputParamIds)
        connected = connected || ItemIndex(id) == m;
    if (connected)
    {
        menu.addSeparator();
        menu.addItem(kRemoveItem, "Remove Connections");
    }
    return menu;
}

// The counterpart of BuildOutputMenu for input k: the entries are output items, and the ids are
// decoded by OnInputMenuResult. An index without a parameter or a slot gives an empty menu.
juce::PopupMenu CableManager::BuildInputMenu(int k)
{
    juce::PopupMenu menu;
    if (k < 0 || static_cast<std::size_t>(k) >= mInputParamIds.size() ||
        static_cast<std::size_t>(k) >= mInputs.size())
        return menu;
    DeclarativeUI::IParameterController* controller =
        GetParameterController(mInputParamIds[static_cast<std::size_t>(k)]);
    menu.addSectionHeader(juce::String::fromUTF8(controller->GetParamName().c_str()));
    const int current = controller->GetItemIndex();
    const std::vector<std::string> items = controller->GetItemNames();
    for (const CableSubMenu& sub : mOutputSubMenus)
    {
        juce::PopupMenu outputs;
        bool ticked = false;
        for (const CableMenuEntry& entry : sub.mEntries)
        {
            // An entry beyond the current item names gets a blank label, which avoids reading past
            // the end of the list.
            const auto item = static_cast<std::size_t>(entry.mIndex);
            outputs.addItem(kFirstChoiceItem + entry.mIndex,
                            item < items.size() ? juce::String::fromUTF8(items[item].c_str())
                                                : juce::String(),
                            entry.mEnabled, entry.mIndex == current);
            // Carried up to the sub-menu's own entry, so the branch holding the current connection
            // is marked before it is opened.
            ticked = ticked || entry.mIndex == current;
        }
        menu.addSubMenu(juce::String::fromUTF8(sub.mTitle.c_str()), outputs, sub.mEnabled, nullptr, ticked);
    }
    menu.addSeparator();
    const CableInput* jack = mInputs[static_cast<std::size_t>(k)];
    // The two tests below compare with different items: removal uses the jack's own none item if
    // it has one, bypass uses the manager's. With the manager's at 0, the jack's at 2 and a bypass
    // index set, an input at 0 is offered both and an input at 2 neither.
    if (jack != nullptr && current != NoneIndexOf(*jack))
        menu.addItem(kRemoveItem, "Remove Connection");
    if (jack != nullptr && jack->GetBypassIndex() != -1 && current == mNoneIndex)
        menu.addItem(kBypassItem, "Bypass Default Connection");
    return menu;
}

int CableManager::NoneIndexOf(const CableInput& jack) const
{
    // A jack without a "none-index" of its own is unplugged to the manager's.
    return jack.GetNoneIndex() >= 0 ? jack.GetNoneIndex() : mNoneIndex;
}

// Removal unplugs all inputs that hold item m, whereas a choice plugs m into one input and leaves
// the others alone. An input holds a single item, so the choice also replaces whatever it was
// plugged into before.
void CableManager::OnOutputMenuResult(int m, int result)
{
    if (result == kRemoveItem)
    {
        // Walks a copy of the ids, so the loop does not depend on the member staying unchanged
        // while SetItem writes parameters.
        for (const std::uint32_t id : std::vector<std::uint32_t>(mInputParamIds))
            if (ItemIndex(id) == m)
                SetItem(id, mNoneIndex);
    }
    else if (result >= kFirstChoiceItem &&
             static_cast<std::size_t>(result - kFirstChoiceItem) < mInputParamIds.size())
        SetItem(mInputParamIds[static_cast<std::size_t>(result - kFirstChoiceItem)], m);
}

// The chosen number needs no upper check here because SetItem drops items outside the parameter's
// list. The jack itself must still exist, as its own none and bypass indexes are read.
void CableManager::OnInputMenuResult(int k, int result)
{
    if (k < 0 || static_cast<std::size_t>(k) >= mInputParamIds.size() ||
        static_cast<std::size_t>(k) >= mInputs.size() || mInputs[static_cast<std::size_t>(k)] == nullptr)
        return;
    const std::uint32_t id = mInputParamIds[static_cast<std::size_t>(k)];
    const CableInput& jack = *mInputs[static_cast<std::size_t>(k)];
    if (result == kBypassItem)
        SetItem(id, jack.GetBypassIndex());
    else if (result == kRemoveItem)
        SetItem(id, NoneIndexOf(jack));
    else if (result >= kFirstChoiceItem)
        SetItem(id, result - kFirstChoiceItem);
}

void CableManager::ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    // The pop-up click: the right button, or the left one with ctrl held
    // (the toolkit's own pop-up test is the right button alone on some
    // systems).
    const bool popup = event.mods.isPopupMenu() || (event.mods.isLeftButtonDown() && event.mods.isCtrlDown());
    if (component == nullptr || !popup)
        return;
    const int m = OutputIndexOf(component);
    // Outputs are tried first and k stays -1 when one matches, so past the next test exactly one
    // of m and k is valid. The callback relies on that to tell which kind of menu was shown.
    const int k = m < 0 ? InputIndexOf(component) : -1;
    if (m < 0 && k < 0)
        return;
    juce::PopupMenu menu = m >= 0 ? BuildOutputMenu(m) : BuildInputMenu(k);
    // The choice arrives after the menu closes: the manager and the jack may
    // be gone by then, and the jack must still be the one clicked.
    juce::Component::SafePointer<CableManager> self(this);
    juce::Component::SafePointer<juce::Component> jack(component);
    LaunchPopupMenu(menu, juce::PopupMenu::Options().withTargetComponent(component),
                    [self, jack, m, k](int result)
                    {
                        // Result 0 is what JUCE reports when a menu closes without a choice, so no
                        // item may use it as its id.
                        CableManager* manager = self.getComponent();
                        if (manager == nullptr || jack == nullptr || result == 0)
                            return;
                        if (m >= 0 && manager->OutputIndexOf(jack.getComponent()) == m)
                            manager->OnOutputMenuResult(m, result);
                        else if (k >= 0 && manager->InputIndexOf(jack.getComponent()) == k)
                            manager->OnInputMenuResult(k, result);
                    });
}

// Connects the manager to its jacks, which must already exist as children because they are found
// by name, such as "X In 1" and "X Out 1" for a manager named X. A jack that is missing, or that
// matches no parameter or item, throws. The final layout pass gives the new cables their width and
// first shape.
void CableManager::UpdateAfterChildrenLoading()
{
    startTimer(kTickMs);
    const std::string name = getName().toStdString();
    mInputs.assign(static_cast<std::size_t>(std::max(mNbInputs, 0)), nullptr);
    mCables.resize(mInputs.size());
    // Outputs are found by item index: the table covers every item.
    mOutputs.assign(static_cast<std::size_t>(std::max(mNbOutputs, 0)), nullptr);
    for (int i = 1; i <= mNbInputs; ++i)
    {
        const std::string jack = name + " In " + std::to_string(i);
        auto* input = dynamic_cast<CableInput*>(FindChild(jack, true, 0));
        if (input == nullptr)
            ThrowCException("Cable Manager - Cable input not found: " + jack, {kCableSource});
        const auto at = std::find(mInputParamIds.begin(), mInputParamIds.end(), input->GetParamId());
        if (at == mInputParamIds.end())
            ThrowCException("Cable Manager - Param id for cable input: " + jack +
                                " not found in the cable manager param list",
                            {kCableSource});
        // The number in a jack's name serves only to find it; its slot comes from its parameter
        // id. With ids 10, 11 and 12, a jack "In 1" on parameter 12 goes into slot 2.
        const auto k = static_cast<std::size_t>(at - mInputParamIds.begin());
        mInputs[k] = input;
        input->AddListener(this);
        // The slot is already filled when this method runs again, or when two jacks name the same
        // parameter. The old cable leaves the view before its replacement is added.
        if (mCables[k])
            removeChildComponent(&mCables[k]->GetStyle());
        mCables[k] = std::make_unique<Cable>("Cable Input " + std::to_string(i), mPhysics.get(),
                                             input->getX(), input->getY(), input->getX(), input->getY());
        addChildComponent(mCables[k]->GetStyle());
    }
    // The plugged cables were added after the loose one and would cover it, so it is raised above
    // them again.
    mCurrentCable->GetStyle().toFront(false);
    const std::vector<std::string> items = mInputParamIds.empty()
                                               ? std::vector<std::string>()
                                               : GetParameterController(mInputParamIds[0])->GetItemNames();
    // Item lists usually need more slots than there are output jacks because of the none item.
    // With 4 outputs and the items Off, A, B, C, D, the table grows to 5 so that D, item 4, has a
    // slot. Items without a jack stay null.
    if (items.size() > mOutputs.size())
        mOutputs.resize(items.size(), nullptr);
    for (int j = 1; j <= mNbOutputs; ++j)
    {
        const std::string jack = name + " Out " + std::to_string(j);
        auto* output = dynamic_cast<CableOutput*>(FindChild(jack, true, 0));
        if (output == nullptr)
            ThrowCException("Cable Manager - Cable output not found: " + jack, {kCableSource});
        const auto item = std::find(items.begin(), items.end(), output->GetOutTarget());
        const auto m = static_cast<std::size_t>(item - items.begin());
        // An item beyond the table has no slot to be found by.
        if (item == items.end() || m >= mOutputs.size())
            ThrowCException("Cable Manager - Target : " + output->GetOutTarget() + ", for cable ouput: " +
                                jack + " not found in the cable manager out target list",
                            {kCableSource});
        mOutputs[m] = output;
        output->AddListener(this);
    }
    SetBorders(false, false);
    UpdateChildBounds();
}

// The first input's width sets the thickness of all cables, so nothing is sized until that jack
// has been found. Jacks may have moved with the layout, which is why the cables are reshaped as
// well.
void CableManager::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    if (mInputs.empty() || mInputs[0] == nullptr)
        return;
    const int thickness = mInputs[0]->getWidth();
    for (auto& cable : mCables)
        if (cable)
            cable->GetStyle().SetWidth(thickness);
    mCurrentCable->GetStyle().SetWidth(thickness);
    for (std::size_t k = 0; k < mCables.size(); ++k)
        UpdateCable(k);
}

int CableManager::ItemIndex(std::uint32_t paramId)
{
    return GetParameterController(paramId)->GetItemIndex();
}

void CableManager::SetItem(std::uint32_t paramId, int item)
{
    const int n = GetParameterController(paramId)->GetItemCount();
    // An item the list does not have (an unset index) is never written.
    if (item < 0 || (n > 0 && item >= n))
        return;
    // Writes the item as a normalised value: with 5 items, item 2 becomes 2 / 4 = 0.5 and item 4
    // becomes 1. A list of one item or none gets 0, which avoids dividing by zero.
    SetParamValue(paramId, true, n <= 1 ? 0.0f : static_cast<float>(item) / static_cast<float>(n - 1));
}

// Null covers both an index outside the table and an item that has no output jack, so callers need
// a single test.
CableOutput* CableManager::OutputAt(int item) const
{
    return item >= 0 && static_cast<std::size_t>(item) < mOutputs.size()
               ? mOutputs[static_cast<std::size_t>(item)]
               : nullptr;
}

// Items up to and including mNoneIndex count as unplugged. With a none index of 1, items 0 and 1
// both give -1, and item 2 gives 2 if an output jack sits there.
int CableManager::ConnectedOutput(std::size_t input)
{
    if (input >= mInputParamIds.size())
        return -1;
    const int m = ItemIndex(mInputParamIds[input]);
    return m > mNoneIndex && OutputAt(m) != nullptr ? m : -1;
}

// A component's position is relative to its parent, so the conversion starts from the parent. This
// keeps cable ends right for jacks nested in other containers.
juce::Point<int> CableManager::PositionInManager(const juce::Component& component) const
{
    return getLocalPoint(component.getParentComponent(), component.getPosition());
}

juce::Point<int> CableManager::CentreInManager(const juce::Component& component) const
{
    return PositionInManager(component) +
           juce::Point<int>(component.getWidth() / 2, component.getHeight() / 2);
}

void CableManager::RedrawIfMoved(Cable& cable)
{
    cable.UpdateIfMoved();
}

// Brings cable k in line with its parameter, either hiding it or reshaping it between the two jack
// centres. It reads the current item each time, so it can be called again after a move, a value
// change or a layout.
void CableManager::UpdateCable(std::size_t k)
{
    if (k >= mCables.size() || !mCables[k] || k >= mInputs.size() || mInputs[k] == nullptr)
        return;
    Cable& cable = *mCables[k];
    const int m = ItemIndex(mInputParamIds[k]);
    // An item that names no output jack (unknown, bypass) shows no cable.
    CableOutput* output = m > mNoneIndex ? OutputAt(m) : nullptr;
    if (output == nullptr || !mInputs[k]->isVisible() || !output->isVisible())
    {
        cable.GetStyle().setVisible(false);
        return;
    }
    const juce::Point<int> from = CentreInManager(*mInputs[k]);
    const juce::Point<int> to = CentreInManager(*output);
    cable.SetColour(output->GetCableColour());
    // The points have to be computed before the bounds, which are worked out from the cable's
    // particles.
    cable.ComputePoints(from.x, from.y, to.x, to.y);
    cable.GetStyle().GetCableBounds(cable.GetParticles());
    cable.GetStyle().setVisible(true);
}

void CableManager::OnParameterChanged(std::uint32_t paramId)
{
    // There is nothing to reshape until the jacks have been loaded.
    if (mCables.empty())
        return;
    // The loop runs on after a match because the id list is not checked for duplicates; all inputs
    // sharing the parameter are refreshed.
    for (std::size_t k = 0; k < mInputParamIds.size(); ++k)
        if (mInputParamIds[k] == paramId)
            UpdateCable(k);
}

int CableManager::InputIndexOf(const juce::Component* component) const
{
    // The null test matters for a null component, which ComponentUnderMouse returns over empty
    // space: without it, that would match the first slot that has no jack.
    for (std::size_t k = 0; k < mInputs.size(); ++k)
        if (mInputs[k] != nullptr && mInputs[k] == component)
            return static_cast<int>(k);
    return -1;
}

int CableManager::OutputIndexOf(const juce::Component* component) const
{
    for (std::size_t m = 0; m < mOutputs.size(); ++m)
        if (mOutputs[m] != nullptr && mOutputs[m] == component)
            return static_cast<int>(m);
    return -1;
}

// Marks the side on which a drag can be dropped: MouseDragged turns on one side, MouseReleased
// turns both off.
void CableManager::SetBorders(bool inputs, bool outputs)
{
    for (CableInput* input : mInputs)
        if (input != nullptr)
        {
            input->SetBorder(inputs);
            input->repaint();
        }
    for (CableOutput* output : mOutputs)
        if (output != nullptr)
        {
            output->SetBorder(outputs);
            output->repaint();
        }
}

// The first event of a drag picks the state, and later events only move the loose end. State 1
// draws a new cable from an unplugged input and wants an output, state 2 carries the far end of a
// cable pulled out of an input and wants another input, and state 3 starts at an output and wants
// an input. MouseReleased acts on the state and resets it to 0.
void CableManager::MouseDragged(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu() || event.mods.isCtrlDown() || event.mods.isRightButtonDown())
        return;
    // The mouse in the manager's coordinates, the same ones the jack centres use.
    const juce::Point<int> p = PositionInManager(*component) + event.getPosition();
    // A scrolling parent follows the cable's end. The built-in signal is
    // made on request; an unconnected one calls nothing.
    DeclarativeUI::SignalSlotEntry draggedY;
    if (GetSignal("ComponentDraggedY", draggedY))
        (*boost::any_cast<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>*>(draggedY.value))(p.y);
    Cable& current = *mCurrentCable;
    if (mDragState != 0)
    {
        current.MoveEnd(p.x, p.y);
        RedrawIfMoved(current);
        return;
    }
    if (const int m = OutputIndexOf(component); m >= 0)
    {
        // Nothing is unplugged when starting from an output, so the only parameter write comes at
        // release and no undo transaction is opened for it.
        mDragState = 3;
        SetBorders(true, false);
        current.SetColour(mOutputs[static_cast<std::size_t>(m)]->GetCableColour());
        const juce::Point<int> from = CentreInManager(*component);
        current.ComputePoints(from.x, from.y, p.x, p.y);
        current.GetStyle().GetCableBounds(current.GetParticles());
        current.GetStyle().setVisible(true);
        return;
    }
    const int k = InputIndexOf(component);
    if (k < 0)
        return;
    const std::uint32_t id = mInputParamIds[static_cast<std::size_t>(k)];
    // Remembered before the input is cleared further down, because the parameter no longer holds
    // it by the time of the drop. An input at item 3 goes to none, and the input it is dropped on
    // receives 3.
    mPickedIndex = ItemIndex(id);
    CableOutput* picked = mPickedIndex > mNoneIndex ? OutputAt(mPickedIndex) : nullptr;
    if (picked != nullptr)
    {
        current.SetColour(picked->GetCableColour());
        mDragState = 2;
        const juce::Point<int> from = CentreInManager(*picked);
        current.ComputePoints(from.x, from.y, p.x, p.y);
        SetBorders(true, false);
    }
    else
    {
        // Not plugged into an output jack: the drag draws a new cable.
        mPickedIndex = mNoneIndex;
        mDragState = 1;
        const juce::Point<int> from = CentreInManager(*component);
        current.ComputePoints(from.x, from.y, p.x, p.y);
        SetBorders(false, true);
    }
    IPresetManager* presets = mGenerator != nullptr ? mGenerator->GetPresetManager() : nullptr;
    WrapperLib::IUndoSystem* undo = presets != nullptr ? presets->GetUndoSystem() : nullptr;
    // Unplugging now and plugging in at release belong to one undo step, so the transaction must
    // open before SetItem below. If another one is already open it is left alone, and the flag
    // records that this drag has none of its own to close.
    if (!mUndoTransactionOpen && undo != nullptr && !undo->IsTransactionOpen())
    {
        undo->BeginTransaction("", true);
        mUndoTransactionOpen = true;
    }
    current.GetStyle().GetCableBounds(current.GetParticles());
    SetItem(id, mNoneIndex);
    current.GetStyle().setVisible(true);
}

// Finds the drop target by position, since JUCE keeps sending a drag's events to the component
// where it began. The manager itself and anything outside a jack give null.
DeclarativeUI::SmartComponent* CableManager::ComponentUnderMouse()
{
    const juce::Point<int> mouse = mMouseReader(*this).position;
    juce::Component* under = getComponentAt(mouse);
    // The deepest smart component there: a jack's own children count as it.
    while (under != nullptr && under != this)
    {
        if (InputIndexOf(under) >= 0 || OutputIndexOf(under) >= 0)
            return dynamic_cast<DeclarativeUI::SmartComponent*>(under);
        under = under->getParentComponent();
    }
    return nullptr;
}

void CableManager::MouseReleased(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    startTimer(kTickMs);
    if (mDragState != 0)
    {
        DeclarativeUI::SmartComponent* under = ComponentUnderMouse();
        const int underInput = InputIndexOf(under);
        const int underOutput = OutputIndexOf(under);
        // Plugging in takes a target of the kind the state wants; a drop anywhere else writes
        // nothing. For state 2 that means the cable stays unplugged, because its input was already
        // set to none when the drag began.
        if (mDragState == 1 && underOutput >= 0 && InputIndexOf(component) >= 0)
            SetItem(mInputParamIds[static_cast<std::size_t>(InputIndexOf(component))], underOutput);
        else if (mDragState == 2 && underInput >= 0)
            SetItem(mInputParamIds[static_cast<std::size_t>(underInput)], mPickedIndex);
        else if (mDragState == 3 && underInput >= 0 && OutputIndexOf(component) >= 0)
            SetItem(mInputParamIds[static_cast<std::size_t>(underInput)], OutputIndexOf(component));
    }
    IPresetManager* presets = mGenerator != nullptr ? mGenerator->GetPresetManager() : nullptr;
    WrapperLib::IUndoSystem* undo = presets != nullptr ? presets->GetUndoSystem() : nullptr;
    // Closes the transaction only if this drag opened it, and only after the writes above so that
    // they fall inside it.
    if (mUndoTransactionOpen && undo != nullptr)
        undo->EndTransaction(false);
    mUndoTransactionOpen = false;
    SetBorders(false, false);
    mCurrentCable->GetStyle().setVisible(false);
    mDragState = 0;
}

// Unplugs a jack that gets hidden: an input loses its own connection, an output is removed from
// all inputs that hold it. Nothing happens when a jack appears.
void CableManager::VisibilityChanged(DeclarativeUI::SmartComponent* component, bool showing)
{
    // When the manager itself is off screen, a jack going out of view says nothing about its own
    // use, so the connections are kept.
    if (showing || !isShowing())
        return;
    // While the preset loading parameter is above 0.5, jacks may hide without unplugging, so the
    // connections being loaded are not overwritten with none.
    if (mPresetLoadingParamId && GetParameterController(*mPresetLoadingParamId)->GetValue() > 0.5f)
        return;
    if (const int k = InputIndexOf(component); k >= 0)
    {
        SetItem(mInputParamIds[static_cast<std::size_t>(k)], mNoneIndex);
        return;
    }
    if (const int m = OutputIndexOf(component); m >= 0)
        for (const std::uint32_t id : mInputParamIds)
            if (ItemIndex(id) == m)
                SetItem(id, mNoneIndex);
}

void CableManager::timerCallback()
{
    const auto now = static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   std::chrono::steady_clock::now().time_since_epoch())
                                                   .count());
    const MouseSample mouse = mMouseReader(*this);
    // The finger position follows the mouse while no button is down, and also during a drag if the
    // finger is inactive. Otherwise it stays where it was before the press. It is written before
    // the updates below because the cables share this physics object.
    if (!mouse.buttonDown || (!mPhysics->mFingerActive && mDragState != 0))
    {
        mPhysics->mFingerX = mouse.position.x;
        mPhysics->mFingerY = mouse.position.y;
    }
    mButtonDown = mouse.buttonDown;
    mCurrentCable->SetMouseHeld(mouse.buttonDown);
    mCurrentCable->Update(now);
    RedrawIfMoved(*mCurrentCable);
    // Cables that are not on screen are not simulated. UpdateCable computes their points anew when
    // it shows them.
    for (auto& cable : mCables)
        if (cable && cable->GetStyle().isShowing())
        {
            cable->Update(now);
            RedrawIfMoved(*cable);
        }
}

} // namespace Velkaro::JuceVelkaroLib
