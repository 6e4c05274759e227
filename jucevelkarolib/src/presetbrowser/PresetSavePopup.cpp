/*
 * Runs the dialog that names a preset and passes the finished identity to a listener. Loading
 * finds the child widgets, Prepare fills them from an identity kept in mIdentity, and Save checks
 * the texts, builds a new identity over the kept one and either reports it or first asks about
 * overwriting. That question hides the dialog, and its answer comes back through ConfirmOverwrite
 * or CancelOverwrite. Optional widgets may be missing from a layout; the kept identity or a stored
 * text then stands in for most of them. A listener call could delete the dialog, so Save and Hide
 * test a SafePointer before they touch it again.
 */
#include "jucevelkarolib/src/presetbrowser/PresetSavePopup.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetPopupMenu.h"
#include "jucevelkarolib/src/presetbrowser/ItemNameValidation.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetTaxonomy.h"
#include "jucevelkarolib/src/presetbrowser/SavePopupFields.h"
#include "jucevelkarolib/src/presetbrowser/SavePopupListener.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Both ends, every blank the C library counts as space.
std::string TrimmedPresetName(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    // A text of blanks alone has no first character, and substr would throw on npos.
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r\n\v\f");
    return text.substr(first, last - first + 1);
}

// Only the spaces at the end: other blanks a user typed stay.
std::string WithoutTrailingSpaces(const std::string& text)
{
    // "Lead  " becomes "Lead", while "Lead" followed by a tab stays as it is.
    const auto last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

// An empty text counts as blank, a tab does not. Save trims the name and the pack before it asks,
// so for those two a tab alone is blank as well.
bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(' ') == std::string::npos;
}

std::string LowerCase(std::string text)
{
    // The cast matters: tolower is undefined for the negative values a plain char may hold.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The characteristic lists, in the order the dialog keeps them.
constexpr const char* kCharacteristicKinds[] = {"Styles", "Genres", "Characteristics"};

SavePopupFieldMakers& FieldMakers()
{
    // A local static is built at its first use, so makers registered by another file's startup
    // code find it ready.
    static SavePopupFieldMakers makers;
    return makers;
}

constexpr const char* kMissingTitle = "Missing information";
// Follows a field name in the message: "Author" gives "Author's name is mandatory."
constexpr const char* kMandatory = "'s name is mandatory.";

} // namespace

void SetSavePopupFieldMakers(SavePopupFieldMakers makers)
{
    // A dialog reads the makers while its children load, so they must be set before that; a later
    // change does not reach a dialog already loaded.
    FieldMakers() = std::move(makers);
}

const SavePopupFieldMakers& GetSavePopupFieldMakers()
{
    return FieldMakers();
}

PresetSavePopup::PresetSavePopup(const std::string& name, IPresetManager* presetManager)
    : VTopLevelComponent(name, CloseOnEscape | DarkenParent | CenterOnOpening), mPresetManager(presetManager)
{
}

PresetSavePopup::~PresetSavePopup()
{
    // Stopped first, so that no focus callback runs on a dialog being torn down.
    stopTimer();
    // The widgets that got this dialog as their listener must not keep a pointer to it. The title
    // is not among them, and those the layout lacks are null.
    for (SmartComponent* child :
         {static_cast<SmartComponent*>(mNameBox), static_cast<SmartComponent*>(mAuthorBox),
          static_cast<SmartComponent*>(mPackBox), static_cast<SmartComponent*>(mTypeBox),
          static_cast<SmartComponent*>(mCommentBox), static_cast<SmartComponent*>(mSaveButton),
          static_cast<SmartComponent*>(mCancelButton)})
        if (child != nullptr)
            child->RemoveListener(this);
}

std::unique_ptr<DeclarativeUI::SmartComponent>
PresetSavePopup::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    auto popup = std::make_unique<PresetSavePopup>(name, shared.mPresetManager);
    if (node != nullptr)
        popup->SetSpecificAttributes(node, shared);
    return popup;
}

