/*
 * Builds a layout from its XML element, then keeps the listed children packed along one axis while
 * sizes change. GetLayoutAttribute resolves the components, the constructor starts listening to
 * them, and InitAfterAllGUILoaded measures them and runs the first passes. Two passes work in
 * opposite directions: UpdateLayout divides the component's length among the items, while
 * ResizeLayout derives the component's size from the items. HandleResized chooses between them,
 * and each item's mLength carries its share from pass to pass. Setting bounds can call back into
 * this object, so mUpdating and mResizing break loops and the passes test mLayoutComponent again
 * after placing an item.
 */
#include "jucevelkarolib/src/actions/layout/Layout.h"

#include <algorithm>
#include <exception>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/actions/layout/AnimatedLayout.h"
#include "jucevelkarolib/src/actions/layout/TabbedGroup.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SignalConnector.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// Appends one item to attribute.mItems, so the attribute must already hold the layout component
// and the direction. A contradictory element throws before anything is appended.
void ReadLayoutItem(const rapidxml::xml_node<char>& child, Layout::LayoutAttribute& attribute,
                    DeclarativeUI::SShared& shared)
{
    const std::string element = xml_tools::NameOf(child);
    // These two elements yield no item here; any other name except smartcomponent is an error.
    if (element == "group" || element == "replace")
        return;
    if (element != "smartcomponent")
        ThrowCException("[LAYOUT] Unknown node " + element, {Layout::kSource});
    const UIBuilderUtils::ElementReader reader(&child, nullptr, shared);
    const std::string title = reader.RequiredString("title", "");
    SmartComponent* component = attribute.mLayoutComponent->FindChild(title, false, 0);
    if (component == nullptr)
        ThrowCException("The layout child component " + title +
                            " has not been found. Must be a DIRECT child of layout component " +
                            attribute.mLayoutComponent->getName().toStdString(),
                        {Layout::kSource});
    const bool horizontal = attribute.mHorizontal;
    Layout::LayoutItem item;
    item.mComponent = component;
    // fixed-length works in both directions and wins: when it is present the other two are not
    // looked at. Those are accepted only where they name the main axis, so fixed-width throws in a
    // column.
    if (reader.Has("fixed-length"))
        item.mFixed = reader.Bool("fixed-length", false);
    else if (reader.Has("fixed-width"))
    {
        if (!horizontal)
            ThrowCException(
                "Can't have items with fixed-width in a vertical layout. Prefer to use fixed-length "
                "instead of fixed-width or fixed-height.",
                {Layout::kSource});
        item.mFixed = reader.Bool("fixed-width", false);
    }
    else if (reader.Has("fixed-height"))
    {
        if (horizontal)
            ThrowCException("Can't have items with fixed-height in an horizontal layout. Prefer to use "
                            "fixed-length instead of fixed-width or fixed-height.",
                            {Layout::kSource});
        item.mFixed = reader.Bool("fixed-height", false);
    }
    // Both flags choose which size a fixed item keeps, so they are read for fixed items only and
    // have no effect on others.
    if (item.mFixed)
    {
        item.mForceUpdate = reader.Bool("force-update", false);
        item.mNeverResize = reader.Bool("never-resize", false);
    }
    item.mMinLength = reader.Int("min-length", 0);
    if (reader.Has("max-length"))
        item.mMaxLength = reader.Int("max-length", INT_MAX);
    else if (reader.Has("min-width"))
    {
        if (!horizontal)
            ThrowCException("Can't have items with min-width in a vertical layout. Prefer to use min-length "
                            "instead of min-width or min-height.",
                            {Layout::kSource});
        item.mMinLength = reader.Int("min-width", 0);
    }
    else if (reader.Has("min-height"))
    {
        if (horizontal)
            ThrowCException(
                "Can't have items with min-height in an horizontal layout. Prefer to use min-length "
                "instead of min-width or min-height.",
                {Layout::kSource});
        item.mMinLength = reader.Int("min-height", 0);
    }
    if (reader.Bool("keep-ratio", false))
    {
        // A keep-ratio item gets its length from the cross size, which a fixed or minimum length
        // would contradict.
        if (item.mFixed || item.mMinLength > 0)
            ThrowCException("Layout item  " + title +
                                ": can't have both \"keep-ratio\" and (\"fixed-length\" or \"min-length\")",
                            {Layout::kSource});
        item.mKeepRatio = true;
    }
    // A provisional length: InitAfterAllGUILoaded measures it again before the first pass.
    item.mLength = static_cast<float>(horizontal ? component->getWidth() : component->getHeight());
    attribute.mItems.push_back(item);
}

} // namespace

