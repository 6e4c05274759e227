/*
 * Stacks a message, input rows, an optional content component and a row of buttons in one dialog,
 * and puts it in a fresh TempDialog window for each show. Show and ShowModal both build that
 * window in BeginShow and finish in EndShow. Closing has two steps: Finish or
 * componentVisibilityChanged reads the inputs into mValues and posts a message, then handleMessage
 * tears the window down and delivers the answer. A serial raised by each show ties the message to
 * its window, so a late one cannot close a newer show. Callbacks and slots may destroy the dialog,
 * so a SafePointer is tested after them before members are used again.
 */
#include "jucevelkarolib/src/dialogs/VelkaroDialog.h"

#include <cstdlib>
#include <exception>
#include <utility>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{
constexpr int kDefaultButtonWidth = 80;
// childBoundsChanged also adds this height below the content when there are buttons, so a change
// here affects both uses.
constexpr int kErrorMessageHeight = 30;
// The modal window's fixed background; the non-modal one reads "window-bg".
constexpr std::uint32_t kModalBackground = 0xff27272du;
// Black at alpha 0x7f, that is 127 of 255 or about half, so the parent shows through.
constexpr std::uint32_t kDarkeningPanel = 0x7f000000u;
// Alpha 0: BeginShow still makes the panel visible, but this colour adds no tint.
constexpr std::uint32_t kClearPanel = 0x00ffffffu;
constexpr std::uint32_t kErrorRed = 0xffff0000u;
// Source lines the dialog's build messages have always carried.
constexpr int kParentNotSmartLine = 149;
constexpr int kVelkaroDialogMissingTitleLine = 480;
constexpr int kMissingValueLine = 109;

// Runs a dialog callback from a copy, so a callback that changes the
// dialog's lists (or destroys the dialog) does not pull it from under itself.
bool RunCallback(VelkaroDialog::Callback callback, VelkaroDialog& dialog)
{
    // A missing callback counts as a refusal: a text button added without one does not close a
    // modal dialog.
    return callback ? callback(dialog) : false;
}
} // namespace

// Carries the show it closes and its answer.
class VelkaroDialog::CloseNonModalMessage : public juce::Message
{
public:
    CloseNonModalMessage(int serial, int result) : mSerial(serial), mResult(result) {}
    // The value of mShowSerial when the close was posted; handleMessage drops the message once the
    // two differ.
    const int mSerial;
    const int mResult;
};

VelkaroDialog::VelkaroDialog(const std::string& name, int width, int height, juce::Component* centreAround,
                             bool alwaysOnTop)
    : SmartComponent(name), mTitle(name), mWidth(width), mHeight(height),
      mDescription("DialogDescription", juce::String()), mCentreAround(centreAround),
      mTransparentPanel(std::make_unique<SmartComponent>(name + "_TransparentPanel")),
      mAlwaysOnTop(alwaysOnTop)
{
    // The base is given the address of the member signal; the type tag must match it, and Hide
    // emits it without arguments.
    RegisterSignal(kCloseSignalName, DeclarativeUI::e_void_void, &mClosePressed);
    setBounds(getX(), getY(), width, height);
    addAndMakeVisible(mDescription);
}

VelkaroDialog::~VelkaroDialog()
{
    // No answer is delivered from here: whoever waited for it is going away
    // too, or asked for this.
    mResultCallback = nullptr;
    if (mWindow != nullptr)
    {
        // The listener goes first, so that nothing below comes back as a visibility change and
        // posts a close to a dialog that is being destroyed.
        mWindow->removeComponentListener(this);
        // The window must let go of the dialog before it is deleted, since the dialog is its
        // content but not its property.
        mWindow->setContentNonOwned(nullptr, false);
        mTransparentPanel->setVisible(false);
        juce::Component::setVisible(false);
        mWindow.reset();
    }
    // The panel is a child of the parent component, not of the dialog, so it has to be taken out
    // there.
    if (mPanelParent != nullptr)
        mPanelParent->removeChildComponent(mTransparentPanel.get());
    for (auto& box : mComboBoxes)
        box->removeListener(this);
    for (auto& entry : mTextEditors)
        entry.mEditor->removeListener(this);
    for (auto& entry : mTextButtons)
        entry.mButton->removeListener(this);
    for (auto& entry : mToggleButtons)
        entry.mButton->removeListener(this);
    mComboBoxes.clear();
    mTextEditors.clear();
    mTextButtons.clear();
    mToggleButtons.clear();
    mOwnedLabels.clear();
    mClosePressed.disconnect_all_slots();
}

