#include "jucevelkarolib/src/actions/layout/TabbedGroup.h"

#include <algorithm>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/actions/layout/TabbedGroupControlled.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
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

void SetVisible(juce::Component* component, bool visible)
{
    if (component == nullptr)
        return;
    auto* smart = dynamic_cast<SmartComponent*>(component);
    if (smart == nullptr)
        component->setVisible(visible);
    else if (visible)
        smart->Show("");
    else
        smart->Hide("");
}

} // namespace

TabbedGroup::TabbedGroup(const std::string& name) : ISmartComponentListener(name), mName(name)
{
    using DeclarativeUI::e_void_int;
    using DeclarativeUI::e_void_void;
    RegisterSignal("SwitchVisible", e_void_int, &mSwitchVisible);
    RegisterSignal("SwitchVisibleByClick", e_void_int, &mSwitchVisibleByClick);
    RegisterSignal("ChangeFinished", e_void_void, &mChangeFinished);
    RegisterSignal("ChangeFinishedForComponent", e_void_int, &mChangeFinishedForComponent);

    RegisterSlot<void()>("AllVisible", e_void_void,
                         [this]
                         {
                             Guarded("AllVisible",
                                     [this]
                                     {
                                         for (const TabbedGroupConnection& connection : mConnections)
                                         {
                                             SetVisible(connection.mButton, true);
                                             for (SmartComponent* page : connection.mPages)
                                                 SetVisible(page, true);
                                         }
                                     });
                         });
    RegisterSlot<void(int)>("SetActive", e_void_int,
                            [this](int index)
                            { Guarded("SetActive", [this, index] { SelectTab(index, false); }); });
    RegisterSlot<void(int)>("HidePage", e_void_int, [this](int index) { HidePage(index); });
    RegisterSlot<void(int)>("ShowPage", e_void_int, [this](int index) { ShowPage(index); });
    RegisterSlot<void()>("SetPrevious", e_void_void,
                         [this]
                         {
                             Guarded("SetPrevious",
                                     [this]
                                     {
                                         if (mPreviousIndex == -1)
                                             return;
                                         const int previous = mPreviousIndex;
                                         // Cleared first: a refused selection must not
                                         // leave an index that fails again and again.
                                         mPreviousIndex = -1;
                                         SelectTab(previous, false);
                                         mPreviousIndex = -1;
                                     });
                         });
    RegisterSlot<void()>("ResetActive", e_void_void,
                         [this] { Guarded("ResetActive", [this] { SelectTab(0, false); }); });
}

TabbedGroup::~TabbedGroup()
{
    // No signal may reach a slot of a group being destroyed; the listener
    // base unregisters from every watched component.
    ReleaseSlotConnections();
}

void TabbedGroup::Guarded(const char* operation, const std::function<void()>& body)
{
    DeclarativeUI::GuardGuiCallback(operation, DeclarativeUI::GuiCallbackSubject(mName), body);
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
TabbedGroup::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& context)
{
    // A "default" child with "param" binds the group to that parameter.
    if (node != nullptr)
        if (const Node* initial = FirstChild(*node, "default");
            initial != nullptr && initial->first_attribute("param"))
            return TabbedGroupControlled::Create(node, name, context);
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
    if (const auto* attribute = node.first_attribute("all-off-idx"))
        mAllOffIndex = std::atoi(xml_tools::ValueOf(*attribute).c_str());
}

void TabbedGroup::Watch(SmartComponent* component)
{
    if (component != nullptr)
        component->AddListener(this);
}

void TabbedGroup::RegisterSlotOnce(const std::string& name, std::function<void()> body)
{
    // The registry refuses and logs a name it already has; the first stays.
    RegisterSlot<void()>(name, DeclarativeUI::e_void_void,
                         [this, name, body = std::move(body)] { Guarded(name.c_str(), body); });
}

void TabbedGroup::AddConnection(Button* button, std::vector<SmartComponent*>&& pages,
                                SmartComponent* offComponent)
{
    // Refused before anything changes: a single toggle takes no second
    // connection, and a half-added one would be selectable without slots.
    if (mOffComponent != nullptr)
        ThrowCException("Cannot add another connection when using a tabbed group controlled by one toggle "
                        "for component " +
                            mName,
                        {kSource});
    mConnections.push_back(TabbedGroupConnection{button, std::move(pages)});
    const int index = static_cast<int>(mConnections.size()) - 1;
    const bool first = index == 0;
    RegisterSlotOnce("HidePage_" + std::to_string(index), [this, index] { HidePage(index); });
    RegisterSlotOnce("SetActivePage_" + std::to_string(index), [this, index] { SelectTab(index, false); });
    if (button != nullptr)
    {
        RegisterSlotOnce("SetActivePage_" + button->getName().toStdString(),
                         [this, index] { SelectTab(index, false); });
        Watch(button);
        button->SetToggleState(first);
    }
    for (SmartComponent* page : mConnections.back().mPages)
    {
        Watch(page);
        SetVisible(page, first);
    }
    if (offComponent != nullptr)
    {
        mOffComponent = offComponent;
        Watch(offComponent);
        RegisterSlotOnce("HidePage_1", [this] { HidePage(1); });
        RegisterSlotOnce("SetActivePage_1", [this] { SelectTab(1, false); });
    }
}

