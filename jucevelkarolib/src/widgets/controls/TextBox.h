#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// The library's text entry: an embedded editor over the drawable's text
// area, a text value normalised by a data type (free text, file name, a
// fixed character set, an unsigned 32-bit number in decimal or hexadecimal)
// and an explicit editing state ended by Return (validated), Escape (not
// validated), a click outside or a focus change. GUI message thread only.
class TextBox : public DeclarativeUI::SmartComponent, public juce::TextEditor::Listener
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/TextBox";

    enum class DataType
    {
        String = 0,
        Filename,
        LimitedString,
        Dec,
        Hex,
    };

    struct STextBoxAttribute
    {
        DataType dataType = DataType::String;
        bool editable = false;
        bool showScrollbar = false;
        bool multiline = false;
        bool returnStartsNewLine = false;
        bool immediateTextUpdate = true;
        juce::juce_wchar passwordChar = 0;
        int maxLength = 0;
        juce::Colour highlightColour{kUnsetColourArgb};
        juce::Colour highlightedTextColour{kUnsetColourArgb};
        juce::Colour focusedBorderColour{kUnsetColourArgb};
        std::string emptyText;
        int discreteOffset = 0;
        bool ellipsize = false;
        bool hideEditorIfNotFocused = false;
        bool dontEditOnSimpleClick = false;
    };

    explicit TextBox(const std::string& name);
    TextBox(const std::string& name, const STextBoxAttribute& record);
    ~TextBox() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Sets the value (normalised by the data type) and the editor text.
    void SetText(std::string_view text) override;
    void FilterInputText(const std::string& text);
    void CommitText();
    void SetEditMode(bool editing);
    void SetEditable(bool editable);
    // On (the default), entering edit mode takes the keyboard focus and
    // leaving it hands the focus back to the box; off, edit mode leaves the
    // focus where it is (panels whose boxes stay open beside other views).
    void SetFocusFollowsEdit(bool follows) noexcept { mFocusFollowsEdit = follows; }
    bool GetFocusFollowsEdit() const noexcept { return mFocusFollowsEdit; }
    // On (the default), a commit counts as the user's own edit; cleared
    // while a commit made by code must not pass for one.
    void SetCommitNotification(bool notify) noexcept { mIsUserCommit = notify; }
    bool GetCommitNotification() const noexcept { return mIsUserCommit; }
    // Editable and enabled (no disabled ancestor).
    bool IsEditable() const;
    bool IsEditing() const noexcept { return mIsEditing; }
    void EndEditing();
    void MoveCaretToEnd();
    // Replaces the editor's input filter by the toolkit's length and
    // character restriction (an empty set allows every character).
    void SetInputRestrictions(int maxLength, const std::string& allowedCharacters);
    // Caret to the start, selection to the end.
    void SelectAll();
    void FocusEditor();
    void AddEditorListener(juce::TextEditor::Listener* listener);
    void RemoveEditorListener(juce::TextEditor::Listener* listener);
    void SetEmptyText(const std::string& text);
    void UpdateFocusLook(bool focused);

    const std::string& GetValue() const noexcept { return GetText(); }
    DataType GetDataType() const noexcept { return mDataType; }
    juce::TextEditor& GetEditor() noexcept { return mEditor; }
    void SetBoxBackgroundColour(juce::Colour colour);
    bool IsEllipsized() const noexcept { return mIsEllipsized; }

    // The normalised value of text for a data type and length limit, as
    // committing it would store it. Numbers are unsigned 32-bit: a negative
    // text reads as 0 and a larger one as 4294967295; a text without a
    // number gives an empty value (and invalid is set).
    static std::string NormaliseNumber(const std::string& text, bool hex, bool& invalid, bool& tooBig);

    // ---- Component and editor hooks.
    void SetTextColour(const juce::Colour& colour) override;
    void SetFont(const juce::Font& font) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;
    void enablementChanged() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void focusGained(juce::Component::FocusChangeType cause) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

protected:
    virtual void NotifyEditingEnded(bool validated);
    virtual void NotifyTextChanged();
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    bool IsUserCommit() const noexcept { return mIsUserCommit; }
    int GetDiscreteOffset() const noexcept { return mDiscreteOffset; }
    bool HidesEditorIfNotFocused() const noexcept { return mHideEditorIfNotFocused; }
    // Shows text as the value without filtering or notifying anyone.
    void ShowValueQuietly(const std::string& text);

