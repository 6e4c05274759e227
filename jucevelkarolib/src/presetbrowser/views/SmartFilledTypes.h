#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/presetbrowser/views/SmartFilledComponent.h"

namespace Velkaro::JuceVelkaroLib
{

class ZoomableComponent;

// The types column whose every type item carries its own list of subtypes:
// a small filter column in a scrolling container under the type's title
// ("display-title-out-of-element"), named after the column, " subtypes
// filter " and the type. Each list is made once per type, at the first
// decoration of an item that shows that type, bound to the browser's
// subtypes controller and filled with the type's subtypes; it is shown
// exactly while its type is matching. The titles take the hover look with
// the highlighted item. Items without a title carry no list; without a
// browser controller behind the column the lists stay empty and unbound.
// GUI message thread only.
class SmartFilledTypes : public SmartFilledComponent
{
public:
    SmartFilledTypes(const std::string& name, const SFilledComponentData& data);
    ~SmartFilledTypes() override;

    // The factory of the element "smartfilledtypes".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void SetHoveredItem(int index) override;
    using SmartFilledComponent::SetHoveredItem;
    void PlaceItemDecorations(int index) override;
    void DecorateItem(EditableButton& item, const std::string& name, bool selected, bool matching) override;

    // What every subtype list is built from.
    const SFilledComponentData& GetSubtypesData() const noexcept { return *mSubtypesData; }
    // The subtype list of item index and its container; null when none.
    SmartFilledComponent* GetSubtypesColumn(int index) const;
    ZoomableComponent* GetSubtypesContainer(int index) const;

private:
    std::string SubtypesName(const std::string& type) const;
    std::string ZoomableName(const std::string& type) const;
    int IndexOfItem(const EditableButton& item) const;
    SmartFilledComponent* MakeSubtypesColumn(EditableButton& item, const DeclarativeUI::SmartComponent& title,
                                             const std::string& type, ZoomableComponent* zoomable);
    // The subtypes controller takes list as the one of type.
    void RegisterSubtypesColumn(const std::string& type, SmartFilledComponent& list);

    std::unique_ptr<SFilledComponentData> mSubtypesData;
};

} // namespace Velkaro::JuceVelkaroLib