void PresetSavePopup::SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    VTopLevelComponent::SetSpecificAttributes(node, shared);
    if (node == nullptr)
        return;
    const UIBuilderUtils::ElementReader element(node, shared);
    if (element.Has("editable-characteristics"))
        mEditableCharacteristics = element.Bool("editable-characteristics", mEditableCharacteristics);
}

void PresetSavePopup::UpdateAfterChildrenLoading()
{
    VTopLevelComponent::UpdateAfterChildrenLoading();
    mTitle = FindChild(kTitleChild, true, 0);
    mNameBox = dynamic_cast<TextBox*>(FindChild(kNameChild, true, 0));
    mSaveButton = dynamic_cast<Button*>(FindChild(kOkChild, true, 0));
    mCancelButton = dynamic_cast<Button*>(FindChild(kCancelChild, true, 0));
    // These four are mandatory. A child of another type counts as missing, since the cast gives
    // null, and both buttons are used unchecked further down.
    if (mTitle == nullptr || mNameBox == nullptr || mSaveButton == nullptr || mCancelButton == nullptr)
        ThrowCException(kMissingChild, {kSource, 61});
    mAuthorBox = dynamic_cast<TextBox*>(FindChild(kAuthorChild, true, 0));
    const SavePopupFieldMakers& makers = FieldMakers();
    // A selector widget when the views know the child, else a text box.
    const auto field = [&](const char* name, std::unique_ptr<ISavePopupSelector>& selector)
    {
        SmartComponent* child = FindChild(name, true, 0);
        // A missing child or an unset maker gives no selector; the cast below then yields the
        // child itself as a text box, or null.
        selector = child != nullptr && makers.mSelector ? makers.mSelector(*child) : nullptr;
        // A selector may have no text box of its own, so a null box does not mean that the field
        // is missing. PackText and TypeText ask the selector in that case.
        return selector != nullptr ? selector->GetTextBox() : dynamic_cast<TextBox*>(child);
    };
    mPackBox = field(kPackChild, mPackSelector);
    mTypeBox = field(kTypeChild, mTypeSelector);
    // Emptied first, so that loading the children again does not keep each list twice.
    mCharacteristicLists.clear();
    if (makers.mCharacteristicList)
        for (const char* kind : kCharacteristicKinds)
            if (SmartComponent* child = FindChild(kCharacteristicListPrefix + std::string(kind), true, 0))
                if (auto list = makers.mCharacteristicList(*child))
                {
                    list->SetItemTextLimits(kCharacteristicMaxLength, kPresetNameCharacters);
                    mCharacteristicLists.emplace_back(kind, std::move(list));
                }
    mCommentBox = dynamic_cast<TextBox*>(FindChild(kCommentChild, true, 0));
    const std::string names = kPresetNameCharacters;
    const std::string texts = names + kPresetTextExtraCharacters;
    const struct
    {
        TextBox* box;
        int length;
        // A reference to one of the two strings above, which must live until the loop below is
        // done.
        const std::string& allowed;
    } fields[] = {{mNameBox, 32, names},
                  {mAuthorBox, 21, names},
                  {mPackBox, 22, names},
                  {mTypeBox, 20, texts},
                  {mCommentBox, 250, texts}};
    for (const auto& field : fields)
        if (field.box != nullptr)
        {
            // The limits hold for typed input, for example 32 characters for the name and 250 for
            // the comment.
            field.box->SetInputRestrictions(field.length, field.allowed);
            // A selector's box is opened and locked by its selector.
            if ((field.box != mPackBox || mPackSelector == nullptr) &&
                (field.box != mTypeBox || mTypeSelector == nullptr))
                field.box->SetEditable(true);
            field.box->AddListener(this);
        }
    LockTypeText();
    mSaveButton->AddListener(this);
    mCancelButton->AddListener(this);
}