std::unique_ptr<SmartComponent> VelkaroDialog::Create(const Node* node, const std::string& name,
                                                      DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("VelkaroDialog::Create without an element",
                        {kSource, kVelkaroDialogMissingTitleLine});
    const UIBuilderUtils::ElementReader reader(node, shared);
    const auto* title = reader.Find("window-title");
    UIBuilderUtils::CheckRequiredAttribute(title, kSource, kVelkaroDialogMissingTitleLine, "window-title",
                                           "");

    // Centres on the root view, and stays on top of other windows unless the program runs
    // standalone.
    auto dialog = std::make_unique<VelkaroDialog>(name, 0, 0, shared.mRootView, !shared.mStandalone);
    // The constructor took the element name as the title. Only the window title changes here; the
    // component keeps its name, which log messages use.
    dialog->mTitle = xml_tools::ValueOf(*title);
    // These three have always been read as leading decimal digits, not as
    // expressions.
    if (const auto* padding = reader.Find("padding-w"))
        dialog->mPaddingW = std::atoi(padding->value());
    if (const auto* compH = reader.Find("comp-h"))
        dialog->mCompH = static_cast<float>(Velkaro::NumberText::LeadingDouble(compH->value()));
    // atoi stops at the first character that is not a digit: "40px" gives 40, and text without a
    // leading number gives 0.
    if (const auto* editLength = reader.Find("edit-length"))
        dialog->mEditLength = std::atoi(editLength->value());
    if (const auto* darkening = reader.Find("darkening-parent"))
    {
        const bool dark = xml_tools::GetBoolWithConstants(darkening, name, shared.mNumericConstants);
        dialog->mTransparentPanel->SetBackgroundColour(juce::Colour(dark ? kDarkeningPanel : kClearPanel));
    }
    // Read by Show to choose between the two ways of showing; a direct call of ShowModal ignores
    // it.
    if (const auto* modal = reader.Find("modal"))
        dialog->mModal = xml_tools::GetBoolWithConstants(modal, name, shared.mNumericConstants);
    return dialog;
}

// ---- Content ----

void VelkaroDialog::SetMessage(const std::string& text, int height)
{
    mDescription.setText(juce::String::fromUTF8(text.c_str()), juce::dontSendNotification);
    // A height of -1 means all the room above the button row. With a dialog 200 high, a gap of 10
    // and a button row of 40, the label gets 150.
    const int labelHeight = height == -1 ? getHeight() - mGap - mButtonRowHeight : height;
    // Without text the label collapses to zero height at y = mGap, so UpdateChildBounds starts the
    // first row at 2 * mGap.
    if (text.empty())
        mDescription.setBounds(mMarginX, mGap, 0, 0);
    else
        mDescription.setBounds(mMarginX, mGap, getWidth() - 2 * mMarginX, labelHeight);
    UpdateChildBounds();
}

// Replaces the current message. The bold red style stays on the label afterwards, because
// SetMessage changes only text and bounds.
void VelkaroDialog::ShowError(const std::string& text)
{
    SetMessage(text, kErrorMessageHeight);
    mDescription.setFont(mDescription.getFont().boldened());
    mDescription.setColour(juce::Label::textColourId, juce::Colour(kErrorRed));
    mDescription.setVisible(true);
}

// The order of the calls matters: the position of a button in mTextButtons is the result a modal
// show answers with, and the buttons are laid out from left to right in that order.
void VelkaroDialog::AddButton(const std::string& text, Callback callback)
{
    auto button = std::make_unique<juce::TextButton>(juce::String::fromUTF8(text.c_str()));
    button->addListener(this);
    addAndMakeVisible(*button);
    mTextButtons.push_back({std::move(button), std::move(callback)});
    UpdateChildBounds();
}

