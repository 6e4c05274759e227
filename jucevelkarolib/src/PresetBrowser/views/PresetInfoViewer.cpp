/*
 * Shows the details of the loaded preset, or of several selected result rows, and writes the
 * user's edits back to the preset index. Refresh drives the display: it fills mInfo in one of two
 * ways, hands it to Display and then settles which widgets are enabled. SaveChanges goes the other
 * way: it reads the widgets into a second record, compares that with mInfo and passes both to the
 * controller. mInfo is the shared state, and saving, deletion, favourites and the edit permission
 * work on its keys. UpdateAfterChildrenLoading and InitAfterAllGUILoaded find the widgets, the
 * popup and the characteristic sets that the rest relies on. Slots, ended text edits and key
 * presses run through Guarded, which keeps exceptions out of the toolkit.
 */
#include "jucevelkarolib/src/PresetBrowser/views/PresetInfoViewer.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "basictools/Log.h"
#include "jucevelkarolib/src/DeclarativeUI/GuiCallbackGuard.h"
#include "jucevelkarolib/src/DeclarativeUI/SShared.h"
#include "jucevelkarolib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelkarolib/src/PresetBrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/PresetBrowser/PacksController.h"
#include "jucevelkarolib/src/PresetBrowser/PlaylistController.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/PresetBrowser/PresetIndexWriter.h"
#include "jucevelkarolib/src/PresetBrowser/PresetTaxonomy.h"
#include "jucevelkarolib/src/PresetBrowser/views/BrowserCombobox.h"
#include "jucevelkarolib/src/PresetBrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/PresetBrowser/views/PresetBrowserViewNames.h"
#include "jucevelkarolib/src/PresetBrowser/views/SmartFilledComponent.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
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

// Turns a key held as text into a number, with 0 meaning "no usable key"; callers skip keys that
// are not above 0. "42" gives 42, while "", "-3" and "4a" give 0. At most 18 digits are accepted,
// because any such number fits in int64_t and std::stoll then cannot throw out_of_range.
int64_t InfoViewerKeyNumber(const std::string& text)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoll(text);
}

// A column without a value arrives as a null pointer, and building a std::string from null is
// undefined behaviour, so null becomes empty text here.
std::string InfoViewerText(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

// One row of the several-presets query, merged into the record in the
// order the fields are listed.
int InfoViewerMergeRow(void* context, int count, char** values, char**)
{
    // The highest column read below is values[12], so a row with fewer than 13 columns is left out
    // rather than read past its end.
    if (count < 13)
        return 0;
    auto& info = *static_cast<InfoViewerFields*>(context);
    // The keys pile up in the order of the rows. That order matters later: SaveCharacteristics and
    // SaveTags pass the index of a key in this list to the lookup.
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
    std::string subtype = InfoViewerText(values[12]);
    // A preset without a subtype is shown under a made-up one: with type name "Bass" and no
    // subtype the merged text is "Other Bass".
    if (subtype.empty())
        subtype = "Other " + InfoViewerText(values[7]);
    info.MergeField(InfoViewerFields::kSubtype, subtype);
    return 0;
}

// Keeps the single column of each row: the last matching row wins.
int InfoViewerLastText(void* context, int count, char** values, char**)
{
    // When the query yields no row this is not called at all, so the caller's string keeps its
    // starting value. FillCurrentPreset starts with an empty one and so gets an empty key.
    if (count >= 1)
        *static_cast<std::string*>(context) = InfoViewerText(values[0]);
    return 0;
}

// Builds the list of parameter marks for an SQL IN clause, so that keys are bound and not pasted
// into the statement: 3 gives "?,?,?" and 0 gives an empty text.
std::string InfoViewerPlaceholders(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += i == 0 ? "?" : ",?";
    return text;
}

bool InfoViewerContains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Joins the names of all types into one list, ordered by type because the map is. A name that
// stands under two types appears twice.
std::vector<std::string> InfoViewerAllNames(const std::map<std::string, std::vector<std::string>>& byType)
{
    std::vector<std::string> names;
    for (const auto& entry : byType)
        names.insert(names.end(), entry.second.begin(), entry.second.end());
    return names;
}

// The pending change of name in a set's list: 1 selected, 0 unselected,
// -1 none.
int InfoViewerPendingState(const std::vector<std::pair<std::string, int>>& pending, const std::string& name)
{
    // The list is read to its end, so when a name has several pending changes the last one counts.
    int state = -1;
    for (const auto& [pendingName, selected] : pending)
        if (pendingName == name)
            state = selected != 0 ? 1 : 0;
    return state;
}

// The playlist of a row of the playlists' flat list (that of the nearest
// header at or above it) and the row's place in that playlist (-1 for a
// header); both -1 for a row outside the list.
std::pair<int32_t, int32_t> PlaylistPositionOfRow(const PlaylistController& playlists, int32_t row)
{
    const std::vector<PlaylistPresetEntry>& entries = playlists.GetEntries();
    if (row < 0 || static_cast<std::size_t>(row) >= entries.size())
        return {-1, -1};
    // Walks upward to the nearest header. With a header at row 0, presets at rows 1 and 2 and a
    // header at row 3, row 2 gives the playlist of row 0 and place 2 - 0 - 1 = 1, and row 3 gives
    // its own playlist and -1. If no header lies above the row, the loop runs out and both values
    // are -1.
    for (int32_t header = row; header >= 0; --header)
        if (entries[static_cast<std::size_t>(header)].mPlaceholder)
            return {entries[static_cast<std::size_t>(header)].mPlaylistIndex,
                    header == row ? -1 : row - header - 1};
    return {-1, -1};
}

// These are the six white-space characters of the "C" locale, written out so that the result does
// not depend on the locale in force.
bool InfoViewerIsCSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

// Cuts white space from both ends and leaves inner white space alone: "  Warm Pad \n" becomes
// "Warm Pad". For text made of white space only, the first loop brings begin up to end, the second
// does not run and the result is empty.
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

// Tells which fields must still count as "different from preset to preset" after an edit. A field
// stays so when the selected presets disagreed on it and the user left it empty. If three presets
// have different comments and the box is still blank, the comment is in the result; once text is
// typed it drops out, and the text is meant for all three.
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

// Ties the panel to its preset manager and registers the signals and slots by which the GUI
// reaches it. The controller check comes before AddListener, so a construction refused here leaves
// no listener registered with the manager.
PresetInfoViewer::PresetInfoViewer(const std::string& name, IPresetManager& presetManager)
    : UI::SmartComponent(name), UI::ISmartComponentListener(name + Names::kListenerSuffix),
      mPresetManager(&presetManager), mController(nullptr)
{
    if (!presetManager.HasPresetBrowserController())
        throw std::runtime_error(Names::kNoController);
    mController = &presetManager.GetPresetBrowserController();
    presetManager.AddListener(this);
    RegisterSignal(Names::kSaveSignal, UI::e_void_void, &mSaveSignal);
    RegisterSignal(Names::kSaveAsSignal, UI::e_void_void, &mSaveAsSignal);
    RegisterSignal(Names::kDisableEdit, UI::e_void_void, &mDisableEditSignal);
    RegisterSignal(Names::kShowHideFavorite, UI::e_void_int, &mShowHideFavoriteSignal);

    // Shared registration for the four slots that take a name and a state. The inner lambda copies
    // slot and action, because it is called long after this helper's own parameters are gone.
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
    // The name and state that come with the event are ignored: any component event simply rebuilds
    // the display.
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
    // PresetManagerGone clears the pointer when the manager goes first, so the listener is removed
    // only from a manager that still exists.
    if (mPresetManager != nullptr)
        mPresetManager->RemoveListener(this);
}

// Factory for the node that describes the panel. The node must not be null, since its attributes
// are read directly. The constructor takes the manager by reference, hence the null test before
// it.
std::unique_ptr<UI::SmartComponent> PresetInfoViewer::Create(const Node* node, const std::string& name,
                                                             UI::SShared& shared)
{
    if (shared.mPresetManager == nullptr)
        throw std::runtime_error(Names::kNoController);
    auto viewer = std::make_unique<PresetInfoViewer>(name, *shared.mPresetManager);
    const Node* style = UIBuilderUtils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                           shared.mStyles, shared.mTextConstants);
    // True is the default passed for this attribute. The flag decides whether
    // ShowCharacteristicSets appends the entry for adding a new name.
    viewer->mEditableCharacteristics = UIBuilderUtils::GetAttributeBool(
        Names::kEditableCharacteristics, node, style, true, shared.mNumericConstants);
    return viewer;
}

