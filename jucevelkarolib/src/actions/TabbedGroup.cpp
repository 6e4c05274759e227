/*
 * Switches groups of pages by button, in one of two modes chosen by the number of connections.
 * With several connections exactly one is selected, and SelectTab hides the others before showing
 * it. With a single connection the group acts as an on/off toggle, and SetToggleOn shows either
 * its pages or the optional off component. AddConnection builds the list and sets the starting
 * state, and the deletion of a watched component empties it.
 */
#include "jucevelkarolib/src/actions/TabbedGroup.h"

#include <algorithm>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/DeclarativeUI/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

using Velkaro::CException;
using Velkaro::ThrowCException;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

namespace Velkaro::JuceVelkaroLib
{

namespace
{

using Node = TabbedGroup::Node;

// The element's first child of that name, or null.
const Node* FirstChild(const Node& node, const char* name)
{
    return node.first_node(name);
}

// Null is accepted, so an absent off component or a null page needs no check at the call sites.
void SetVisible(SmartComponent* component, bool visible)
{
    if (component == nullptr)
        return;
    if (visible)
        component->Show("");
    else
        component->Hide("");
}

} // namespace

TabbedGroup::TabbedGroup(const std::string& name) : ISmartComponentListener(name), mName(name) {}

TabbedGroup::~TabbedGroup() = default; // the listener base unregisters from every watched component

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
TabbedGroup::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& context)
{
    // A "default" child with "param" asks for the parameter-bound group,
    // which this table does not make: null reports the element as unknown
    // rather than building a group that ignores its parameter.
    if (node != nullptr)
        if (const Node* initial = FirstChild(*node, "default");
            initial != nullptr && initial->first_attribute("param"))
            return nullptr;
    auto group = std::make_unique<TabbedGroup>(name);
    if (node != nullptr)
        group->ReadAttributes(*node, name, context);
    return group;
}

void TabbedGroup::ReadAttributes(const Node& node, const std::string& name, DeclarativeUI::SShared&)
{
    if (const auto* attribute = node.first_attribute("select-on-mouse-entry"))
        mSelectOnMouseEntry = xml_tools::GetBool(attribute, name);
    if (const auto* attribute = node.first_attribute("set-active-on-show"))
        mSetActiveOnShow = xml_tools::GetBool(attribute, name);
    // The string is built from the value's stated length, because rapidxml need not end a value
    // with a null character. Text that does not start with a number gives 0.
    if (const auto* attribute = node.first_attribute("all-off-idx"))
        mAllOffIndex = std::atoi(std::string(attribute->value(), attribute->value_size()).c_str());
}

void TabbedGroup::Watch(SmartComponent* component)
{
    if (component != nullptr)
        component->AddListener(this);
}

void TabbedGroup::AddConnection(Button* button, std::vector<SmartComponent*>&& pages,
                                SmartComponent* offComponent)
{
    // The connection is stored before it is counted, so "first" holds for the first one alone: its
    // button starts on and its pages visible, and later ones start off and hidden. The pages
    // argument has been moved from here on, hence the loop over back().pages.
    mConnections.push_back(Connection{button, std::move(pages)});
    const bool first = mConnections.size() == 1;
    if (button != nullptr)
    {
        Watch(button);
        button->SetToggleState(first);
    }
    for (SmartComponent* page : mConnections.back().pages)
    {
        Watch(page);
        SetVisible(page, first);
    }
    // An off component belongs to the single-connection mode, so once one is set a further
    // connection is refused.
    if (mOffComponent != nullptr)
        ThrowCException("Cannot add another connection when using a tabbed group controlled by one toggle "
                        "for component " +
                            mName,
                        {kSource});
    if (offComponent != nullptr)
    {
        mOffComponent = offComponent;
        Watch(offComponent);
    }
}

// With one connection the index is read as a switch: 0 or less turns it off, 1 or more turns it
// on, and no value is out of range. With three connections, 0 to 2 pick a tab and -1 or 3 throws.
// An empty group throws for every index.
void TabbedGroup::SelectTab(int index, bool)
{
    if (mConnections.size() == 1)
    {
        SetToggleOn(index > 0);
        return;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= mConnections.size())
        ThrowCException("Idx " + std::to_string(index) + " not valid for tabbed button group " + mName,
                        {kSource});
    // Hide first, then show: a page shared by two connections stays visible.
    for (std::size_t i = 0; i < mConnections.size(); ++i)
    {
        if (static_cast<int>(i) == index)
            continue;
        if (mConnections[i].button != nullptr)
            mConnections[i].button->SetToggleState(false);
        for (SmartComponent* page : mConnections[i].pages)
            SetVisible(page, false);
    }
    Connection& selected = mConnections[static_cast<std::size_t>(index)];
    if (selected.button != nullptr)
        selected.button->SetToggleState(true);
    for (SmartComponent* page : selected.pages)
        SetVisible(page, true);
}

void TabbedGroup::SetToggleOn(bool on)
{
    // The off component takes the opposite state of the pages, and is updated even when there are
    // no connections.
    SetVisible(mOffComponent, !on);
    if (mConnections.empty())
        return;
    Connection& only = mConnections.front();
    if (only.button != nullptr)
        only.button->SetToggleState(on);
    for (SmartComponent* page : only.pages)
        SetVisible(page, on);
}

void TabbedGroup::SelectPageOfComponent(SmartComponent* component)
{
    if (mConnections.size() == 1)
    {
        // In toggle mode any component other than the off component turns the group on, whatever
        // mSetActiveOnShow says.
        SetToggleOn(component != mOffComponent);
        return;
    }
    if (mConnections.empty() || !mSetActiveOnShow)
        return;
    for (std::size_t i = 0; i < mConnections.size(); ++i)
    {
        const auto& pages = mConnections[i].pages;
        // The qualified name calls this class's SelectTab directly, bypassing any override. The
        // search does not stop at a match, so for a page shared by connections 0 and 2 the last
        // selection, 2, stands.
        if (std::find(pages.begin(), pages.end(), component) != pages.end())
            TabbedGroup::SelectTab(static_cast<int>(i), false);
    }
}

void TabbedGroup::CheckConsistency() {}

void TabbedGroup::ComponentBeingDeleted(SmartComponent*)
{
    // Whichever watched widget goes, the tree is being torn down or rebuilt;
    // keeping the other pointers would let a later selection reach it.
    mOffComponent = nullptr;
    mConnections.clear();
}

void RegisterTabbedGroupActionFactories(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("tabbed_group", &TabbedGroup::Create);
}

} // namespace Velkaro::JuceVelkaroLib
