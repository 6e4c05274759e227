#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class ComponentFactoryRegistry;
}

namespace Velkaro::JuceVelkaroLib
{

// The editor's dialog box: a message, rows of captioned text editors, toggle
// buttons and combo boxes, and a right-aligned row of text buttons, shown in
// a temporary desktop window centred over the editor while a panel covers
// the editor. Built from the GUI XML element "dialog" or in code (derived
// dialogs add their own inputs).
//
// Showing never runs a nested event loop: a host's run loop would re-enter
// queued work inside it. A "modal" show puts the window in the toolkit's
// modal state and returns at once; the answer (the index of the text button
// whose callback accepted, or kClosedWithoutButton) arrives through the
// result callback once the window is gone. A non-modal show stays open after
// accepted clicks. Either way the window is torn down on a posted message,
// never inside the window's own call, and a dialog destroyed before that
// message arrives runs no callback at all.
//
// Every toolkit callback catches what the dialog's own callbacks throw and
// logs it, so nothing reaches the toolkit's dispatch. GUI message thread only.
class VelkaroDialog : public DeclarativeUI::SmartComponent,
                      public juce::ComboBox::Listener,
                      public juce::TextEditor::Listener,
                      public juce::Button::Listener,
                      public juce::ComponentListener,
                      public juce::MessageListener
{
public:
    // Runs with the dialog; for a text button, true accepts (closes a modal
    // dialog with that button's index). An empty callback counts as false.
    // It may destroy the dialog (or its owner); the dialog then does nothing
    // more.
    using Callback = std::function<bool(VelkaroDialog&)>;
    // Receives the closing button's index or kClosedWithoutButton, after the
    // values were collected and the window is gone.
    using ResultCallback = std::function<void(int)>;

    static constexpr const char* kSource = "jucevelkarolib/src/dialogs/VelkaroDialog";
    static constexpr const char* kCloseSignalName = "ButtonClosePressed";
    static constexpr int kClosedWithoutButton = -1;

    // The window is centred around centreAround (not owned, may be null, and
    // may die before the dialog).
    VelkaroDialog(const std::string& name, int width, int height, juce::Component* centreAround,
                  bool alwaysOnTop);
    ~VelkaroDialog() override;

    // The factory of the element "dialog"; "window-title" is required.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // ---- Content ----
    // A height of -1 fills the dialog above the button row; an empty text
    // collapses the message to 0 x 0 at its place.
    virtual void SetMessage(const std::string& text, int height);
    // Blank space left and right of the message and the rows, in pixels.
    void SetMarginX(int margin) noexcept { mMarginX = margin > 0 ? margin : 0; }
    int GetMarginX() const noexcept { return mMarginX; }
    // A bold red message 30 high, for validation errors.
    virtual void ShowError(const std::string& text);
    void AddButton(const std::string& text, Callback callback);
    void AddTextEditor(const std::string& name, const std::string& caption, const std::string& initialText,
                       int height, int maxLength, Callback callback, bool flag);
    // A toggle row; its collected value under name is "1" or "0".
    void AddToggleButton(const std::string& name, const std::string& text, bool ticked, int height,
                         Callback callback);
    // A combo-box row; its collected value under name is the displayed text.
    void AddComboBox(const std::string& name, const juce::StringArray& items, int selectedIndex, int height);
    // An optional component below the rows (not owned); derived dialogs run
    // its callback.
    void SetContent(juce::Component* content, Callback callback);

    // ---- Showing and closing ----
    // The "show" slot: a modal or non-modal show as "modal" says.
    void Show(const std::string& reason) override;
    // Shows in the modal state; the answer goes to onResult (may be empty).
    // A show while shown replaces the earlier window and its pending answer.
    void ShowModal(ResultCallback onResult = {});
    // The "hide" slot: closes without a button (emits "ButtonClosePressed").
    void Hide(const std::string& reason) override;
    // True from a show until its window is torn down.
    bool IsShown() const noexcept { return mWindow != nullptr; }

    // The value collected under name; "" and an error line when none.
    std::string GetAttributeValue(const std::string& name) const;
    void CollectValues();

    // ---- State ----
    const std::string& GetTitle() const noexcept { return mTitle; }
    void SetTitle(const std::string& title) { mTitle = title; }
    bool IsModal() const noexcept { return mModal; }
    void SetModal(bool modal) noexcept { mModal = modal; }
    int GetEditLength() const noexcept { return mEditLength; }
    int GetPaddingW() const noexcept { return mPaddingW; }
    float GetCompH() const noexcept { return mCompH; }
    int GetBaseWidth() const noexcept { return mWidth; }
    int GetBaseHeight() const noexcept { return mHeight; }
    void SetBaseSize(int width, int height);
    juce::Label& GetDescriptionLabel() noexcept { return mDescription; }
    std::size_t GetTextButtonCount() const noexcept { return mTextButtons.size(); }
    juce::Button* GetTextButton(std::size_t index) const;
    std::size_t GetTextEditorCount() const noexcept { return mTextEditors.size(); }
    juce::TextEditor* GetTextEditor(std::size_t index) const;
    bool GetEditorFlag(std::size_t index) const;
    juce::Button* GetToggleButton(std::size_t index) const;
    juce::ComboBox* GetComboBox(std::size_t index) const;
    juce::Component* GetContent() const noexcept { return mContent; }
    // Runs the content's callback; false without one.
    bool RunContentCallback();
    DeclarativeUI::SmartComponent& GetTransparentPanel() noexcept { return *mTransparentPanel; }
    // Null unless shown.
    juce::DialogWindow* GetWindow() const noexcept;

    // ---- Toolkit overrides ----
    void buttonClicked(juce::Button* button) override;
    virtual void OnTextEditorEvent(juce::TextEditor& editor);
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void componentVisibilityChanged(juce::Component& component) override;
    void handleMessage(const juce::Message& message) override;
    void comboBoxChanged(juce::ComboBox* comboBox) override;
    void visibilityChanged() override;
    void childBoundsChanged(juce::Component* child) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;

    // The temporary desktop window; deleted by its dialog.
    class TempDialog : public juce::DialogWindow
    {
    public:
        TempDialog(VelkaroDialog& owner, juce::Colour background);
        void paint(juce::Graphics& g) override;
        void closeButtonPressed() override;
        // The window taking the keyboard itself (the desktop handing it the
        // focus once it is up) hands it on to the dialog's first text
        // field: what the user types goes into the field.
        void focusGained(FocusChangeType cause) override;
        using juce::TopLevelWindow::recreateDesktopWindow;

    private:
        VelkaroDialog* mOwner;
    };

private:
    struct DialogButton
    {
        std::unique_ptr<juce::Button> mButton;
        Callback mCallback;
    };
    struct DialogTextEditor
    {
        std::unique_ptr<juce::TextEditor> mEditor;
        Callback mCallback;
    };
    class CloseNonModalMessage;

    void BeginShow(juce::Colour background);
    void EndShow();
    // Collects the values and schedules the window's teardown and the answer.
    void Finish(int result);
    void TearDownWindow();
    void AddRow(juce::Component& row, int height);

    int mMarginX = 10;
    int mButtonSpacing = 20;
    int mPaddingW = 100;
    int mGap = 5;
    int mButtonRowHeight = 32;
    bool mModal = true;
    std::string mTitle;
    int mWidth;
    int mHeight;
    std::vector<DialogButton> mTextButtons;
    juce::Label mDescription;
    int mEditLength = 128;
    std::vector<DialogButton> mToggleButtons;
    std::vector<std::unique_ptr<juce::ComboBox>> mComboBoxes;
    std::vector<DialogTextEditor> mTextEditors;
    std::vector<bool> mEditorFlags;
    std::vector<std::unique_ptr<juce::Label>> mOwnedLabels;
    juce::Component* mContent = nullptr;
    Callback mContentCallback;
    juce::Component::SafePointer<juce::Component> mCentreAround;
    float mCompH = -1.0f;
    std::vector<juce::Component*> mRows;
    std::unordered_map<std::string, std::string> mValues;
    std::unique_ptr<TempDialog> mWindow;
    juce::Component::SafePointer<juce::Component> mPanelParent;
    std::unique_ptr<DeclarativeUI::SmartComponent> mTransparentPanel;
    bool mAlwaysOnTop;
    // Counts shows, so a close message of an earlier show finds its window
    // already replaced and does nothing.
    int mShowSerial = 0;
    bool mClosing = false;
    // How the current or last show ran; Hide and accepted clicks follow it.
    bool mShownModally = false;
    // The parent the window borrowed the dialog from, to give it back.
    juce::Component::SafePointer<juce::Component> mHomeParent;
    ResultCallback mResultCallback;
    // Last: released first, so nothing connected fires into a half-destroyed
    // dialog.
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mClosePressed;
};

// Enters the element "dialog" into a dispatch table.
void RegisterVelkaroDialogFactory(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
