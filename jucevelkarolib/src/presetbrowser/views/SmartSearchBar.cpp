/*
 * Turns typing into delayed searches and, for the preset browser, drives a box of suggestions.
 * Each edit restarts a timer, and its tick records the searched text, calls OnSearchRefresh and
 * then emits both search signals. The browser variant uses that hook to show or hide the box, with
 * mSuggestionsClosed keeping a dismissed box shut until the next edit or click. Keys reach the bar
 * as a listener of its editor, so it can consume them for the suggestions or the result list
 * before the editor acts on them. The suggestion box must exist once the GUI is loaded, since
 * InitAfterAllGUILoaded throws without it.
 */
#include "jucevelkarolib/src/presetbrowser/views/SmartSearchBar.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"
#include "jucevelkarolib/src/presetbrowser/views/SearchResultDialog.h"
#include "jucevelkarolib/src/presetbrowser/views/SearchSuggestions.h"

namespace Velkaro::JuceVelkaroLib
{

namespace Names = PresetBrowserViewNames;
namespace UI = DeclarativeUI;

namespace
{

// On Windows and Linux JUCE maps the command modifier to Ctrl; on macOS it is a key of its own,
// hence the separate test.
bool SearchBarKeyHasModifier(const juce::KeyPress& key)
{
    const juce::ModifierKeys mods = key.getModifiers();
    return mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown();
}

} // namespace

// ---------------------------------------------------------------- the search bar

SmartSearchBar::SmartSearchBar(const std::string& name, const TextBox::STextBoxAttribute& attributes)
    : TextBox(name, attributes)
{
    // Only the default: the factories call ReadRefreshDelay after construction and may replace it.
    mRefreshDelayMs = kDefaultRefreshDelayMs;
    RegisterSignal(Names::kSearchChanged, UI::e_void_void, &mSearchChanged);
    RegisterSignal(Names::kSearchChangedString, UI::e_void_string, &mSearchChangedString);
    RegisterSlot<void()>(Names::kClearSearchBar, UI::e_void_void,
                         [this] { UI::GuardGuiCallback("ClearSearchBar", this, [&] { ClearSearchBar(); }); });
    // The editor holds the keyboard focus, so the bar sees key presses only as its listener. The
    // destructor has to undo this, or the editor would keep a pointer to a bar being destroyed.
    GetEditor().addKeyListener(this);
    // The search takes what a preset name may hold, whatever the text box
    // attributes asked for.
    SetInputRestrictions(kMaxSearchLength, kSearchCharacters);
}

SmartSearchBar::~SmartSearchBar()
{
    stopTimer();
    GetEditor().removeKeyListener(this);
}

// Leaves the constructor's delay in place when there is no node or no such attribute.
void SmartSearchBar::ReadRefreshDelay(const Node* node, SmartSearchBar& bar)
{
    const auto* attribute = node != nullptr ? node->first_attribute("refresh-delay") : nullptr;
    if (attribute == nullptr)
        return;
    const std::string text = xml_tools::ValueOf(*attribute);
    // Reads leading digits only: "250ms" gives 250 and "abc" gives 0, which RestartSearchTimer
    // raises to 1. The value is clamped before the cast because long can be wider than int.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    bar.SetRefreshDelay(static_cast<int>(value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : value)));
}

std::unique_ptr<UI::SmartComponent> SmartSearchBar::Create(const Node* node, const std::string& name,
                                                           UI::SShared& shared)
{
    if (node == nullptr)
        throw std::runtime_error("No element for search bar " + name);
    auto bar = std::make_unique<SmartSearchBar>(name, GetTextBoxAttribute(node, shared));
    ReadRefreshDelay(node, *bar);
    return bar;
}

// Every call puts the search off again: with a delay of 300 ms and edits at 0, 100 and 200 ms, one
// search runs at about 500 ms.
void SmartSearchBar::RestartSearchTimer()
{
    stopTimer();
    // A delay of 0 or less (a "refresh-delay" that is no number) searches
    // at the next tick.
    startTimer(mRefreshDelayMs < 1 ? 1 : mRefreshDelayMs);
}

void SmartSearchBar::NotifyTextChanged()
{
    RestartSearchTimer();
}

void SmartSearchBar::ClearSearchBar()
{
    SetText("");
    // Started explicitly, so the empty text is searched whether or not SetText reports a change.
    RestartSearchTimer();
}

void SmartSearchBar::timerCallback()
{
    UI::GuardGuiCallback("timerCallback", this,
                         [&]
                         {
                             // JUCE timers repeat until stopped, so this makes each search run
                             // once per restart. It also drops a pending tick when the method is
                             // called directly.
                             stopTimer();
                             // Recorded before the hook and the signals run, so SearchPendingText
                             // sees this text as already searched.
                             mSearchedText = GetText();
                             OnSearchRefresh();
                             mSearchChanged();
                             mSearchChangedString(GetText());
                         });
}

void SmartSearchBar::SearchPendingText()
{
    // The editor tells of its edits a message later: text typed just now
    // is taken in first.
    if (GetEditor().getText().toStdString() != GetText())
        textEditorTextChanged(GetEditor());
    // Searches at once when a tick is still due or the text differs from the last one searched. If
    // "bass" was searched and the timer is idle, nothing runs a second time.
    if (isTimerRunning() || GetText() != mSearchedText)
        timerCallback();
}

// The plain bar consumes no key; the preset browser's bar overrides this.
bool SmartSearchBar::keyPressed(const juce::KeyPress&)
{
    return false;
}

bool SmartSearchBar::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // Stays false if the guarded call does not complete, so the key still goes on to the editor.
    bool consumed = false;
    UI::GuardGuiCallback("keyPressed", this, [&] { consumed = keyPressed(key); });
    return consumed;
}