void PresetSavePopup::InitAfterAllGUILoaded(juce::Component* rootView)
{
    DeclarativeUI::SmartComponent::InitAfterAllGUILoaded(rootView);
    mMessagePopup = MessagePopup::FindMandatory(rootView);
}

bool PresetSavePopup::IsSoundDesignMode() const
{
    return mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
}

PresetBrowserController* PresetSavePopup::GetController() const
{
    // The getter returns a reference and cannot report a missing controller, so its presence is
    // asked for first. Callers get null without a manager or a controller.
    return mPresetManager != nullptr && mPresetManager->HasPresetBrowserController()
               ? &mPresetManager->GetPresetBrowserController()
               : nullptr;
}

std::string PresetSavePopup::FieldText(const TextBox* box, const std::string& fallback) const
{
    return box != nullptr ? box->GetValue() : fallback;
}

std::string PresetSavePopup::PackText() const
{
    // FieldText knows text boxes alone, so a selector without a box is asked directly. With
    // neither widget the text comes from mPackText.
    if (mPackBox == nullptr && mPackSelector != nullptr)
        return mPackSelector->GetText();
    return FieldText(mPackBox, mPackText);
}

void PresetSavePopup::SetPackText(const std::string& text)
{
    // The selector takes precedence over its own box. With neither widget the text is held in
    // mPackText, where PackText reads it back.
    if (mPackSelector != nullptr)
        mPackSelector->SetText(text);
    else if (mPackBox != nullptr)
        mPackBox->SetText(text);
    else
        mPackText = text;
}

std::string PresetSavePopup::TypeText() const
{
    // There is no stored fallback here: without a box or a selector the type text is empty, and
    // SetTypeText drops what it is given.
    if (mTypeBox == nullptr && mTypeSelector != nullptr)
        return mTypeSelector->GetText();
    return FieldText(mTypeBox, std::string());
}

void PresetSavePopup::SetTypeText(const std::string& text)
{
    if (mTypeSelector != nullptr)
        mTypeSelector->SetText(text);
    else if (mTypeBox != nullptr)
        mTypeBox->SetText(text);
}

void PresetSavePopup::LockTypeText()
{
    if (mTypeSelector != nullptr)
        mTypeSelector->LockText();
}

std::vector<std::string> PresetSavePopup::GetCharacteristicKinds() const
{
    std::vector<std::string> kinds;
    // Holds the kinds whose list was found in the layout, in the order of kCharacteristicKinds.
    for (const auto& entry : mCharacteristicLists)
        kinds.push_back(entry.first);
    return kinds;
}