// Every item must have a component, as it is dereferenced here. A default attribute, as returned
// for an ignored hosted layout, gives an object that listens to no component and whose passes
// return at once.
Layout::Layout(const std::string& name, const LayoutAttribute& attribute)
    : ISmartComponentListener(name), mLayoutComponent(attribute.mLayoutComponent), mItems(attribute.mItems),
      mTabbedGroup(attribute.mTabbedGroup), mHorizontal(attribute.mHorizontal),
      mListenComps(attribute.mListenComps), mFitToScreen(attribute.mFitToScreen),
      mFixedHeight(attribute.mFixedHeight), mFixedWidth(attribute.mFixedWidth)
{
    mPack.reserve(mItems.size());
    for (LayoutItem& item : mItems)
    {
        item.mComponent->SetResizeMode(SmartComponent::kResizeFixed);
        item.mComponent->AddListener(this);
    }
    if (mLayoutComponent != nullptr)
        mLayoutComponent->AddListener(this);
    // The slot reads mLayoutComponent when it runs, not when it is registered. After a component
    // has been destroyed it therefore passes null, and ResizeLayout does nothing.
    RegisterSlot<void()>("resizelayout", DeclarativeUI::e_void_void,
                         [this] { RunResizeLayout(mLayoutComponent); });
    RegisterSlot<void(int)>("resize-end", DeclarativeUI::e_void_int,
                            [this](int index)
                            {
                                // mItems may have been emptied since the signal was connected, so
                                // an index out of range is ignored. The sign is tested before the
                                // cast, because -1 would turn into a huge unsigned value.
                                if (index >= 0 && static_cast<std::size_t>(index) < mItems.size())
                                    RunResizeLayout(mItems[static_cast<std::size_t>(index)].mComponent);
                            });
}

// The base class unregisters from every component that still exists.
Layout::~Layout() = default;

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
Layout::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    return std::make_unique<Layout>(name, GetLayoutAttribute(node, name, shared));
}

// Throws on a missing element or on a component or group that cannot be resolved, so a returned
// attribute has a layout component unless the hosted case below applied.
Layout::LayoutAttribute Layout::GetLayoutAttribute(const Node* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared)
{
    LayoutAttribute attribute;
    if (node == nullptr)
        ThrowCException("No element for layout " + name, {kSource});
    const UIBuilderUtils::ElementReader reader(node, nullptr, shared);
    // The untouched attribute has no component and no items, which makes the resulting layout
    // inert.
    if (shared.mHosted && reader.Bool("ignore-if-hosted", false))
        return attribute;
    attribute.mLayoutComponent = shared.mRootView;
    if (reader.Has("component"))
    {
        const std::string component = reader.String("component");
        attribute.mLayoutComponent = UIBuilderUtils::FindComponent(shared, component);
        if (attribute.mLayoutComponent == nullptr)
            ThrowCException("The layout component " + component + " has not been found.", {kSource});
    }
    if (attribute.mLayoutComponent == nullptr)
        ThrowCException("No layout component for layout " + name, {kSource});
    if (reader.Has("tabbed-group"))
    {
        const std::string group = reader.String("tabbed-group");
        // An action of another type fails the cast and gives null, so it ends in the same error as
        // a null lookup.
        attribute.mTabbedGroup = dynamic_cast<TabbedGroup*>(UIBuilderUtils::FindAction(shared, group));
        if (attribute.mTabbedGroup == nullptr)
            ThrowCException("The layout component " + group + " has not been found.", {kSource});
    }
    attribute.mHorizontal = reader.Bool("horizontal", false);
    attribute.mListenComps = UIBuilderUtils::GetAttributeBool("listen-comps", node, nullptr, true,
                                                              UIBuilderUtils::NumericConstants{});
    // The fixed sizes are taken from the component as it is now. Without the attribute they stay
    // at -1, which means not fixed.
    if (reader.Bool("fixed-height", false))
        attribute.mFixedHeight = attribute.mLayoutComponent->getHeight();
    if (reader.Bool("fixed-width", false))
        attribute.mFixedWidth = attribute.mLayoutComponent->getWidth();
    attribute.mFitToScreen = reader.Bool("fit-to-screen", false);
    // The children come last because ReadLayoutItem searches the layout component and checks its
    // attributes against the direction.
    UIBuilderUtils::PreprocessXmlNodeWith(
        *node, shared, [&](const Node& child) { ReadLayoutItem(child, attribute, shared); }, 0u);
    return attribute;
}

// The main axis is the one the items follow: width in a row, height in a column. CrossOf gives the
// other one.
int Layout::MainOf(const SmartComponent& component) const
{
    return mHorizontal ? component.getWidth() : component.getHeight();
}

