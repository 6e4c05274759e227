#include "jucevelkarolib/src/presetbrowser/views/SmartFilledBank.h"

#include "basictools/Logger.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/dialogs/OkCancelDialog.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/presetbrowser/EditableButton.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetInfoFields.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"

namespace Velkaro::JuceVelkaroLib
{

namespace UI = DeclarativeUI;

namespace
{

std::unique_ptr<juce::DrawableText> MakeBankMenuIcon(juce::juce_wchar glyph)
{
    auto icon = std::make_unique<juce::DrawableText>();
    icon->setFont(VLookAndFeel::GetInstance()->GetIconFont(), true);
    icon->setJustification(juce::Justification::centred);
    icon->setText(juce::String::charToString(glyph));
    return icon;
}

} // namespace

SmartFilledBank::SmartFilledBank(const std::string& name, const SFilledComponentData& data,
                                 int horizontalPadding, int topPadding, int corner)
    : SmartFilledWithImage(name, data, horizontalPadding, topPadding, corner)
{
    RegisterSignal(kExportPackSignal, UI::e_void_string, &mExportPack);
    mDeleteIcon = MakeBankMenuIcon(0xEA0A);
    mRenameIcon = MakeBankMenuIcon(0xE9FE);
    mExportIcon = MakeBankMenuIcon(0xEA1A);
}

SmartFilledBank::~SmartFilledBank() = default;

std::unique_ptr<UI::SmartComponent> SmartFilledBank::Create(const Node* node, const std::string& name,
                                                            UI::SShared& shared)
{
    return CreateImageColumn<SmartFilledBank>(node, name, shared);
}

void SmartFilledBank::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartFilledWithImage::InitAfterAllGUILoaded(rootView);
    if (auto* root = dynamic_cast<UI::SmartComponent*>(rootView))
        mMessagePopup =
            dynamic_cast<MessagePopup*>(root->FindChild(PresetBrowserViewNames::kMessagePopup, true, 0));
}

void SmartFilledBank::DecorateItem(EditableButton& item, const std::string& name, bool selected,
                                   bool matching)
{
    if (mData.mImagePath.empty())
        SmartFilledComponent::DecorateItem(item, name, selected, matching);
    else
        SmartFilledWithImage::DecorateItem(item, name, selected, matching);
}

void SmartFilledBank::OnComponentClicked(UI::SmartComponent* source, const juce::MouseEvent& event)
{
    const bool menuClick = event.mods.isPopupMenu() || event.mods.isCtrlDown();
    if (!menuClick)
    {
        SmartFilledWithImage::OnComponentClicked(source, event);
        return;
    }
    auto* item = dynamic_cast<EditableButton*>(source);
    if (item == nullptr)
        return;
    // The press toggled the item: it shows the selection again, the menu
    // selects nothing.
    const std::string bank = item->GetText();
    const int index = GetItemIndex(bank);
    if (index >= 0)
        UpdateItem(index);
    juce::PopupMenu menu;
    if (!BuildBankMenu(bank, menu))
        return;
    menu.setLookAndFeel(&getLookAndFeel());
    const juce::Component::SafePointer<SmartFilledBank> self(this);
    const std::string componentName = item->getName().toStdString();
    LaunchPopupMenu(
        menu, juce::PopupMenu::Options().withTargetComponent(item).withMinimumWidth(item->getWidth()),
        [self, bank, componentName](int entry)
        {
            // A column gone while its menu was open hears nothing.
            if (SmartFilledBank* column = self.getComponent())
                UI::GuardGuiCallback("BankMenu", column,
                                     [&] { column->OnBankMenuChosen(entry, bank, componentName); });
        });
}

bool SmartFilledBank::BuildBankMenu(const std::string& bank, juce::PopupMenu& menu) const
{
    if (bank == kFactoryBank || bank == kPlayerFactoryBank)
        return false;
    menu.addItem(kMenuDelete, "Delete bank " + bank, true, false, mDeleteIcon->createCopy());
    PacksController* packs = GetPacksController();
    if (packs != nullptr && packs->IsUserPack(bank))
    {
        menu.addItem(kMenuRename, "Rename bank " + bank, true, false, mRenameIcon->createCopy());
        menu.addItem(kMenuExport, "Export bank " + bank, true, false, mExportIcon->createCopy());
    }
    return true;
}

void SmartFilledBank::OnBankMenuChosen(int entry, const std::string& bank, const std::string& componentName)
{
    switch (entry)
    {
    case kMenuExport:
        GetLogger().Log("gui", CLog::Info, "Right-Click - Export " + componentName);
        mExportPack(bank);
        break;
    case kMenuRename:
        OpenRenameDialog(bank);
        break;
    case kMenuDelete:
        GetLogger().Log("gui", CLog::Info, "Right-Click - Delete " + componentName);
        AskToDelete(bank);
        break;
    default:
        break;
    }
}

