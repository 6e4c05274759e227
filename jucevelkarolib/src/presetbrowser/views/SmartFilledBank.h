#pragma once

#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/presetbrowser/views/SmartFilledVariants.h"

namespace Velkaro::JuceVelkaroLib
{

class MessagePopup;
class OkCancelDialog;
class PacksController;
class VelkaroDialog;

// The banks column: a column with images whose bank items have a context
// menu (right-click, or a click with control held). Every bank but the
// factory ones can be deleted, after the browser's message popup asked;
// the user's own banks can also be renamed, in a small dialog whose name
// the browser controller checks, and exported through "ExportPack" (the
// bank's name), which the GUI file connects to whoever exports.
//
// The confirmations act on the name stored when the menu entry was chosen,
// not on the item under the mouse then. GUI message thread only.
class SmartFilledBank : public SmartFilledWithImage
{
public:
    static constexpr const char* kExportPackSignal = "ExportPack";
    static constexpr const char* kRenameField = "packRename";
    // The two banks that never get a menu.
    static constexpr const char* kFactoryBank = "Factory";
    static constexpr const char* kPlayerFactoryBank = "Brimsel Factory";
    // The menu's entries, which are also its answers.
    enum MenuEntry : int
    {
        kMenuDelete = 1,
        kMenuRename = 2,
        kMenuExport = 3,
    };

    SmartFilledBank(const std::string& name, const SFilledComponentData& data, int horizontalPadding,
                    int topPadding, int corner);
    ~SmartFilledBank() override;

    // The factory of the element "smartfilledbank".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    // Items of a column without an image folder are laid out as in a plain
    // column (no room kept for a picture none of them has).
    void DecorateItem(EditableButton& item, const std::string& name, bool selected, bool matching) override;
    // A right-click or control-click on a bank item opens its menu instead
    // of selecting it; any other click selects as in every column.
    void OnComponentClicked(DeclarativeUI::SmartComponent* source, const juce::MouseEvent& event) override;

    // The menu of a bank: none (false) for the factory banks.
    bool BuildBankMenu(const std::string& bank, juce::PopupMenu& menu) const;
    // What the chosen entry does (any other id: nothing). componentName is
    // the clicked item's, for the log line.
    void OnBankMenuChosen(int entry, const std::string& bank, const std::string& componentName);
    // The confirmations' callbacks: true when the popup or dialog may close.
    bool OnDeleteConfirmed();
    bool OnRenameConfirmed(VelkaroDialog& dialog);

    const std::string& GetBankToDelete() const noexcept { return mBankToDelete; }
    const std::string& GetBankToRename() const noexcept { return mBankToRename; }
    // The rename dialog while it is open, else null.
    OkCancelDialog* GetRenameDialog() const noexcept { return mRenameDialog.get(); }
    // Makes the rename dialog of bank (the bank to rename from now on),
    // not shown yet; the rename entry shows it.
    OkCancelDialog& BuildRenameDialog(const std::string& bank);

private:
    PacksController* GetPacksController() const;
    MessagePopup* FindMessagePopup() const;
    void ShowRefusal(const std::string& message);
    void OpenRenameDialog(const std::string& bank);
    void AskToDelete(const std::string& bank);

    std::string mBankToDelete;
    std::string mBankToRename;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mExportPack;
    std::unique_ptr<juce::DrawableText> mDeleteIcon;
    std::unique_ptr<juce::DrawableText> mRenameIcon;
    std::unique_ptr<juce::DrawableText> mExportIcon;
    std::unique_ptr<OkCancelDialog> mRenameDialog;
    MessagePopup* mMessagePopup = nullptr;
};

} // namespace Velkaro::JuceVelkaroLib