// ---- Children.

TextBox* PresetInfoViewer::SelectorBox(UI::SmartComponent* selector) const
{
    // Finds the text box behind a selector, trying the selector itself, then the box of a browser
    // combobox, then the first text box among the direct children. Deeper descendants are not
    // searched. The result may be null, also for a null selector, so callers test it.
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

// Null when the type selector is not a browser combobox. In that case the chosen type lives in
// mSelectedType and mPreviousType of this panel, and the three accessors below pick the right
// place.
BrowserCombobox* PresetInfoViewer::TypeCombobox() const
{
    return dynamic_cast<BrowserCombobox*>(mTypeSelector);
}

// The reference points either into the combobox or at this panel's own member, so copy the text
// before changing the selected type. SaveChanges does copy it, as it sets the types while it still
// uses the value.
const std::string& PresetInfoViewer::GetSelectedType() const noexcept
{
    if (const BrowserCombobox* combobox = TypeCombobox())
        return combobox->GetSelectedType();
    return mSelectedType;
}

// Changes the selected type alone; the previous type stays as it was. Use SetSelectorTypes when
// both have to move together.
void PresetInfoViewer::SetSelectedType(const std::string& type)
{
    if (BrowserCombobox* combobox = TypeCombobox())
        combobox->SetSelectedType(type);
    else
        mSelectedType = type;
}

// Sets the selected and the previous type as a pair, in the combobox if there is one and otherwise
// in this panel's members. Display passes the same type twice, or two empty texts when the
// selected presets disagree.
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

TextBox* PresetInfoViewer::SetupTextEditor(const std::string& name, int maxLength, bool withCommentCharacters)
{
    auto* box = dynamic_cast<TextBox*>(FindChild(name, true, 0));
    if (box == nullptr)
        throw std::runtime_error("Mandatory component " + name + " not found");
    // The second argument lists the characters that may be typed. For the name box this is not
    // final: PresetManagerChanged and UpdateEditState set other limits as the box switches between
    // showing and editing.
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
    // SelectorBox accepts null, so a missing selector and a selector without a text box both end
    // in the same exception below.
    TextBox* box = SelectorBox(selector);
    if (selector == nullptr || box == nullptr)
        throw std::runtime_error("Mandatory component " + name + " not found");
    selector->AddListener(this);
    // A combo box passes its box's end of edit on: hearing the box as well
    // would save twice.
    if (box != selector && dynamic_cast<BrowserCombobox*>(selector) == nullptr)
        box->AddListener(this);
    box->SetInputRestrictions(maxLength, allowedCharacters);
    // The selector starts disabled and is enabled by SetEditorsEnabled once UpdateEditState finds
    // the preset editable.
    selector->setEnabled(false);
    return selector;
}

// Looks up the widgets inside this panel and stores plain pointers to them. The characteristics
// view, the three text boxes, the two selectors and the favourite button are mandatory and end in
// an exception when missing. The tags view, the tags set and the playlist title may be absent,
// which is why the later methods test them for null.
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
    // The type box also accepts the extra comment characters, whereas the pack box below takes
    // name characters only.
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

// Finds the message popup and the three characteristic sets. The search starts at the root view
// and not at this panel, so they may sit anywhere in the window.
void PresetInfoViewer::InitAfterAllGUILoaded(juce::Component* rootView)
{
    auto* root = dynamic_cast<UI::SmartComponent*>(rootView);
    mMessagePopup = root != nullptr
                        ? dynamic_cast<MessagePopup*>(root->FindChild(Names::kMessagePopup, true, 0))
                        : nullptr;
    // This test also covers a root view that is not a SmartComponent: the popup is null then, so
    // root is known to be valid in the loop below.
    if (mMessagePopup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + Names::kMessagePopup + " not found");
    // Emptied first so that a second call does not list each set twice.
    mCharacteristicSets.clear();
    // The first text of each pair is the type under which the characteristics are stored.
    // ShowCharacteristicSets looks it up in the controller's map and SaveCharacteristics writes
    // links under it, so it must match those type names exactly.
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
                Refresh();
                // Refresh returns early while there is no preset browser and then leaves the
                // widgets' state alone. This call sets it in that case too.
                UpdateEditState();
            });
}

// ---- Helpers.

PresetBrowserController& PresetInfoViewer::RequireController() const
{
    // Throws when there is no controller, and under Guarded that becomes a popup. Methods that
    // should quietly do nothing test mController instead.
    if (mPresetManager == nullptr || !mPresetManager->HasPresetBrowserController())
        throw std::runtime_error(Names::kNoController);
    return mPresetManager->GetPresetBrowserController();
}