void SmartFilledBank::AskToDelete(const std::string& bank)
{
    mBankToDelete = bank;
    MessagePopup* popup = FindMessagePopup();
    if (popup == nullptr)
    {
        GetLogger().Log("gui", CLog::Error, getName().toStdString(),
                        ": no MessagePopup to confirm deleting bank ", bank);
        return;
    }
    popup->Reset();
    popup->SetTitle("Delete");
    popup->SetMessage("Are you sure you want to delete bank " + bank +
                      " ? This will delete any presets it contains. This process cannot be undone.");
    const juce::Component::SafePointer<SmartFilledBank> self(this);
    popup->SetButton(
        0, "Ok",
        [self]
        {
            if (SmartFilledBank* column = self.getComponent())
                column->OnDeleteConfirmed();
            return true;
        },
        true, true);
    popup->SetButton(
        1, "Cancel", [] { return true; }, true, true);
    popup->Show("delete bank");
}

bool SmartFilledBank::OnDeleteConfirmed()
{
    PacksController* packs = GetPacksController();
    if (packs == nullptr)
        return false;
    const PacksController::EditResult result = packs->DeletePack(mBankToDelete);
    // Deleted presets stay deleted; what stopped the rest is said.
    if (!result.mError.empty())
        ShowRefusal(result.mError);
    return true;
}

OkCancelDialog& SmartFilledBank::BuildRenameDialog(const std::string& bank)
{
    mBankToRename = bank;
    const juce::Component::SafePointer<SmartFilledBank> self(this);
    mRenameDialog = std::make_unique<OkCancelDialog>(
        "Rename bank", juce::String(),
        [self](VelkaroDialog& dialog)
        {
            SmartFilledBank* column = self.getComponent();
            return column != nullptr && column->OnRenameConfirmed(dialog);
        },
        "Ok", "Cancel", false, OkCancelDialog::Callback(), "");
    mRenameDialog->SetTitle("Rename bank");
    mRenameDialog->SetMessage("Please choose a new name for this bank :", 50);
    mRenameDialog->AddTextEditor(kRenameField, "", bank, 25, OkCancelDialog::kTextFieldLength,
                                 OkCancelDialog::Callback(), false);
    return *mRenameDialog;
}

void SmartFilledBank::OpenRenameDialog(const std::string& bank)
{
    const juce::Component::SafePointer<SmartFilledBank> self(this);
    BuildRenameDialog(bank).ShowModal(
        [self](int)
        {
            // Released once its own callback has returned.
            juce::MessageManager::callAsync(
                [self]
                {
                    if (SmartFilledBank* column = self.getComponent())
                        column->mRenameDialog.reset();
                });
        });
}

bool SmartFilledBank::OnRenameConfirmed(VelkaroDialog& dialog)
{
    PacksController* packs = GetPacksController();
    PresetBrowserController* browser = packs != nullptr ? packs->GetOwner() : nullptr;
    if (browser == nullptr)
        return false;
    dialog.CollectValues();
    const std::string newName = dialog.GetAttributeValue(kRenameField);
    const std::string instrument = std::to_string(browser->GetCurrentPresetId().mInstrumentId);
    PresetInfoFields renamed;
    renamed.mPack = newName;
    renamed.mInstrumentId = instrument;
    PresetInfoFields shown;
    shown.mPack = mBankToRename;
    shown.mInstrumentId = instrument;
    std::string error;
    if (browser->UpdatePresetsInfo(renamed, shown, error))
    {
        const PacksController::EditResult result = packs->RenamePack(mBankToRename, newName);
        error = result.mError;
    }
    if (!error.empty())
        ShowRefusal(error);
    return true;
}

void SmartFilledBank::ShowRefusal(const std::string& message)
{
    MessagePopup* popup = FindMessagePopup();
    if (popup == nullptr)
    {
        GetLogger().Log("gui", CLog::Warning, getName().toStdString(), ": Operation canceled: ", message);
        return;
    }
    popup->Reset();
    popup->SetTitle("Operation canceled");
    popup->SetMessage(message);
    popup->SetButton(
        0, "Ok", [] { return true; }, true, true);
    popup->Show("bank operation canceled");
}

PacksController* SmartFilledBank::GetPacksController() const
{
    return dynamic_cast<PacksController*>(GetController());
}

MessagePopup* SmartFilledBank::FindMessagePopup() const
{
    return mMessagePopup;
}

} // namespace Velkaro::JuceVelkaroLib