void PresetSavePopup::Prepare(const PresetDataId& id, SavePopupListener* listener, int part)
{
    mListener = listener;
    // Kept whole: BuildPresetId starts from it, and Save compares against its factory flag.
    mIdentity = id;
    // A copy saved from a playlist is a preset of its own.
    mIdentity.mPlaylistPreset = 0;
    const bool soundDesign = IsSoundDesignMode();
    const bool packField = mPackBox != nullptr || mPackSelector != nullptr;
    // Without a pack field the controller is not asked, which leads to the branch that keeps the
    // caller's pack.
    PresetBrowserController* controller = packField ? GetController() : nullptr;
    if (controller != nullptr)
    {
        // The box offers a pack the user may write; another one is typed.
        const std::vector<std::string> packs = controller->GetPackNames(soundDesign ? 2 : 1);
        const bool known = std::find(packs.begin(), packs.end(), id.mPackName) != packs.end();
        // A listed pack such as "Pads" stays. An unlisted one, or "Factory" itself, becomes
        // "Factory" in sound design mode and the default pack otherwise.
        mPackText = known && id.mPackName != "Factory" ? id.mPackName
                    : soundDesign                      ? "Factory"
                                                       : kDefaultPack;
    }
    else
        // Without a pack box (or an index) the caller's pack is kept, a
        // factory one only where factory presets are written.
        mPackText = !id.mPackName.empty() && (soundDesign || LowerCase(id.mPackName) != "factory")
                        ? id.mPackName
                    : soundDesign ? "Factory"
                                  : kDefaultPack;
    // Parts count from 1 and labels from 0, so part 2 asks for label 1. Part 0 stands for no
    // single part and has no label.
    const std::string partName =
        part > 0 ? PresetPopupMenu::GetPartLabel(part - 1, id.mInstrumentId) : std::string();
    // A labelled part wins over the other titles; a part above 0 whose label is empty gets the
    // plain "Save As".
    if (!partName.empty())
        mTitleText = "Save As (" + partName + ")";
    else if (part == 0 && id.mInstrumentId == 60 && id.mMode != 0)
        mTitleText = "Save As Brimsel Preset";
    else
        mTitleText = "Save As";
    // A sound designer's save is a factory preset's: the dialog says so.
    if (soundDesign)
        mTitleText += " into Factory";
    if (mTitle != nullptr)
        mTitle->SetText(mTitleText);
    if (mAuthorBox != nullptr)
        mAuthorBox->SetText(id.mSoundDesigner);
    if (packField)
        SetPackText(mPackText);
    SetTypeText(id.mSubtype);
    // The type the subtype was chosen under; an earlier opening's stays out.
    if (mTypeSelector != nullptr)
        mTypeSelector->SetSelectedType(id.mType, id.mType);
    if (mCommentBox != nullptr)
        mCommentBox->SetText(id.mComment);
    if (mNameBox != nullptr)
    {
        mNameBox->SetText(id.mName);
        mNameBox->SetEditMode(true);
    }
    if (!mCharacteristicLists.empty())
    {
        // Without an index the lists keep what they offered.
        std::map<std::string, std::vector<std::string>> known;
        if (PresetBrowserController* index = GetController())
            index->GetCharacteristicsByType(known);
        // Flattened over the kinds: each list below is given the same set of names, whatever kind
        // a name was stored under.
        const std::vector<std::string> selected = FlattenNameLists(id.mCharacteristics);
        // A kind the index does not know is passed over, so its list keeps both its items and its
        // selection.
        for (const auto& [kind, list] : mCharacteristicLists)
            if (const auto found = known.find(kind); found != known.end())
            {
                list->SetItems(found->second, mEditableCharacteristics);
                list->SetSelectedNames(selected);
            }
    }
}

void PresetSavePopup::ForgetListener(const SavePopupListener* listener)
{
    // Compared first, so that a listener which has since been replaced through Prepare does not
    // remove its successor.
    if (mListener == listener)
        mListener = nullptr;
}

PresetDataId PresetSavePopup::BuildPresetId() const
{
    // What has no field in the dialog, such as the instrument and the mode, carries over from the
    // preset being saved.
    PresetDataId id = mIdentity;
    const bool soundDesign = IsSoundDesignMode();
    id.mName = WithoutTrailingSpaces(FieldText(mNameBox, mIdentity.mName));
    id.mSoundDesigner = WithoutTrailingSpaces(FieldText(mAuthorBox, mIdentity.mSoundDesigner));
    id.mPackName = WithoutTrailingSpaces(PackText());
    // Save turns a blank pack away beforehand. The answers to the overwrite question build the
    // identity without those checks, and this keeps its pack name filled.
    if (id.mPackName.empty())
        id.mPackName = kDefaultPack;
    if (mTypeBox != nullptr || mTypeSelector != nullptr)
    {
        id.mSubtype = WithoutTrailingSpaces(TypeText());
        id.mType = mTypeSelector != nullptr ? mTypeSelector->GetSelectedType() : std::string();
        // The type the user chose under comes first. Without one the subtype's name decides, and a
        // subtype that belongs to no known type is filed under "Custom".
        if (id.mType.empty())
        {
            const std::optional<std::string> type = GetTypeOfSubtype(id.mSubtype);
            id.mType = type.value_or("Custom");
            if (type && mTypeSelector != nullptr)
                mTypeSelector->SetSelectedType(*type, *type);
        }
    }
    // With lists, their selections replace the old characteristics entirely, including kinds that
    // have no list. Without any list the kept ones stay.
    if (!mCharacteristicLists.empty())
    {
        id.mCharacteristics.clear();
        for (const auto& [kind, list] : mCharacteristicLists)
            id.mCharacteristics[kind] = list->GetSelectedNames();
    }
    id.mComment = FieldText(mCommentBox, mIdentity.mComment);
    // Milliseconds cut to whole seconds: 1999 ms counts as 1.
    id.mTimeLastSave = static_cast<uint64_t>(juce::Time::currentTimeMillis() / 1000);
    id.mIsFactory = soundDesign;
    // A user copy of a factory preset records the pack and name it was made from. In the other
    // cases these two stay as they came with the kept identity.
    if (!soundDesign && mIdentity.mIsFactory)
    {
        id.mOriginalPackName = mIdentity.mPackName;
        id.mOriginalPresetName = mIdentity.mName;
    }
    if (soundDesign)
        GetLogger().Log("preset", CLog::Notice, "Sound Design Mode : save into Factory");
    return id;
}