// Searches the browser's component tree depth first for the result list, with a vector as the
// stack. The tree is walked anew on each call, so no pointer can go stale when the list is
// rebuilt; the result is null while there is no browser or no list in it.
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
        // Children are pushed last to first so that they are popped first to last. With children A
        // and B, B is pushed, then A, and the whole of A is searched before B.
        for (int i = component->getNumChildComponents() - 1; i >= 0; --i)
            pending.push_back(component->getChildComponent(i));
    }
    return nullptr;
}

// Without a result list the count is 0, which the callers treat like a single preset: their tests
// are for 2 or more, or for less than 2.
int PresetInfoViewer::SelectedRowCount() const
{
    const PresetBrowserResultList* list = FindResultList();
    return list != nullptr ? static_cast<int>(list->GetSelection().size()) : 0;
}

// Builds a lookup for the presets in mInfo at this moment. Make a new one after mInfo has changed;
// an index given to its queries refers to the keys set here.
PresetInfoLookup PresetInfoViewer::MakeLookup() const
{
    PresetInfoLookup lookup;
    lookup.mController = mController;
    lookup.mPresetManager = mPresetManager;
    lookup.mPresetKeys = mInfo.mKeys;
    lookup.mCharacteristics = mInfo.mCharacteristics;
    return lookup;
}

// Shows a message with a single Ok button. The same popup also carries the delete question, so it
// is reset before it is filled. Before InitAfterAllGUILoaded has found the popup the message is
// dropped.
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
    // The texts are captured by value because the caller's strings are gone when the message loop
    // runs this. The panel may be gone too, in which case the safe pointer is null and nothing is
    // shown.
    juce::MessageManager::callAsync(
        [self, title, message]
        {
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
                                            // An exception ends in the handler below and the
                                            // caller of Guarded learns nothing of it. Code after a
                                            // Guarded call therefore runs whether or not the work
                                            // succeeded.
                                            work();
                                        }
                                        catch (const std::exception& error)
                                        {
                                            LogError(kInfoViewerLogCategory,
                                                     std::string("PresetInfoViewer ") + what + ": " +
                                                         error.what());
                                            ShowPopupLater("Operation canceled", error.what());
                                        }
                                    });
}

// True when the panel itself or any component nested in it has the keyboard focus.
bool PresetInfoViewer::HasFocusInside() const
{
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && (focused == this || isParentOf(focused));
}

// Hands the keyboard back to the list only if this panel holds it, so a save started elsewhere
// does not take the focus from another widget. The list must be showing, which JUCE requires for
// grabKeyboardFocus.
void PresetInfoViewer::GiveFocusToResultList()
{
    if (!HasFocusInside())
        return;
    if (PresetBrowserResultList* list = FindResultList(); list != nullptr && list->isShowing())
        list->grabKeyboardFocus();
}

// ---- Edit permission and edit state.

bool PresetInfoViewer::IsSelectionEditable() const
{
    // The rule has two parts. Several presets with at least one from a factory pack can be edited
    // in sound design mode only. In the other cases the loaded preset decides: it is editable in
    // sound design mode, when it is not a factory preset, or when it plays from a playlist. A
    // factory preset played from a playlist is thus editable, but the same preset loaded from the
    // browser is not.
    const bool soundDesign = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
    if (mInfo.mKeys.size() >= 2 && mInfo.mFactory)
        return soundDesign;
    if (mController == nullptr || mController->GetPresetManager() == nullptr)
        return false;
    const PresetDataId& current = mController->GetPresetManager()->GetCurrentPreset().mId;
    return soundDesign || !current.mIsFactory || current.mPlaylistPreset != 0;
}

void PresetInfoViewer::SetEditorsEnabled(bool enabled)
{
    // The list's element type is spelled out because the pointers have different classes and the
    // compiler could not deduce a common one. The name box is left out, since UpdateEditState
    // enables it by a stricter rule.
    for (juce::Component* widget :
         std::initializer_list<juce::Component*>{mCommentsEditor, mTypeSelector, mPackSelector,
                                                 mCharacteristicsView, mTagsView, mSoundDesignerEditor})
        if (widget != nullptr)
            widget->setEnabled(enabled);
}

