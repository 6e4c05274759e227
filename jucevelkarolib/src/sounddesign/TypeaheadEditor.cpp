/*
 * A text field offers matching parameter names in a list that floats in its own desktop window. A
 * press in the field fetches the names from the preset manager, and each edit filters them again
 * through Match and ShowMenu, which creates the list or refills the open one. While the list is
 * up, a global mouse listener and a timer watch for presses and focus elsewhere; ClosePopup ends
 * all three together. Apart from that, a state change on the Utilities tab can load the chosen
 * pack's first preset.
 */
#include "jucevelkarolib/src/sounddesign/TypeaheadEditor.h"

#include <algorithm>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignExports.h"

namespace Velkaro::JuceVelkaroLib
{

// --- TypeaheadPopupMenu --------------------------------------------------------

TypeaheadPopupMenu::TypeaheadPopupMenu(const std::string& hintText)
    : mListBox(juce::String(), nullptr), mHintText(hintText)
{
}

void TypeaheadPopupMenu::resized()
{
    mListBox.setBounds(getLocalBounds());
}

int TypeaheadPopupMenu::getNumRows()
{
    return static_cast<int>(mItems.size());
}

void TypeaheadPopupMenu::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    // JUCE may ask for rows past the end of the model, so the index is checked before mItems is
    // read.
    if (row < 0 || row >= getNumRows())
        return;
    g.fillAll(selected ? juce::Colour(0xffffffff) : juce::Colour(0xff000000));
    g.setColour(selected ? juce::Colour(0xff000000) : juce::Colour(0xffffffff));
    g.drawText(mItems[static_cast<std::size_t>(row)], 0, 0, width, height, juce::Justification::centredLeft,
               true);
}

void TypeaheadPopupMenu::listBoxItemClicked(int row, const juce::MouseEvent&)
{
    if (!mOnSelect || row < 0 || row >= getNumRows())
        return;
    // A copy, so the callback's text does not depend on mItems. The hint row is a message and not
    // a parameter name; clicking it leaves the field as it is.
    const std::string chosen = mItems[static_cast<std::size_t>(row)];
    if (chosen != mHintText)
        mOnSelect(chosen);
}

void TypeaheadPopupMenu::returnKeyPressed(int lastRowSelected)
{
    if (mOnSelect && lastRowSelected >= 0 && lastRowSelected < getNumRows())
        mOnSelect(std::string(mItems[static_cast<std::size_t>(lastRowSelected)]));
}

// --- TypeaheadEditor --------------------------------------------------------------

TypeaheadEditor::TypeaheadEditor(SoundDesignerModeController& controller) : mController(controller)
{
    controller.AddObserver(this);
    addAndMakeVisible(mTextEditor);
    mTextEditor.addListener(this);
    // True also reports presses on the components nested inside the text editor.
    mTextEditor.addMouseListener(this, true);
    mTextEditor.addKeyListener(this);
}

TypeaheadEditor::~TypeaheadEditor()
{
    // The desktop keeps a plain pointer to this object, so it is withdrawn first. The popup
    // follows while the text editor is still whole, because it has this object as its key
    // listener.
    if (mGlobalListener)
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    mPopup.reset();
    stopTimer();
    mTextEditor.removeKeyListener(this);
    mTextEditor.removeMouseListener(this);
    mTextEditor.removeListener(this);
}

std::vector<std::string> TypeaheadEditor::Match(const std::vector<std::string>& candidates,
                                                const std::string& typed)
{
    // Keeps the candidates that contain the typed text anywhere, without regard to case and in
    // their own order: "cut" keeps "Filter Cutoff". An empty field keeps them all.
    const std::string lowered = SoundDesignText::LowerAscii(typed);
    std::vector<std::string> matches;
    for (const std::string& candidate : candidates)
        if (lowered.empty() || SoundDesignText::LowerAscii(candidate).find(lowered) != std::string::npos)
            matches.push_back(candidate);
    return matches;
}