// ---------------------------------------------------------------- the preset browser's search bar

SmartSearchBarPresetBrowser::SmartSearchBarPresetBrowser(const std::string& name,
                                                         const TextBox::STextBoxAttribute& attributes,
                                                         PresetBrowserController& controller,
                                                         UI::SmartComponent* rootView)
    : SmartSearchBar(name, attributes), mRootView(rootView), mController(&controller)
{
    RegisterSignal(Names::kFilterValidated, UI::e_void_void, &mFilterValidated);
}

SmartSearchBarPresetBrowser::~SmartSearchBarPresetBrowser()
{
    // mBox reads null once the box is gone. The second test leaves the box alone when another bar
    // has been set on it in the meantime.
    if (mBox != nullptr && mBox->GetSearchBar() == this)
        mBox->SetSearchBar(nullptr);
}

std::unique_ptr<UI::SmartComponent>
SmartSearchBarPresetBrowser::Create(const Node* node, const std::string& name, UI::SShared& shared)
{
    // Checked first because the constructor takes the controller by reference.
    if (shared.mPresetManager == nullptr || !shared.mPresetManager->HasPresetBrowserController())
        throw std::runtime_error(Names::kNoController);
    if (node == nullptr)
        throw std::runtime_error("No element for search bar " + name);
    auto bar = std::make_unique<SmartSearchBarPresetBrowser>(
        name, GetTextBoxAttribute(node, shared), shared.mPresetManager->GetPresetBrowserController(),
        shared.mRootView);
    ReadRefreshDelay(node, *bar);
    return bar;
}

void SmartSearchBarPresetBrowser::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartSearchBar::InitAfterAllGUILoaded(rootView);
    // The root given at construction takes precedence; the one passed in is only a fallback.
    if (mRootView == nullptr)
        mRootView = dynamic_cast<UI::SmartComponent*>(rootView);
    auto* box =
        mRootView != nullptr
            ? dynamic_cast<SearchResultDialog*>(mRootView->FindChild(Names::kSearchResultDialog, true, 0))
            : nullptr;
    if (box == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + Names::kSearchResultDialog +
                                 " not found.");
    mBox = box;
    // Under the root view the box opens over everything, not clipped by its
    // XML parent.
    mRootView->addChildComponent(box);
    // Makes this bar the one the box refers to, until the destructor clears the link.
    box->SetSearchBar(this);
    UpdateChildBounds();
}