void VelkaroDialog::AddTextEditor(const std::string& name, const std::string& caption,
                                  const std::string& initialText, int height, int maxLength,
                                  Callback callback, bool flag)
{
    auto editor = std::make_unique<juce::TextEditor>(juce::String::fromUTF8(name.c_str()), 0);
    addAndMakeVisible(*editor);
    editor->setWantsKeyboardFocus(true);
    // A field that takes the focus has its text selected, as the name
    // popups have theirs: what the user types replaces the proposed text
    // (a click in a focused field places the caret).
    editor->setSelectAllWhenFocused(true);
    // Replaces the value read from "edit-length"; the last editor added decides what the member
    // holds.
    mEditLength = maxLength;
    // In JUCE a maximum of 0 means no limit. The restriction filters what the user types, not the
    // text set below, so a longer initial text is kept whole.
    editor->setInputRestrictions(maxLength, juce::String());
    editor->addListener(this);
    // JUCE posts the change notice instead of calling listeners at once, so it arrives when the
    // editor is already in mTextEditors and its callback runs for the initial text too. An empty
    // text changes nothing and sends no notice.
    editor->setText(juce::String::fromUTF8(initialText.c_str()), true);
    editor->setSize(getWidth() - 2 * mPaddingW, height);
    auto label = std::make_unique<juce::Label>(juce::String::fromUTF8(caption.c_str()),
                                               juce::String::fromUTF8(caption.c_str()));
    // The label follows the editor on its left side, inside the mPaddingW strip, and joins the
    // editor's parent by itself. It is therefore neither added as a child here nor listed in
    // mRows.
    label->attachToComponent(editor.get(), true);
    label->setVisible(true);
    mRows.push_back(editor.get());
    mOwnedLabels.push_back(std::move(label));
    mTextEditors.push_back({std::move(editor), std::move(callback)});
    // Runs parallel to mTextEditors: both lists must grow together, because GetEditorFlag uses the
    // editor's index.
    mEditorFlags.push_back(flag);
    UpdateChildBounds();
}

void VelkaroDialog::AddToggleButton(const std::string& name, const std::string& text, bool ticked, int height,
                                    Callback callback)
{
    auto button = std::make_unique<juce::ToggleButton>(juce::String::fromUTF8(text.c_str()));
    // JUCE names a toggle button after its text. The explicit name replaces that, as CollectValues
    // stores the state under the component name.
    button->setName(juce::String::fromUTF8(name.c_str()));
    button->setToggleState(ticked, juce::dontSendNotification);
    button->addListener(this);
    AddRow(*button, height);
    mToggleButtons.push_back({std::move(button), std::move(callback)});
    UpdateChildBounds();
}

void VelkaroDialog::AddComboBox(const std::string& name, const juce::StringArray& items, int selectedIndex,
                                int height)
{
    auto box = std::make_unique<juce::ComboBox>(juce::String::fromUTF8(name.c_str()));
    // Item ids start at 1 because JUCE reserves 0 for "nothing selected".
    box->addItemList(items, 1);
    box->setSelectedItemIndex(selectedIndex, juce::dontSendNotification);
    box->addListener(this);
    AddRow(*box, height);
    mComboBoxes.push_back(std::move(box));
    UpdateChildBounds();
}

// Rows are stacked in the order they are added. Only the height given here lasts:
// UpdateChildBounds sets the width again from the current dialog width.
void VelkaroDialog::AddRow(juce::Component& row, int height)
{
    addAndMakeVisible(row);
    row.setSize(getWidth() - 2 * mPaddingW, height);
    mRows.push_back(&row);
}

// The dialog does not take ownership, so the caller must keep the content alive while it is set.
// Passing null takes it out of the layout.
void VelkaroDialog::SetContent(juce::Component* content, Callback callback)
{
    mContent = content;
    mContentCallback = std::move(callback);
    if (content != nullptr && content->getParentComponent() != this)
        addAndMakeVisible(*content);
    UpdateChildBounds();
}

bool VelkaroDialog::RunContentCallback()
{
    return RunCallback(mContentCallback, *this);
}

// With a content component set, the height is not the final one but what UpdateChildBounds adds to
// the height of the content.
void VelkaroDialog::SetBaseSize(int width, int height)
{
    mWidth = width;
    mHeight = height;
    setSize(width, height);
}

juce::Button* VelkaroDialog::GetTextButton(std::size_t index) const
{
    return index < mTextButtons.size() ? mTextButtons[index].mButton.get() : nullptr;
}

// Null for an index past the end, so focusGained can ask for editor 0 in a dialog that has no text
// fields.
juce::TextEditor* VelkaroDialog::GetTextEditor(std::size_t index) const
{
    return index < mTextEditors.size() ? mTextEditors[index].mEditor.get() : nullptr;
}

bool VelkaroDialog::GetEditorFlag(std::size_t index) const
{
    return index < mEditorFlags.size() && mEditorFlags[index];
}