void TypeaheadEditor::ClosePopup()
{
    // Can be called with nothing open. Other places reset mPopup alone, so the timer and the
    // listener are ended here whether or not a popup is left.
    mPopup.reset();
    stopTimer();
    if (mGlobalListener)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
        mGlobalListener = false;
    }
}

void TypeaheadEditor::ShowMenu()
{
    mMatches = Match(mCandidates, mTextEditor.getText().toStdString());
    if (mMatches.empty())
    {
        ClosePopup();
        return;
    }
    // An open popup is kept while the user types; only its rows and bounds change below.
    if (mPopup == nullptr)
    {
        mPopup = std::make_unique<TypeaheadPopupMenu>(mHintText);
        mPopup->setAlwaysOnTop(true);
        mPopup->setOpaque(true);
        mPopup->mListBox.setModel(mPopup.get());
        mPopup->mListBox.setColour(juce::ListBox::backgroundColourId, juce::Colour(0x00000000));
        mPopup->addAndMakeVisible(mPopup->mListBox);
        mPopup->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        mPopup->setVisible(true);
        // The popup's callback and the queued message can run after the editor is gone, so both go
        // through a pointer that turns null with it.
        juce::Component::SafePointer<TypeaheadEditor> self(this);
        mPopup->mOnSelect = [self](const std::string& chosen)
        {
            if (self == nullptr)
                return;
            // False keeps the change from reaching textEditorTextChanged, which would filter and
            // show the list again for the name just chosen.
            self->mTextEditor.setText(chosen, false);
            // Deleting the list from inside its own click is left to the
            // message loop.
            juce::MessageManager::callAsync(
                [self]
                {
                    if (self != nullptr)
                        self->mPopup.reset();
                });
        };
        mPopup->addKeyListener(this);
        // The flag can still be set from an earlier popup, because a choice or a lost focus drops
        // only mPopup. Without the test the listener would be added a second time.
        if (!mGlobalListener)
        {
            juce::Desktop::getInstance().addGlobalMouseListener(this);
            mGlobalListener = true;
        }
        startTimer(200);
    }
    // Screen coordinates, as the popup is a desktop window. An editor 200 wide and 24 high at
    // (100, 50) puts the list at (100, 74), 500 wide; it grows by one row per match up to
    // kMaxRows, then scrolls.
    const juce::Point<int> origin = getScreenPosition();
    mPopup->setBounds(origin.x, origin.y + getHeight(), static_cast<int>(getWidth() * 2.5),
                      mPopup->mListBox.getRowHeight() *
                          std::min(static_cast<int>(mMatches.size()), kMaxRows));
    // The rows must be in place before updateContent, which asks getNumRows again.
    mPopup->mItems = mMatches;
    mPopup->mListBox.updateContent();
}

bool TypeaheadEditor::IsInsideEditorOrPopup(juce::Component* component) const
{
    if (component == nullptr)
        return false;
    // No focused component counts as outside, and isParentOf covers children at any depth. The
    // popup needs its own test because it is not a child of the editor.
    if (component == this || isParentOf(component))
        return true;
    return mPopup != nullptr && (component == mPopup.get() || mPopup->isParentOf(component));
}

void TypeaheadEditor::mouseDown(const juce::MouseEvent& event)
{
    // A press in the list itself is the list's: it chooses a row.
    if (mPopup != nullptr &&
        (event.eventComponent == mPopup.get() || mPopup->isParentOf(event.eventComponent)))
        return;
    // Every press, in the field or anywhere else while the list is open,
    // takes the names of the instrument again, or asks for the check when
    // the pack has no single instrument.
    const bool inside = event.eventComponent == this || isParentOf(event.eventComponent);
    if (mController.mSingleInstrument)
    {
        mController.SetStatus("Retrieving parameters", SoundDesignerModeController::kStatusNotice);
        mCandidates.clear();
        IPresetManager& manager = mController.GetPresetManager();
        for (uint32_t id : manager.GetSlotParameterIds(static_cast<unsigned>(mParamSlot)))
            mCandidates.push_back(manager.GetParameterName(id));
        // A press elsewhere closes the list below: it is not opened for it.
        if (inside)
            ShowMenu();
    }
    else
    {
        mCandidates.push_back(mHintText);
        mController.SetStatus(mHintText, SoundDesignerModeController::kStatusFailure);
        mController.NotifyStateChanged();
    }
    if (!inside)
        ClosePopup();
}

