/*
 * Keeps a list of items cloned from one hidden template child and lays them out in a column or a
 * wrapping grid. The template must be found by UpdateAfterChildrenLoading before an item can be
 * made. Resize then adds items through EmplaceBack, which clones, attaches and connects one, or
 * takes them off the end. Relayout positions the items from a given index on and sets the list's
 * own height, with a flag that stops it from re-entering itself. mItems holds bare pointers in
 * display order, while the attached components own the items.
 */
#include "jucevelkarolib/src/widgets/samples/DynaList.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SignalConnector.h"
#include "jucevelkarolib/src/declarativeui/SmartComponentMouseGroup.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/graphics/IDrawable.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/info/Spinner.h"
#include "jucevelkarolib/src/widgets/info/StatusBar.h"
#include "jucevelkarolib/src/widgets/overlays/Shadower.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

using Node = rapidxml::xml_node<char>;
using DeclarativeUI::SmartComponent;

// Two pi times the spinner's tick in milliseconds: the spinner stores its
// step as this over (period x 1000), so the period comes back from the step.
constexpr double kDynaListSpinnerStepFactor = 125.66370614359172;

// The item itself when the name is its own, else its descendant; never a
// component outside the item.
SmartComponent* DynaListResolveInItem(SmartComponent& item, const std::string& name)
{
    if (item.getName().toStdString() == name)
        return &item;
    return item.FindChild(name, true, 0);
}

} // namespace

// The attributes are moved into a base class, so padding, display, connections and
// templateComponent are used below as the list's own members.
DynaList::DynaList(const std::string& name, DynaListAttributes attributes)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"),
      DynaListAttributes(std::move(attributes))
{
}

DynaList::~DynaList() = default;

DynaListAttributes DynaList::GetDynaListAttributes(const Node* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for dynalist " + name, {kSource});
    const UIBuilderUtils::ElementReader element(node, shared);
    DynaListAttributes attributes;
    attributes.templateComponent = element.RequiredString("template-comp", name);
    attributes.padding = element.Int("padding", 0);
    attributes.initialCount = element.UInt("initial-nb-elem", 0);
    const std::string display = element.String("display", "vertical");
    // Any value other than "grid" gives the vertical display, including a misspelt one.
    attributes.display = display == "grid" ? DynaListDisplay::Grid : DynaListDisplay::Vertical;

    // Takes the first "signals" node that is an element. Without one, the connections stay empty
    // and the items are made unconnected.
    const Node* signals = node->first_node("signals");
    while (signals != nullptr && signals->type() != rapidxml::node_element)
        signals = signals->next_sibling("signals");
    if (signals != nullptr)
        UIBuilderUtils::PreprocessXmlNode(
            *signals, shared, "connect",
            [&](const Node& connect)
            {
                DynaListConnection connection;
                // The four attributes are all required. Their names are kept as written for the
                // template; the item prefix is added when an item is connected.
                const auto read = [&](const char* attribute)
                {
                    return UIBuilderUtils::GetRequiredAttributeString(attribute, &connect, nullptr,
                                                                      shared.mTextConstants, "connect");
                };
                connection.source = read("src");
                connection.signal = read("signal");
                connection.destination = read("dest");
                connection.slot = read("slot");
                attributes.connections.push_back(std::move(connection));
            },
            0);
    return attributes;
}

std::unique_ptr<SmartComponent> DynaList::Create(const Node* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared)
{
    return std::make_unique<DynaList>(name, GetDynaListAttributes(node, name, shared));
}

// The product is cut to whole pixels: a padding of 5 at scale 1.5 gives 7. It is worked out at
// each call, so it follows a change of scale.
int DynaList::GetScaledPadding() const
{
    return static_cast<int>(static_cast<float>(padding) * GetScale());
}