juce::Button* VelkaroDialog::GetToggleButton(std::size_t index) const
{
    return index < mToggleButtons.size() ? mToggleButtons[index].mButton.get() : nullptr;
}

juce::ComboBox* VelkaroDialog::GetComboBox(std::size_t index) const
{
    return index < mComboBoxes.size() ? mComboBoxes[index].get() : nullptr;
}

juce::DialogWindow* VelkaroDialog::GetWindow() const noexcept
{
    return mWindow.get();
}

// ---- Layout ----

void VelkaroDialog::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    // The dialog grows with its content: content 300 high and a base height of 80 give 380. This
    // comes before the size is read below, so that buttons and rows use the new one.
    if (mContent != nullptr)
        setSize(mWidth, mContent->getHeight() + mHeight);

    const int width = getWidth();
    const int height = getHeight();
    const int count = static_cast<int>(mTextButtons.size());
    if (count > 0)
    {
        int buttonWidth = kDefaultButtonWidth;
        // Buttons shrink when the default width does not fit. With a spacing of 10, four buttons
        // need 360; in a width of 300 each gets 300 / 4 - 10 = 65, and they start at 0, 75, 150
        // and 225. The last one ends one spacing before the right edge.
        if ((mButtonSpacing + kDefaultButtonWidth) * count > width)
            buttonWidth = width / count - mButtonSpacing;
        for (int k = 0; k < count; ++k)
            mTextButtons[static_cast<std::size_t>(k)].mButton->setBounds(
                width - (buttonWidth + mButtonSpacing) * (count - k), height - mButtonRowHeight + mGap,
                buttonWidth, mButtonRowHeight - 2 * mGap);
    }

    // Rows flow down from the bottom of the message label, so SetMessage calls this method again
    // after changing the label's height.
    int y = mGap + mDescription.getY() + mDescription.getHeight();
    for (juce::Component* row : mRows)
    {
        const int rowHeight = row->getHeight();
        row->setBounds(mPaddingW, y, width - 2 * mPaddingW, rowHeight);
        y += mGap + rowHeight;
    }
    // Only the position is set; the content keeps the size it chose, which the dialog height was
    // derived from above.
    if (mContent != nullptr)
        mContent->setTopLeftPosition(mMarginX, y);

    // Inside its window the window places its content; centring there would
    // fight the window's own fitting to the content.
    if (auto* parent = getParentComponent(); parent != nullptr && parent != mWindow.get())
        setTopLeftPosition(juce::roundToInt(parent->getWidth() * 0.5 - width * 0.5),
                           juce::roundToInt(parent->getHeight() * 0.5 - height * 0.5));
}

void VelkaroDialog::childBoundsChanged(juce::Component* child)
{
    DeclarativeUI::GuardGuiCallback(
        "childBoundsChanged", this,
        [&]
        {
            // Follows content that resizes itself: at a height of 200 the dialog becomes 230 high
            // with buttons and 200 without. JUCE also reports plain moves here; the height is then
            // the same and setSize changes nothing.
            if (child != nullptr && child == mContent)
                setSize(getWidth(), mContent->getHeight() + (mTextButtons.empty() ? 0 : kErrorMessageHeight));
        });
}

void VelkaroDialog::visibilityChanged()
{
    DeclarativeUI::GuardGuiCallback("visibilityChanged", this,
                                    [&]
                                    {
                                        if (mContent != nullptr)
                                            mContent->setVisible(isVisible());
                                        repaint();
                                    });
}

void VelkaroDialog::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // The dialog must already be in its parent at this point, because the darkening panel is
    // placed beside it. A parent of another type is an error in the layout and throws.
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
        ThrowCException("The parent component of toplevel " + getName().toStdString() +
                            " should be a smartcomponent",
                        {kSource, kParentNotSmartLine});
    mPanelParent = parent;
    // Added at the front but not shown; BeginShow sizes it to the parent and makes it visible.
    parent->addChildComponent(mTransparentPanel.get(), -1);
}

// ---- Showing and closing ----

void VelkaroDialog::Show(const std::string&)
{
    DeclarativeUI::GuardGuiCallback("Show", this,
                                    [&]
                                    {
                                        if (mModal)
                                        {
                                            ShowModal();
                                            return;
                                        }
                                        // Drops an answer left over from an earlier modal show.
                                        // With mShownModally false, text buttons run their
                                        // callbacks but do not close the dialog, since
                                        // buttonClicked calls Finish only for a modal show.
                                        mResultCallback = nullptr;
                                        mShownModally = false;
                                        BeginShow(VColour::GetInstance()->GetColour("window-bg"));
                                        if (mWindow == nullptr)
                                            return;
                                        mWindow->setVisible(true);
                                        mWindow->toFront(true);
                                        mWindow->setAlwaysOnTop(true);
                                        EndShow();
                                    });
}

