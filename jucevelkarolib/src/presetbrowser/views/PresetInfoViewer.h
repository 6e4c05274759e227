#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/ItemNameValidation.h"
#include "jucevelkarolib/src/presetbrowser/PresetInfoFields.h"
#include "jucevelkarolib/src/presetbrowser/PresetInfoLookup.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
}
class BrowserCombobox;
class Button;
class Database;
class MessagePopup;
class PresetBrowserController;
class PresetBrowserResultList;
class SmartFilledComponent;
class TextBox;

// What the information panel shows and edits: the fields of one preset or
// of several merged field by field (a field whose presets differ is empty
// and marked differing for good).
using PresetSelectionInfo = PresetInfoFields;

// Text of a typed name or pack without the white space C's isspace knows
// (blank, tab, line feed, vertical tab, form feed, carriage return) at
// either end; bytes from 0x80 up are never white space, so a UTF-8 name
// keeps all of its characters.
std::string TrimPresetInfoText(std::string_view text);

// The differing marks of an edit: a field that differed among the shown
// presets and that the user left empty keeps each preset's own value.
std::set<int32_t> EditDifferingFields(const PresetSelectionInfo& edit, const PresetSelectionInfo& shown);

// The preset browser's information panel: shows the name, designer,
// comment, type, pack, favourite state, characteristics and tags of the
// loaded preset or of the rows selected in the result list, saves the
// user's edits through the browser controller, deletes the shown presets
// after a question and marks them as favourites. Its widgets are children
// of the GUI found by name. GUI message thread only; nothing it runs from a
// slot, a listener call or a key lets an exception out: a failure is logged
// and shown in the message popup.
class PresetInfoViewer : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::ISmartComponentListener,
                         public IPresetManager::IListener
{
public:
    static constexpr const char* kNameCharacters = kPresetNameCharacters;
    static constexpr const char* kCommentExtraCharacters = kPresetTextExtraCharacters;

    PresetInfoViewer(const std::string& name, IPresetManager& presetManager);
    ~PresetInfoViewer() override;

    // The factory of the element "preset-viewer".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // ---- SmartComponent and toolkit hooks.
    bool keyPressed(const juce::KeyPress& key) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void InitAsynchronouslyAtTheEnd() override;
    bool GetShouldSaveBounds() const override { return false; }

    // ---- Listeners.
    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void TextEditEnded(DeclarativeUI::SmartComponent* source, bool validated) override;
    void PresetManagerChanged() override;
    void CurrentPresetChanged() override {}
    void PresetManagerGone(IPresetManager& manager) override;

    // ---- Display.
    void Refresh();
    void Display(const PresetSelectionInfo& record);
    void UpdateEditState();
    bool IsSelectionEditable() const;

    // ---- Edits.
    bool SaveChanges();
    void SavePreset(int value);
    void SaveAndLoadNextPreset();

    // ---- Characteristics and tags.
    void ShowCharacteristics(bool editable);
    void ShowCharacteristicSets();
    void ShowTags(bool editable);
    void ShowTagsSet();
    // The links of the selection's characteristics and tags, written into
    // the save's transaction; false when a statement failed.
    bool SaveCharacteristics(Database& database);
    bool SaveTags(Database& database);
    void AddOrRemoveCharacteristicsView(const std::string& name, int state);
    void AddOrRemoveCharacteristicsSet(const std::string& name, int state);
    void AddOrRemoveTagsView(const std::string& name, int state);
    void AddOrRemoveTagsSet(const std::string& name, int state);

    // ---- Deletion and favourites.
    void DeletePresets(int value);
    void SetPresetFavorite(int value);

    // ---- State, for owners and tests.
    const PresetSelectionInfo& GetSelectionInfo() const noexcept { return mInfo; }
    bool IsEditMode() const noexcept { return mEditMode; }
    bool HasEditableCharacteristics() const noexcept { return mEditableCharacteristics; }
    void SetEditableCharacteristics(bool on) noexcept { mEditableCharacteristics = on; }
    // The type chosen in the type selector (its text may be a subtype).
    const std::string& GetSelectedType() const noexcept;
    void SetSelectedType(const std::string& type);
    // Rows selected in the browser's result list (0 without one).
    int SelectedRowCount() const;

private:
    using CharacteristicSet = std::pair<std::string, SmartFilledComponent*>;

    // The browser controller while the preset manager still has it.
    PresetBrowserController& RequireController() const;
    PresetBrowserResultList* FindResultList() const;
    bool IsCollecting() const { return SelectedRowCount() >= 2; }
    // Runs a slot's work: what it throws is logged and shown in the popup.
    void Guarded(const char* what, const std::function<void()>& work);
    void ShowPopup(const std::string& title, const std::string& message);
    void ShowPopupLater(const std::string& title, const std::string& message);
    void FillSeveralPresets(const std::vector<int>& selection);
    void FillCurrentPreset();
    void SetEditModeFromRule();
    void SetEditorsEnabled(bool enabled);
    // The text box of a selector child: the child itself, a combo box's own
    // box or a text box in it.
    TextBox* SelectorBox(DeclarativeUI::SmartComponent* selector) const;
    // The type selector when it is a combo box: it keeps the selected and
    // the previous type itself; a text box alone leaves them to the panel.
    BrowserCombobox* TypeCombobox() const;
    void SetSelectorTypes(const std::string& selected, const std::string& previous);
    TextBox* SetupTextEditor(const std::string& name, int maxLength, bool withCommentCharacters);
    DeclarativeUI::SmartComponent* SetupSelector(const std::string& name, int maxLength,
                                                 const std::string& allowedCharacters);
    void GiveFocusToResultList();
    bool HasFocusInside() const;
    // Deletes the confirmed presets: the keys and files as they were when
    // the question was asked, whatever the panel shows by now.
    bool ConfirmDeletePresets(const std::vector<std::pair<int64_t, std::string>>& presets);
    PresetInfoLookup MakeLookup() const;

    IPresetManager* mPresetManager;
    PresetBrowserController* mController;
    Button* mFavoriteButton = nullptr;
    SmartFilledComponent* mCharacteristicsView = nullptr;
    std::vector<CharacteristicSet> mCharacteristicSets;
    SmartFilledComponent* mTagsView = nullptr;
    SmartFilledComponent* mTagsSet = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    PresetSelectionInfo mInfo;
    bool mEditMode = false;
    bool mEditableCharacteristics = true;
    DeclarativeUI::SmartComponent* mPlaylistTitle = nullptr;
    TextBox* mNameEditor = nullptr;
    TextBox* mSoundDesignerEditor = nullptr;
    TextBox* mCommentsEditor = nullptr;
    DeclarativeUI::SmartComponent* mTypeSelector = nullptr;
    DeclarativeUI::SmartComponent* mPackSelector = nullptr;
    std::string mSelectedType;
    std::string mPreviousType;

    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mSaveSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mSaveAsSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mDisableEditSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mShowHideFavoriteSignal;
};

} // namespace Velkaro::JuceVelkaroLib