// Tries the connections on the template itself, with the names as written, since the template
// carries no prefix. mTemplate must already be set. The two entries only receive the results of
// CheckConnection and are not read afterwards.
void DynaList::CheckTemplateConnections() const
{
    const std::string self = getName().toStdString();
    for (const DynaListConnection& connection : connections)
    {
        SmartComponent* source = DynaListResolveInItem(*mTemplate, connection.source);
        if (source == nullptr)
            ThrowCException(self + ": can't find signal src " + connection.source + " in template " +
                                templateComponent,
                            {kSource});
        SmartComponent* destination = DynaListResolveInItem(*mTemplate, connection.destination);
        if (destination == nullptr)
            ThrowCException(self + ": can't find signal dest " + connection.destination + " in template " +
                                templateComponent,
                            {kSource});
        DeclarativeUI::SignalSlotEntry signalEntry;
        DeclarativeUI::SignalSlotEntry slotEntry;
        if (!DeclarativeUI::SignalConnector(source, destination)
                 .CheckConnection(connection.signal, connection.slot, signalEntry, slotEntry))
            ThrowCException(self + ": can't connect " + connection.source + "." + connection.signal + " to " +
                                connection.destination + "." + connection.slot,
                            {kSource});
    }
}

void DynaList::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // The search is not recursive, so a template nested deeper is reported as missing.
    mTemplate = FindChild(templateComponent, false, 0);
    if (mTemplate == nullptr)
    {
        const std::string self = getName().toStdString();
        ThrowCException(self + ": can't find template_comp '" + templateComponent +
                            "'. Must be a direct child of " + self + ".",
                        {kSource});
    }
    // The template stays as a hidden model. CloneComponent copies its current bounds, so a
    // template that scales with the list gives later items the right size.
    mTemplate->SetResizeMode(SmartComponent::kResizeScale);
    mTemplate->setVisible(false);
    // The first item made here wires its connections and names a broken one
    // by its item name.
    Resize(initialCount);
    if (mItems.empty())
    {
        // With no item yet, a connection that cannot work fails the build
        // here, not later inside a slot when an item is added.
        CheckTemplateConnections();
        // An empty list still needs a height of its own, which Relayout sets to the padding.
        Relayout(0);
    }
}

// Null means that there is no special type to make, and MakeCopy then falls back to a plain
// SmartComponent.
std::unique_ptr<SmartComponent> DynaList::CreateCustomItemComponent(const SmartComponent&, const std::string&)
{
    return nullptr;
}

// Makes an empty component of the source's type with the constructor arguments that type needs;
// CloneComponent fills in the rest. The casts also match derived classes, so a class derived from
// Button is copied as a Button before CreateCustomItemComponent is asked.
std::unique_ptr<SmartComponent> DynaList::MakeCopy(const SmartComponent& source, const std::string& name)
{
    if (const auto* button = dynamic_cast<const Button*>(&source))
        return std::make_unique<Button>(name, button->IsToggle());
    if (const auto* shadower = dynamic_cast<const Shadower*>(&source))
    {
        // The shadower keeps its geometry as fractions of its height.
        const auto h = static_cast<float>(source.getHeight());
        // The constructor takes pixels, so the fractions are multiplied back: a relative radius of
        // 0.1 at a height of 40 gives 4.
        return std::make_unique<Shadower>(
            name, shadower->GetRelativeRadius() * h, shadower->GetRelativeOffsetX() * h,
            shadower->GetRelativeOffsetY() * h, shadower->GetAlpha(), false, shadower->GetToggleMode());
    }
    if (dynamic_cast<const ProgressBar*>(&source) != nullptr)
        return std::make_unique<ProgressBar>(name);
    if (const auto* spinner = dynamic_cast<const Spinner*>(&source))
        return std::make_unique<Spinner>(
            name, static_cast<float>(kDynaListSpinnerStepFactor /
                                     (static_cast<double>(spinner->GetStep()) * 1000.0)));
    if (dynamic_cast<const DeclarativeUI::SmartComponentMouseGroup*>(&source) != nullptr)
        return std::make_unique<DeclarativeUI::SmartComponentMouseGroup>(name);
    if (auto custom = CreateCustomItemComponent(source, name))
        return custom;
    return std::make_unique<SmartComponent>(name);
}

