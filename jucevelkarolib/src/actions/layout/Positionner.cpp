/*
 * Turns a positionner XML node into checked layouts, then places components from them by index.
 * Create reads pixel positions, divides them by the size of each component's own parent and keeps
 * the fractions; UseLayout multiplies them back against the size that parent has at that moment.
 * Unknown names, duplicates and count mismatches end the build with an exception, so the later
 * calls just skip what is out of range or gone. An index leads through mLayoutOrder to a layout
 * name, and the name to the layout. PositionnerControlled feeds the same path with its parameter's
 * value index.
 */
#include "jucevelkarolib/src/actions/layout/Positionner.h"

#include <set>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// The check must not return for a missing attribute, because found is dereferenced right after it.
// Text constants are resolved here, so names in the XML may be given through them.
std::string RequiredText(const rapidxml::xml_node<char>& node, const char* attribute,
                         const DeclarativeUI::SShared& shared)
{
    const auto* found = node.first_attribute(attribute);
    UIBuilderUtils::CheckRequiredAttribute(found, Positionner::kSource, __LINE__, attribute, "");
    return UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*found), shared.mTextConstants);
}

} // namespace

Positionner::Positionner(const std::string& name, std::vector<SLayout> layouts,
                         std::vector<std::string> layoutOrder, SmartComponent* parent)
    : ISmartComponentListener(name), mLayouts(std::move(layouts)), mLayoutOrder(std::move(layoutOrder)),
      mParent(parent)
{
    // Each entry of the order must name a layout, so UseLayout can rely on finding one for an
    // index in range. The order may repeat a name: a, b, a gives three indices over two layouts.
    for (const std::string& entry : mLayoutOrder)
    {
        bool found = false;
        for (const SLayout& layout : mLayouts)
            found = found || layout.mName == entry;
        if (!found)
            ThrowCException("[Positionner] " + name + " - layout " + entry + " not found", {kSource});
    }
    if (mParent != nullptr)
        mParent->AddListener(this);
}

