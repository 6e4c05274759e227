/*
 * Gives each titled item of a types column its own nested list of subtypes. DecorateItem looks the
 * list up by name below the item, makes it when it is missing and shows or hides it with its
 * container, while PlaceItemDecorations sets the geometry of both. Ownership and drawing are
 * split: the item owns the container and the container owns the list, but the container is a JUCE
 * child of this column, so its bounds are in column coordinates. RegisterSubtypesColumn binds a
 * new list to the browser's subtypes controller and fills it.
 */
#include "jucevelkarolib/src/presetbrowser/views/SmartFilledTypes.h"

#include <algorithm>

#include "jucevelkarolib/src/graphics/VDrawable.h"
#include "jucevelkarolib/src/presetbrowser/EditableButton.h"
#include "jucevelkarolib/src/presetbrowser/FilterColumnKinds.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"

namespace Velkaro::JuceVelkaroLib
{

namespace Names = PresetBrowserViewNames;
namespace UI = DeclarativeUI;

namespace
{

// The component named name among those attached below owner, at any depth;
// null, and nothing logged, when there is none.
UI::SmartComponent* FindBelowTypesItem(const UI::SmartComponent& owner, const std::string& name)
{
    // Depth first: a child is tested before its own descendants, and its whole subtree before the
    // next sibling. The first match wins, so names must be unique below one item.
    for (std::size_t i = 0; i < owner.GetAttachedComponentCount(); ++i)
        if (UI::SmartComponent* child = owner.GetAttachedComponent(static_cast<unsigned>(i)))
        {
            if (child->getName().toStdString() == name)
                return child;
            if (UI::SmartComponent* found = FindBelowTypesItem(*child, name))
                return found;
        }
    return nullptr;
}

// SetHoveredItem calls the title's mouse handlers itself and has no real event to pass on. This
// one sits at position zero with no modifiers and no clicks, and names the component as both
// target and origin.
juce::MouseEvent SyntheticTitleEvent(juce::Component& component)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys(), 0.0f,
                            0.0f, 0.0f, 0.0f, 0.0f, &component, &component, juce::Time::getCurrentTime(), {},
                            juce::Time::getCurrentTime(), 0, false);
}

// Applied to the item height in mSubtypesData: 25 * 0.6 gives subtype rows of 15.
constexpr float kSubtypesItemHeightShare = 0.6f;
constexpr float kSubtypesFontHeight = 10.0f;
constexpr int kSubtypesReferenceWidth = 200;
// Only the height a list is created with; PlaceItemDecorations replaces it with that of the
// container.
constexpr int kSubtypesFirstHeight = 100;

} // namespace

SmartFilledTypes::SmartFilledTypes(const std::string& name, const SFilledComponentData& data)
    : SmartFilledComponent(name, data), mSubtypesData(std::make_unique<SFilledComponentData>(data))
{
    // mSubtypesData is this column's private copy, so these settings shape the nested lists and
    // leave the data handed to the base class as it was.
    mSubtypesData->mElemByRow = 0;
    mSubtypesData->mPadding = 2;
    mSubtypesData->mItemHeight = 25;
    mSubtypesData->mElementResize = false;
    mSubtypesData->mTitleOutOfElement = false;
    mSubtypesData->mBottomPadding = false;
}

// removeChildComponent only unlinks a container from the JUCE tree; deleting it stays with the
// item that owns it. The parent test skips attachments that are children of some other component.
SmartFilledTypes::~SmartFilledTypes()
{
    // The containers belong to the items but are drawn as this column's
    // children: they leave it while it is whole.
    for (int i = 0; i < GetCreatedItemCount(); ++i)
        if (EditableButton* item = GetItem(i))
            for (std::size_t a = 0; a < item->GetAttachedComponentCount(); ++a)
                if (UI::SmartComponent* attached = item->GetAttachedComponent(static_cast<unsigned>(a));
                    attached != nullptr && attached->getParentComponent() == this)
                    removeChildComponent(attached);
    mSubtypesData.reset();
}

std::unique_ptr<UI::SmartComponent> SmartFilledTypes::Create(const Node* node, const std::string& name,
                                                             UI::SShared& shared)
{
    return std::make_unique<SmartFilledTypes>(name, ReadFilledComponentData(node, shared));
}

std::string SmartFilledTypes::SubtypesName(const std::string& type) const
{
    return getName().toStdString() + Names::kSubtypesInfix + type;
}

// The infix differs from the one in SubtypesName, so the container and the list of one type can be
// told apart when both are searched for below the same item.
std::string SmartFilledTypes::ZoomableName(const std::string& type) const
{
    return getName().toStdString() + Names::kSubtypesZoomableInfix + type;
}