// Copies a component and, by recursion, its attached components. The prefix goes before every name
// in the copy, so that items do not share names: with prefix "3", a template "Row" holding "Label"
// becomes "3Row" holding "3Label".
std::unique_ptr<SmartComponent> DynaList::CloneComponent(const SmartComponent& source,
                                                         const std::string& prefix)
{
    std::unique_ptr<SmartComponent> copy = MakeCopy(source, prefix + source.getName().toStdString());
    copy->setBounds(source.getBounds());
    copy->SetResizeMode(source.GetResizeMode());
    DeclarativeUI::AttributesHolder::CopyAttributes(*copy, source);
    for (const auto& drawable : source.GetDrawableImages())
        copy->AddDrawableImage(UIBuilderUtils::CopyDrawable(*drawable));
    for (std::size_t i = 0; i < source.GetAttachedComponentCount(); ++i)
    {
        const SmartComponent* child = source.GetAttachedComponent(static_cast<unsigned>(i));
        if (child == nullptr)
            continue;
        std::unique_ptr<SmartComponent> childCopy = CloneComponent(*child, prefix);
        // The bare pointer stays valid after ownership moves to the copy, and is needed for the
        // calls that follow.
        SmartComponent* raw = childCopy.get();
        copy->addChildComponent(raw, -1);
        copy->AttachComponent(std::move(childCopy));
        // By now the child has its own children, because the recursive call attached them. The
        // topmost copy gets these two calls from EmplaceBack instead, once it is part of the list.
        raw->UpdateAfterChildrenLoading();
        raw->SetRenderContext(GetRenderContext());
    }
    return copy;
}

// Adds one item at the end. Its index, taken before it is added, serves both as its name prefix
// and as the place from which Relayout starts.
void DynaList::EmplaceBack(const std::vector<DynaListItemAttribute>& overrides)
{
    if (mTemplate == nullptr)
        ThrowCException(getName().toStdString() + ": items made before the template was found", {kSource});
    const std::size_t n = mItems.size();
    const int pad = GetScaledPadding();
    // A provisional position below the last item; Relayout sets the final one, which for the first
    // item is the padding and not 0.
    const int top = n == 0 ? 0 : mItems.back()->getY() + mItems.back()->getHeight() + pad;
    const std::string prefix = std::to_string(n);

    std::unique_ptr<SmartComponent> owned = CloneComponent(*mTemplate, prefix);
    SmartComponent* item = owned.get();
    for (const DynaListItemAttribute& record : overrides)
    {
        // An empty component name means the item itself. A name that is not found in the item is
        // skipped, unlike a broken connection, which throws.
        SmartComponent* target =
            record.component.empty() ? item : DynaListResolveInItem(*item, record.component);
        if (target == nullptr)
            continue;
        target->GetAttributesMap().Get(record.attribute).setter(*target, record.value);
    }
    // The bounds are read back after the overrides, so a width or height they changed is kept and
    // only the top is replaced.
    item->setBounds(item->getX(), top, item->getWidth(), item->getHeight());
    item->setVisible(true);
    // The list places its items itself; the base layout must leave them.
    item->SetResizeMode(SmartComponent::kResizeFixed);

    // mItems keeps a bare pointer; ownership passes to the list in AttachComponent a few lines
    // below.
    mItems.push_back(item);
    addChildComponent(item, -1);
    item->AddListener(this);
    setBounds(getX(), getY(), getWidth(), item->getBottom());
    AttachComponent(std::move(owned));
    item->UpdateAfterChildrenLoading();
    item->SetRenderContext(GetRenderContext());

    const std::string self = getName().toStdString();
    for (const DynaListConnection& connection : connections)
    {
        // The copies were renamed by CloneComponent, so "Label" must be looked up as "3Label" in
        // item 3.
        const std::string sourceName = prefix + connection.source;
        const std::string destinationName = prefix + connection.destination;
        SmartComponent* source = DynaListResolveInItem(*item, sourceName);
        if (source == nullptr)
            ThrowCException(self + ": can't find signal src " + sourceName, {kSource});
        SmartComponent* destination = DynaListResolveInItem(*item, destinationName);
        if (destination == nullptr)
            ThrowCException(self + ": can't find signal dest " + destinationName, {kSource});
        if (!DeclarativeUI::SignalConnector(source, destination).Connect(connection.signal, connection.slot))
            ThrowCException(self + ": can't connect " + sourceName + "." + connection.signal + " to " +
                                destinationName + "." + connection.slot,
                            {kSource});
    }
    // The earlier items keep their places, so the layout starts at the new one.
    Relayout(n);
}