Positionner::~Positionner()
{
    // Comes first because the slot's callback holds a raw this, which must not be called once the
    // members are being destroyed.
    ReleaseSlotConnections();
    if (mParent != nullptr)
        mParent->RemoveListener(this);
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
Positionner::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        throw std::runtime_error(std::string("Rapid xml node must not be null : ") + kSource);
    const std::string parentName = RequiredText(*node, "parent", shared);
    SmartComponent* parent = UIBuilderUtils::FindComponent(shared, parentName);
    if (parent == nullptr)
        ThrowCException(name + ": Component " + parentName + " not found.", {kSource});
    // Position expressions below can use the parent's size under these two names. They are written
    // into the shared map and not removed here, so a later Create overwrites them with its own
    // parent's size.
    shared.mNumericConstants["PW"] = static_cast<double>(parent->getWidth());
    shared.mNumericConstants["PH"] = static_cast<double>(parent->getHeight());

    std::vector<SLayout> layouts;
    for (const Node* layoutNode = node->first_node("layout"); layoutNode != nullptr;
         layoutNode = layoutNode->next_sibling("layout"))
    {
        SLayout layout;
        layout.mName = RequiredText(*layoutNode, "name", shared);
        // UseLayout stops at the first layout of a matching name, so a second one of the same name
        // could not be reached.
        for (const SLayout& other : layouts)
            if (other.mName == layout.mName)
                ThrowCException("[Positionner] " + name + " - layout " + layout.mName + " already found",
                                {kSource});
        // A new set for each layout: a component may appear in several layouts but once in each.
        std::set<std::string> placed;
        for (const Node* componentNode = layoutNode->first_node("component"); componentNode != nullptr;
             componentNode = componentNode->next_sibling("component"))
        {
            SPlacement placement;
            placement.mComponentName = RequiredText(*componentNode, "name", shared);
            if (!placed.insert(placement.mComponentName).second)
                ThrowCException("[Positionner] " + name + " - layout " + layout.mName + " - component " +
                                    placement.mComponentName + " already found",
                                {kSource});
            SmartComponent* component = UIBuilderUtils::FindComponent(shared, placement.mComponentName);
            if (component == nullptr)
                ThrowCException("Component " + placement.mComponentName + " not found for Positionner " +
                                    name,
                                {kSource});
            // A fraction needs a parent with an extent to divide by.
            juce::Component* owner = component->getParentComponent();
            if (owner == nullptr || owner->getWidth() <= 0 || owner->getHeight() <= 0)
                ThrowCException("[Positionner] " + name + " - component " + placement.mComponentName +
                                    " has no parent of a size to place it in",
                                {kSource});
            const auto* x = componentNode->first_attribute("x");
            UIBuilderUtils::CheckRequiredAttribute(x, kSource, __LINE__, "x", "");
            const auto* y = componentNode->first_attribute("y");
            UIBuilderUtils::CheckRequiredAttribute(y, kSource, __LINE__, "y", "");
            // The expression gives pixels in the component's own parent, which need not be the
            // component behind PW and PH. With an x of 50 and an owner 200 wide the fraction is
            // 0.25; if the owner later grows to 400, UseLayout puts the left edge at 100.
            placement.mX = static_cast<float>(UIBuilderUtils::EvaluateExpression(xml_tools::ValueOf(*x),
                                                                                 shared.mNumericConstants)) /
                           static_cast<float>(owner->getWidth());
            placement.mY = static_cast<float>(UIBuilderUtils::EvaluateExpression(xml_tools::ValueOf(*y),
                                                                                 shared.mNumericConstants)) /
                           static_cast<float>(owner->getHeight());
            // Without the attribute the placement keeps its default and shows the component.
            if (componentNode->first_attribute("hide") != nullptr)
                placement.mVisible = !UIBuilderUtils::GetAttributeBool("hide", componentNode, nullptr, false,
                                                                       shared.mNumericConstants);
            placement.mComponent = component;
            layout.mPlacements.push_back(std::move(placement));
        }
        layouts.push_back(std::move(layout));
    }

    // This node is separate from the layout elements read above: those define the layouts, while
    // its items give the order in which an index selects them. The node is required, but without
    // items it leaves each index out of range.
    const Node* order = node->first_node("layouts");
    if (order == nullptr)
        ThrowCException(name + ": Node (layouts) required not defined ", {kSource});
    std::vector<std::string> layoutOrder;
    for (const Node* item = order->first_node("item"); item != nullptr; item = item->next_sibling("item"))
        layoutOrder.push_back(RequiredText(*item, "name", shared));

    // Without a parameter the plain class is enough; nothing is placed until its slot is called.
    if (node->first_attribute("param") == nullptr)
        return std::make_unique<Positionner>(name, std::move(layouts), std::move(layoutOrder), parent);

    const auto parameters =
        DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared, "param");
    // The current parameter wins if there is one, otherwise the first of the list: a
    // currentParamId of -1 with the ids 7 and 9 gives 7. An empty list leaves kNoParamId.
    const std::uint32_t paramId = parameters.currentParamId >= 0
                                      ? static_cast<std::uint32_t>(parameters.currentParamId)
                                  : parameters.paramIds.empty() ? DeclarativeUI::IViewControlled::kNoParamId
                                                                : parameters.paramIds.front();
    // Counted now because layoutOrder is moved from in the next statement.
    const std::size_t entries = layoutOrder.size();
    auto controlled = std::make_unique<PositionnerControlled>(
        name, std::move(layouts), std::move(layoutOrder), parent, shared.mGenerator, paramId);
    // The controller is reached through the new object's binding, so these checks can only follow
    // its construction. If one throws, the unique_ptr destroys the object, and its destructor
    // takes it off the parent's listeners again.
    DeclarativeUI::IParameterController* controller = controlled->GetParameterController(paramId);
    if (controller == nullptr || !controller->IsDiscrete())
        ThrowCException("[Positionner] " + name + " : associated parameter should be discrete", {kSource});
    // One entry per parameter value, so that no value index is left without a layout: a parameter
    // of three values with two items is refused.
    if (static_cast<std::size_t>(controller->GetItemCount()) != entries)
        ThrowCException("[Positionner] " + name + " : expected " +
                            std::to_string(controller->GetItemCount()) + " layouts children",
                        {kSource});
    return controlled;
}