int Layout::CrossOf(const SmartComponent& component) const
{
    return mHorizontal ? component.getHeight() : component.getWidth();
}

// The size given in the component's element, not its current one: a width of 80 at scale 1.5 gives
// 120 in a row.
float Layout::BaseLengthOf(const SmartComponent& component) const
{
    const auto& bounds = component.GetXmlBounds();
    return static_cast<float>(mHorizontal ? bounds.w : bounds.h) * component.GetScale();
}

// Hidden items keep their mLength but do not count here, so showing one again brings its old share
// back into the sum.
float Layout::VisibleLengthSum() const
{
    float sum = 0;
    for (const LayoutItem& item : mItems)
        if (item.mComponent->GetRequestedVisibility())
            sum += item.mLength;
    return sum;
}

// Does nothing for a component without an attachment entry. Both passes call it before setting the
// bounds, so the record is already up to date when the resize callbacks run.
void Layout::RecordAttachedBounds(SmartComponent* component, int x, int y, int width, int height)
{
    if (mLayoutComponent != nullptr && mLayoutComponent->GetAttachedEntry(component) != nullptr)
        mLayoutComponent->SetAttachedComponentBounds(component, x, y, width, height);
}

// Both slots come through here. The function is noexcept, so an exception that got past the guard
// would end the program.
void Layout::RunResizeLayout(SmartComponent* changed) noexcept
{
    DeclarativeUI::GuardGuiCallback("ResizeLayout", GetListenerName(), [&] { ResizeLayout(changed); });
}

// Must run before the layout is relied on: it measures the items, sizes the component to hold
// them, then places them.
void Layout::InitAfterAllGUILoaded(juce::Component*)
{
    mInitialising = true;
    try
    {
        if (mTabbedGroup != nullptr)
        {
            DeclarativeUI::SignalConnector connector(mTabbedGroup, this);
            // The signal's int arrives in resize-end as an index into mItems, so the group's
            // numbering has to match the order of the items.
            if (!connector.Connect("ChangeFinishedForComponent", "resize-end"))
                ThrowCException(
                    "Cannot connect signal ChangeFinished from TabbedGroup to slot resize-end from Layout",
                    {kSource});
        }
        for (LayoutItem& item : mItems)
            item.mLength = static_cast<float>(MainOf(*item.mComponent));
        if (mLayoutComponent != nullptr)
        {
            const int fixed = FixedMain();
            // With no fixed size the component takes the sum of its visible items, cut to whole
            // pixels: 40.5 + 60 gives 100.
            const int main = fixed > 0 ? fixed : static_cast<int>(VisibleLengthSum());
            if (mHorizontal)
                mLayoutComponent->SetSize(main, mLayoutComponent->getHeight());
            else
                mLayoutComponent->SetSize(mLayoutComponent->getWidth(), main);
            // ResizeLayout settles the component's size first; UpdateLayout then shares out that
            // final length and stretches the items across it.
            ResizeLayout(mLayoutComponent);
            UpdateLayout(true);
        }
    }
    catch (...)
    {
        // The flag is cleared on the failure path too, and the exception still reaches the caller.
        mInitialising = false;
        throw;
    }
    mInitialising = false;
}

// Fits the items into the component's present size. With stretchCross they also take its full
// cross size; without it each keeps its own.
void Layout::UpdateLayout(bool stretchCross)
{
    if (mLayoutComponent == nullptr || mItems.empty())
        return;
    // While the flag is set, HandleResized ignores the resizes this pass causes on its items. The
    // previous value is restored at the end, so a nested pass does not lift the guard of the outer
    // one.
    const bool wasUpdating = mUpdating;
    mUpdating = true;
    const int main = MainOf(*mLayoutComponent);
    const int cross = CrossOf(*mLayoutComponent);
    mPack.resize(mItems.size());
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        const LayoutItem& item = mItems[i];
        LayoutPackItem& pack = mPack[i];
        // The entries are reused between passes, so each is reset before it is filled.
        pack = LayoutPackItem{};
        pack.mVisible = item.mComponent->GetRequestedVisibility();
        pack.mFixed = item.mFixed;
        pack.mKeepRatio = item.mKeepRatio;
        pack.mNeverResize = item.mNeverResize;
        pack.mCurrentMain = MainOf(*item.mComponent);
        pack.mCurrentCross = CrossOf(*item.mComponent);
        pack.mBaseLength = BaseLengthOf(*item.mComponent);
        pack.mMinLength = item.mMinLength;
        pack.mMaxLength = item.mMaxLength;
        pack.mScale = item.mComponent->GetScale();
        pack.mLength = item.mLength;
    }
    PackLayoutItems(mPack, main, cross);
    // Placing an item can lead to ComponentBeingDeleted, which empties mItems but not mPack, so
    // both sizes are tested on every round.
    for (std::size_t i = 0; i < mItems.size() && i < mPack.size(); ++i)
    {
        LayoutItem& item = mItems[i];
        const LayoutPackItem& pack = mPack[i];
        // The share is stored before any bounds are set, since the item reference may dangle once
        // mItems has been cleared.
        item.mLength = pack.mLength;
        SmartComponent* component = item.mComponent;
        const int itemCross = stretchCross ? cross : CrossOf(*component);
        if (mHorizontal)
        {
            RecordAttachedBounds(component, pack.mPos, 0, pack.mSize, itemCross);
            SetComponentBounds(component, pack.mPos, 0, pack.mSize, itemCross);
        }
        else
        {
            RecordAttachedBounds(component, 0, pack.mPos, itemCross, pack.mSize);
            SetComponentBounds(component, 0, pack.mPos, itemCross, pack.mSize);
        }
        if (mLayoutComponent == nullptr)
            break; // a component was destroyed on the way
    }
    mUpdating = wasUpdating;
}