void PresetSavePopup::ShowMessage(const std::string& first, const std::string& title,
                                  const std::string& second)
{
    // Without a popup the reason goes to the log, so a refused save still leaves a trace.
    if (mMessagePopup == nullptr)
    {
        GetLogger().Log("gui", CLog::Warning, "PresetSavePopup [ Save ] ", title, ": ", first, second);
        return;
    }
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(first + second);
    mMessagePopup->Show({});
}

void PresetSavePopup::AskOverwrite(const std::string& title, const std::string& message)
{
    // The dialog makes room for the question; CancelOverwrite shows it again.
    Hide({});
    // Nobody can answer without a popup, so nothing is overwritten.
    if (mMessagePopup == nullptr)
        return;
    // The question may outlive the dialog. Once the dialog is gone, both answers do nothing and
    // return true.
    const juce::Component::SafePointer<PresetSavePopup> self(this);
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(message);
    mMessagePopup->SetButton(
        0, "Ok", [self] { return self == nullptr || self->ConfirmOverwrite(); }, true, true);
    mMessagePopup->SetButton(
        1, "Cancel", [self] { return self == nullptr || self->CancelOverwrite(); }, true, true);
    mMessagePopup->Show({});
}

std::string PresetSavePopup::FindListedPreset(const PresetDataId& id) const
{
    PresetBrowserController* controller = GetController();
    // Empty means that the index lists no such preset, or that there is no index to ask.
    return controller != nullptr ? controller->GetPresetFilePath(id, true) : std::string();
}

