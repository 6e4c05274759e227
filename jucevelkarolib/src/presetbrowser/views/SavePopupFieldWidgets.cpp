/*
 * Wraps two preset browser widgets in small adapters that implement the save popup's selector and
 * characteristic list interfaces, and registers lambdas that build those adapters. A lambda gets a
 * plain SmartComponent, finds its real class with dynamic_cast and returns an adapter, or null
 * when the component is of another class. Calls then go through the adapter to the widget; the
 * list adapter also appends the extra "add" item on the way in and takes it out on the way back.
 */
#include "jucevelkarolib/src/presetbrowser/views/SavePopupFieldWidgets.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/presetbrowser/SavePopupFields.h"
#include "jucevelkarolib/src/presetbrowser/views/BrowserCombobox.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"
#include "jucevelkarolib/src/presetbrowser/views/SimpleFilledComponent.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Holds a reference and owns nothing, so the combobox has to outlive the selector.
class ComboboxSelector final : public ISavePopupSelector
{
public:
    explicit ComboboxSelector(BrowserCombobox& box) : mBox(box) {}

    TextBox* GetTextBox() const override { return mBox.GetTextBox(); }
    std::string GetText() const override
    {
        // A combobox without a text box reads as an empty text.
        return mBox.GetTextBox() != nullptr ? mBox.GetTextBox()->GetValue() : std::string();
    }
    void SetText(const std::string& text) override { mBox.SetText(text); }
    std::string GetSelectedType() const override { return mBox.GetSelectedType(); }
    void SetSelectedType(const std::string& type, const std::string& previous) override
    {
        mBox.SetSelectedType(type);
        mBox.SetPreviousType(previous);
    }
    void LockText() override { mBox.LockText(); }

private:
    BrowserCombobox& mBox;
};

class FilledColumnList final : public ISavePopupCharacteristicList
{
public:
    explicit FilledColumnList(SimpleFilledComponent& column) : mColumn(column) {}

    void SetItemTextLimits(int maximumLength, const std::string& allowedCharacters) override
    {
        mColumn.SetItemTextLimits(maximumLength, allowedCharacters);
    }
    void SetItems(const std::vector<std::string>& names, bool withAddItem) override
    {
        // The names come in as const, so the extra item goes on a copy, after the real names: {A,
        // B} becomes {A, B, kAddItemName}.
        std::vector<std::string> items = names;
        if (withAddItem)
            items.emplace_back(PresetBrowserViewNames::kAddItemName);
        mColumn.SetItems(items, false, true);
    }
    void SetSelectedNames(const std::vector<std::string>& names) override
    {
        mColumn.SetSelectedNames(names, true);
    }
    std::vector<std::string> GetSelectedNames() const override
    {
        std::vector<std::string> names = mColumn.GetSelectedNames();
        // The entry added by SetItems is not a characteristic, so it is dropped from the result
        // should it be selected. remove only shifts the kept names forward; erase then cuts off
        // the tail.
        names.erase(
            std::remove(names.begin(), names.end(), std::string(PresetBrowserViewNames::kAddItemName)),
            names.end());
        return names;
    }

private:
    SimpleFilledComponent& mColumn;
};

} // namespace

void RegisterSavePopupFieldWidgets()
{
    SavePopupFieldMakers makers;
    makers.mSelector = [](DeclarativeUI::SmartComponent& component) -> std::unique_ptr<ISavePopupSelector>
    {
        auto* box = dynamic_cast<BrowserCombobox*>(&component);
        return box != nullptr ? std::make_unique<ComboboxSelector>(*box) : nullptr;
    };
    makers.mCharacteristicList =
        [](DeclarativeUI::SmartComponent& component) -> std::unique_ptr<ISavePopupCharacteristicList>
    {
        auto* column = dynamic_cast<SimpleFilledComponent*>(&component);
        return column != nullptr ? std::make_unique<FilledColumnList>(*column) : nullptr;
    };
    SetSavePopupFieldMakers(std::move(makers));
}

} // namespace Velkaro::JuceVelkaroLib