// Returns at once. onResult later gets the index of the accepted text button or
// kClosedWithoutButton, from handleMessage and after the window is gone. A new show before that
// replaces the callback, and the earlier one is not called.
void VelkaroDialog::ShowModal(ResultCallback onResult)
{
    mResultCallback = std::move(onResult);
    mShownModally = true;
    BeginShow(juce::Colour(kModalBackground));
    if (mWindow == nullptr)
        return;
    // No JUCE callback is passed because the answer travels through mResultCallback. The last
    // argument keeps JUCE from deleting the window, which mWindow owns.
    mWindow->enterModalState(true, nullptr, false);
    EndShow();
}

void VelkaroDialog::BeginShow(juce::Colour background)
{
    if (mPanelParent != nullptr)
    {
        // Sized at every show, as the parent may have been resized since the last one.
        mTransparentPanel->setBounds(mTransparentPanel->getX(), mTransparentPanel->getY(),
                                     mPanelParent->getWidth(), mPanelParent->getHeight());
        mTransparentPanel->setVisible(true);
        mTransparentPanel->toFront(false);
    }
    // Showing a dialog that is already shown starts over. The teardown must come before
    // mHomeParent is read below: it puts the dialog back in its home, otherwise the old window
    // would be remembered as the home.
    if (mWindow != nullptr)
        TearDownWindow();
    // Makes a close message still queued from the previous show stale, and clearing mClosing lets
    // this show be closed in turn.
    ++mShowSerial;
    mClosing = false;
    // Where the dialog lives when it is not shown, to return it there.
    mHomeParent = getParentComponent();

    mWindow = std::make_unique<TempDialog>(*this, background);
    if (mAlwaysOnTop)
        mWindow->setAlwaysOnTop(true);
    mWindow->addComponentListener(this);
    // Moves the dialog out of its home parent into the window, without giving up ownership; true
    // makes the window fit the dialog's size. The centring below needs that size, so it comes
    // later.
    mWindow->setContentNonOwned(this, true);
    mWindow->setName(juce::String::fromUTF8(mTitle.c_str()));
    mWindow->centreAroundComponent(mCentreAround.getComponent(), mWindow->getWidth(), mWindow->getHeight());
    mWindow->recreateDesktopWindow();
}

void VelkaroDialog::EndShow()
{
    const juce::Component::SafePointer<VelkaroDialog> self(this);
    // The base version is named explicitly, as the dialog's own Show would build another window.
    // The dialog may be gone when it returns, hence the SafePointer test before the editors are
    // looked at.
    SmartComponent::Show("");
    if (self != nullptr && !mTextEditors.empty())
        grabKeyboardFocus();
}

// The title bar's close button ends up here. The close signal is emitted even when no window is
// open; after that a modal show ends through Finish and a non-modal one by hiding its window.
void VelkaroDialog::Hide(const std::string&)
{
    DeclarativeUI::GuardGuiCallback("Hide", this,
                                    [&]
                                    {
                                        // A slot of the close signal may destroy the dialog, so
                                        // the members are read only after this pointer has been
                                        // tested.
                                        const juce::Component::SafePointer<VelkaroDialog> self(this);
                                        juce::Component::setVisible(false);
                                        mClosePressed();
                                        if (self == nullptr || mWindow == nullptr)
                                            return;
                                        if (mShownModally)
                                            Finish(kClosedWithoutButton);
                                        else
                                            mWindow->setVisible(
                                                false); // componentVisibilityChanged schedules the teardown
                                    });
}

void VelkaroDialog::Finish(int result)
{
    // The first close wins: while one is pending, further calls change neither its result nor post
    // a second message.
    if (mClosing || mWindow == nullptr)
        return;
    mClosing = true;
    // The argument false asks whether the window is modal at all, not just whether it is the
    // foremost one, so it also ends when another modal component is above it.
    if (mWindow->isCurrentlyModal(false))
        mWindow->exitModalState(result);
    // Read now rather than at teardown, so the values are those at the moment of closing and the
    // answer callback can fetch them with GetAttributeValue.
    CollectValues();
    // Deferred: this runs inside a click or the window's own close call.
    postMessage(new CloseNonModalMessage(mShowSerial, result));
}

