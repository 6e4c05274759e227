#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/presetbrowser/views/SmartFilledComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// A filter column whose item names are image files: each item shows the
// image its name points to, and none when no file is there.
class SmartFilledIcon : public SmartFilledComponent
{
public:
    using SmartFilledComponent::SmartFilledComponent;
    ~SmartFilledIcon() override;

    // The factory of the element "smartfilledicon".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void DecorateItem(EditableButton& item, const std::string& name, bool selected, bool matching) override;
};

// A column whose add item (" + ") is where the user types a new name: a
// click opens its text field at the edit width ("edit-width", unscaled
// pixels, 100 when absent); Return adds the typed name (Escape or an empty
// text gives the " + " back). One item is chosen at a time.
class EditableSmartFilledComponent : public SmartFilledComponent
{
public:
    EditableSmartFilledComponent(const std::string& name, const SFilledComponentData& data, int editWidth);
    ~EditableSmartFilledComponent() override;

    // The factory of the element "editablesmartfilledcomponent".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // The add item's toggle: on opens the field, off takes the typed name.
    void ComponentActivated(DeclarativeUI::SmartComponent* component) override;
    int GetEditWidth() const noexcept { return mEditWidth; }
};

// A filter column whose items carry a square image above their text, the
// image the filter controller gives for the item's name ("image-horizontal-
// padding" and "image-top-padding" inset it, "image-corner" rounds its top
// corners; unscaled pixels). An item keeps one image, named after the
// column, " image " and its present name; a reused item drops the image
// of its former name. Without a controller no item shows an image.
class SmartFilledWithImage : public SmartFilledComponent
{
public:
    static constexpr const char* kImageInfix = " image ";

    SmartFilledWithImage(const std::string& name, const SFilledComponentData& data, int horizontalPadding,
                         int topPadding, int corner);
    ~SmartFilledWithImage() override;

    // The factory of the element "smartfilledwithimage".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void PlaceItemDecorations(int index) override;
    void DecorateItem(EditableButton& item, const std::string& name, bool selected, bool matching) override;

    // The image of item index; null when it shows none.
    DeclarativeUI::SmartComponent* GetItemImage(int index) const;

protected:
    // The image layout an element's node (or its predefined style) gives.
    struct ImageLayout
    {
        int mHorizontalPadding = 15;
        int mTopPadding = 15;
        int mCorner = 0;
    };
    static ImageLayout ReadImageLayout(const Node* node, DeclarativeUI::SShared& shared);

    // The factory of an image column of type Column.
    template <typename Column>
    static std::unique_ptr<DeclarativeUI::SmartComponent>
    CreateImageColumn(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
    {
        const ImageLayout layout = ReadImageLayout(node, shared);
        return std::make_unique<Column>(name, ReadFilledComponentData(node, shared),
                                        layout.mHorizontalPadding, layout.mTopPadding, layout.mCorner);
    }

private:
    std::string ImageName(const EditableButton& item) const;
    // The square in the item's own coordinates.
    juce::Rectangle<int> ImageBounds(const EditableButton& item) const;

    int mImageHorizontalPadding;
    int mImageTopPadding;
    int mImageCorner;
};

} // namespace Velkaro::JuceVelkaroLib
