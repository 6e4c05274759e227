#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/sounddesign/SoundDesignerModeController.h"

namespace Velkaro::JuceVelkaroLib
{

// The drop-down list of a TypeaheadEditor: a temporary desktop window of
// white-on-black rows.
class TypeaheadPopupMenu : public juce::Component, public juce::ListBoxModel
{
public:
    explicit TypeaheadPopupMenu(const std::string& hintText);
    void paint(juce::Graphics&) override {}
    void resized() override;
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override;
    void returnKeyPressed(int lastRowSelected) override;

    std::function<void(const std::string&)> mOnSelect;
    juce::ListBox mListBox;
    std::vector<std::string> mItems;
    std::string mHintText;
};

// A one-line field for a parameter name with a drop-down of the names that
// contain the typed text, ignoring ASCII case. The drop-down closes on a
// choice, on a click outside the field, when the focus leaves field and
// list, and when the application goes to the background.
class TypeaheadEditor : public juce::Component,
                        public juce::TextEditor::Listener,
                        public juce::KeyListener,
                        public juce::Timer,
                        public ObserverSoundDesigner
{
public:
    static constexpr int kMaxRows = 15;
    explicit TypeaheadEditor(SoundDesignerModeController& controller);
    ~TypeaheadEditor() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;
    void textEditorTextChanged(juce::TextEditor&) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyPressed;
    void timerCallback() override;
    void OnPackChanged() override {}
    void OnStateChanged(int32_t& currentTab) override;

    // Filters the candidates by the typed text and shows, moves or closes
    // the drop-down.
    void ShowMenu();
    void ClosePopup();

    // The candidates that contain typed, ignoring ASCII case, in order.
    static std::vector<std::string> Match(const std::vector<std::string>& candidates,
                                          const std::string& typed);

    std::vector<std::string> mMatches;
    std::unique_ptr<TypeaheadPopupMenu> mPopup;
    std::vector<std::string> mCandidates;
    juce::TextEditor mTextEditor;
    std::string mHintText = "Press Check ! The instrument must be the same for all presets";
    int mParamSlot = 1;

private:
    bool IsInsideEditorOrPopup(juce::Component* component) const;
    SoundDesignerModeController& mController;
    bool mGlobalListener = false;
};

} // namespace Velkaro::JuceVelkaroLib