// Needs an existing window; both callers test mWindow first. It does not deliver an answer, which
// is left to handleMessage.
void VelkaroDialog::TearDownWindow()
{
    mWindow->removeComponentListener(this);
    // After Finish the modal state has already ended; this covers a new show that replaces a
    // window which is still modal.
    if (mWindow->isCurrentlyModal(false))
        mWindow->exitModalState(kClosedWithoutButton);
    mWindow->removeFromDesktop();
    // Leaves the dialog without a parent, which the test below relies on to tell whether it should
    // go back to its home. It also has to happen before the window is deleted.
    mWindow->setContentNonOwned(nullptr, false);
    mWindow.reset();
    if (mHomeParent != nullptr && getParentComponent() == nullptr)
        mHomeParent->addChildComponent(this);
    mHomeParent = nullptr;
}

void VelkaroDialog::handleMessage(const juce::Message& message)
{
    DeclarativeUI::GuardGuiCallback(
        "handleMessage", this,
        [&]
        {
            const auto* close = dynamic_cast<const CloseNonModalMessage*>(&message);
            // A show started since this message was posted owns the window now.
            if (close == nullptr || close->mSerial != mShowSerial || mWindow == nullptr)
                return;
            // Hiding the base may run code that destroys the dialog; the answer is then dropped.
            const juce::Component::SafePointer<VelkaroDialog> self(this);
            TearDownWindow();
            mTransparentPanel->setVisible(false);
            // Moved to a local first: the answer may start a new show that stores its own
            // callback, or destroy the dialog while it runs. The member is then cleared explicitly
            // because a moved-from std::function has no specified content.
            ResultCallback answer = std::move(mResultCallback);
            mResultCallback = nullptr;
            // The base version, because the dialog's own Hide would emit the close signal a second
            // time.
            SmartComponent::Hide("");
            if (self != nullptr && answer)
                answer(close->mResult);
        });
}

// Values are those CollectValues stored when a close began, not the live state of the inputs. An
// unknown name is logged as an error and gives an empty string.
std::string VelkaroDialog::GetAttributeValue(const std::string& name) const
{
    if (const auto found = mValues.find(name); found != mValues.end())
        return found->second;
    GetLogger().Log("gui", CLog::Error,
                    DeclarativeUI::GuiLogLocation("VelkaroDialog", kMissingValueLine, "GetAttributeValue"),
                    "Attribute ", name, " not found for dialog ", getName().toStdString());
    return {};
}

// Keys are component names, so names should differ between inputs: with equal ones the later loop
// wins, editors over combo boxes over toggles. A toggle is stored as "1" or "0", a combo box as
// its shown text rather than its index.
void VelkaroDialog::CollectValues()
{
    for (const auto& entry : mToggleButtons)
        mValues[entry.mButton->getName().toStdString()] = entry.mButton->getToggleState() ? "1" : "0";
    for (const auto& box : mComboBoxes)
        mValues[box->getName().toStdString()] = box->getText().toStdString();
    for (const auto& entry : mTextEditors)
        mValues[entry.mEditor->getName().toStdString()] = entry.mEditor->getText().toStdString();
}

// ---- Toolkit callbacks ----

void VelkaroDialog::buttonClicked(juce::Button* button)
{
    DeclarativeUI::GuardGuiCallback("buttonClicked", this,
                                    [&]
                                    {
                                        const juce::Component::SafePointer<VelkaroDialog> self(this);
                                        // By index and from copies: a callback may add inputs or destroy us.
                                        for (std::size_t i = 0; i < mToggleButtons.size(); ++i)
                                        {
                                            if (mToggleButtons[i].mButton.get() != button)
                                                continue;
                                            // The result is ignored, so a toggle does not close
                                            // the dialog whatever its callback returns.
                                            RunCallback(mToggleButtons[i].mCallback, *this);
                                            if (self == nullptr)
                                                return;
                                        }
                                        for (std::size_t i = 0; i < mTextButtons.size(); ++i)
                                        {
                                            if (mTextButtons[i].mButton.get() != button)
                                                continue;
                                            const bool accepted =
                                                RunCallback(mTextButtons[i].mCallback, *this);
                                            if (self == nullptr)
                                                return;
                                            // The index is the answer: with "OK" added first and
                                            // "Cancel" second, an accepted "Cancel" finishes with
                                            // 1. The window is tested again because the callback
                                            // may have closed it.
                                            if (accepted && mShownModally && mWindow != nullptr)
                                                Finish(static_cast<int>(i));
                                            return;
                                        }
                                    });
}

