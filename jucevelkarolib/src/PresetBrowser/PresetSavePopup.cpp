/*
 * Carries a preset identity from a caller through a name prompt and back to the caller's listener.
 * The child widgets are bound once after loading; each use then runs Prepare, which stores
 * identity, title and listener, followed by Show. Without a new Prepare the dialog still holds the
 * identity and listener of its previous use. A click on Save and Return in the name box both end
 * in Save, which reports the identity and then leaves through Hide, the way Cancel does too. The
 * listener is a plain pointer kept after hiding, so it must outlive the dialog or be withdrawn
 * with ForgetListener.
 */
#include "jucevelkarolib/src/PresetBrowser/PresetSavePopup.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/DeclarativeUI/GuiCallbackGuard.h"
#include "jucevelkarolib/src/Preset/PresetPopupMenu.h"
#include "jucevelkarolib/src/PresetBrowser/SavePopupListener.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Cuts blanks, tabs and line ends at both ends and keeps the inner ones: for "  My Bass " first is
// 2 and last is 8, so 7 characters remain, "My Bass".
std::string TrimmedPresetName(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Without this return an all-blank text would call substr with npos, which throws
    // std::out_of_range.
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

PresetSavePopup::PresetSavePopup(const std::string& name)
    : VTopLevelComponent(name, kCloseOnEscape | kDarkenParent | kCentreOnOpening)
{
}

PresetSavePopup::~PresetSavePopup()
{
    // The pointers are still null when the children were never looked up. The title is left out
    // because no listener is added to it.
    for (SmartComponent* child :
         {static_cast<SmartComponent*>(mNameBox), static_cast<SmartComponent*>(mSaveButton),
          static_cast<SmartComponent*>(mCancelButton)})
        if (child != nullptr)
            child->RemoveListener(this);
}

std::unique_ptr<DeclarativeUI::SmartComponent>
PresetSavePopup::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    auto popup = std::make_unique<PresetSavePopup>(name);
    if (node != nullptr)
        popup->SetSpecificAttributes(node, shared);
    return popup;
}

void PresetSavePopup::UpdateAfterChildrenLoading()
{
    VTopLevelComponent::UpdateAfterChildrenLoading();
    const std::string prefix = getName().toStdString();
    mTitle = FindChild(prefix + " Title", true, 0);
    mNameBox = dynamic_cast<TextBox*>(FindChild(prefix + " Name", true, 0));
    mSaveButton = dynamic_cast<Button*>(FindChild(prefix + " Save", true, 0));
    mCancelButton = dynamic_cast<Button*>(FindChild(prefix + " Cancel", true, 0));
    // A child of the wrong class counts as missing, since dynamic_cast yields null for it. The
    // check stands before the first use of the widgets, so a failed load attaches no listener.
    if (mTitle == nullptr || mNameBox == nullptr || mSaveButton == nullptr || mCancelButton == nullptr)
        ThrowCException("The preset save popup " + prefix +
                        " needs a title, a name text box and Save and Cancel buttons (\"" + prefix +
                        " Title\", \" Name\", \" Save\", \" Cancel\")");
    mNameBox->SetEditable(true);
    mNameBox->AddListener(this);
    mSaveButton->AddListener(this);
    mCancelButton->AddListener(this);
}

void PresetSavePopup::Prepare(const PresetDataId& id, SavePopupListener* listener, int part)
{
    mListener = listener;
    mIdentity = id;
    // Parts count from 1 here but labels from 0: part 2 asks for label 1, and part 0 asks for
    // none.
    const std::string partName =
        part > 0 ? PresetPopupMenu::GetPartLabel(part - 1, id.mInstrumentId) : std::string();
    mTitleText = partName.empty() ? "Save As" : "Save As (" + partName + ")";
    // The text is kept in mTitleText as well, so GetTitle answers even before the widgets are
    // bound.
    if (mTitle != nullptr)
        mTitle->SetText(mTitleText);
    if (mNameBox != nullptr)
        mNameBox->SetText(id.mName);
}

void PresetSavePopup::ForgetListener(const SavePopupListener* listener)
{
    // The comparison keeps a late call from an earlier listener from disconnecting the one
    // prepared since.
    if (mListener == listener)
        mListener = nullptr;
}

PresetDataId PresetSavePopup::BuildPresetId() const
{
    PresetDataId id = mIdentity;
    id.mName = TrimmedPresetName(mNameBox != nullptr ? mNameBox->GetValue() : mIdentity.mName);
    if (id.mPackName.empty())
        id.mPackName = kDefaultPack;
    return id;
}

bool PresetSavePopup::Save()
{
    // Text still being typed is committed before BuildPresetId reads the box's value.
    if (mNameBox != nullptr && mNameBox->IsEditing())
        mNameBox->CommitText();
    const PresetDataId id = BuildPresetId();
    if (id.mName.empty())
    {
        GetLogger().Log("gui", CLog::Warning, "PresetSavePopup [ Save ] ",
                        "a preset needs a name: nothing saved");
        if (mNameBox != nullptr)
            mNameBox->SetEditMode(true);
        return false;
    }
    // The listener's callback may destroy this dialog; the SafePointer then turns null and no
    // member is touched afterwards.
    const juce::Component::SafePointer<PresetSavePopup> self(this);
    if (mListener != nullptr)
        mListener->OnSaveValidated(id);
    if (self != nullptr)
        Hide({});
    return true;
}

void PresetSavePopup::Show(const std::string& reason)
{
    VTopLevelComponent::Show(reason);
    // Once showing, the name box can take the keyboard focus.
    if (mNameBox != nullptr)
        mNameBox->SetEditMode(true);
}

void PresetSavePopup::Hide(const std::string& reason)
{
    // Guards against the dialog being deleted during the base class's Hide, as everything below
    // uses members.
    const juce::Component::SafePointer<PresetSavePopup> self(this);
    VTopLevelComponent::Hide(reason);
    if (self == nullptr)
        return;
    // Hidden first: the box then hands the focus to nothing on the way out.
    if (mNameBox != nullptr && mNameBox->IsEditing())
        mNameBox->SetEditMode(false);
    // After a save this is the listener's second call, following OnSaveValidated; it is skipped if
    // the listener withdrew in between.
    if (mListener != nullptr)
        mListener->OnSavePopupHidden();
}

void PresetSavePopup::ComponentClicked(DeclarativeUI::SmartComponent* component,
                                       const juce::MouseEvent& event)
{
    DeclarativeUI::GuardGuiCallback("ComponentClicked", this,
                                    [&]
                                    {
                                        // The null tests matter because a null component would
                                        // otherwise equal a button that was never bound.
                                        if (component == mSaveButton && mSaveButton != nullptr)
                                            Save();
                                        else if (component == mCancelButton && mCancelButton != nullptr)
                                            Hide({});
                                        else
                                            VTopLevelComponent::ComponentClicked(component, event);
                                    });
}

void PresetSavePopup::TextReturnPressed(DeclarativeUI::SmartComponent* component)
{
    DeclarativeUI::GuardGuiCallback("TextReturnPressed", this,
                                    [&]
                                    {
                                        if (component == mNameBox && mNameBox != nullptr)
                                            Save();
                                    });
}

void RegisterPresetSavePopupFactory(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("preset-save-popup", &PresetSavePopup::Create);
}

} // namespace Velkaro::JuceVelkaroLib
