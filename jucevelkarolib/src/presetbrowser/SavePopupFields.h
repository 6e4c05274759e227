#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class SmartComponent;
}
class TextBox;

// The save dialog's pack and type selectors and its characteristic lists
// are widgets of the browser's views, which are built above the dialog:
// the dialog reaches them through these faces, made by the makers the
// views register (SetSavePopupFieldMakers). Without makers, or for a child
// a maker does not know, the dialog takes plain text boxes and no lists.

// A combo box of names: its text box, what it shows, and for the type
// selector the type the shown subtype was picked under.
class ISavePopupSelector
{
public:
    virtual ~ISavePopupSelector() = default;
    // The text box the user types into; null when the selector has none.
    virtual TextBox* GetTextBox() const = 0;
    virtual std::string GetText() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string GetSelectedType() const = 0;
    // The type chosen, and the one the menu falls back to.
    virtual void SetSelectedType(const std::string& type, const std::string& previous) = 0;
    // Ends the typing of a name: the text box commits and locks.
    virtual void LockText() = 0;
};

// A list of characteristic names the user selects from, and, when it ends
// with its add item, extends.
class ISavePopupCharacteristicList
{
public:
    virtual ~ISavePopupCharacteristicList() = default;
    // For the items there are and those the list makes later.
    virtual void SetItemTextLimits(int maximumLength, const std::string& allowedCharacters) = 0;
    virtual void SetItems(const std::vector<std::string>& names, bool withAddItem) = 0;
    // The listeners hear of the new selection.
    virtual void SetSelectedNames(const std::vector<std::string>& names) = 0;
    // The names selected, never the add item.
    virtual std::vector<std::string> GetSelectedNames() const = 0;
};

// Each maker answers null for a component that is not its widget.
struct SavePopupFieldMakers
{
    std::function<std::unique_ptr<ISavePopupSelector>(DeclarativeUI::SmartComponent&)> mSelector;
    std::function<std::unique_ptr<ISavePopupCharacteristicList>(DeclarativeUI::SmartComponent&)>
        mCharacteristicList;
};

// The makers every save dialog built from now on uses (empty makers: none).
void SetSavePopupFieldMakers(SavePopupFieldMakers makers);
const SavePopupFieldMakers& GetSavePopupFieldMakers();

} // namespace Velkaro::JuceVelkaroLib