// Needs a non-empty list; the callers check this. The item leaves mItems and loses its listener
// before it is detached, so that its removal cannot lead back to it through ComponentResized.
void DynaList::RemoveLastItem()
{
    SmartComponent* item = mItems.back();
    mItems.pop_back();
    item->RemoveListener(this);
    RemoveAttachedComponent(item);
}

// Changes the number of items at the end of the list only. Overrides apply to the items added by
// this call, and a count equal to the current one changes nothing.
void DynaList::Resize(std::uint64_t count, const std::vector<DynaListItemAttribute>& overrides)
{
    const std::uint64_t n = mItems.size();
    if (count < n)
    {
        for (std::uint64_t i = count; i < n; ++i)
            RemoveLastItem();
        // Starts at the last remaining item, which is enough to set the new height: going from 5
        // items to 2 gives Relayout(1). For an emptied list the max keeps the unsigned subtraction
        // from wrapping and gives 0.
        Relayout(std::max<std::size_t>(mItems.size(), 1) - 1);
    }
    else if (count > n)
    {
        mItems.reserve(static_cast<std::size_t>(count));
        for (std::uint64_t i = n; i < count; ++i)
            EmplaceBack(overrides);
    }
}

void DynaList::DeleteBack()
{
    if (!mItems.empty())
        RemoveLastItem();
    // On a list that is already empty this only sets the height to the padding again.
    Relayout(std::max<std::size_t>(mItems.size(), 1) - 1);
}