bool PresetSavePopup::Save()
{
    // A box still being edited is committed first, so that the checks below judge what the user
    // has typed.
    for (TextBox* box : {mNameBox, mAuthorBox, mPackBox, mTypeBox, mCommentBox})
        if (box != nullptr && box->IsEditing())
            box->CommitText();
    const bool soundDesign = IsSoundDesignMode();
    const std::string name = TrimmedPresetName(FieldText(mNameBox, mIdentity.mName));
    // The trimmed name goes back into the box because BuildPresetId reads the box again; otherwise
    // the checked name and the saved one could differ.
    if (mNameBox != nullptr)
        mNameBox->SetText(name);
    if (IsBlank(name))
    {
        ShowMessage("Preset Name", kMissingTitle, kMandatory);
        if (mNameBox != nullptr)
            mNameBox->SetEditMode(true);
        return false;
    }
    // Checked where the box exists, as the user could not fill in an author without it.
    if (mAuthorBox != nullptr && IsBlank(mAuthorBox->GetValue()))
    {
        ShowMessage("Author", kMissingTitle, kMandatory);
        return false;
    }
    const std::string pack = TrimmedPresetName(PackText());
    // Written back for the same reason as the name: BuildPresetId takes the pack from PackText.
    SetPackText(pack);
    if (IsBlank(pack))
    {
        ShowMessage("Bank", kMissingTitle, kMandatory);
        return false;
    }
    if ((mTypeBox != nullptr || mTypeSelector != nullptr) && IsBlank(TypeText()))
    {
        ShowMessage("Type", kMissingTitle, kMandatory);
        return false;
    }
    // Letter case is ignored, so "FACTORY" is refused like "factory". In sound design mode the
    // name is allowed, since those saves go there.
    if (!soundDesign && LowerCase(pack) == "factory")
    {
        ShowMessage(pack, "Reserved bank name", " is a reserved bank name");
        return false;
    }
    // The same check as every other typed name, with or without an index.
    for (const auto& [text, kind] : {std::pair{pack, "bank"}, std::pair{name, "preset"}})
        if (const NameValidity code = ValidateItemName(text); code != NameValidity::Valid)
        {
            // The bank comes first in the pair, so when both names are invalid the message is
            // about the bank.
            ShowMessage(GetItemNameError(kind, code), "Action canceled", "");
            return false;
        }

    const PresetDataId id = BuildPresetId();
    const std::string listed = FindListedPreset(id);
    // Without an index the listed path is empty too, so an existing file of that name is then
    // refused as well.
    if (mPresetManager != nullptr && mPresetManager->PresetFileExists(id) && listed.empty())
    {
        // A file of that name in another letter case: replacing it would
        // leave two presets the index cannot tell apart.
        if (mMessagePopup != nullptr)
        {
            mMessagePopup->Reset();
            mMessagePopup->SetTitle("Overwriting (Case-Sensitive)");
            mMessagePopup->SetMessage(
                "You are trying to update to an existing preset.\nOperation not permitted.");
            mMessagePopup->SetButton(
                0, "Ok", [] { return true; }, true, true);
            mMessagePopup->Show({});
        }
        else
            GetLogger().Log("gui", CLog::Warning, "PresetSavePopup [ Save ] ",
                            "a preset of that name exists");
        return false;
    }
    // This case must come before the general question below, which would match it too and ask
    // without the warning about the factory preset.
    if (soundDesign && !mIdentity.mIsFactory && !listed.empty())
    {
        AskOverwrite(
            "Overwrite Factory file ?",
            "You are trying to save a modified USER preset under a FACTORY preset with the SAME PRESET "
            "and BANK name. This will erase the FACTORY preset. Are you sure you want to overwrite it ? "
            "This operation can not be reverted.");
        // False means not saved yet: ConfirmOverwrite finishes the save if the user agrees.
        return false;
    }
    if (!listed.empty())
    {
        std::string message = "The preset you chose already exists";
        if (soundDesign)
            message += std::string(" (") + (id.mIsFactory ? "FACTORY" : "USER") + ")";
        AskOverwrite("Overwrite existing file ?",
                     message +
                         ". Are you sure you want to overwrite it ? This operation can not be reverted.");
        return false;
    }
    // The listener's work could delete this dialog, so it is hidden afterwards only if it still
    // exists.
    const juce::Component::SafePointer<PresetSavePopup> self(this);
    if (mListener != nullptr)
        mListener->OnSaveValidated(id);
    if (self != nullptr)
        Hide({});
    return true;
}

bool PresetSavePopup::ConfirmOverwrite()
{
    // Built again: the save time is the moment of the answer.
    const PresetDataId id = BuildPresetId();
    // AskOverwrite has already hidden the dialog, so no Hide follows here.
    if (mListener != nullptr)
        mListener->OnSaveValidated(id);
    return true;
}

bool PresetSavePopup::CancelOverwrite()
{
    // Shown without another Prepare, so the boxes still hold what the user entered.
    Show({});
    GetLogger().Log("preset", CLog::Info, "save action canceled by the user to not overwrite another preset ",
                    PresetDataId::ToString(BuildPresetId()));
    return true;
}