bool TypeaheadEditor::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    if (origin == &mTextEditor)
    {
        // Only a plain Down is taken from the field; everything else goes on to the text editor.
        // It is consumed even with no list open, so the caret does not move.
        if (key.getKeyCode() != juce::KeyPress::downKey || key.getModifiers().isAnyModifierKeyDown())
            return false;
        if (mPopup != nullptr)
        {
            mPopup->toFront(true);
            mPopup->mListBox.grabKeyboardFocus();
            mPopup->mListBox.selectRow(0, false, true);
        }
        return true;
    }
    if (mPopup != nullptr && origin == mPopup.get())
    {
        // Keys the list does not use climb to the popup and arrive here. They are handed to the
        // field along with the focus, so typing goes on and filters the list again.
        mTextEditor.toFront(true);
        mTextEditor.grabKeyboardFocus();
        return mTextEditor.keyPressed(key);
    }
    return false;
}

void TypeaheadEditor::focusLost(FocusChangeType)
{
    // Only the window goes here; the timer's next tick finds the focus outside and ends the rest.
    if (mPopup != nullptr && !IsInsideEditorOrPopup(juce::Component::getCurrentlyFocusedComponent()))
        mPopup.reset();
}

void TypeaheadEditor::resized()
{
    mTextEditor.setBounds(0, 0, getWidth(), getHeight());
}

void TypeaheadEditor::textEditorTextChanged(juce::TextEditor&)
{
    ShowMenu();
}

void TypeaheadEditor::timerCallback()
{
    // The list stays on top of other windows, so it has to go when another application comes
    // forward; the timer notices this at its next tick, about 200 ms at most.
    if (!juce::Process::isForegroundProcess())
    {
        ClosePopup();
        return;
    }
    if (IsInsideEditorOrPopup(juce::Component::getCurrentlyFocusedComponent()))
        return;
    ClosePopup();
}

void TypeaheadEditor::OnStateChanged(int32_t& currentTab)
{
    // A pack without a single instrument loads nothing.
    if (currentTab != SoundDesignerModeController::kTabUtilities || !mController.mSingleInstrument)
        return;
    // Failures end in the status line, so that none escapes into the controller while it is
    // notifying its observers.
    try
    {
        const std::vector<PresetDataId> presets = mController.GetPresetsOfPack();
        if (presets.empty())
            return;
        IPresetManager& manager = mController.GetPresetManager();
        if (!manager.HasPresetBrowserController())
            return;
        PresetBrowserController& browser = manager.GetPresetBrowserController();
        const std::string path = browser.GetPresetFilePath(presets.front(), true);
        // State changes come often, so a preset that is already current must not be loaded again.
        if (path.empty() || path == browser.GetCurrentPresetPath())
            return;
        // The instance's own record names what it plays: the browser's
        // current row does not follow a load made from here, and loading
        // again would throw away what was played since.
        if (path == browser.GetPresetFilePath(manager.GetCurrentPreset().mId, true))
            return;
        browser.LoadPresetFile(0, path, 0);
    }
    catch (const std::exception& error)
    {
        mController.SetStatus(error.what(), SoundDesignerModeController::kStatusFailure);
    }
    catch (...)
    {
        mController.SetStatus("Unexpected error", SoundDesignerModeController::kStatusFailure);
    }
}

} // namespace Velkaro::JuceVelkaroLib