// Brings the enabled state of the widgets and the contents of the characteristic and tag lists in
// line with the edit rule. The rule is evaluated here again, so the result follows mInfo and the
// loaded preset and not the value of mEditMode.
void PresetInfoViewer::UpdateEditState()
{
    if (mPresetManager == nullptr || mNameEditor == nullptr)
        return;
    const PresetDataId& current = mPresetManager->GetCurrentPreset().mId;
    // A loaded preset with a non-zero mMode is not editable here, whatever IsSelectionEditable
    // says.
    const bool multi = current.mMode != 0;
    const bool editable = IsSelectionEditable() && !multi;
    if (editable)
    {
        // Puts the limits back to a plain name of 32 characters, after PresetManagerChanged has
        // widened them to 33 with room for the star.
        mNameEditor->SetInputRestrictions(32, kNameCharacters);
        // Only one preset at a time can be renamed, so with two or more keys the name box stays
        // disabled while the other editors are open.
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
    // The box around the comment is hidden when the preset cannot be edited and has no comment to
    // read. The test against this keeps the whole panel from vanishing when the comment box sits
    // directly in it.
    if (mCommentsEditor != nullptr && mCommentsEditor->getParentComponent() != nullptr &&
        mCommentsEditor->getParentComponent() != this)
        mCommentsEditor->getParentComponent()->setVisible(editable || !current.mComment.empty());
    // A preset played from a playlist cannot change its pack here. This has to come after
    // SetEditorsEnabled, which would switch the selector on again.
    if (current.mPlaylistPreset != 0 && mPackSelector != nullptr)
        mPackSelector->setEnabled(false);
}

void PresetInfoViewer::SetEditModeFromRule()
{
    // The rule reads the keys and the factory flag of mInfo, so mInfo must hold the record being
    // shown before this is called. SavePreset later uses mEditMode to choose between saving the
    // edits and only sending the signal.
    const bool editable = IsSelectionEditable();
    if (editable != mEditMode)
    {
        mEditMode = editable;
        UpdateEditState();
    }
    UpdateEditState();
}

// ---- Display.

void PresetInfoViewer::Refresh()
{
    // Two or more selected rows are merged into one record; with fewer, the loaded preset is
    // shown. Without a preset browser nothing on display changes.
    PresetBrowserController& controller = RequireController();
    mController = &controller;
    if (controller.GetPresetBrowser() == nullptr)
        return;
    PresetBrowserResultList* list = FindResultList();
    const std::vector<int> selection = list != nullptr ? list->GetSelection() : std::vector<int>();
    if (selection.size() >= 2)
    {
        // While the result rows are empty the selection has nothing to refer to, so mInfo is kept
        // and shown again as it is.
        if (!controller.GetResultRows().empty())
            FillSeveralPresets(selection);
        Display(mInfo);
        SetEditModeFromRule();
        return;
    }
    FillCurrentPreset();
}

void PresetInfoViewer::FillSeveralPresets(const std::vector<int>& selection)
{
    // MergeField adds each row to what the record already holds, so values of an earlier selection
    // would otherwise mix with the new ones.
    mInfo.Clear();
    const auto& rows = mController->GetResultRows();
    std::vector<Database::Value> keys;
    // The selection holds row numbers and the rows may have changed since, so numbers outside the
    // present rows are dropped.
    for (int row : selection)
        if (row >= 0 && static_cast<std::size_t>(row) < rows.size())
            keys.emplace_back(rows[static_cast<std::size_t>(row)].mKey);
    // With no valid row the query would have an empty IN list. The record stays cleared and the
    // caller displays it blank.
    if (keys.empty())
        return;
    Database& database = mController->GetModel().GetDatabase();
    // The order of the 13 columns is fixed: InfoViewerMergeRow reads them by position, so a column
    // added or moved here must be moved there too. The left joins keep presets that have no type,
    // subtype, instrument, sound designer or pack, whose columns are then null.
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
    // One factory pack is enough to mark the whole selection. Presets from a user pack and a
    // factory pack give the values "0" and "1", and mFactory becomes true.
    mInfo.mFactory = InfoViewerContains(factory, "1");
}

void PresetInfoViewer::FillCurrentPreset()
{
    // The preset manager must exist here; Refresh has checked that through RequireController.
    const PresetDataId& current = mPresetManager->GetCurrentPreset().mId;
    const bool soundDesign = mPresetManager->IsSoundDesignMode();
    PresetSelectionInfo record;
    record.mName = current.mName;
    uint32_t instrument = current.mInstrumentId;
    // For the ids 1, 50 and 60, unless mMode is 1, the instrument of part 1 stands in. An id of 50
    // with part 1 set to 7 is recorded and searched as 7, and with no part 1 as 0.
    if ((instrument == 1 || instrument == 50 || instrument == 60) && current.mMode != 1)
        instrument = current.mInstrumentPart1 != 0 ? current.mInstrumentPart1 : 0;
    record.mInstrumentId = std::to_string(instrument);

    // Without playlists no preset plays from one: the panel still shows the
    // loaded preset rather than failing.
    const PlaylistCurrentPreset entry = mController->HasPlaylistController()
                                            ? mController->GetPlaylistController().GetCurrentPresetInfo()
                                            : PlaylistCurrentPreset();
    // The playlist entry counts only if its name is that of the loaded preset. Otherwise it
    // belongs to another preset, the file path stays empty and the key is searched by pack and
    // instrument below.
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
    // This lookup is built while mInfo still holds the previous record. It is used here only to
    // turn subtype and pack names into keys.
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
    // A file path with a name identifies a playlist entry directly. Without a path the preset is
    // found by pack, name, factory flag and instrument, where the instrument may match the
    // preset's own column or either of its two parts. The last condition separates rows hidden
    // from the browser, searched for playlist presets, from the visible ones.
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
    // The key is added even when no row was found, so the record has exactly one key and that key
    // may be empty. The name box then still works as for a single preset, while
    // InfoViewerKeyNumber turns the empty key into 0 and the link and delete steps skip it.
    record.mKeys.push_back(key);
    // mInfo must be replaced before the two calls below, because the characteristics shown and the
    // edit rule are both read from it and not from the local record.
    mInfo = record;
    Display(record);
    SetEditModeFromRule();
}

void PresetInfoViewer::Display(const PresetSelectionInfo& record)
{
    // Boxes left empty because the presets disagree show this text in place of a value. For a
    // single preset it is empty, which removes the text left by an earlier multiple selection.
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
    // Shown without the extra last element for now; UpdateEditState, which the callers run
    // afterwards, adds it if the preset is editable.
    ShowCharacteristics(false);
    if (TextBox* box = SelectorBox(mTypeSelector))
    {
        // The box shows the subtype if there is one and else the type, while the selector keeps
        // the type. For type "Bass" with subtype "Sub" the box reads "Sub" and both selector types
        // are "Bass". If the selected presets differ in either key, box and selector are emptied
        // together, so that a save does not read back one preset's type for all.
        const auto& differing = record.mDiffering;
        if (differing.count(PresetInfoFields::kTypeKey) != 0 ||
            differing.count(PresetInfoFields::kSubtypeKey) != 0)
        {
            box->SetText("");
            SetSelectorTypes("", "");
        }
        else
        {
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
    Guarded("TextEditEnded",
            [&]
            {
                RequireController();
                if (mController->GetPresetBrowser() == nullptr)
                    return;
                // A confirmed edit is saved, and SaveChanges returns the focus itself when it
                // completes. A cancelled edit only gives the keyboard back to the result list.
                if (validated)
                    SaveChanges();
                else
                    GiveFocusToResultList();
            });
}

void PresetInfoViewer::PresetManagerChanged()
{
    // With several rows selected the name box stands for all of them, so the loaded preset's name
    // must not be written into it.
    if (mNameEditor == nullptr || mPresetManager == nullptr || SelectedRowCount() >= 2)
        return;
    // The name is shown together with the manager's modified marker, so the limits grow to the 32
    // characters of a name plus one, and the star becomes a permitted character. SaveChanges
    // removes a trailing star before it uses the text.
    mNameEditor->SetInputRestrictions(33, std::string(kNameCharacters) + "*");
    mNameEditor->SetText(mPresetManager->GetCurrentPreset().mId.mName + mPresetManager->GetModifiedMarker());
    mNameEditor->repaint();
}

void PresetInfoViewer::PresetManagerGone(IPresetManager& manager)
{
    // The controller was obtained from this manager, so both pointers are dropped together. The
    // other methods treat null as having nothing to work on.
    if (&manager == mPresetManager)
    {
        mPresetManager = nullptr;
        mController = nullptr;
    }
}

bool PresetInfoViewer::keyPressed(const juce::KeyPress& key)
{
    // The shortcuts exist in sound design mode only. Returning false leaves the key for other
    // components to handle.
    if (mPresetManager == nullptr || !mPresetManager->IsSoundDesignMode() || !isVisible() ||
        mController == nullptr)
        return false;
    const juce::juce_wchar character = key.getTextCharacter();
    // Lower-case letters only: a capital D, Z or Q is not consumed.
    if (character != 'd' && character != 'z' && character != 'q')
        return false;
    Guarded("keyPressed",
            [&]
            {
                if (character == 'd')
                    mController->SelectPresetWithTimeout(1, false);
                else if (character == 'z')
                {
                    SaveChanges();
                    if (mEditMode || IsSelectionEditable())
                    {
                        mEditMode = false;
                        UpdateEditState();
                    }
                }
                else
                {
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
    // The key counts as handled even if the work above failed, since Guarded has already dealt
    // with the error.
    return true;
}

// ---- Saving.

bool PresetInfoViewer::SaveChanges()
{
    // Returns true only if everything was stored. The other exits are having nothing to save, a
    // refusal by the controller, and a save in which some part failed. The caller SavePreset sends
    // its signal only on true.
    if (mController == nullptr || mController->GetPresetBrowser() == nullptr || mInfo.mKeys.empty())
        return false;
    PresetBrowserController& controller = RequireController();
    const int selected = SelectedRowCount();
    TextBox* typeBox = SelectorBox(mTypeSelector);
    TextBox* packBox = SelectorBox(mPackSelector);
    // Text still being typed is committed first. Every value below is read from the boxes, and an
    // open edit would otherwise be missed.
    for (TextBox* box : {mNameEditor, typeBox, packBox, mSoundDesignerEditor, mCommentsEditor})
        if (box != nullptr && (box->IsEditing() || box->GetEditor().hasKeyboardFocus(true)))
        {
            box->CommitText();
            box->SetEditMode(false);
        }
    const PresetInfoLookup lookup = MakeLookup();
    const std::string packText = packBox != nullptr ? TrimPresetInfoText(packBox->GetText()) : std::string();
    // The typed pack name is committed before its key is asked for further down, so that a new
    // name can have a key by then.
    lookup.CommitTypedName(packText, 0, "Packs", "");
    std::string typeValue = GetSelectedType();
    const std::string subtypeText = typeBox != nullptr ? typeBox->GetText() : std::string();
    // A subtype typed while no type is selected brings its own type along, if it is a known one.
    // The selector is updated too, so that it agrees with what is saved.
    if (typeValue.empty() && !subtypeText.empty())
        if (const std::optional<std::string> type = GetTypeOfSubtype(subtypeText))
        {
            typeValue = *type;
            SetSelectorTypes(*type, *type);
        }
    lookup.CommitTypedName(subtypeText, 0, "Types", typeValue);
    if (BrowserCombobox* combobox = TypeCombobox())
        combobox->LockText();

    PresetSelectionInfo edit;
    std::string name = mNameEditor != nullptr ? mNameEditor->GetText() : std::string();
    // One trailing star is the modified marker and not part of the name: "Warm Pad*" is saved as
    // "Warm Pad".
    if (!name.empty() && name.back() == '*')
        name.pop_back();
    name = TrimPresetInfoText(name);
    if (mNameEditor != nullptr)
        mNameEditor->SetText(name);
    edit.mName = name;
    edit.mComment = mCommentsEditor != nullptr ? mCommentsEditor->GetText() : std::string();
    edit.mType = typeValue;
    edit.mTypeKey = controller.GetTypeKeyId(typeValue);
    edit.mSubtype = subtypeText;
    edit.mSubtypeKey = lookup.GetSubtypeKeyId(edit.mSubtype, edit.mType);
    // A subtype text without a key under this type is not stored. The edit falls back to the key
    // that an empty subtype has under the same type.
    if (edit.mSubtypeKey.empty())
    {
        edit.mSubtype.clear();
        edit.mSubtypeKey = lookup.GetSubtypeKeyId("", edit.mType);
    }
    // Over several presets, when even the fallback has no key, the type is emptied as well.
    // EditDifferingFields then sees an untouched type wherever the presets disagreed, instead of
    // one type meant for all.
    if (selected >= 2 && edit.mSubtypeKey.empty())
    {
        edit.mType.clear();
        edit.mTypeKey.clear();
    }
    edit.mPack = packText;
    if (packBox != nullptr)
        packBox->SetText(packText);
    edit.mPackKey = lookup.GetPackKeyId(packText, mPresetManager->IsSoundDesignMode());
    edit.mFavorite = mFavoriteButton != nullptr && mFavoriteButton->GetToggleState() ? "1" : "0";
    edit.mSoundDesigner = mSoundDesignerEditor != nullptr ? mSoundDesignerEditor->GetText() : std::string();
    edit.mInstrumentId = mInfo.mInstrumentId;
    // This must follow all the clearing above, because a field counts as left alone only if it is
    // empty at this point.
    edit.mDiffering = EditDifferingFields(edit, mInfo);

    std::string message;
    // The controller can refuse the edit and give the reason in message. The boxes then go back to
    // the values in mInfo, so that the display does not show something that was not stored.
    if (!controller.UpdatePresetsInfo(edit, mInfo, message))
    {
        ShowPopup("Operation canceled", message);
        Display(mInfo);
        return false;
    }
    // The stored record is rebuilt by the refresh the results update
    // causes: work on a copy so that nothing below reads a half-new one.
    const PresetSelectionInfo shown = mInfo;
    // Presets re-filed out of the pack the packs column shows would vanish
    // from the results.
    if (edit.mPack != PresetInfoFields::kMultipleSelection && edit.mPack != shown.mPack &&
        controller.GetPacksController().IsSelected(shown.mPack))
        controller.ClearAllFilters(false);
    bool pendingCharacteristics = false;
    for (const auto& [type, set] : mCharacteristicSets)
        pendingCharacteristics = pendingCharacteristics || !set->GetPendingNames().empty();
    // For one preset the characteristics are written on every save. For several they are written
    // only if one of the sets has a pending change, since the merge would otherwise rewrite each
    // preset with the links it already has. The tags follow the same rule, with the pending
    // changes taken from the tags view.
    const bool characteristicsSaved =
        !(selected >= 2 && !pendingCharacteristics) && mCharacteristicsView != nullptr;
    const bool tagsSaved = mTagsSet != nullptr && mTagsView != nullptr &&
                           !(selected >= 2 && mTagsView->GetPendingNames().empty());
    bool failed = false;
    // A preset played from a playlist is renamed inside its playlist: the
    // browser's rows do not hold it.
    const PresetDataId& playing = mPresetManager->GetCurrentPreset().mId;
    if (selected < 2 && playing.mPlaylistPreset != 0 && edit.mName != playing.mName &&
        controller.HasPlaylistController())
    {
        PlaylistController& playlists = controller.GetPlaylistController();
        const auto [playlistIndex, entryIndex] =
            PlaylistPositionOfRow(playlists, playlists.GetSelectedEntry());
        // No selected entry means that there is nothing to rename, which is not a failure. A
        // rename that the controller refuses is one, but the rest of the save still goes on.
        if (playlists.GetSelectedEntry() != -1 &&
            !playlists.RenamePreset(playlistIndex, entryIndex, edit.mName))
            failed = true;
    }
    // The links and every preset's row are one transaction: a save over
    // hundreds of presets commits once, and a failing statement leaves none
    // of them half-saved.
    const PresetBrowserController::PresetsUpdate update = controller.UpdatePresets(
        edit, shown.mKeys, shown.mKeys.size() == 1 || !edit.mComment.empty(), characteristicsSaved, tagsSaved,
        [&](Database& database) {
            return (!characteristicsSaved || SaveCharacteristics(database)) &&
                   (!tagsSaved || SaveTags(database));
        });
    if (!update.Succeeded())
        failed = true;
    // The lists are read again after the write, so they show what the index now holds and not what
    // was clicked.
    if (characteristicsSaved)
    {
        ShowCharacteristics(true);
        ShowCharacteristicSets();
    }
    if (tagsSaved)
    {
        ShowTags(true);
        ShowTagsSet();
    }
    if (controller.HasPlaylistController())
        controller.GetPlaylistController().SaveToFile();
    // One refresh of the vocabulary and of the columns (part of it) once
    // everything is written: each refresh reads every column anew, which
    // over a large index costs as much as the save's database work.
    controller.RefreshFilters(true);
    // Names that still differ between the presets mean that no common name was entered, and the
    // results are refreshed without telling the listeners. Otherwise mInfoEdit is raised just for
    // the update of the results, and the listeners are then told of the changed preset.
    if (edit.mDiffering.count(PresetInfoFields::kName) != 0)
        controller.UpdateResults(true, selected < 2);
    else
    {
        mPresetManager->mInfoEdit = true;
        controller.UpdateResults(true, true);
        mPresetManager->mInfoEdit = false;
        // Iterates over a copy, because a listener may add or remove listeners when called. The
        // count test skips one that was removed by an earlier call in this loop.
        for (IPresetManager::IListener* listener :
             std::set<IPresetManager::IListener*>(mPresetManager->GetListeners()))
            if (mPresetManager->GetListeners().count(listener) != 0)
                listener->CurrentPresetChanged();
    }
    // A playlist preset has no result row to follow the edit: the GUI
    // learns of it as a selection of the whole instrument.
    if (mPresetManager->GetCurrentPreset().mId.mPlaylistPreset != 0)
        mPresetManager->NotifyCurrentPresetSelected(0);
    GiveFocusToResultList();
    if (failed)
    {
        // A preset the controller could not rewrite keeps its file and row;
        // the user learns of it instead of seeing a silent success.
        ShowPopup("Operation canceled", "Some presets could not be updated.");
        return false;
    }
    return true;
}

void PresetInfoViewer::SavePreset(int value)
{
    if (value == 0 || mPresetManager == nullptr)
        return;
    // Outside edit mode nothing in this panel needs storing, so the signal goes out at once with
    // mSkipRefresh off.
    if (!mEditMode)
    {
        mPresetManager->mSkipRefresh = false;
        mSaveSignal();
        return;
    }
    // The edits are stored first and the signal is sent only if that succeeded. mSkipRefresh is on
    // just while the signal runs.
    if (SaveChanges())
    {
        mPresetManager->mSkipRefresh = true;
        mSaveSignal();
        mPresetManager->mSkipRefresh = false;
    }
}

void PresetInfoViewer::SaveAndLoadNextPreset()
{
    // The result is not used: the step to the next preset is taken whether or not anything was
    // saved, provided there is a controller.
    SaveChanges();
    if (mController != nullptr)
        mController->SelectPresetWithTimeout(1, true);
}

// ---- Characteristics and tags.

void PresetInfoViewer::ShowCharacteristics(bool editable)
{
    // Fills the view with just the characteristics the shown presets have, so every item listed is
    // also selected. The editable flag controls the extra last element.
    if (mCharacteristicsView == nullptr)
        return;
    mCharacteristicsView->SetLastElement(editable);
    std::map<std::string, std::vector<std::string>> shown;
    // The -1 asks for all keys of the lookup together; SaveCharacteristics passes an index to get
    // those of one preset.
    MakeLookup().QueryCharacteristicsOfPresets(shown, -1);
    const std::vector<std::string> names = InfoViewerAllNames(shown);
    mCharacteristicsView->SetItems(names, IsCollecting(), true);
    mCharacteristicsView->SetSelectedNames(names, true);
}

// Unlike the view, each set lists every characteristic known for its type and marks those the
// shown presets have. The full selection goes to each set, whichever types the names belong to.
void PresetInfoViewer::ShowCharacteristicSets()
{
    if (mController == nullptr)
        return;
    std::map<std::string, std::vector<std::string>> all;
    mController->GetCharacteristicsByType(all);
    std::map<std::string, std::vector<std::string>> shown;
    MakeLookup().QueryCharacteristicsOfPresets(shown, -1);
    const std::vector<std::string> selected = InfoViewerAllNames(shown);
    for (const auto& [type, set] : mCharacteristicSets)
    {
        const auto found = all.find(type);
        // A type the controller does not list keeps the items its set already has.
        if (found == all.end())
            continue;
        std::vector<std::string> items = found->second;
        // The entry for adding a name goes last, and only if the panel's attribute allows new
        // names. It is an ordinary item of the set, so SaveCharacteristics has to take it out of
        // the selection again.
        if (mEditableCharacteristics)
            items.emplace_back(Names::kAddItemName);
        set->SetItems(items, IsCollecting(), true);
        set->SetSelectedNames(selected, true);
    }
}

// The tag counterpart of ShowCharacteristics: the tags of the shown presets, each of them
// selected. Nothing happens without a tags view, which is optional.
void PresetInfoViewer::ShowTags(bool editable)
{
    if (mTagsView == nullptr)
        return;
    mTagsView->SetLastElement(editable);
    std::vector<std::string> names;
    MakeLookup().QueryTagsOfPresets(names, -1);
    mTagsView->SetItems(names, IsCollecting(), true);
    mTagsView->SetSelectedNames(names, true);
}

void PresetInfoViewer::ShowTagsSet()
{
    if (mTagsSet == nullptr || mController == nullptr)
        return;
    std::vector<std::string> names;
    mController->GetModel().GetDatabase().execute("SELECT DISTINCT name FROM Tags", CollectTexts, &names);
    const auto lowered = [](const std::string& text)
    { return juce::String(text).toLowerCase().toStdString(); };
    // One fixed tag comes first and the rest follow without regard to case, so "ambient" stands
    // before "Bass", where a plain comparison would put the capital first. Names that differ only
    // in case keep the order of the query, as the sort is stable.
    std::stable_sort(names.begin(), names.end(),
                     [&](const std::string& a, const std::string& b)
                     {
                         const bool aFirst = a == Names::kFirstTag;
                         const bool bFirst = b == Names::kFirstTag;
                         if (aFirst != bFirst)
                             return aFirst;
                         return lowered(a) < lowered(b);
                     });
    // Appended after the sort so that it stays at the end instead of being filed among the tags.
    names.emplace_back(Names::kAddItemName);
    mTagsSet->SetItems(names, IsCollecting(), true);
    std::vector<std::string> selected;
    MakeLookup().QueryTagsOfPresets(selected, -1);
    mTagsSet->SetSelectedNames(selected, true);
}

// Records the toggle in the view and then fills the view with what the sets have selected, so the
// sets lead here. AddOrRemoveCharacteristicsSet copies in the other direction, from the view to
// the sets.
void PresetInfoViewer::AddOrRemoveCharacteristicsView(const std::string& name, int state)
{
    if (mCharacteristicsView == nullptr)
        return;
    mCharacteristicsView->SetNameState(state > 0 ? 1 : 0, name, false, false);
    if (mCharacteristicSets.empty())
        return;
    std::vector<std::string> items;
    for (const auto& [type, set] : mCharacteristicSets)
    {
        const std::vector<std::string> names = set->GetSelectedNames();
        items.insert(items.end(), names.begin(), names.end());
    }
    // Passes false where the Show methods pass true, as the tags do below, so that the toggle
    // recorded above stays pending until the save.
    mCharacteristicsView->SetItems(items, IsCollecting(), false);
    mCharacteristicsView->SetSelectedNames(items, false);
}

void PresetInfoViewer::AddOrRemoveCharacteristicsSet(const std::string& name, int state)
{
    if (mCharacteristicSets.empty() || mCharacteristicsView == nullptr)
        return;
    const std::vector<std::string> selected = mCharacteristicsView->GetSelectedNames();
    for (const auto& [type, set] : mCharacteristicSets)
    {
        // The toggle is recorded only in a set that lists the name, so that it is saved under the
        // right type. The selection of the view is then given to all sets.
        if (InfoViewerContains(set->GetItemNames(), name))
            set->SetNameState(state > 0 ? 1 : 0, name, false, false);
        set->SetSelectedNames(selected, false);
    }
}

void PresetInfoViewer::AddOrRemoveTagsView(const std::string& name, int state)
{
    if (mTagsView == nullptr)
        return;
    mTagsView->SetNameState(state > 0 ? 1 : 0, name, false, false);
    if (mTagsSet == nullptr)
        return;
    const std::vector<std::string> names = mTagsSet->GetSelectedNames();
    // The toggle just recorded stays pending: over several presets it is
    // the only trace of the change the save merges into each preset.
    mTagsView->SetItems(names, IsCollecting(), false);
    mTagsView->SetSelectedNames(names, false);
}

// Here the view leads: the toggle is recorded in the set, which then takes over the view's
// selection. Without a view only the toggle itself is recorded.
void PresetInfoViewer::AddOrRemoveTagsSet(const std::string& name, int state)
{
    if (mTagsSet == nullptr)
        return;
    mTagsSet->SetNameState(state > 0 ? 1 : 0, name, false, false);
    if (mTagsView != nullptr)
        mTagsSet->SetSelectedNames(mTagsView->GetSelectedNames(), false);
}

// Writes the links between the shown presets and their characteristics. It is called from within
// the transaction of UpdatePresets, and returning false reports the failure there. A missing
// controller or an unusable key counts as nothing to do and returns true.
bool PresetInfoViewer::SaveCharacteristics(Database& database)
{
    if (mController == nullptr)
        return true;
    std::map<std::string, std::vector<std::pair<std::string, int>>> pending;
    std::map<std::string, std::vector<std::string>> byType;
    for (const auto& [type, set] : mCharacteristicSets)
    {
        pending[type] = set->GetPendingNames();
        std::vector<std::string> names = set->GetSelectedNames();
        names.erase(std::remove(names.begin(), names.end(), std::string(Names::kAddItemName)), names.end());
        byType[type] = names;
    }
    PresetIndexWriter writer(database);
    PresetVocabulary vocabulary;
    vocabulary.mCharacteristics = byType;
    // New names go into the vocabulary before any link is written, so that a characteristic the
    // user has just added exists when a preset is linked to it.
    writer.InsertVocabulary(vocabulary);
    const PresetInfoLookup lookup = MakeLookup();
    if (mInfo.mKeys.size() == 1)
    {
        // For a single preset the selection of the sets is the complete wanted state, so no merge
        // with its present links is needed.
        if (const int64_t key = InfoViewerKeyNumber(mInfo.mKeys.front()); key > 0)
            return writer.LinkPresetToCharacteristics(key, byType);
        return true;
    }
    else
        for (std::size_t i = 0; i < mInfo.mKeys.size(); ++i)
        {
            const int64_t key = InfoViewerKeyNumber(mInfo.mKeys[i]);
            if (key <= 0)
                continue;
            // With several presets each keeps its own characteristics and only the pending changes
            // are applied. If a preset has "Warm" and "Dark", and "Dark" was switched off and
            // "Bright" on, it ends with "Warm" and "Bright".
            std::map<std::string, std::vector<std::string>> existing;
            lookup.QueryCharacteristicsOfPresets(existing, static_cast<int32_t>(i));
            std::map<std::string, std::vector<std::string>> merged;
            for (const auto& [type, names] : existing)
            {
                // Existing names are kept unless their pending state is 0, that is, switched off.
                // A type without a set on screen has no pending list, and its names are all kept.
                const auto changes = pending.find(type);
                for (const std::string& characteristic : names)
                    if (changes == pending.end() ||
                        InfoViewerPendingState(changes->second, characteristic) != 0)
                        merged[type].push_back(characteristic);
            }
            for (const auto& [type, changes] : pending)
            {
                std::vector<std::string>& names = merged[type];
                // Names switched on are added unless the preset already has them, so no name is
                // linked twice.
                for (const auto& [characteristic, state] : changes)
                    if (state != 0 && !InfoViewerContains(names, characteristic))
                        names.push_back(characteristic);
            }
            if (!writer.LinkPresetToCharacteristics(key, merged))
                return false;
        }
    return true;
}

// Writes the tags in the same way as SaveCharacteristics, within the same transaction. The
// selection and the pending changes both come from the tags view.
bool PresetInfoViewer::SaveTags(Database& database)
{
    if (mTagsView == nullptr || mTagsSet == nullptr || mController == nullptr)
        return true;
    std::vector<std::string> names = mTagsView->GetSelectedNames();
    names.erase(std::remove(names.begin(), names.end(), std::string(Names::kAddItemName)), names.end());
    PresetIndexWriter writer(database);
    const PresetInfoLookup lookup = MakeLookup();
    const std::vector<std::pair<std::string, int>> pending = mTagsView->GetPendingNames();
    if (mInfo.mKeys.size() == 1)
    {
        if (const int64_t key = InfoViewerKeyNumber(mInfo.mKeys.front()); key > 0)
            return writer.LinkPresetToTags(key, names);
        return true;
    }
    else
        for (std::size_t i = 0; i < mInfo.mKeys.size(); ++i)
        {
            const int64_t key = InfoViewerKeyNumber(mInfo.mKeys[i]);
            if (key <= 0)
                continue;
            std::vector<std::string> existing;
            lookup.QueryTagsOfPresets(existing, static_cast<int32_t>(i));
            // Merging into a set removes duplicates and sorts the names. A preset tagged "Live"
            // and "Soft", with "Soft" switched off and "Deep" on, is linked to "Deep" and "Live".
            std::set<std::string> merged;
            for (const std::string& tag : existing)
                if (InfoViewerPendingState(pending, tag) != 0)
                    merged.insert(tag);
            // The entry for adding a tag can be among the pending names as well, and must not be
            // stored as a tag.
            for (const auto& [tag, state] : pending)
                if (state != 0 && tag != Names::kAddItemName)
                    merged.insert(tag);
            if (!writer.LinkPresetToTags(key, std::vector<std::string>(merged.begin(), merged.end())))
                return false;
        }
    return true;
}

// ---- Deletion and favourites.

void PresetInfoViewer::DeletePresets(int value)
{
    if (value == 0 || mController == nullptr || mController->GetPresetBrowser() == nullptr ||
        mMessagePopup == nullptr)
        return;
    // Leaving edit mode puts the stored values back into the boxes, so unsaved typing is given up
    // before the question is asked.
    if (mEditMode)
    {
        Display(mInfo);
        mEditMode = false;
        UpdateEditState();
    }
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Delete Presets");
    if (!IsSelectionEditable())
    {
        mMessagePopup->SetMessage("You are not allowed to delete the selected presets");
        mMessagePopup->SetButton(
            0, "Ok", [] { return true; }, true, true);
        mMessagePopup->setVisible(true);
        return;
    }
    // The presets asked about, fixed now: the selection may change while the
    // question is open, and the answer is about these presets only.
    std::vector<std::pair<int64_t, std::string>> presets;
    // Keys that are not usable numbers are dropped, so the number in the question is that of the
    // presets that can be deleted.
    for (const std::string& text : mInfo.mKeys)
        if (const int64_t key = InfoViewerKeyNumber(text); key > 0)
            presets.emplace_back(key, mController->GetPresetFilePathByKey(key));
    // A shown preset without a row (an empty key) cannot be deleted: asking
    // about it would promise a deletion that never happens.
    const std::size_t count = presets.size();
    if (count == 0)
        return;
    mMessagePopup->SetMessage("Are you sure you want to delete " + std::to_string(count) +
                              (count == 1 ? " preset ?" : " presets ?"));
    // The popup may still be open when the panel is destroyed, so its callback must not hold a
    // plain pointer to the panel.
    SafePointer<PresetInfoViewer> self(this);
    mMessagePopup->SetButton(
        0, "Ok",
        [self, presets]
        {
            if (self == nullptr)
                return true;
            // The answer arrives long after the slot has returned and outside its guard, so it
            // needs a guard of its own.
            self->Guarded(Names::kDeletePreset, [&] { self->ConfirmDeletePresets(presets); });
            return true;
        },
        true, true);
    mMessagePopup->SetButton(
        1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->setVisible(true);
}

bool PresetInfoViewer::ConfirmDeletePresets(const std::vector<std::pair<int64_t, std::string>>& presets)
{
    PresetBrowserController& controller = RequireController();
    const PlaylistCurrentPreset entry = controller.HasPlaylistController()
                                            ? controller.GetPlaylistController().GetCurrentPresetInfo()
                                            : PlaylistCurrentPreset();
    // While a playlist entry is current, the answer takes that entry's file out of the playlists
    // and ends here, before any DeletePreset.
    if (entry.mIndex != -1)
    {
        if (!entry.mFilePath.empty())
            controller.GetPlaylistController().RemovePresetFromPlaylists({entry.mFilePath});
        controller.RefreshFilters(true);
        return true;
    }
    const std::string loaded = controller.GetCurrentPresetPath();
    bool loadedWent = false;
    bool failed = false;
    for (const auto& [key, path] : presets)
    {
        // The path is read again at this moment, because the preset may have been moved or removed
        // while the question was open. DeletePreset gets this path and not the one captured
        // earlier.
        const std::string stored = controller.GetPresetFilePathByKey(key);
        if (stored.empty())
            continue; // gone already: nothing of another preset is touched
        if (!controller.DeletePreset(key, stored))
        {
            // One preset that cannot be deleted does not stop the others. The user is told once,
            // after the loop.
            failed = true;
            continue;
        }
        // Canonical paths are compared so that two spellings of the same file count as equal.
        if (!loaded.empty() && GetCanonicalPath(stored) == GetCanonicalPath(loaded))
            loadedWent = true;
    }
    if (failed)
        ShowPopupLater("Delete Presets", "Some presets could not be deleted.");
    controller.RefreshFilters(true);
    controller.UpdateSmartFilledControllers(true);
    // The rows have to be brought up to date before the test below; otherwise row 0 could still be
    // a preset that was just deleted.
    controller.UpdateResults(true, true);
    // Another preset replaces the loaded one only when that one is gone;
    // the load goes through the controller's own path.
    if (loadedWent && !controller.GetResultRows().empty())
        controller.LoadResultRow(0);
    return true;
}

// Marks every preset of the shown record as favourite for a value above 0, and clears the mark for
// 0 or less.
void PresetInfoViewer::SetPresetFavorite(int value)
{
    if (mController == nullptr)
        return;
    const bool favorite = value > 0;
    mController->SetFavorite(mInfo.mKeys, favorite);
    // With several rows selected, the state of the loaded preset is left alone and its listeners
    // are not called.
    if (SelectedRowCount() >= 2 || mPresetManager == nullptr)
        return;
    mPresetManager->SetCurrentPresetLiked(favorite);
    for (IPresetManager::IListener* listener :
         std::set<IPresetManager::IListener*>(mPresetManager->GetListeners()))
        if (mPresetManager->GetListeners().count(listener) != 0)
            listener->CurrentPresetChanged();
}

} // namespace Velkaro::JuceVelkaroLib