// Stacks the items at their current main sizes and makes the component fit them. Here changed is
// only tested for null; the whole stack is rebuilt whichever item it was.
void Layout::ResizeLayout(SmartComponent* changed)
{
    if (changed == nullptr || mLayoutComponent == nullptr)
        return;
    const bool wasResizing = mResizing;
    mResizing = true;
    int width = 0;
    int height = 0;
    // The cross size is that of the largest visible item, so one that is hidden does not keep the
    // component wide or high.
    for (const LayoutItem& item : mItems)
        if (item.mComponent->isVisible())
        {
            if (mHorizontal)
                height = std::max(height, item.mComponent->getHeight());
            else
                width = std::max(width, item.mComponent->getWidth());
        }
    if (mHorizontal)
        width = GetPreferredWidth();
    else
        height = GetPreferredHeight();
    // The qualified call runs VDrawable's own SetSize without virtual dispatch. It has to come
    // before the loop, which reads the cross size back from the component.
    mLayoutComponent->VDrawable::SetSize(width, height);
    int pos = 0;
    for (std::size_t i = 0; i < mItems.size() && mLayoutComponent != nullptr; ++i)
    {
        SmartComponent* component = mItems[i].mComponent;
        const int x = mHorizontal ? pos : 0;
        const int y = mHorizontal ? 0 : pos;
        const int w = mHorizontal ? component->getWidth() : mLayoutComponent->getWidth();
        const int h = mHorizontal ? mLayoutComponent->getHeight() : component->getHeight();
        RecordAttachedBounds(component, x, y, w, h);
        SetComponentBounds(component, x, y, w, h);
        // The null test comes first because the item may have been destroyed while its bounds were
        // set. Items not requested visible are placed but take no room: heights 30, 40 (hidden)
        // and 50 go to 0, 30 and 30.
        if (mLayoutComponent != nullptr && component->GetRequestedVisibility())
        {
            pos += MainOf(*component);
            GetLogger().Log("gui", CLog::Info,
                            mHorizontal ? "update width of layout " : "update height of layout ", pos,
                            " by adding component ", component->getName().toStdString());
        }
    }
    ResizeLayoutComponent(width, height);
    mResizing = wasResizing;
}

// Both passes place their items through this virtual method, so an override changes the placement
// of both.
void Layout::SetComponentBounds(SmartComponent* component, int x, int y, int width, int height)
{
    component->setBounds(x, y, width, height);
}

// The null test matters because the loop in ResizeLayout can lose the component. A column with a
// positive fixed height stops here, without the virtual SetSize.
void Layout::ResizeLayoutComponent(int width, int height)
{
    if (mLayoutComponent == nullptr || (!mHorizontal && mFixedHeight > 0))
        return;
    mLayoutComponent->SetSize(width, height);
}

// A fixed width wins over the items. Otherwise a row adds up its visible items, while a column
// takes its widest item, hidden ones included: 40 and a hidden 60 give 40 in a row and 60 in a
// column.
int Layout::GetPreferredWidth() const
{
    if (mFixedWidth >= 0)
        return mFixedWidth;
    int value = 0;
    for (const LayoutItem& item : mItems)
    {
        if (mHorizontal)
        {
            if (item.mComponent->GetRequestedVisibility())
                value += item.mComponent->getWidth();
        }
        else
            value = std::max(value, item.mComponent->getWidth());
    }
    // A row that is empty or wholly hidden still gets one pixel.
    return mHorizontal ? std::max(1, value) : value;
}