void TabbedGroup::SelectTab(int index, bool byClick)
{
    SelectTabDirectly(index, byClick);
}

void TabbedGroup::SelectTabDirectly(int index, bool byClick)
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
        if (Button* button = mConnections[i].mButton; button != nullptr)
        {
            if (button->GetToggleState())
                mPreviousIndex = static_cast<int>(i);
            button->SetToggleState(false);
        }
        for (SmartComponent* page : mConnections[i].mPages)
            SetVisible(page, false);
    }
    TabbedGroupConnection& selected = mConnections[static_cast<std::size_t>(index)];
    if (selected.mButton != nullptr)
        selected.mButton->SetToggleState(true);
    for (SmartComponent* page : selected.mPages)
        SetVisible(page, true);
    EmitSwitched(index, byClick);
}

void TabbedGroup::EmitSwitched(int index, bool byClick)
{
    if (byClick)
        mSwitchVisibleByClick(index);
    mSwitchVisible(index);
    mChangeFinishedForComponent(index);
}

void TabbedGroup::SetToggleOn(bool on)
{
    SetVisible(mOffComponent, !on);
    if (!mConnections.empty())
    {
        TabbedGroupConnection& only = mConnections.front();
        if (only.mButton != nullptr)
            only.mButton->SetToggleState(on);
        for (SmartComponent* page : only.mPages)
            SetVisible(page, on);
    }
    mChangeFinished();
}

void TabbedGroup::OnButtonClicked(SmartComponent* component)
{
    auto* button = dynamic_cast<Button*>(component);
    if (button == nullptr)
        return;
    if (mConnections.size() == 1)
    {
        SetToggleOn(button->GetToggleState());
        return;
    }
    for (std::size_t i = 0; i < mConnections.size(); ++i)
    {
        if (i >= mConnections.size() || mConnections[i].mButton != button)
            continue;
        const int target =
            mAllOffIndex != -1 && !button->GetToggleState() ? mAllOffIndex : static_cast<int>(i);
        SelectTabDirectly(target, true);
    }
}

void TabbedGroup::ComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (mSelectOnMouseEntry)
        return;
    const bool ofAConnection = std::any_of(mConnections.begin(), mConnections.end(),
                                           [component](const TabbedGroupConnection& connection)
                                           { return connection.mButton == component; });
    if (ofAConnection)
        Guarded("ComponentClicked", [this, component] { OnButtonClicked(component); });
}

void TabbedGroup::MouseEntered(SmartComponent* component, const juce::MouseEvent&)
{
    if (mSelectOnMouseEntry)
        Guarded("MouseEntered", [this, component] { OnButtonClicked(component); });
}

void TabbedGroup::SetPageVisible(int index, bool visible, const char* operation)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mConnections.size())
    {
        GetLogger().Log("gui", CLog::Error, DeclarativeUI::GuiLogLocation(kSource, __LINE__, operation),
                        visible ? "Invalid index for TabbedGroup::ShowPage "
                                : "Inavlid index for TabbedGroup::HidePage ",
                        "\n[LOG] ## inIdx = ", index, "\n[LOG] ## mName = ", mName);
        return;
    }
    const TabbedGroupConnection& connection = mConnections[static_cast<std::size_t>(index)];
    SetVisible(connection.mButton, visible);
    for (SmartComponent* page : connection.mPages)
        SetVisible(page, visible);
}

void TabbedGroup::HidePage(int index)
{
    SetPageVisible(index, false, "HidePage");
}

void TabbedGroup::ShowPage(int index)
{
    SetPageVisible(index, true, "ShowPage");
}

void TabbedGroup::SelectPageOfComponent(SmartComponent* component)
{
    if (mConnections.size() == 1)
    {
        SetToggleOn(component != mOffComponent);
        return;
    }
    if (mConnections.empty() || !mSetActiveOnShow)
        return;
    for (std::size_t i = 0; i < mConnections.size(); ++i)
    {
        const auto& pages = mConnections[i].mPages;
        if (std::find(pages.begin(), pages.end(), component) != pages.end())
            SelectTabDirectly(static_cast<int>(i), false);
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

} // namespace Velkaro::JuceVelkaroLib