// Compares addresses, not texts, and gives -1 for a button that is not among the created items.
int SmartFilledTypes::IndexOfItem(const EditableButton& item) const
{
    for (int i = 0; i < GetCreatedItemCount(); ++i)
        if (GetItem(i) == &item)
            return i;
    return -1;
}

// The name is built from the item's present text, so a reused item yields the list of the type it
// shows now, not of an earlier one. The list lies two levels down, inside the container, which is
// why the search has to be recursive.
SmartFilledComponent* SmartFilledTypes::GetSubtypesColumn(int index) const
{
    EditableButton* item = GetItem(index);
    return item != nullptr
               ? dynamic_cast<SmartFilledComponent*>(FindBelowTypesItem(*item, SubtypesName(item->GetText())))
               : nullptr;
}

ZoomableComponent* SmartFilledTypes::GetSubtypesContainer(int index) const
{
    EditableButton* item = GetItem(index);
    return item != nullptr
               ? dynamic_cast<ZoomableComponent*>(FindBelowTypesItem(*item, ZoomableName(item->GetText())))
               : nullptr;
}

void SmartFilledTypes::DecorateItem(EditableButton& item, const std::string& name, bool selected,
                                    bool matching)
{
    SmartFilledComponent::DecorateItem(item, name, selected, matching);
    const UI::SmartComponent* title = GetItemTitle(IndexOfItem(item));
    if (title == nullptr)
        return;
    auto* zoomable = dynamic_cast<ZoomableComponent*>(FindBelowTypesItem(item, ZoomableName(name)));
    auto* list = dynamic_cast<SmartFilledComponent*>(FindBelowTypesItem(item, SubtypesName(name)));
    if (list == nullptr)
    {
        // The new container is looked up again because MakeSubtypesColumn receives the pointer by
        // value. With zoomable still null, the loop below would take the fresh container for one
        // of another type and hide it.
        list = MakeSubtypesColumn(item, *title, name, zoomable);
        zoomable = dynamic_cast<ZoomableComponent*>(FindBelowTypesItem(item, ZoomableName(name)));
    }
    // A reused item that showed another type keeps that type's list, hidden:
    // it is not this type's.
    for (std::size_t a = 0; a < item.GetAttachedComponentCount(); ++a)
        if (UI::SmartComponent* attached = item.GetAttachedComponent(static_cast<unsigned>(a));
            attached != nullptr && attached != zoomable &&
            dynamic_cast<ZoomableComponent*>(attached) != nullptr)
            attached->setVisible(false);
    // The list and its container follow matching together, so an item that stops matching keeps
    // its list and only hides it.
    if (list != nullptr)
        list->setVisible(matching);
    if (zoomable != nullptr)
        zoomable->setVisible(matching);
}

// Builds the list, creates a container unless one is passed in, and hands the list over to it. The
// returned pointer does not own: the list lives as long as the container that holds it.
SmartFilledComponent* SmartFilledTypes::MakeSubtypesColumn(EditableButton& item,
                                                           const UI::SmartComponent& title,
                                                           const std::string& type,
                                                           ZoomableComponent* zoomable)
{
    // A copy, so that the reduced item height does not shrink the shared data again for each
    // further list.
    SFilledComponentData data = *mSubtypesData;
    data.mItemHeight =
        static_cast<int>(static_cast<float>(mSubtypesData->mItemHeight) * kSubtypesItemHeightShare);
    auto column = std::make_unique<SmartFilledComponent>(SubtypesName(type), data);
    column->SetTextColour(GetTextColour());
    // An unset disabled colour falls back to the normal text colour.
    column->SetDisabledTextColour(GetDisabledTextColour().getARGB() == VDrawable::kUnsetColourArgb
                                      ? GetTextColour()
                                      : GetDisabledTextColour());
    // The height is changed on a copy; the item keeps its own font size.
    juce::Font font = item.GetFont();
    font.setHeight(kSubtypesFontHeight);
    column->SetFont(font);
    column->SetRoundedCorners(VDrawable::kAllSides);
    column->SetJustification(juce::Justification(juce::Justification::centred));
    column->setBounds(0, 0, kSubtypesReferenceWidth, kSubtypesFirstHeight);
    column->SetReferenceWidth(static_cast<float>(kSubtypesReferenceWidth));
    column->SetBorder(true);
    column->SetBorderColour(GetData().mBorderColourActive);
    column->SetBorderThickness(BorderThicknessPixels());
    // Placed by PlaceItemDecorations only.
    column->SetResizeMode(UI::SmartComponent::kResizeFixed);

    if (zoomable == nullptr)
    {
        auto container = std::make_unique<ZoomableComponent>(
            ZoomableName(type), SubtypesName(type), std::string(), false, false, false, false, false);
        container->SetResizeMode(UI::SmartComponent::kResizeFixed);
        // Starts halfway down the item: with the item at y 40 and 100 high, the container begins
        // at 90 and is 50 high. The width is held at 0 or more for items narrower than 65.
        container->setBounds(title.getX(), item.getY() + item.getHeight() / 2,
                             std::max(0, item.getWidth() - 65), item.getHeight() / 2);
        zoomable = container.get();
        // Found through the item, drawn by this column.
        item.AttachComponent(std::move(container));
        addAndMakeVisible(zoomable);
    }
    // Taken before the move below, which leaves column empty; the remaining steps need the list.
    SmartFilledComponent* list = column.get();
    zoomable->AttachComponent(std::move(column));
    list->SetEnclosingZoomable(zoomable);
    zoomable->setVisible(true);
    zoomable->UpdateAfterChildrenLoading();
    RegisterSubtypesColumn(type, *list);
    return list;
}