// Creates the slot when it is asked for by name; any other name is answered with false and
// registers nothing.
bool Positionner::RegisterSlotImpl(const std::string& name)
{
    if (name != "UseLayout")
        return false;
    return RegisterSlot<void(int)>("UseLayout", DeclarativeUI::e_void_int,
                                   [this](int index) { UseLayout(index); });
}

void Positionner::UseLayout(int index)
{
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // number.
    if (index < 0 || static_cast<std::size_t>(index) >= mLayoutOrder.size())
        return;
    const std::string& name = mLayoutOrder[static_cast<std::size_t>(index)];
    for (const SLayout& layout : mLayouts)
    {
        if (layout.mName != name)
            continue;
        for (const SPlacement& placement : layout.mPlacements)
        {
            // The SafePointer is null once the component has been destroyed; the rest of the
            // layout is still applied. Components that the layout doesn't list keep their place
            // and visibility.
            SmartComponent* component = placement.mComponent.getComponent();
            if (component == nullptr)
                continue;
            component->setVisible(placement.mVisible);
            juce::Component* owner = component->getParentComponent();
            // Changing the visibility can run listeners that destroy the component, so the pointer
            // is compared with the SafePointer again before it is used.
            if (component != placement.mComponent.getComponent() || owner == nullptr)
                continue;
            // The cast drops the fraction of a pixel: 0.25 of a width of 333 is 83.25 and gives
            // 83. Only the position changes, the component keeps its size.
            const int left = static_cast<int>(static_cast<float>(owner->getWidth()) * placement.mX);
            const int top = static_cast<int>(static_cast<float>(owner->getHeight()) * placement.mY);
            component->setBounds(left, top, component->getWidth(), component->getHeight());
        }
        return;
    }
}

void Positionner::ComponentBeingDeleted(SmartComponent* component)
{
    // Clearing the pointer keeps the destructor from calling RemoveListener on a component that no
    // longer exists.
    if (component == mParent)
        mParent = nullptr;
}

PositionnerControlled::PositionnerControlled(const std::string& name, std::vector<SLayout> layouts,
                                             std::vector<std::string> layoutOrder, SmartComponent* parent,
                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                             std::uint32_t paramId)
    : Positionner(name, std::move(layouts), std::move(layoutOrder), parent),
      IViewControlled(generator, std::vector<std::uint32_t>{paramId}, nullptr)
{
}

// Shared by the three triggers below. The value index goes to UseLayout unchecked, as that ignores
// an index out of range.
void PositionnerControlled::ApplyCurrentValue()
{
    if (GetBindingCount() == 0)
        return;
    DeclarativeUI::IParameterController* controller = GetParameterController(GetParamIdFromIdx(0));
    if (controller != nullptr)
        UseLayout(controller->GetItemIndex());
}

// The id isn't needed, since a single parameter is bound.
void PositionnerControlled::OnParameterChanged(std::uint32_t)
{
    ApplyCurrentValue();
}

// Pixels are worked out only inside UseLayout, so a new parent size needs the whole layout applied
// again. This also restores the layout's visibility flags over changes made elsewhere in the
// meantime.
void PositionnerControlled::ComponentResized(SmartComponent* component)
{
    if (component == mParent)
        ApplyCurrentValue();
}

// The constructor places nothing, so this gives the components their first layout from the
// parameter's current value.
void PositionnerControlled::InitAfterAllGUILoaded(juce::Component*)
{
    ApplyCurrentValue();
}

} // namespace Velkaro::JuceVelkaroLib
