/*
 * Shows one preset record in a panel and lets the user edit it: the loaded preset, or a merged
 * record when two or more rows are selected in the result list. Refresh chooses the source,
 * FillCurrentPreset or FillSeveralPresets builds mInfo, Display writes the record to the widgets,
 * and SetEditModeFromRule then enables or disables them from mInfo and the loaded preset. Setup
 * relies on an order: the constructor, UpdateAfterChildrenLoading for the panel's own widgets,
 * InitAfterAllGUILoaded for the popup and the characteristic sets, then InitAsynchronouslyAtTheEnd
 * for the first fill. Slots run through Guarded, which turns exceptions into a log entry and a
 * popup.
 */
#include "jucevelkarolib/src/presetbrowser/views/PresetInfoViewer.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "basictools/Log.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetIndexWriter.h"
#include "jucevelkarolib/src/presetbrowser/PresetTaxonomy.h"
#include "jucevelkarolib/src/presetbrowser/views/BrowserCombobox.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartFilledComponent.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"

namespace Velkaro::JuceVelkaroLib
{

namespace Names = PresetBrowserViewNames;
namespace UI = DeclarativeUI;

namespace
{

constexpr const char* kInfoViewerLogCategory = "gui";
using InfoViewerFields = PresetSelectionInfo;

// A null column value becomes an empty string, because std::string must not be built from a null
// pointer.
std::string InfoViewerText(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

// One row of the several-presets query, merged into the record in the
// order the fields are listed.
int InfoViewerMergeRow(void* context, int count, char** values, char**)
{
    // values[12] is read below, so a shorter row is skipped. The indexes follow the column order
    // of the SELECT in FillSeveralPresets: a column added or moved there has to be changed here
    // too.
    if (count < 13)
        return 0;
    auto& info = *static_cast<InfoViewerFields*>(context);
    info.mKeys.push_back(InfoViewerText(values[0]));
    info.MergeField(InfoViewerFields::kComment, InfoViewerText(values[1]));
    info.MergeField(InfoViewerFields::kName, InfoViewerText(values[2]));
    info.MergeField(InfoViewerFields::kPackKey, InfoViewerText(values[3]));
    info.MergeField(InfoViewerFields::kInstrumentId, InfoViewerText(values[4]));
    info.MergeField(InfoViewerFields::kSoundDesigner, InfoViewerText(values[5]));
    info.MergeField(InfoViewerFields::kTypeKey, InfoViewerText(values[6]));
    info.MergeField(InfoViewerFields::kType, InfoViewerText(values[7]));
    info.MergeField(InfoViewerFields::kPack, InfoViewerText(values[8]));
    info.MergeField(InfoViewerFields::kFavorite, InfoViewerText(values[9]));
    info.MergeField(InfoViewerFields::kFilePath, InfoViewerText(values[10]));
    info.MergeField(InfoViewerFields::kSubtypeKey, InfoViewerText(values[11]));
    // A preset without a subtype gets a name derived from its type: type "Bass" with a null
    // subtype merges as "Other Bass". Only the name is filled in; the subtype key merged above
    // stays empty.
    std::string subtype = InfoViewerText(values[12]);
    if (subtype.empty())
        subtype = "Other " + InfoViewerText(values[7]);
    info.MergeField(InfoViewerFields::kSubtype, subtype);
    return 0;
}

// Keeps the single column of each row: the last matching row wins.
int InfoViewerLastText(void* context, int count, char** values, char**)
{
    if (count >= 1)
        *static_cast<std::string*>(context) = InfoViewerText(values[0]);
    return 0;
}

// Builds the parameter list of an IN clause: 3 gives "?,?,?" and 0 gives an empty string. Only
// question marks enter the SQL text this way; the keys themselves are bound.
std::string InfoViewerPlaceholders(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += i == 0 ? "?" : ",?";
    return text;
}

// Compares with the six characters directly, so the result does not depend on the C locale as
// std::isspace does.
bool InfoViewerIsCSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

// Removes whitespace at both ends and keeps it inside. For " a b\n" begin stops at 1 and end at 4,
// which gives "a b". Text made only of whitespace moves begin up to end and gives an empty string.
std::string TrimPresetInfoText(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && InfoViewerIsCSpace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && InfoViewerIsCSpace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// Returns the fields that differed between the shown presets and are still empty in the edit,
// meaning that the user typed no common value for them. If name and pack differed and the edit
// holds only a pack, the result is the name alone. Instrument, favorite and file path are not in
// the table, so they are not reported even when they differ.
std::set<int32_t> EditDifferingFields(const PresetSelectionInfo& edit, const PresetSelectionInfo& shown)
{
    const std::pair<int32_t, const std::string*> fields[] = {
        {InfoViewerFields::kName, &edit.mName},
        {InfoViewerFields::kComment, &edit.mComment},
        {InfoViewerFields::kType, &edit.mType},
        {InfoViewerFields::kTypeKey, &edit.mTypeKey},
        {InfoViewerFields::kSubtype, &edit.mSubtype},
        {InfoViewerFields::kSubtypeKey, &edit.mSubtypeKey},
        {InfoViewerFields::kPack, &edit.mPack},
        {InfoViewerFields::kPackKey, &edit.mPackKey},
        {InfoViewerFields::kSoundDesigner, &edit.mSoundDesigner},
    };
    std::set<int32_t> differing;
    for (const auto& [index, value] : fields)
        if (shown.mDiffering.count(index) != 0 && value->empty())
            differing.insert(index);
    return differing;
}

// Needs a preset manager that already has a browser controller and throws otherwise. The panel
// registers itself as a listener of the manager, and the destructor undoes that.
PresetInfoViewer::PresetInfoViewer(const std::string& name, IPresetManager& presetManager)
    : UI::SmartComponent(name), UI::ISmartComponentListener(name + Names::kListenerSuffix),
      mPresetManager(&presetManager), mController(nullptr)
{
    // Checked before AddListener: a constructor that throws does not run its destructor, so a
    // registration made earlier would stay behind in the manager.
    if (!presetManager.HasPresetBrowserController())
        throw std::runtime_error(Names::kNoController);
    mController = &presetManager.GetPresetBrowserController();
    presetManager.AddListener(this);
    RegisterSignal(Names::kSaveSignal, UI::e_void_void, &mSaveSignal);
    RegisterSignal(Names::kSaveAsSignal, UI::e_void_void, &mSaveAsSignal);
    RegisterSignal(Names::kDisableEdit, UI::e_void_void, &mDisableEditSignal);
    RegisterSignal(Names::kShowHideFavorite, UI::e_void_int, &mShowHideFavoriteSignal);

    // Registers the slots that take a text and an int. The inner lambda captures slot and action
    // by value, because it outlives this call; the slot name must therefore be a string that stays
    // alive, as the Names constants do.
    const auto withName = [this](const char* slot, void (PresetInfoViewer::*action)(const std::string&, int))
    {
        RegisterSlot<void(const std::string&, int)>(slot, UI::e_void_string_int,
                                                    [this, slot, action](const std::string& text, int state) {
                                                        Guarded(slot, [&] { (this->*action)(text, state); });
                                                    });
    };
    RegisterSlot<void(int)>(Names::kSetPresetFavorite, UI::e_void_int,
                            [this](int value)
                            { Guarded(Names::kSetPresetFavorite, [&] { SetPresetFavorite(value); }); });
    withName(Names::kAddOrRemoveCharacteristicsView, &PresetInfoViewer::AddOrRemoveCharacteristicsView);
    withName(Names::kAddOrRemoveCharacteristicsSet, &PresetInfoViewer::AddOrRemoveCharacteristicsSet);
    withName(Names::kAddOrRemoveTagsView, &PresetInfoViewer::AddOrRemoveTagsView);
    withName(Names::kAddOrRemoveTagsSet, &PresetInfoViewer::AddOrRemoveTagsSet);
    RegisterSlot<void()>(Names::kUpdateInfo, UI::e_void_void,
                         [this] { Guarded(Names::kUpdateInfo, [&] { Refresh(); }); });
    RegisterSlot<void(const std::string&, int)>(Names::kComponentEvent, UI::e_void_string_int,
                                                [this](const std::string&, int)
                                                { Guarded(Names::kComponentEvent, [&] { Refresh(); }); });
    RegisterSlot<void()>(Names::kSaveChanges, UI::e_void_void,
                         [this] { Guarded(Names::kSaveChanges, [&] { SaveChanges(); }); });
    RegisterSlot<void(int)>(Names::kSavePreset, UI::e_void_int,
                            [this](int value) { Guarded(Names::kSavePreset, [&] { SavePreset(value); }); });
    RegisterSlot<void(int)>(Names::kDeletePreset, UI::e_void_int,
                            [this](int value)
                            { Guarded(Names::kDeletePreset, [&] { DeletePresets(value); }); });
    RegisterSlot<void()>(Names::kSaveAndLoadNextPreset, UI::e_void_void,
                         [this]
                         { Guarded(Names::kSaveAndLoadNextPreset, [&] { SaveAndLoadNextPreset(); }); });
}

PresetInfoViewer::~PresetInfoViewer()
{
    // The pointer is null once PresetManagerGone has run, and a manager that is already going away
    // must not be called.
    if (mPresetManager != nullptr)
        mPresetManager->RemoveListener(this);
}

// Builds the panel from its layout element. A missing preset manager throws here, before the
// constructor would need a reference to it. Characteristics count as editable unless the element
// says otherwise.
std::unique_ptr<UI::SmartComponent> PresetInfoViewer::Create(const Node* node, const std::string& name,
                                                             UI::SShared& shared)
{
    if (shared.mPresetManager == nullptr)
        throw std::runtime_error(Names::kNoController);
    auto viewer = std::make_unique<PresetInfoViewer>(name, *shared.mPresetManager);
    const UIBuilderUtils::ElementReader element(node, shared);
    viewer->mEditableCharacteristics = element.Bool(Names::kEditableCharacteristics, true);
    return viewer;
}

// ---- Children.

TextBox* PresetInfoViewer::SelectorBox(UI::SmartComponent* selector) const
{
    // Finds the text box behind a selector in three steps: the selector itself, the box of a combo
    // box, then the first direct child that is a text box. Deeper descendants are not searched,
    // and null is returned when nothing fits.
    if (selector == nullptr)
        return nullptr;
    if (auto* box = dynamic_cast<TextBox*>(selector))
        return box;
    if (auto* combobox = dynamic_cast<BrowserCombobox*>(selector))
        return combobox->GetTextBox();
    for (int i = 0; i < selector->getNumChildComponents(); ++i)
        if (auto* box = dynamic_cast<TextBox*>(selector->getChildComponent(i)))
            return box;
    return nullptr;
}

// Null when the type selector is a plain text box or has not been found yet. The type accessors
// below then fall back on the panel's own members.
BrowserCombobox* PresetInfoViewer::TypeCombobox() const
{
    return dynamic_cast<BrowserCombobox*>(mTypeSelector);
}

// The selected type lives in one place: in the combo box if there is one, otherwise in
// mSelectedType. Reading the member directly would miss what the combo box holds.
const std::string& PresetInfoViewer::GetSelectedType() const noexcept
{
    if (const BrowserCombobox* combobox = TypeCombobox())
        return combobox->GetSelectedType();
    return mSelectedType;
}

void PresetInfoViewer::SetSelectedType(const std::string& type)
{
    if (BrowserCombobox* combobox = TypeCombobox())
        combobox->SetSelectedType(type);
    else
        mSelectedType = type;
}

// Sets the selected and the previous type together, with the same choice between combo box and
// members as SetSelectedType, so that the pair stays in one place.
void PresetInfoViewer::SetSelectorTypes(const std::string& selected, const std::string& previous)
{
    if (BrowserCombobox* combobox = TypeCombobox())
    {
        combobox->SetSelectedType(selected);
        combobox->SetPreviousType(previous);
        return;
    }
    mSelectedType = selected;
    mPreviousType = previous;
}

// Finds a mandatory text box, limits its input and makes the panel its listener, so that the end
// of an edit arrives in TextEditEnded. Throws when the name is missing or belongs to another kind
// of component.
TextBox* PresetInfoViewer::SetupTextEditor(const std::string& name, int maxLength, bool withCommentCharacters)
{
    auto* box = dynamic_cast<TextBox*>(FindChild(name, true, 0));
    if (box == nullptr)
        throw std::runtime_error("Mandatory component " + name + " not found");
    box->SetInputRestrictions(maxLength, std::string(kNameCharacters) +
                                             (withCommentCharacters ? kCommentExtraCharacters : ""));
    // The panel's boxes stay open beside the result list: editing one must
    // not pull the keyboard away from the list, nor hand it back to the box.
    box->SetFocusFollowsEdit(false);
    box->SetCommitNotification(true);
    box->SetEditable(true);
    box->AddListener(this);
    return box;
}

UI::SmartComponent* PresetInfoViewer::SetupSelector(const std::string& name, int maxLength,
                                                    const std::string& allowedCharacters)
{
    // The selector is a combo box whose typed names go through its text
    // box; a text box alone serves as well.
    UI::SmartComponent* selector = FindChild(name, true, 0);
    TextBox* box = SelectorBox(selector);
    if (selector == nullptr || box == nullptr)
        throw std::runtime_error("Mandatory component " + name + " not found");
    selector->AddListener(this);
    // A combo box passes its box's end of edit on: hearing the box as well
    // would save twice.
    if (box != selector && dynamic_cast<BrowserCombobox*>(selector) == nullptr)
        box->AddListener(this);
    // The limits apply to the inner text box, while the enabled state below is set on the whole
    // selector. It starts disabled and stays so until UpdateEditState finds the selection
    // editable.
    box->SetInputRestrictions(maxLength, allowedCharacters);
    selector->setEnabled(false);
    return selector;
}

// Finds the panel's own widgets once its children exist. The characteristics view, the three text
// boxes, both selectors and the favorite button are mandatory and throw when absent. The tags
// view, the tags set and the playlist title may be missing, so their pointers have to be tested
// before use.
void PresetInfoViewer::UpdateAfterChildrenLoading()
{
    mCharacteristicsView =
        dynamic_cast<SmartFilledComponent*>(FindChild(Names::kCharacteristicsView, true, 0));
    if (mCharacteristicsView == nullptr)
        throw std::runtime_error("Mandatory component preset_viewer_characteristics for the characteristics "
                                 "not found");
    mTagsView = dynamic_cast<SmartFilledComponent*>(FindChild(Names::kTagsView, true, 0));
    if (mTagsView == nullptr)
        LogNotice(kInfoViewerLogCategory,
                  "Component preset_viewer_tags not found. Tags will not be displayed.");
    mTagsSet = dynamic_cast<SmartFilledComponent*>(FindChild(Names::kTagsSet, true, 0));
    if (mTagsSet == nullptr)
        LogNotice(kInfoViewerLogCategory, "Component Tags Set not found. Tags will not be displayed.");
    mCommentsEditor = SetupTextEditor(Names::kCommentsEditor, 250, true);
    mNameEditor = SetupTextEditor(Names::kNameEditor, 32, false);
    mSoundDesignerEditor = SetupTextEditor(Names::kSoundDesignerEditor, 21, false);
    // A type name may use the extra comment characters, whereas the pack name below is held to the
    // plain name characters.
    mTypeSelector =
        SetupSelector(Names::kTypeSelector, 20, std::string(kNameCharacters) + kCommentExtraCharacters);
    mPackSelector = SetupSelector(Names::kPackSelector, 22, kNameCharacters);
    mFavoriteButton = dynamic_cast<Button*>(FindChild(Names::kFavoriteSelector, true, 0));
    if (mFavoriteButton == nullptr)
        throw std::runtime_error(
            "Mandatory component Preset Favorite Selector for the favorite button not found");
    mFavoriteButton->setEnabled(true);
    if (mTagsSet != nullptr)
        mTagsSet->SetItemTextLimits(16, kNameCharacters);
    mPlaylistTitle = FindChild(Names::kPlaylistTitle, true, 0);
}

// Finds what is looked up from the root view rather than under this panel: the message popup and
// the three characteristic sets. It throws if one of them is missing.
void PresetInfoViewer::InitAfterAllGUILoaded(juce::Component* rootView)
{
    auto* root = dynamic_cast<UI::SmartComponent*>(rootView);
    mMessagePopup = root != nullptr
                        ? dynamic_cast<MessagePopup*>(root->FindChild(Names::kMessagePopup, true, 0))
                        : nullptr;
    // A root of another component type leaves the popup null and throws here, which is why the
    // loop below can use root without testing it.
    if (mMessagePopup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + Names::kMessagePopup + " not found");
    // Emptied first so that a second call rebuilds the list instead of adding each set twice.
    mCharacteristicSets.clear();
    const std::pair<const char*, const char*> sets[] = {{"Styles", Names::kStylesSet},
                                                        {"Genres", Names::kGenresSet},
                                                        {"Characteristics", Names::kCharacteristicsSet}};
    for (const auto& [type, child] : sets)
    {
        auto* set = dynamic_cast<SmartFilledComponent*>(root->FindChild(child, true, 0));
        if (set == nullptr)
            throw std::runtime_error(std::string("Mandatory component ") + child +
                                     " for the characteristics not found");
        set->SetItemTextLimits(16, kNameCharacters);
        mCharacteristicSets.emplace_back(type, set);
    }
}

void PresetInfoViewer::InitAsynchronouslyAtTheEnd()
{
    Guarded("InitAsynchronouslyAtTheEnd",
            [&]
            {
                // Refresh returns early when there is no preset browser, so the edit state is
                // applied separately to give the widgets a defined state in that case as well.
                Refresh();
                UpdateEditState();
            });
}

// ---- Helpers.

PresetBrowserController& PresetInfoViewer::RequireController() const
{
    // Asks the manager anew on each call instead of relying on mController, and throws when the
    // manager is gone or has no controller. Called inside Guarded, the exception becomes a message
    // to the user.
    if (mPresetManager == nullptr || !mPresetManager->HasPresetBrowserController())
        throw std::runtime_error(Names::kNoController);
    return mPresetManager->GetPresetBrowserController();
}

// Searches the component tree under the preset browser and returns the first result list, or null
// without a controller, a browser or a list.
PresetBrowserResultList* PresetInfoViewer::FindResultList() const
{
    if (mController == nullptr || mController->GetPresetBrowser() == nullptr)
        return nullptr;
    std::vector<juce::Component*> pending{mController->GetPresetBrowser()};
    while (!pending.empty())
    {
        juce::Component* component = pending.back();
        pending.pop_back();
        if (auto* list = dynamic_cast<PresetBrowserResultList*>(component))
            return list;
        // Children are pushed from last to first, so the first child is popped first and the tree
        // is walked in its natural order, each parent before its children.
        for (int i = component->getNumChildComponents() - 1; i >= 0; --i)
            pending.push_back(component->getChildComponent(i));
    }
    return nullptr;
}

// Gives 0 when no list is found, so callers treat a missing list like an empty selection.
int PresetInfoViewer::SelectedRowCount() const
{
    const PresetBrowserResultList* list = FindResultList();
    return list != nullptr ? static_cast<int>(list->GetSelection().size()) : 0;
}

// Bundles the controller and manager with the keys and characteristics held in mInfo at the time
// of the call.
PresetInfoLookup PresetInfoViewer::MakeLookup() const
{
    PresetInfoLookup lookup;
    lookup.mController = mController;
    lookup.mPresetManager = mPresetManager;
    lookup.mPresetKeys = mInfo.mKeys;
    lookup.mCharacteristics = mInfo.mCharacteristics;
    return lookup;
}

// Must run on the message thread, as it changes components. Without a popup the message is dropped
// silently.
void PresetInfoViewer::ShowPopup(const std::string& title, const std::string& message)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(message);
    mMessagePopup->SetButton(
        0, "Ok", [] { return true; }, true, true);
    mMessagePopup->setVisible(true);
}

void PresetInfoViewer::ShowPopupLater(const std::string& title, const std::string& message)
{
    // The failure may come from a button of the popup itself, which hides
    // once its callback returns: the message is shown after that.
    SafePointer<PresetInfoViewer> self(this);
    juce::MessageManager::callAsync(
        [self, title, message]
        {
            // The safe pointer turns null when the panel is deleted before the queued call runs.
            // Title and message are captured by value because the caller's strings are gone by
            // then.
            if (self != nullptr)
                self->ShowPopup(title, message);
        });
}

void PresetInfoViewer::Guarded(const char* what, const std::function<void()>& work)
{
    // Slots, listener calls and keys come from the toolkit: an exception
    // must end here, not in the host's event loop. A refused operation is
    // told to the user; anything else is only logged.
    DeclarativeUI::GuardGuiCallback(what, nullptr,
                                    [&]
                                    {
                                        try
                                        {
                                            // Runs at once, within this call, so the callers'
                                            // lambdas may capture their locals by reference.
                                            work();
                                        }
                                        catch (const std::exception& error)
                                        {
                                            LogError(kInfoViewerLogCategory,
                                                     std::string("PresetInfoViewer ") + what + ": " +
                                                         error.what());
                                            // The text of the exception is what the user reads, so
                                            // messages thrown by guarded work should make sense
                                            // outside the code. Exceptions not derived from
                                            // std::exception skip this handler and reach
                                            // GuardGuiCallback.
                                            ShowPopupLater("Operation canceled", error.what());
                                        }
                                    });
}

// True when the panel or a component at any depth below it has the keyboard focus.
bool PresetInfoViewer::HasFocusInside() const
{
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && (focused == this || isParentOf(focused));
}

// Moves the focus only when it is inside the panel, so ending an edit does not take the keyboard
// from some other part of the interface.
void PresetInfoViewer::GiveFocusToResultList()
{
    if (!HasFocusInside())
        return;
    // JUCE expects a component to be showing when it grabs the focus, hence the isShowing test.
    if (PresetBrowserResultList* list = FindResultList(); list != nullptr && list->isShowing())
        list->grabKeyboardFocus();
}

// ---- Edit permission and edit state.

bool PresetInfoViewer::IsSelectionEditable() const
{
    // Decides whether the fields may be changed. With two or more keys and a factory pack among
    // them, only sound design mode allows it. Otherwise the loaded preset decides: a user preset
    // is editable, a factory preset only in sound design mode or when mPlaylistPreset is not 0.
    const bool soundDesign = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
    if (mInfo.mKeys.size() >= 2 && mInfo.mFactory)
        return soundDesign;
    if (mController == nullptr || mController->GetPresetManager() == nullptr)
        return false;
    const PresetDataId& current = mController->GetPresetManager()->GetCurrentPreset().mId;
    return soundDesign || !current.mIsFactory || current.mPlaylistPreset != 0;
}

// Switches the widgets that share one rule and skips those not found. The name box is left out
// because UpdateEditState gives it a stricter condition.
void PresetInfoViewer::SetEditorsEnabled(bool enabled)
{
    for (juce::Component* widget :
         std::initializer_list<juce::Component*>{mCommentsEditor, mTypeSelector, mPackSelector,
                                                 mCharacteristicsView, mTagsView, mSoundDesignerEditor})
        if (widget != nullptr)
            widget->setEnabled(enabled);
}

// Applies the edit rule to the widgets. It reads mInfo and the loaded preset, so both must be
// current before the call; before the name box has been found it does nothing.
void PresetInfoViewer::UpdateEditState()
{
    if (mPresetManager == nullptr || mNameEditor == nullptr)
        return;
    const PresetDataId& current = mPresetManager->GetCurrentPreset().mId;
    // A loaded preset whose mMode is not 0 is shown read-only whatever IsSelectionEditable says,
    // and its favorite control is signalled as hidden further down.
    const bool multi = current.mMode != 0;
    const bool editable = IsSelectionEditable() && !multi;
    if (editable)
    {
        // Puts back the normal limits, which PresetManagerChanged widens to 33 characters and "*".
        mNameEditor->SetInputRestrictions(32, kNameCharacters);
        // A name belongs to a single preset, so with several keys the box stays disabled although
        // the other fields can be edited together.
        mNameEditor->setEnabled(mInfo.mKeys.size() == 1);
        SetEditorsEnabled(true);
        ShowCharacteristics(true);
        ShowCharacteristicSets();
        ShowTags(true);
        ShowTagsSet();
    }
    else
    {
        mNameEditor->setEnabled(false);
        SetEditorsEnabled(false);
        ShowCharacteristics(false);
        ShowCharacteristicSets();
        ShowTags(false);
        ShowTagsSet();
        mDisableEditSignal();
    }
    mShowHideFavoriteSignal(multi ? 0 : 1);
    // Hides the box's container when there is no comment to read and none can be written. If the
    // container is the panel itself it is left alone, since hiding it would hide everything.
    if (mCommentsEditor != nullptr && mCommentsEditor->getParentComponent() != nullptr &&
        mCommentsEditor->getParentComponent() != this)
        mCommentsEditor->getParentComponent()->setVisible(editable || !current.mComment.empty());
    // Has to follow SetEditorsEnabled, which may just have enabled the pack selector: a preset
    // with mPlaylistPreset set keeps its pack even when its other fields are editable.
    if (current.mPlaylistPreset != 0 && mPackSelector != nullptr)
        mPackSelector->setEnabled(false);
}

// Brings mEditMode in line with IsSelectionEditable after a new record has been stored in mInfo.
void PresetInfoViewer::SetEditModeFromRule()
{
    const bool editable = IsSelectionEditable();
    if (editable != mEditMode)
    {
        mEditMode = editable;
        UpdateEditState();
    }
    // Needed even when the mode is unchanged, because the widgets also depend on the number of
    // keys and on the loaded preset's comment, mMode and mPlaylistPreset.
    UpdateEditState();
}

// ---- Display.

void PresetInfoViewer::Refresh()
{
    // Reloads the panel from the current selection. The controller is fetched again and stored,
    // since the fill methods below use mController without testing it.
    PresetBrowserController& controller = RequireController();
    mController = &controller;
    if (controller.GetPresetBrowser() == nullptr)
        return;
    PresetBrowserResultList* list = FindResultList();
    const std::vector<int> selection = list != nullptr ? list->GetSelection() : std::vector<int>();
    // Two or more rows are shown as a merged record. With one row or none the panel shows the
    // loaded preset, not the selected row.
    if (selection.size() >= 2)
    {
        // With no result rows the indexes cannot be turned into keys, so the previous mInfo is
        // displayed again.
        if (!controller.GetResultRows().empty())
            FillSeveralPresets(selection);
        Display(mInfo);
        SetEditModeFromRule();
        return;
    }
    FillCurrentPreset();
}

// Builds mInfo from the selected rows: row indexes become preset keys, one query merges the
// presets field by field, and a second one finds out whether a factory pack is involved.
void PresetInfoViewer::FillSeveralPresets(const std::vector<int>& selection)
{
    mInfo.Clear();
    const auto& rows = mController->GetResultRows();
    std::vector<Database::Value> keys;
    // Selection indexes outside the current rows are dropped, as the rows may be fewer than when
    // the selection was made. If none is left, mInfo stays cleared and the panel shows blanks.
    for (int row : selection)
        if (row >= 0 && static_cast<std::size_t>(row) < rows.size())
            keys.emplace_back(rows[static_cast<std::size_t>(row)].mKey);
    if (keys.empty())
        return;
    Database& database = mController->GetModel().GetDatabase();
    // LEFT JOINs keep presets that lack a type, subtype, designer or pack; their null columns
    // arrive as empty texts. mKeys is filled by the callback, so it holds only keys that exist in
    // the database.
    database.execute(
        "SELECT pi.key_id AS pID, pi.comment, pi.name AS pName, pack AS pack_id, i.key_id AS iName, sd.name "
        "AS "
        "sdName, pi.type_v2 AS type_id, t.name AS typeName, p.name AS pkName, pi.favorite AS pFav, "
        "pi.file_path "
        "AS pPath, pi.subtype_v2 AS subtype_id, st.name AS subtype_name FROM Preset_Id pi LEFT JOIN Types_V2 "
        "t "
        "ON t.key_id = pi.type_v2 LEFT JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 LEFT JOIN "
        "Instruments i "
        "ON i.key_id = pi.instrument_key LEFT JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer LEFT "
        "JOIN Packs p ON p.key_id = pi.pack WHERE pi.key_id IN (" +
            InfoViewerPlaceholders(keys.size()) + ")",
        keys, InfoViewerMergeRow, &mInfo);
    std::vector<std::string> factory;
    database.execute("SELECT factory FROM Packs WHERE key_id IN (SELECT DISTINCT pack FROM Preset_Id WHERE "
                     "key_id IN (" +
                         InfoViewerPlaceholders(keys.size()) + "))",
                     keys, CollectTexts, &factory);
    // One factory pack is enough: for packs with "0" and "1" the whole selection counts as
    // factory, and IsSelectionEditable then asks for sound design mode.
    mInfo.mFactory = std::find(factory.begin(), factory.end(), "1") != factory.end();
}

// Builds the record in a local variable from the loaded preset, looks up its database key, and
// only then replaces mInfo.
void PresetInfoViewer::FillCurrentPreset()
{
    const PresetDataId& current = mPresetManager->GetCurrentPreset().mId;
    const bool soundDesign = mPresetManager->IsSoundDesignMode();
    PresetSelectionInfo record;
    record.mName = current.mName;
    uint32_t instrument = current.mInstrumentId;
    // For these three instrument ids, with mMode 0, the instrument of the first part is used
    // instead: id 50 with mInstrumentPart1 7 gives 7. The result goes into the record and into the
    // key query below.
    if ((instrument == 1 || instrument == 50 || instrument == 60) && current.mMode == 0)
        instrument = current.mInstrumentPart1 != 0 ? current.mInstrumentPart1 : 0;
    record.mInstrumentId = std::to_string(instrument);

    // Without playlists no preset plays from one: the panel still shows the
    // loaded preset rather than failing.
    const PlaylistPresetEntry entry = mController->HasPlaylistController()
                                          ? mController->GetPlaylistController().GetCurrentPresetInfo()
                                          : PlaylistPresetEntry();
    // The playlist entry counts only if its name matches the loaded preset; otherwise its file
    // path would lead to the key of a different preset.
    if (!entry.mFilePath.empty() && entry.mName == current.mName)
    {
        record.mFilePath = entry.mFilePath;
        if (mPlaylistTitle != nullptr)
        {
            const auto [playlist, label] = GetPlaylistSelectionNames(mController->GetPlaylistController());
            mPlaylistTitle->SetText(playlist + ": " + (label.empty() ? std::string("No preset") : label));
            mPlaylistTitle->repaint();
        }
    }
    const PresetInfoLookup lookup = MakeLookup();
    record.mComment = current.mComment;
    record.mType = current.mType;
    record.mTypeKey = mController->GetTypeKeyId(current.mType);
    record.mSubtype = current.mSubtype;
    record.mSubtypeKey = lookup.GetSubtypeKeyId(current.mSubtype, current.mType);
    record.mPack = current.mPackName;
    record.mPackKey = lookup.GetPackKeyId(current.mPackName, soundDesign);
    record.mFavorite = current.mIsFavorite ? "1" : "0";
    record.mSoundDesigner = current.mSoundDesigner;
    record.mFactory = current.mIsFactory;
    record.mCharacteristics = current.mCharacteristics;

    std::string key;
    Database& database = mController->GetModel().GetDatabase();
    // With a file path, which only a matching playlist entry supplies, path and name identify the
    // preset. Otherwise pack, name, factory flag and browser visibility do, and the instrument may
    // match the preset or either of its parts, so it is bound three times. The values must stay in
    // the order of the question marks.
    if (!record.mFilePath.empty())
        database.execute("SELECT key_id FROM Preset_Id WHERE file_path = ? AND name = ?",
                         {record.mFilePath, record.mName}, InfoViewerLastText, &key);
    else
        database.execute("SELECT pi.key_id FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack INNER "
                         "JOIN Instruments i "
                         "ON i.key_id = pi.instrument_key WHERE p.name = ? AND (pi.instrument_key = ? OR "
                         "pi.instrument_key_part1 = ? OR pi.instrument_key_part2 = ?) AND pi.name = ? AND "
                         "p.factory = ? AND "
                         "pi.hide_in_browser = ?",
                         {record.mPack, int64_t{instrument}, int64_t{instrument}, int64_t{instrument},
                          record.mName, std::string(current.mIsFactory ? "1" : "0"),
                          int64_t{current.mPlaylistPreset != 0 ? 1 : 0}},
                         InfoViewerLastText, &key);
    // Pushed even when no row matched, so a loaded preset gives exactly one key, possibly an empty
    // one. UpdateEditState relies on that count to enable the name box.
    record.mKeys.push_back(key);
    // Stored before SetEditModeFromRule, which reads the keys and the factory flag from mInfo.
    mInfo = record;
    Display(record);
    SetEditModeFromRule();
}

// Writes a record to the widgets without deciding what is editable; Refresh and FillCurrentPreset
// call SetEditModeFromRule afterwards. Widgets that were not found are skipped.
void PresetInfoViewer::Display(const PresetSelectionInfo& record)
{
    // The placeholder appears in boxes that are empty, so a blank field of a multiple selection
    // can be told from a blank field of a single preset.
    const std::string placeholder = record.mKeys.size() >= 2 ? PresetInfoFields::kMultipleSelection : "";
    for (TextBox* box : {mNameEditor, mSoundDesignerEditor, mCommentsEditor, SelectorBox(mTypeSelector),
                         SelectorBox(mPackSelector)})
        if (box != nullptr)
            box->SetEmptyText(placeholder);
    if (mNameEditor != nullptr)
    {
        mNameEditor->SetText(record.mName);
        mNameEditor->resized();
        mNameEditor->repaint();
    }
    if (mSoundDesignerEditor != nullptr)
        mSoundDesignerEditor->SetText(record.mSoundDesigner);
    if (mCommentsEditor != nullptr)
        mCommentsEditor->SetText(record.mComment);
    ShowCharacteristics(false);
    if (TextBox* box = SelectorBox(mTypeSelector))
    {
        // Type and subtype share one box, so a difference in either clears it. "Bass" with "Sub"
        // and "Bass" with "Pluck" agree on the type but still give an empty box and no selected
        // type.
        const auto& differing = record.mDiffering;
        if (differing.count(PresetInfoFields::kTypeKey) != 0 ||
            differing.count(PresetInfoFields::kSubtypeKey) != 0)
        {
            box->SetText("");
            SetSelectorTypes("", "");
        }
        else
        {
            // The subtype is the more precise name and is preferred; the type is shown only when
            // there is no subtype.
            box->SetText(!record.mSubtype.empty() ? record.mSubtype : record.mType);
            SetSelectorTypes(record.mType, record.mType);
        }
    }
    if (TextBox* box = SelectorBox(mPackSelector))
        box->SetText(record.mDiffering.count(PresetInfoFields::kPackKey) != 0 ? std::string() : record.mPack);
    if (mFavoriteButton != nullptr)
        mFavoriteButton->SetToggleState(record.mFavorite == "1");
}

// ---- Listeners and keys.

void PresetInfoViewer::TextEditEnded(UI::SmartComponent*, bool validated)
{
    // Saves when the edit was confirmed. A cancelled edit saves nothing and only returns the
    // keyboard to the result list. The sender is ignored, as SaveChanges does not need to know
    // which field ended.
    Guarded("TextEditEnded",
            [&]
            {
                // Called for its check alone: it throws when the manager or controller is gone,
                // before mController is used.
                RequireController();
                if (mController->GetPresetBrowser() == nullptr)
                    return;
                if (validated)
                    SaveChanges();
                else
                    GiveFocusToResultList();
            });
}

// Updates the name box with the loaded preset's name and its modified marker, without a full
// Refresh. With two or more rows selected it does nothing, so the merged record stays on display.
void PresetInfoViewer::PresetManagerChanged()
{
    if (mNameEditor == nullptr || mPresetManager == nullptr || SelectedRowCount() >= 2)
        return;
    // One character more than the usual 32, and "*" allowed, so that a name of full length still
    // fits with a "*" after it.
    mNameEditor->SetInputRestrictions(33, std::string(kNameCharacters) + "*");
    mNameEditor->SetText(mPresetManager->GetCurrentPreset().mId.mName + mPresetManager->GetModifiedMarker());
    mNameEditor->repaint();
}

// Clears both pointers, since the controller was obtained from this manager. The destructor,
// RequireController and the null tests elsewhere then see that it is gone. Another manager's
// notice is ignored.
void PresetInfoViewer::PresetManagerGone(IPresetManager& manager)
{
    if (&manager == mPresetManager)
    {
        mPresetManager = nullptr;
        mController = nullptr;
    }
}

// Handles three lower-case shortcut keys, and only in sound design mode with the panel visible.
// False leaves the key to other components.
bool PresetInfoViewer::keyPressed(const juce::KeyPress& key)
{
    if (mPresetManager == nullptr || !mPresetManager->IsSoundDesignMode() || !isVisible() ||
        mController == nullptr)
        return false;
    const juce::juce_wchar character = key.getTextCharacter();
    if (character != 'd' && character != 'z' && character != 'q')
        return false;
    Guarded("keyPressed",
            [&]
            {
                if (character == 'd')
                    mController->SelectPresetWithTimeout(1, false);
                else if (character == 'z')
                {
                    // Saving comes first, while the fields still hold the edit; the edit state is
                    // reset after that.
                    SaveChanges();
                    if (mEditMode || IsSelectionEditable())
                    {
                        mEditMode = false;
                        UpdateEditState();
                    }
                }
                else
                {
                    // Applies the edit rule again if it has changed, then ends editing in the pack
                    // box.
                    const bool editable = IsSelectionEditable();
                    if (editable != mEditMode)
                    {
                        mEditMode = editable;
                        UpdateEditState();
                    }
                    if (TextBox* box = SelectorBox(mPackSelector))
                        box->SetEditMode(false);
                }
            });
    // The key counts as used even if the work failed, because Guarded has already reported the
    // error.
    return true;
}

} // namespace Velkaro::JuceVelkaroLib