// Without a browser controller the list stays empty and unbound. Otherwise a view already
// registered for the type is first taken out of its parent, then the new list takes its place and
// is filled.
void SmartFilledTypes::RegisterSubtypesColumn(const std::string& type, SmartFilledComponent& list)
{
    SmartFilledController* controller = GetController();
    PresetBrowserController* browser = controller != nullptr ? controller->GetOwner() : nullptr;
    if (browser == nullptr)
        return;
    FilterSubtypesController& subtypes = browser->GetFilterSubtypesController();
    for (const auto& [name, former] : subtypes.GetGroupViews())
        if (name == type)
        {
            // A group view need not be a juce::Component, hence the cast. The former view is only
            // detached here, not deleted.
            if (auto* component = dynamic_cast<juce::Component*>(former);
                component != nullptr && component->getParentComponent() != nullptr)
                component->getParentComponent()->removeChildComponent(component);
            break;
        }
    // Registered before it is filled, so the controller already knows the list when its items are
    // set.
    subtypes.RegisterGroupView(type, &list);
    list.SetItems(subtypes.GetSubtypesOfType(type), false, true);
}

void SmartFilledTypes::PlaceItemDecorations(int index)
{
    SmartFilledComponent::PlaceItemDecorations(index);
    EditableButton* item = GetItem(index);
    const UI::SmartComponent* title = GetItemTitle(index);
    if (item == nullptr || title == nullptr)
        return;
    const float scale = GetScaleFactor();
    ZoomableComponent* zoomable = GetSubtypesContainer(index);
    // With scale 1.5 and an item at y 40, 100 high and 300 wide, the container gets y 40 + 50 + 10
    // = 100, width 220 and height 300.
    if (zoomable != nullptr)
        zoomable->setBounds(title->getX(), item->getY() + item->getHeight() / 2 + 10,
                            std::max(0, item->getWidth() - 80), static_cast<int>(scale * 200.0f));
    if (SmartFilledComponent* list = GetSubtypesColumn(index))
    {
        // Relative to the container, hence the origin 0, 0. The 15 pixels on the right stay free:
        // a container 220 wide holds a list of 205.
        if (zoomable != nullptr)
            list->setBounds(0, 0, std::max(0, zoomable->getWidth() - 15), zoomable->getHeight());
        list->SetBorderThickness(2.0f * scale);
        list->SetCornerSize(10.0f * scale);
    }
}

void SmartFilledTypes::SetHoveredItem(int index)
{
    // An index outside the created items, -1 included, is ignored before the base class sees it,
    // so the present highlight stays.
    if (index < 0 || index >= GetCreatedItemCount())
        return;
    // Read before the base call, which is given the new index; afterwards the title that has to
    // lose its hover look could no longer be told.
    const int before = mHoveredIndex;
    SmartFilledComponent::SetHoveredItem(index);
    if (UI::SmartComponent* title = GetItemTitle(index))
    {
        title->SetForcedHover(true);
        title->mouseEnter(SyntheticTitleEvent(*title));
        title->repaint();
    }
    // -1 means no item was highlighted before. The second test matters when the same index is set
    // again: without it the hover look just given to the title would be taken away.
    if (before != -1 && before != index)
        if (UI::SmartComponent* title = GetItemTitle(before))
        {
            title->SetForcedHover(false);
            title->mouseExit(SyntheticTitleEvent(*title));
            title->repaint();
        }
}

} // namespace Velkaro::JuceVelkaroLib