void PresetSavePopup::Show(const std::string& reason)
{
    VTopLevelComponent::Show(reason);
    if (mNameBox != nullptr)
    {
        mNameBox->SetEditMode(true);
        // The proposed name is selected: what the user types replaces it.
        mNameBox->SelectAll();
    }
    // The showing itself takes the focus: the name box gets it a moment later.
    startTimer(kFocusDelayMs);
}

void PresetSavePopup::FocusNameEditor()
{
    // A JUCE timer repeats until it is stopped, and the focus is to be set once for each showing.
    stopTimer();
    if (mNameBox == nullptr)
        return;
    // Another of the popup's boxes the user has put the keyboard into
    // meanwhile (the type box after " + New", the comment) keeps it.
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    // The name box's own editor is excepted here because the test further down deals with it.
    if (focused != nullptr && isParentOf(focused) && dynamic_cast<juce::TextEditor*>(focused) != nullptr &&
        focused != &mNameBox->GetEditor())
        return;
    // Keys typed since the popup showed stay where they went, and a name
    // box already in the user's hands (a selection being dragged across it)
    // is left as it is; a box that lost the focus meanwhile gets it back
    // with its name selected.
    const bool typing = mNameBox->GetEditor().hasKeyboardFocus(true);
    if (typing && mNameBox->IsEditing())
        return;
    mNameBox->SetEditMode(true);
    mNameBox->FocusEditor();
    // The flag was read before FocusEditor took the keyboard, so a box that already had it keeps
    // its selection and caret.
    if (!typing)
        mNameBox->SelectAll();
}

void PresetSavePopup::timerCallback()
{
    DeclarativeUI::GuardGuiCallback("timerCallback", this, [&] { FocusNameEditor(); });
}

void PresetSavePopup::Hide(const std::string& reason)
{
    // A focus still pending would otherwise put the keyboard into a hidden dialog.
    stopTimer();
    // Hiding, like the listener call below, may run code that deletes the dialog, so the pointer
    // is tested after each.
    const juce::Component::SafePointer<PresetSavePopup> self(this);
    VTopLevelComponent::Hide(reason);
    if (self == nullptr)
        return;
    // Hidden first: the box then hands the focus to nothing on the way out.
    for (TextBox* box : {mNameBox, mAuthorBox, mPackBox, mTypeBox, mCommentBox})
        if (box != nullptr && box->IsEditing())
            box->SetEditMode(false);
    // Sent when the dialog hides for the overwrite question too, so it does not mean that the save
    // is over. On a direct save OnSaveValidated comes before it; after a confirmed overwrite it
    // comes later.
    if (mListener != nullptr)
        mListener->OnSavePopupClosed();
    if (self != nullptr)
        LockTypeText();
}

void PresetSavePopup::ComponentClicked(DeclarativeUI::SmartComponent* component,
                                       const juce::MouseEvent& event)
{
    DeclarativeUI::GuardGuiCallback("ComponentClicked", this,
                                    [&]
                                    {
                                        // The null tests keep a null component from matching a
                                        // button that was not loaded.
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
    // The component is tested for null first, since it would otherwise equal an optional box the
    // layout lacks and start a save. Return in the pack box does nothing here.
    DeclarativeUI::GuardGuiCallback(
        "TextReturnPressed", this,
        [&]
        {
            // Return in a selector's box only ends its edit.
            if (component != nullptr &&
                (component == mNameBox || component == mAuthorBox || component == mCommentBox))
                Save();
            else if (component != nullptr && component == mTypeBox)
                LockTypeText();
        });
}

void RegisterPresetSavePopupFactory(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // The registry files Create under this text, so a change must be matched wherever the dialog
    // is named.
    registry.Add("preset-save-popup", &PresetSavePopup::Create);
}

} // namespace Velkaro::JuceVelkaroLib