// Places the items from fromIndex on and then fits the list's height to them. The item before
// fromIndex is taken as correctly placed, since the start position is derived from it.
void DynaList::Relayout(std::size_t fromIndex)
{
    const int pad = GetScaledPadding();
    if (fromIndex == 0 && mItems.empty())
    {
        setBounds(getX(), getY(), getWidth(), pad);
        return;
    }
    // Moving or resizing an item or the list below can come back here through ComponentResized or
    // UpdateChildBounds; the flag cuts that loop.
    if (mLayoutInProgress || fromIndex >= mItems.size())
        return;
    mLayoutInProgress = true;
    // Clears the flag at every way out, including the early return of the vertical case and an
    // exception.
    struct ClearFlag
    {
        bool& flag;
        ~ClearFlag() { flag = false; }
    } clearFlag{mLayoutInProgress};

    if (display == DynaListDisplay::Vertical)
    {
        // With a padding of 4 and heights of 20 and 30, the items go to y = 4 and y = 28, and the
        // list becomes 62 high, padding at the bottom included.
        int y = pad;
        if (fromIndex > 0)
        {
            const SmartComponent* previous = mItems[fromIndex - 1];
            y = previous->getY() + pad + previous->getHeight();
        }
        for (std::size_t i = fromIndex; i < mItems.size(); ++i)
        {
            SmartComponent* item = mItems[i];
            // A hidden item is not moved and takes no room in the column.
            if (!item->isVisible())
                continue;
            if (item->getY() != y)
                item->setBounds(item->getX(), y, item->getWidth(), item->getHeight());
            y = item->getY() + pad + item->getHeight();
        }
        // The height is kept at 1 or more, even with no padding and no visible item.
        setBounds(getX(), getY(), getWidth(), std::max(y, 1));
        return;
    }

    // Columns are as wide as the template, whatever the width of an item. In a list 100 wide with
    // padding 5 and a template width of 40, items go to x = 5 and x = 50; the next would start at
    // 95 and end at 135, so it wraps to a new row.
    const int templateWidth = mTemplate != nullptr ? mTemplate->getWidth() : 0;
    int x = pad;
    int y = pad;
    if (fromIndex > 0)
    {
        const SmartComponent* previous = mItems[fromIndex - 1];
        x = previous->getX() + templateWidth + pad;
        y = previous->getY();
    }
    for (std::size_t i = fromIndex; i < mItems.size(); ++i)
    {
        // The first item is exempt, so a list narrower than one column still places it at the
        // padding.
        if (i > 0 && x + templateWidth > getWidth())
        {
            const SmartComponent* previous = mItems[i - 1];
            x = pad;
            y = previous->getY() + pad + previous->getHeight();
        }
        SmartComponent* item = mItems[i];
        if (!item->isVisible())
            continue;
        if (item->getPosition() != juce::Point<int>(x, y))
            item->setBounds(x, y, item->getWidth(), item->getHeight());
        x = item->getX() + templateWidth + pad;
    }
    const SmartComponent* last = mItems.back();
    setBounds(getX(), getY(), getWidth(), std::max(pad + last->getY() + last->getHeight(), 1));
}

void DynaList::UpdateChildBounds()
{
    // Until the template is found the list keeps its designed size, so the
    // template and its children are built inside it.
    if (mTemplate == nullptr)
    {
        SmartComponent::UpdateChildBounds();
        return;
    }
    // In the vertical display the items take the full width of the list. In a grid they keep their
    // width, and Relayout(0) spreads them over the new number of columns.
    if (display == DynaListDisplay::Vertical)
        for (SmartComponent* item : mItems)
            item->setBounds(item->getX(), item->getY(), getWidth(), item->getHeight());
    Relayout(0);
    // The base resizes the drawables and announces the new height and width;
    // the items are fixed for it and the template is hidden.
    SmartComponent::UpdateChildBounds();
}

// The list listens to its items for their size changes; a click on one needs no action here.
void DynaList::ComponentClicked(SmartComponent*, const juce::MouseEvent&) {}

// When an item changes size by itself, it and the items after it are placed again. Changes that
// Relayout makes are ignored through the flag, and so is a component that is not in mItems.
void DynaList::ComponentResized(SmartComponent* component)
{
    if (mLayoutInProgress || component == nullptr)
        return;
    const auto found = std::find(mItems.begin(), mItems.end(), component);
    if (found == mItems.end())
        return;
    Relayout(static_cast<std::size_t>(found - mItems.begin()));
}

// Registers a slot when its name is asked for. Resize takes an int, while EmplaceBack and
// DeleteBack take nothing, and a connected signal has to fit that. Other names go to the base
// class.
bool DynaList::RegisterSlotImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    if (name == "Resize")
        return RegisterSlot<void(int)>(
            name, e_void_int,
            [this](int count)
            {
                // A negative count is an empty list, not a huge one.
                GuardGuiCallback("Resize", this,
                                 [&] { Resize(static_cast<std::uint64_t>(std::max(count, 0))); });
            });
    if (name == "EmplaceBack")
        return RegisterSlot<void()>(
            name, e_void_void, [this] { GuardGuiCallback("EmplaceBack", this, [&] { EmplaceBack(); }); });
    if (name == "DeleteBack")
        return RegisterSlot<void()>(name, e_void_void,
                                    [this] { GuardGuiCallback("DeleteBack", this, [&] { DeleteBack(); }); });
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Velkaro::JuceVelkaroLib
