/*
 * Turns changes of the slot parameters into the position and visibility of child components.
 * Create reads the markup, then UpdateAfterChildrenLoading collects the children, and a child's
 * place in that list is the item number by which a slot selects it. OnParameterChanged hands over
 * to UpdateViewFromModel, which compares the slot's current item with the one kept in
 * mSlotModules, empties other slots holding the same item and places the modules again. The
 * children must be collected before a slot changes, since an item outside the list is logged and
 * dropped.
 */
#include "jucevelkarolib/src/widgets/effects/ModuleManager.h"

#include <algorithm>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Singleton.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib
{

ModuleManager::ModuleManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<std::uint32_t>& paramIds, int emptyIndex)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mEmptyIndex(emptyIndex),
      mParamIds(paramIds),
      mModuleChanged(std::make_unique<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int>>())
{
    if (mParamIds.size() < 2)
        ThrowCException("Module Manager - This component must contain at least two modules",
                        {"ModuleManager"});
    // Starting from the empty index means that a slot's first update finds no previous module to
    // hide.
    mSlotModules.assign(mParamIds.size(), mEmptyIndex);
    RegisterSignal("ModuleChanged", DeclarativeUI::e_void_int_int, mModuleChanged.get());
}

ModuleManager::~ModuleManager() = default;

std::unique_ptr<DeclarativeUI::SmartComponent>
ModuleManager::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for modulemanager " + name, {"ModuleManager::Create"});
    // Stays 0 without the attribute; atoi also gives 0 for text that does not start with a number.
    int emptyIndex = 0;
    if (const auto* empty = node->first_attribute("empty-index"))
        emptyIndex = std::atoi(xml_tools::ValueOf(*empty).c_str());
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    std::vector<std::uint32_t> ids = parameters.ListedOrCurrentIds();
    return std::make_unique<ModuleManager>(name, shared.mGenerator, ids, emptyIndex);
}

// Reads the live parameter, whereas mSlotModules keeps the item of the slot's last accepted
// update.
int ModuleManager::SlotItem(std::size_t slot)
{
    return GetParameterController(mParamIds[slot])->GetItemIndex();
}

bool ModuleManager::SomeSlotHolds(int module)
{
    // An empty slot holds no module, even when the empty item's index is
    // also a module's.
    if (module == mEmptyIndex)
        return false;
    for (std::size_t slot = 0; slot < mParamIds.size(); ++slot)
        if (SlotItem(slot) == module)
            return true;
    return false;
}

void ModuleManager::Announce(int module, bool shown)
{
    (*mModuleChanged)(module, shown ? 1 : 0);
}

float ModuleManager::EmptyValue() const
{
    // One module leaves no room for a step: the empty slot is written as 0
    // rather than as a division by zero.
    if (mModules.size() < 2)
        return 0.0f;
    // With 5 modules and empty index 2 this is 2 / 4 = 0.5.
    return static_cast<float>(mEmptyIndex) / static_cast<float>(mModules.size() - 1);
}

void ModuleManager::UpdateAfterChildrenLoading()
{
    mModules.clear();
    // Null entries are skipped, so module numbers count the components actually found.
    for (unsigned i = 0; i < GetAttachedComponentCount(); ++i)
        if (SmartComponent* module = GetAttachedComponent(i))
        {
            mModules.push_back(module);
            module->setAlwaysOnTop(true);
        }
    for (const std::uint32_t id : std::vector<std::uint32_t>(mParamIds))
        UpdateViewFromModel(id);
    // UpdateViewFromModel hides a module when it leaves a slot, so modules that no slot selects at
    // start have to be hidden here.
    for (std::size_t i = 0; i < mModules.size(); ++i)
        if (!SomeSlotHolds(static_cast<int>(i)))
        {
            mModules[i]->setVisible(false);
            Announce(static_cast<int>(i), false);
        }
    mSlotWidth = 1.0f / static_cast<float>(mParamIds.size());
}

void ModuleManager::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    // Repeats the state of all modules, hidden ones included, so a listener connected by now gets
    // the full picture.
    for (std::size_t i = 0; i < mModules.size(); ++i)
        Announce(static_cast<int>(i), SomeSlotHolds(static_cast<int>(i)));
}

void ModuleManager::OnParameterChanged(std::uint32_t paramId)
{
    UpdateViewFromModel(paramId);
}

void ModuleManager::UpdateViewFromModel(std::uint32_t paramId)
{
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), paramId);
    const int modules = static_cast<int>(mModules.size());
    const int item = found != mParamIds.end() ? GetParameterController(paramId)->GetItemIndex() : -1;
    // The empty index passes even when it is no module number, such as -1. With 4 modules, items 0
    // to 3 pass as well. An unknown id must stop here, because the slot number below is computed
    // from its position.
    if (found == mParamIds.end() || (item != mEmptyIndex && (item < 0 || item > modules - 1)))
    {
        GetLogger().Log("parameters", CLog::Error, "ModuleManager.cpp:", __LINE__,
                        " [ UpdateViewFromModel ] Module Manager - Incorrect index value");
        return;
    }
    const auto slot = static_cast<std::size_t>(found - mParamIds.begin());
    const int previous = mSlotModules[slot];
    // Stored before other slots are written, so an update set off by those writes already sees
    // this slot's new module.
    mSlotModules[slot] = item;
    if (item != previous && item != mEmptyIndex)
        for (std::size_t other = 0; other < mParamIds.size(); ++other)
            if (other != slot && SlotItem(other) == item)
                SetParamValue(mParamIds[other], false, EmptyValue());
    // Hiding comes before the placing loop: if another slot still selects the previous module, the
    // loop shows it again.
    if (item != previous && previous != mEmptyIndex && previous >= 0 && previous < modules)
    {
        mModules[static_cast<std::size_t>(previous)]->setVisible(false);
        Announce(previous, false);
    }
    for (std::size_t j = 0; j < mParamIds.size(); ++j)
    {
        const int module = SlotItem(j);
        if (module == mEmptyIndex || module < 0 || module >= modules)
            continue;
        SmartComponent* shown = mModules[static_cast<std::size_t>(module)];
        // The slot width is a fraction of the widget: with 2 slots and a width of 400, slot 1
        // starts at 1 * 0.5 * 400 = 200.
        const int x = static_cast<int>(static_cast<float>(j) * mSlotWidth * static_cast<float>(getWidth()));
        shown->setBounds(x, shown->getY(), shown->getWidth(), shown->getHeight());
        SetAttachedComponentBounds(shown, shown->getBounds().toFloat());
        shown->setVisible(true);
        Announce(module, true);
    }
    repaint();
}

} // namespace Velkaro::JuceVelkaroLib