SearchResultDialog* SmartSearchBarPresetBrowser::GetSuggestionBox() const
{
    return mBox.getComponent();
}

// Searched anew on each call, so no pointer to the list is kept that could outlive a replaced
// view.
PresetBrowserResultList* SmartSearchBarPresetBrowser::FindResultList() const
{
    UI::SmartComponent* view = mController != nullptr ? mController->GetPresetBrowser() : nullptr;
    if (view == nullptr)
        return nullptr;
    return dynamic_cast<PresetBrowserResultList*>(view->FindChild(Names::kResultListBody, true, 0));
}

void SmartSearchBarPresetBrowser::ShowSuggestions()
{
    if (mBox == nullptr)
        return;
    // The bar's lower left corner, converted because the box is a child of the root view. For a
    // bar 30 high at 40, 10 in the root view, the box opens at 40, 40.
    juce::Point<int> at(0, getHeight());
    if (mRootView != nullptr)
        at = mRootView->getLocalPoint(this, at);
    mBox->ShowResults(GetText(), at.x, at.y, getWidth());
}

void SmartSearchBarPresetBrowser::OnSearchRefresh()
{
    if (mBox == nullptr)
        return;
    // The flag matters for a tick that comes after the user dismissed the box: the text is still
    // searched, but the box does not open again.
    if (GetText().empty() || mSuggestionsClosed)
        mBox->HideResults();
    else
        ShowSuggestions();
}

void SmartSearchBarPresetBrowser::NotifyTextChanged()
{
    // A new edit lifts an earlier dismissal, so the next tick may offer suggestions again.
    mSuggestionsClosed = false;
    SmartSearchBar::NotifyTextChanged();
}

// Hiding alone would not be enough, because a search still due would show the box again; the flag
// prevents that.
void SmartSearchBarPresetBrowser::CloseSuggestions()
{
    if (mBox != nullptr)
        mBox->HideResults();
    mSuggestionsClosed = true;
}

void SmartSearchBarPresetBrowser::mouseDown(const juce::MouseEvent& event)
{
    UI::GuardGuiCallback("mouseDown", this,
                         [&]
                         {
                             // A click also lifts the dismissal, and with text present the box
                             // opens at once instead of at the next tick.
                             mSuggestionsClosed = false;
                             if (!GetText().empty())
                                 ShowSuggestions();
                         });
    SmartSearchBar::mouseDown(event);
}

void SmartSearchBarPresetBrowser::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    if (mBox != nullptr)
        mBox->HideResults();
    // The cancel searches the text again; the suggestions stay closed.
    SmartSearchBar::textEditorEscapeKeyPressed(editor);
    CloseSuggestions();
}

void SmartSearchBarPresetBrowser::textEditorFocusLost(juce::TextEditor& editor)
{
    if (mBox != nullptr)
        mBox->HideResults();
    // The box is closed again after this call, since a text change reported during it would clear
    // mSuggestionsClosed.
    SmartSearchBar::textEditorFocusLost(editor);
    CloseSuggestions();
}

void SmartSearchBarPresetBrowser::KeepEditing()
{
    SetEditMode(true);
    FocusEditor();
}

void SmartSearchBarPresetBrowser::TakeKeyboardBack()
{
    grabKeyboardFocus();
    KeepEditing();
    MoveCaretToEnd();
}

void SmartSearchBarPresetBrowser::StartTypingSearch()
{
    KeepEditing();
    // With the whole text selected, the first typed character replaces the old search;
    // TakeKeyboardBack puts the caret at the end instead, so typing continues the text.
    GetEditor().selectAll();
}

