#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/AttributeValue.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

enum class DynaListDisplay : std::int32_t
{
    Vertical = 0,
    Grid = 1,
};

// One signal-to-slot connection repeated inside every item; the names are
// written without the item's prefix.
struct DynaListConnection
{
    std::string source;
    std::string signal;
    std::string destination;
    std::string slot;
};

// An attribute given to one component of a new item: the item itself when
// the component name is empty or the item's own name.
struct DynaListItemAttribute
{
    std::string component;
    std::string attribute;
    DeclarativeUI::AttributeValue value;
};

struct DynaListAttributes
{
    DynaListDisplay display = DynaListDisplay::Vertical;
    // Pixels at GUI scale 1: before the first item, between items and after
    // the last one.
    std::int32_t padding = 0;
    std::string templateComponent;
    std::uint64_t initialCount = 0;
    std::vector<DynaListConnection> connections;
};

// "dynalist": a column (or grid) of copies of a template child, made at run
// time. The template is built from the XML like any child, then hidden; each
// copy is a complete component tree whose names carry the item's index
// (0Row, 0RowLabel, 1Row...), and the connections of the list's "signals"
// child are repeated inside it. The slots "Resize" (int), "EmplaceBack" and
// "DeleteBack" grow and shrink the list; its height follows its content, so
// an enclosing view can follow it through "HeightChanged".
// GUI message thread only.
class DynaList : public DeclarativeUI::SmartComponent,
                 public DeclarativeUI::ISmartComponentListener,
                 public DynaListAttributes
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/samples/DynaList";

    DynaList(const std::string& name, DynaListAttributes attributes);
    ~DynaList() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    static DynaListAttributes GetDynaListAttributes(const Node* node, const std::string& name,
                                                    DeclarativeUI::SShared& shared);

    // Makes the list hold exactly count items.
    void Resize(std::uint64_t count, const std::vector<DynaListItemAttribute>& overrides = {});
    void EmplaceBack(const std::vector<DynaListItemAttribute>& overrides = {});
    void DeleteBack();
    // Places the items from fromIndex on and sets the list's height.
    void Relayout(std::size_t fromIndex);

    std::size_t GetItemCount() const noexcept { return mItems.size(); }
    DeclarativeUI::SmartComponent* GetItem(std::size_t index) const
    {
        return index < mItems.size() ? mItems[index] : nullptr;
    }
    DeclarativeUI::SmartComponent* GetTemplate() const noexcept { return mTemplate; }
    // The padding at the current GUI scale, truncated.
    int GetScaledPadding() const;

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentResized(DeclarativeUI::SmartComponent* component) override;

    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;

protected:
    // A copy of a template whose type the list does not know; none makes a
    // plain SmartComponent. Derived lists copy their own widget types here.
    virtual std::unique_ptr<DeclarativeUI::SmartComponent>
    CreateCustomItemComponent(const DeclarativeUI::SmartComponent& templateComponent,
                              const std::string& name);

    bool RegisterSlotImpl(const std::string& name) override;

private:
    std::unique_ptr<DeclarativeUI::SmartComponent> CloneComponent(const DeclarativeUI::SmartComponent& source,
                                                                  const std::string& prefix);
    std::unique_ptr<DeclarativeUI::SmartComponent> MakeCopy(const DeclarativeUI::SmartComponent& source,
                                                            const std::string& name);
    void RemoveLastItem();
    void CheckTemplateConnections() const;
    // Runs a slot body; an exception is logged, never thrown into the caller
    // of the signal.

    std::vector<DeclarativeUI::SmartComponent*> mItems;
    DeclarativeUI::SmartComponent* mTemplate = nullptr;
    bool mLayoutInProgress = false;
};

} // namespace Velkaro::JuceVelkaroLib
