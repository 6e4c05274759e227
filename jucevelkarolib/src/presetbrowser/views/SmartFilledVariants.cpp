/*
 * Implements three variants of the filter column that differ in what an item shows or accepts. The
 * icon column treats an item's name as the path of its background image, and the image column
 * attaches a square child component whose picture path comes from the filter controller. The
 * editable column turns its last used item into a text field and adds what was typed as a new
 * name. Pixel sizes read from the element are unscaled and are multiplied by mScale where they are
 * used.
 */
#include "jucevelkarolib/src/presetbrowser/views/SmartFilledVariants.h"

#include <filesystem>
#include <system_error>

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/presetbrowser/EditableButton.h"

namespace Velkaro::JuceVelkaroLib
{

namespace UI = DeclarativeUI;

// ---------------------------------------------------------------- icons

SmartFilledIcon::~SmartFilledIcon() = default;

std::unique_ptr<UI::SmartComponent> SmartFilledIcon::Create(const Node* node, const std::string& name,
                                                            UI::SShared& shared)
{
    return std::make_unique<SmartFilledIcon>(name, ReadFilledComponentData(node, shared));
}

// The path of the present background image serves as the record of what is shown: while it equals
// the name, the file is not looked at again.
void SmartFilledIcon::DecorateItem(EditableButton& item, const std::string& name, bool, bool)
{
    if (item.GetBackgroundImagePath() == name)
        return;
    std::error_code error;
    // The overload with an error code does not throw for a path that cannot be read.
    const auto status = std::filesystem::status(name, error);
    // AddImage runs only for a path that exists. If it fails, control falls through to the removal
    // below, so a reused item does not keep the picture of its former name.
    if (!error && status.type() != std::filesystem::file_type::not_found &&
        item.AddImage("bg-image", name, false))
        return;
    item.RemoveImage("bg-image");
}

// ---------------------------------------------------------------- images

SmartFilledWithImage::SmartFilledWithImage(const std::string& name, const SFilledComponentData& data,
                                           int horizontalPadding, int topPadding, int corner)
    : SmartFilledComponent(name, data), mImageHorizontalPadding(horizontalPadding),
      mImageTopPadding(topPadding), mImageCorner(corner)
{
}

SmartFilledWithImage::~SmartFilledWithImage() = default;

EditableSmartFilledComponent::EditableSmartFilledComponent(const std::string& name,
                                                           const SFilledComponentData& data, int editWidth)
    : SmartFilledComponent(name, data)
{
    // Set in the body because the member belongs to the base class and cannot be named in this
    // constructor's initializer list.
    mEditWidth = editWidth;
    // A typed name is one choice: no click toggles several items.
    mMultiSelectionAllowed = false;
}

EditableSmartFilledComponent::~EditableSmartFilledComponent() = default;

std::unique_ptr<UI::SmartComponent>
EditableSmartFilledComponent::Create(const Node* node, const std::string& name, UI::SShared& shared)
{
    const SFilledComponentData data = ReadFilledComponentData(node, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    return std::make_unique<EditableSmartFilledComponent>(name, data, element.Int("edit-width", 100));
}

void EditableSmartFilledComponent::ComponentActivated(UI::SmartComponent* component)
{
    auto* item = dynamic_cast<EditableButton*>(component);
    // The add item is the last one in use: with 4 used items it is mItems[3]. Toggles of other
    // items, and toggles that arrive while mUpdatingItem is set, are ignored.
    if (item == nullptr || mUpdatingItem || mUsedCount <= 0 ||
        item != mItems[static_cast<std::size_t>(mUsedCount - 1)].get())
        return;
    UI::GuardGuiCallback("ComponentActivated", this,
                         [&]
                         {
                             if (item->GetToggleState())
                             {
                                 // An edit width of 100 at scale 1.5 opens a field 150 pixels
                                 // wide; the neighbours are then laid out around it.
                                 item->setSize(static_cast<int>(static_cast<float>(mEditWidth) * mScale),
                                               item->getHeight());
                                 Relayout();
                                 return;
                             }
                             // A copy, so the typed name stays intact whatever AddName does to the
                             // items. An empty text restores the add label, and the unchanged
                             // label adds nothing.
                             const std::string typed = item->GetText();
                             if (typed.empty())
                                 item->SetText(AddItemName());
                             else if (typed != AddItemName())
                             {
                                 AddName(typed);
                                 if (mCollect)
                                     mPending.emplace_back(typed, 1);
                             }
                             Relayout();
                         });
}

SmartFilledWithImage::ImageLayout SmartFilledWithImage::ReadImageLayout(const Node* node, UI::SShared& shared)
{
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto integer = [&](const char* attribute, int fallback)
    { return element.Int(attribute, fallback); };
    // The fallbacks come from a default-made ImageLayout, so the values 15, 15 and 0 are kept in
    // the struct alone.
    const ImageLayout defaults;
    ImageLayout layout;
    layout.mHorizontalPadding = integer("image-horizontal-padding", defaults.mHorizontalPadding);
    layout.mTopPadding = integer("image-top-padding", defaults.mTopPadding);
    layout.mCorner = integer("image-corner", defaults.mCorner);
    return layout;
}

std::unique_ptr<UI::SmartComponent> SmartFilledWithImage::Create(const Node* node, const std::string& name,
                                                                 UI::SShared& shared)
{
    return CreateImageColumn<SmartFilledWithImage>(node, name, shared);
}

// Follows the item's present text, so after a change of text the image of the former name is no
// longer found.
std::string SmartFilledWithImage::ImageName(const EditableButton& item) const
{
    return getName().toStdString() + kImageInfix + item.GetText();
}

// An item 120 wide with both paddings 15 at scale 2 gives inset 30, top 30 and side 120 - 60 = 60.
// When the insets take up the whole width, the side is 0 rather than negative.
juce::Rectangle<int> SmartFilledWithImage::ImageBounds(const EditableButton& item) const
{
    const int inset = static_cast<int>(static_cast<float>(mImageHorizontalPadding) * mScale);
    const int top = static_cast<int>(static_cast<float>(mImageTopPadding) * mScale);
    const int side = std::max(0, item.getWidth() - 2 * inset);
    return {inset, top, side, side};
}

UI::SmartComponent* SmartFilledWithImage::GetItemImage(int index) const
{
    EditableButton* item = GetItem(index);
    return item != nullptr ? item->FindChild(ImageName(*item), false, 0) : nullptr;
}

// Only moves an image that exists; creating one is left to DecorateItem.
void SmartFilledWithImage::PlaceItemDecorations(int index)
{
    if (UI::SmartComponent* image = GetItemImage(index))
        image->setBounds(ImageBounds(*GetItem(index)));
}

void SmartFilledWithImage::DecorateItem(EditableButton& item, const std::string& name, bool, bool matching)
{
    // The text goes below the image.
    item.SetTextY(static_cast<int>(static_cast<float>(item.getHeight()) * 0.375f));
    // Built from the item's text, not from the name argument, so the text has to be set before the
    // item is decorated.
    const std::string imageName = ImageName(item);
    // Images of the names the item showed before go.
    for (std::size_t i = item.GetAttachedComponentCount(); i-- > 0;)
        if (UI::SmartComponent* attached = item.GetAttachedComponent(static_cast<unsigned>(i));
            attached != nullptr && attached->getName().toStdString() != imageName)
        {
            // Done while the pointer is still good: the item owns the attachment, and removing it
            // may delete it. Walking the list from the end keeps the indices still to be visited
            // valid.
            attached->RemoveListener(this);
            item.RemoveAttachedComponent(attached);
        }
    const std::string path =
        GetController() != nullptr ? GetController()->GetItemImagePath(name) : std::string();
    if (path.empty())
        return;
    UI::SmartComponent* image = item.FindChild(imageName, false, 0);
    if (image == nullptr)
    {
        auto created = std::make_unique<UI::SmartComponent>(imageName);
        // Clicks on the picture pass through to the item below it, which would otherwise not react
        // there.
        created->setInterceptsMouseClicks(false, false);
        created->SetDisableColour(item.GetDisableColour());
        created->setEnabled(!item.IsDisabledInTree());
        created->setBounds(ImageBounds(item));
        if (mImageCorner > 0)
        {
            created->SetRoundedCorners(VDrawable::kTop);
            created->SetCornerSize(static_cast<float>(mImageCorner) * mScale);
        }
        // Kept before the move hands ownership to the item; image is still used after this block.
        image = created.get();
        item.addAndMakeVisible(image);
        item.AttachComponent(std::move(created));
    }
    // Set for a found image as well as a new one, so a changed path for the same name is taken up.
    image->SetImage("bg-image", path);
    image->setVisible(matching);
}

} // namespace Velkaro::JuceVelkaroLib