// Typing, Return and Escape all lead here and run the same callback, whose result is ignored. The
// size is read again on each pass since a callback may add editors.
void VelkaroDialog::OnTextEditorEvent(juce::TextEditor& editor)
{
    const juce::Component::SafePointer<VelkaroDialog> self(this);
    for (std::size_t i = 0; i < mTextEditors.size(); ++i)
    {
        if (mTextEditors[i].mEditor.get() != &editor)
            continue;
        RunCallback(mTextEditors[i].mCallback, *this);
        if (self == nullptr)
            return;
    }
}

void VelkaroDialog::textEditorTextChanged(juce::TextEditor& editor)
{
    DeclarativeUI::GuardGuiCallback("textEditorTextChanged", this, [&] { OnTextEditorEvent(editor); });
}

void VelkaroDialog::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    DeclarativeUI::GuardGuiCallback("textEditorReturnKeyPressed", this, [&] { OnTextEditorEvent(editor); });
}

void VelkaroDialog::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    DeclarativeUI::GuardGuiCallback("textEditorEscapeKeyPressed", this, [&] { OnTextEditorEvent(editor); });
}

void VelkaroDialog::componentVisibilityChanged(juce::Component& component)
{
    DeclarativeUI::GuardGuiCallback("componentVisibilityChanged", this,
                                    [&]
                                    {
                                        // Reacts only when the window of a non-modal show becomes
                                        // hidden. Showing it also triggers this call, modal shows
                                        // end through Finish, and mClosing stops a second message.
                                        if (mShownModally || mWindow == nullptr ||
                                            &component != mWindow.get() || component.isVisible() || mClosing)
                                            return;
                                        mClosing = true;
                                        CollectValues();
                                        // The teardown is posted because the window is still in
                                        // the middle of notifying its listeners and must not be
                                        // deleted under them.
                                        postMessage(
                                            new CloseNonModalMessage(mShowSerial, kClosedWithoutButton));
                                    });
}

// The listener interface requires this method, but there is nothing to do: CollectValues reads the
// selection when the dialog closes.
void VelkaroDialog::comboBoxChanged(juce::ComboBox*) {}

// ---- The window ----

VelkaroDialog::TempDialog::TempDialog(VelkaroDialog& owner, juce::Colour background)
    : juce::DialogWindow(juce::String(), background, true, true), mOwner(&owner)
{
}

void VelkaroDialog::TempDialog::paint(juce::Graphics& g)
{
    // Goes past the DocumentWindow version on purpose: that one draws the title bar itself, which
    // is done below with other title settings.
    juce::ResizableWindow::paint(g);
    const auto bar = getTitleBarArea();
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(bar);
    g.setOrigin(bar.getPosition());
    // The title gets the bar width less 6 on each side, at least 1 for a very narrow bar, with no
    // icon and the text on the left.
    getLookAndFeel().drawDocumentWindowTitleBar(*this, g, bar.getWidth(), bar.getHeight(), 6,
                                                juce::jmax(1, bar.getWidth() - 12), nullptr, true);
}

void VelkaroDialog::TempDialog::closeButtonPressed()
{
    // The window is not deleted inside its own call: Hide leads to a posted message, and
    // handleMessage destroys the window later.
    DeclarativeUI::GuardGuiCallback("closeButtonPressed", this, [&] { mOwner->Hide(""); });
}

void VelkaroDialog::TempDialog::focusGained(FocusChangeType)
{
    DeclarativeUI::GuardGuiCallback("focusGained", this,
                                    [&]
                                    {
                                        // Passes the focus on to the first text field, so the user
                                        // can type at once. The isShowing test is needed because
                                        // JUCE expects a component to be on screen when it grabs
                                        // the focus.
                                        if (juce::TextEditor* field = mOwner->GetTextEditor(0);
                                            field != nullptr && field->isShowing())
                                            field->grabKeyboardFocus();
                                    });
}

void RegisterVelkaroDialogFactory(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // The key is the element name that makes the builder call Create.
    registry.Add("dialog", &VelkaroDialog::Create);
}

} // namespace Velkaro::JuceVelkaroLib