private:
    // Presses anywhere on the desktop end the editing of a box that has
    // the focus when they land outside it. The press during which the
    // editing began (a button that opens a popup and puts its box into
    // editing on the press) is not one of them: it reaches this handler
    // after the component that began the editing.
    class GlobalMouseHandler : public juce::MouseListener
    {
    public:
        explicit GlobalMouseHandler(TextBox& owner) : mOwner(&owner) {}
        void mouseDown(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent& event) override;
        TextBox* mOwner;
        bool mPressBeganEditing = false;
    };

    // Editing that began while the box's window lacked the system's focus
    // (a menu's window just closed) took no keyboard focus: the editor
    // takes it once the window has it again, unless the editing ended.
    // While the editing lasts, the editor takes the keyboard back from a
    // window's late focus-in that restores the holder from before.
    class WindowFocusWaiter : public juce::FocusChangeListener
    {
    public:
        explicit WindowFocusWaiter(TextBox& owner) : mOwner(&owner) {}
        void globalFocusChanged(juce::Component* focused) override;
        TextBox* mOwner;
    };
    void AwaitWindowFocus(bool await);

    void ApplyInputFilter(int maxLength);
    std::string ApplyFilterAsTyped(const std::string& text);
    std::string Ellipsized(const std::string& text);
    void UpdateEditorBounds();
    bool EditorHasFocus() const;
    void ApplyHiddenEditor();

    DataType mDataType = DataType::String;
    juce::TextEditor mEditor;
    bool mEditable = false;
    bool mShowScrollbar = false;
    std::string mEmptyText;
    std::string mFullText;
    bool mImmediateTextUpdate = true;
    int mDiscreteOffset = 0;
    bool mIsEllipsized = false;
    bool mEllipsize = false;
    bool mHideEditorIfNotFocused = false;
    bool mIsEditing = false;
    bool mDontEditOnSimpleClick = false;
    bool mValidateOnFocusLoss = false;
    bool mIsUserCommit = true;
    bool mFocusFollowsEdit = true;
    juce::Colour mFocusedBorderColour{kUnsetColourArgb};
    int mMaxLength = 0;
    juce::Colour mBorderColour{kUnsetColourArgb};
    juce::Colour mEditableBackgroundColour;
    std::unique_ptr<juce::TextEditor::InputFilter> mOwnedFilter;
    GlobalMouseHandler mGlobalMouseHandler{*this};
    WindowFocusWaiter mWindowFocusWaiter{*this};
    bool mAwaitingWindowFocus = false;
    bool mEditorHeldFocus = false;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>> mReturnKeySignal;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>> mEscapeKeySignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mTextValidatedSignal;
};

TextBox::STextBoxAttribute GetTextBoxAttribute(const rapidxml::xml_node<char>* node,
                                               DeclarativeUI::SShared& shared);

// A text box bound to one parameter: a data parameter (text, or a number
// stored as four little-endian bytes) or a discrete one (the item index plus
// an offset, in decimal or hexadecimal). A user's edit is one gesture from
// its first change to the end of editing.
class TextBoxControlled : public TextBox, public DeclarativeUI::IViewControlled
{
public:
    TextBoxControlled(const std::string& name, const STextBoxAttribute& record,
                      DeclarativeUI::IParameterControllerGenerator* generator, std::uint32_t paramId);
    ~TextBoxControlled() override;

    void OnParameterChanged(std::uint32_t paramId) override;
    bool IsEditGestureOpen() const noexcept { return mEditGestureOpen; }

protected:
    void NotifyEditingEnded(bool validated) override;
    void NotifyTextChanged() override;
    void visibilityChanged() override;

private:
    void CloseGesture();
    std::string TextOfParameter();

    bool mEditGestureOpen = false;
};

// The attribute names read from the element and listed in its attribute map.
namespace TextBoxAttribute
{
inline constexpr const char* kShowScrollbar = "show-scrollbar";
inline constexpr const char* kFocusedBorderColor = "focused-border-color";
inline constexpr const char* kImmediateTextUpdate = "immediate-text-update";
inline constexpr const char* kDiscreteOffset = "discrete-offset";
inline constexpr const char* kEllipsize = "ellipsize";
} // namespace TextBoxAttribute

} // namespace Velkaro::JuceVelkaroLib