void SmartSearchBarPresetBrowser::ChooseSuggestion(const SearchResultComponent& suggestion)
{
    // The entry is copied first: applying it refreshes the browser, and the
    // next search replaces the suggestions.
    const SFilterEntry entry = suggestion.GetEntry();
    if (mBox != nullptr)
    {
        // The highlight is cleared before the box is hidden, so the chosen entry does not stay
        // marked.
        mBox->SetHighlight(-1);
        mBox->RefreshItemColours();
        mBox->HideResults();
    }
    mFilterValidated();
    entry.Apply();
    SetText("");
    // Searches the now empty text at once rather than after the delay, which also stops any timer
    // that is still running.
    timerCallback();
}

// Returning true consumes the key; false lets the editor handle it, which is how ordinary typing
// gets through. The list, the controller and the box must all be present, or no key is handled
// here.
bool SmartSearchBarPresetBrowser::keyPressed(const juce::KeyPress& key)
{
    PresetBrowserResultList* list = FindResultList();
    if (mController == nullptr || list == nullptr || mBox == nullptr)
    {
        GetLogger().Log("gui", CLog::Error, "Missing components in SmartSearchBarPresetBrowser::keyPressed.");
        return false;
    }
    const int code = key.getKeyCode();
    // Shift counts too, so Shift with Return, Escape or an arrow is left to the editor.
    const bool modified = SearchBarKeyHasModifier(key);
    SearchResultDialog& box = *mBox.getComponent();
    if (code == juce::KeyPress::tabKey)
    {
        // Tests the modifiers itself instead of using modified, so that Shift+Tab moves to the
        // result list just as Tab does.
        const juce::ModifierKeys mods = key.getModifiers();
        if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
            return false;
        list->grabKeyboardFocus();
        CloseSuggestions();
        return true;
    }
    if (code == juce::KeyPress::returnKey)
    {
        if (modified)
            return false;
        if (box.IsShown())
        {
            // While suggestions are offered Return takes the highlighted
            // one, if any, and typing goes on: Escape closes them first
            // for a Return that loads.
            if (SearchResultComponent* chosen = box.GetSuggestion(box.GetHighlight()))
                ChooseSuggestion(*chosen);
            // Reached with or without a highlighted suggestion, so Return on an open box leaves
            // the bar in edit mode and does not load a preset.
            KeepEditing();
            return true;
        }
        // Text typed just now has not been searched yet: Return acts on the
        // list that text makes, as it would a moment later.
        SearchPendingText();
        // Comes after the pending search, so the first result loaded belongs to the text now in
        // the bar.
        mFilterValidated();
        mController->LoadFirstResultOfQuery();
        // The editor still sees Return: the text box commits its text.
        return false;
    }
    if (code == juce::KeyPress::escapeKey)
    {
        if (modified)
            return false;
        // The first Escape only closes the suggestions; the next one finds the box closed and goes
        // on to the result list.
        if (box.IsShown())
        {
            CloseSuggestions();
            KeepEditing();
            return true;
        }
        list->grabKeyboardFocus();
        list->keyPressed(key);
        return true;
    }
    if (code == juce::KeyPress::upKey)
    {
        if (modified)
            return false;
        // Up is consumed even with the box closed, so the editor does not move its caret.
        if (!box.IsShown())
            return true;
        if (box.MoveHighlightUp())
        {
            grabKeyboardFocus();
            KeepEditing();
        }
        return true;
    }
    if (code == juce::KeyPress::downKey)
    {
        if (modified)
            return false;
        box.MoveHighlightDown();
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        // With the suggestions closed the caret moves, whatever they left
        // highlighted.
        if (modified || box.GetHighlight() == -1 || !box.IsShown())
            return false;
        // Reached only with a shown box and a highlighted suggestion; in the other cases the arrow
        // has already been left to the editor.
        if (code == juce::KeyPress::leftKey)
            box.MoveHighlightLeft();
        else
            box.MoveHighlightRight();
        return true;
    }
    return false;
}

} // namespace Velkaro::JuceVelkaroLib
