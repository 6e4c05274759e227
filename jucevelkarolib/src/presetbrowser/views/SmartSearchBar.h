#pragma once

#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/ISearchField.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"
#include "wrapperlib/interfaces/NameCharacters.h"

namespace Velkaro::JuceVelkaroLib
{

class PresetBrowserController;
class PresetBrowserResultList;
class SearchResultComponent;
class SearchResultDialog;

// A text box whose edits become a search only once the user pauses: every
// change restarts a one-shot timer of the refresh delay, and when it elapses
// the bar runs OnSearchRefresh and emits "SearchChanged" and
// "SearchChangedString" (with the text, possibly empty). The editor takes
// at most 32 characters of the preset-name set. The bar sees every key of
// its editor first (keyPressed); a key it consumes never reaches the
// editor. GUI message thread only.
class SmartSearchBar : public TextBox, public juce::Timer, public juce::KeyListener
{
public:
    static constexpr int kDefaultRefreshDelayMs = 400;
    static constexpr int kMaxSearchLength = 32;
    static constexpr const char* kSearchCharacters = WrapperLib::AllowedPresetNameChars.data();

    SmartSearchBar(const std::string& name, const TextBox::STextBoxAttribute& attributes);
    ~SmartSearchBar() override;

    // The factory of the element "smartsearchbar".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    // The element's own "refresh-delay" (a style's is not read): its leading
    // integer, 0 for a text that is no number.
    static void ReadRefreshDelay(const Node* node, SmartSearchBar& bar);

    int GetRefreshDelay() const noexcept { return mRefreshDelayMs; }
    void SetRefreshDelay(int milliseconds) noexcept { mRefreshDelayMs = milliseconds; }

    // The slot "ClearSearchBar": an empty text, searched one delay later.
    void ClearSearchBar();

    void timerCallback() override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;
    // Runs the search of the text now when it has not been searched for
    // yet (the timer still waits, or the editor's change has not reached
    // the bar): what acts on the results acts on those of the text shown.
    void SearchPendingText();

protected:
    // Run when the timer elapses, before the signals.
    virtual void OnSearchRefresh() {}
    // Every change of the value restarts the timer; the text box's
    // listeners are not told of the edits.
    void NotifyTextChanged() override;
    // The text changed by the edits, not yet searched for.
    void RestartSearchTimer();

private:
    int mRefreshDelayMs = kDefaultRefreshDelayMs;
    // The text of the last search.
    std::string mSearchedText;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mSearchChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mSearchChangedString;
};

// The preset browser's search field: on top of the search, it shows the
// filter values that match the settled text in the suggestion box
// ("SearchResultDialog") under the bar, steers the box's highlight with the
// arrow keys, applies a suggestion on Return or a click, and hands the
// keyboard to the result list on Tab and on Escape with the box closed. It
// emits "FilterValidated" whenever the user confirms.
class SmartSearchBarPresetBrowser : public SmartSearchBar, public DeclarativeUI::ISearchField
{
public:
    SmartSearchBarPresetBrowser(const std::string& name, const TextBox::STextBoxAttribute& attributes,
                                PresetBrowserController& controller, DeclarativeUI::SmartComponent* rootView);
    ~SmartSearchBarPresetBrowser() override;

    // The factory of the element "smartsearchbarpresetbrowser"; throws
    // std::runtime_error without a browser controller, before building
    // anything.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Finds the suggestion box (mandatory) and moves it under the root view.
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    bool keyPressed(const juce::KeyPress& key) override;
    using SmartSearchBar::keyPressed;
    void mouseDown(const juce::MouseEvent& event) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

    // The search shortcut: editing, with the keyboard and the whole text
    // selected.
    void StartTypingSearch() override;
    // The keyboard handed back from the result list: editing, with the
    // caret after the text, so that typing goes on with the search.
    void TakeKeyboardBack();
    // Shows the suggestions of the current text under the bar.
    void ShowSuggestions();
    // Applies one suggestion: the box closes, "FilterValidated", the value
    // is toggled in its column, the text is emptied and searched at once.
    void ChooseSuggestion(const SearchResultComponent& suggestion);

    // Null until the GUI is built, or once the box is gone.
    SearchResultDialog* GetSuggestionBox() const;

protected:
    // Shows the suggestions of the settled text, unless the user closed
    // them since the text last changed.
    void OnSearchRefresh() override;
    void NotifyTextChanged() override;

private:
    // The browser's result list, through the controller's view; null when
    // there is none.
    PresetBrowserResultList* FindResultList() const;
    void KeepEditing();
    // Hides the suggestions at the user's request (Escape, Tab, the field
    // left): a search still pending for the same text does not reopen them.
    void CloseSuggestions();

    juce::Component::SafePointer<SearchResultDialog> mBox;
    DeclarativeUI::SmartComponent* mRootView;
    PresetBrowserController* mController;
    // The user closed the suggestions; a change of the text or a click
    // into the field offers them again.
    bool mSuggestionsClosed = false;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mFilterValidated;
};

} // namespace Velkaro::JuceVelkaroLib