int Layout::GetPreferredHeight() const
{
    if (mFixedHeight >= 0)
        return mFixedHeight;
    int value = 0;
    for (const LayoutItem& item : mItems)
    {
        if (!mHorizontal)
        {
            if (item.mComponent->GetRequestedVisibility())
                value += item.mComponent->getHeight();
        }
        else
            value = std::max(value, item.mComponent->getHeight());
    }
    return mHorizontal ? value : std::max(1, value);
}

void Layout::ComponentResized(SmartComponent* component)
{
    DeclarativeUI::GuardGuiCallback("ComponentResized", GetListenerName(), [&] { HandleResized(component); });
}

// Two cases: a resize of the layout component is shared out among the items, and a resize of an
// item is passed on to its neighbours or to the component.
void Layout::HandleResized(SmartComponent* component)
{
    if (!mListenComps || mLayoutComponent == nullptr || component == nullptr)
        return;
    // Done before either case, so that the sums and shares below start from up-to-date fixed
    // lengths.
    for (LayoutItem& item : mItems)
        if (item.mFixed)
            item.mLength = (item.mForceUpdate || item.mNeverResize)
                               ? static_cast<float>(MainOf(*item.mComponent))
                               : BaseLengthOf(*item.mComponent);
    if (component == mLayoutComponent)
    {
        UpdateLayout(true);
        if (mLayoutComponent == nullptr)
            return;
        // The new size becomes the fixed one, so a component resized from outside is not pulled
        // back to its old length.
        if (FixedMain() >= 0)
        {
            (mHorizontal ? mFixedWidth : mFixedHeight) = MainOf(*component);
            return;
        }
        // Items that cannot shrink push the component back: fixed items of 200 in a column cut to
        // 150 make it 200 again. The flag stops the resize caused here from doing the same once
        // more.
        if (!mResizing)
        {
            mResizing = true;
            const int main = static_cast<int>(VisibleLengthSum());
            if (mHorizontal)
                component->SetSize(main, component->getHeight());
            else
                component->SetSize(component->getWidth(), main);
            mResizing = false;
        }
        return;
    }
    // These resizes come from the layout's own passes; answering them would start another pass
    // inside the running one.
    if (mUpdating || mResizing)
        return;
    const auto found =
        std::find_if(mItems.begin(), mItems.end(),
                     [component](const LayoutItem& item) { return item.mComponent == component; });
    if (found == mItems.end())
        return;
    const float newLength = static_cast<float>(MainOf(*component));
    // With a free length the item just takes its new size, and ResizeLayout below lets the
    // component grow or shrink with it.
    if (FixedMain() < 0)
        found->mLength = newLength;
    else
    {
        // With a fixed length the others pay for the change. For lengths 100, 100 and 200, growing
        // the first to 160 scales the others by 1 - 60 / 300 = 0.8, to 80 and 160, and the sum
        // stays 400.
        float sum = 0;
        for (const LayoutItem& item : mItems)
            sum += item.mLength;
        const float old = found->mLength;
        // Capped one below the sum, so the item cannot claim the entire length.
        const float value = std::max(0.0f, std::min(newLength, sum - 1));
        found->mLength = value;
        // Nothing else to share from when this item held everything.
        const float rest = sum - old;
        if (rest > 0)
            for (LayoutItem& item : mItems)
                if (&item != &*found && !item.mFixed)
                    item.mLength *= 1 - (value - old) / rest;
        // May clear mItems, so found must not be used after it; hence the null test before
        // ResizeLayout.
        UpdateLayout(false);
    }
    if (mLayoutComponent != nullptr)
        ResizeLayout(component);
}

// Never refuses the change; it only uses the call to lay out again. With a tabbed group this is
// left to the resize-end slot.
bool Layout::AllowVisibilityChange(SmartComponent* component, bool)
{
    if (mTabbedGroup == nullptr && mListenComps)
        ComponentResized(component);
    return true;
}

// It does not matter which component goes: the layout drops all of them. The null mLayoutComponent
// is what stops a pass that is still running further up the stack.
void Layout::ComponentBeingDeleted(SmartComponent*)
{
    mItems.clear();
    mLayoutComponent = nullptr;
}

void RegisterLayoutActionFactories(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("layout", &Layout::Create, DeclarativeUI::ActionFactoryRegistry::kLayout);
    registry.Add("animated-layout", &AnimatedLayout::Create, DeclarativeUI::ActionFactoryRegistry::kLayout);
}

} // namespace Velkaro::JuceVelkaroLib
