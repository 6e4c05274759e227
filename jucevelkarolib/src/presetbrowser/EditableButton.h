#pragma once

#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/MouseEnterGroup.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "wrapperlib/interfaces/NameCharacters.h"

namespace Velkaro::JuceVelkaroLib
{

class TextBox;

// A button of the playlist and filter views whose label can be edited in
// place: a click (when editable) or StartEditing shows a text box over the
// label; Return takes the typed text, Escape and a loss of focus leave the
// label as it was. Long labels may be shortened for display (GetText keeps
// the full text). It may carry an expand button at its left, up to two
// icons at its right that appear while the pointer is over the button or
// any of its children (the first is the delete "cross" of a filter item),
// and a component at its right edge. All children are owned.
// GUI message thread only; nothing throws out of a mouse or editor callback.
class EditableButton : public Button, public DeclarativeUI::MouseEnterGroup, public juce::TextEditor::Listener
{
public:
    // Glyphs of the expand button, closed and open.
    static constexpr const char* kExpandGlyph = "\xEF\x83\x9A";
    static constexpr const char* kExpandedGlyph = "\xEF\x83\x97";
    // The one label too long for an item, and what is shown in its place.
    static constexpr const char* kLongName = "Favourite Banks";
    static constexpr const char* kLongNameAbbreviation = "Favourit.";
    static constexpr const char* kDefaultAllowedCharacters = WrapperLib::AllowedPresetNameChars.data();
    static constexpr int kDefaultEditorMaxLength = 32;

    EditableButton(const std::string& name, bool editable);
    ~EditableButton() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // A new name for the button, its title and the children named after it
    // (the expand button, the text box), as if it had been made with it.
    void Rename(const std::string& name);
    // Creates the expand button once; sizeFactor scales its glyph.
    void CreateExpandButton(float sizeFactor);
    Button* GetExpandButton() const noexcept { return mExpandButton.get(); }
    // Negative: the default place.
    void SetExpandButtonX(int x) noexcept { mExpandButtonX = x; }
    int GetExpandButtonX() const noexcept { return mExpandButtonX; }

    // Gives a small child button a glyph (and another for its on state),
    // a font sizeFactor times the parent's, no background and the parent's
    // text colours, and adds it as a child.
    void AddChildIcon(Button& child, const std::string& glyph, const std::string& glyphOn, float sizeFactor);

    // ---- In-place editing.
    void StartEditing();
    // Ends the edit display: the label back, the text box hidden and empty.
    void UpdateEditorState();
    bool IsEditing() const;
    TextBox* GetTextBox() const noexcept { return mTextBox.get(); }
    bool IsEditable() const noexcept { return mEditable; }
    void SetEditable(bool editable);
    void SetEditorMaxLength(int length) noexcept { mEditorMaxLength = length; }
    int GetEditorMaxLength() const noexcept { return mEditorMaxLength; }
    void SetEditorAllowedCharacters(const std::string& characters) { mEditorAllowedCharacters = characters; }
    const std::string& GetEditorAllowedCharacters() const noexcept { return mEditorAllowedCharacters; }
    void SetToggleStateAfterEdit(bool on) noexcept { mToggleStateAfterEdit = on; }
    bool GetRespectTextDisplay() const noexcept { return mRespectTextDisplay; }
    void SetRespectTextDisplay(bool on) noexcept { mRespectTextDisplay = on; }

    // ---- Label.
    void SetText(std::string_view text) override;
    // The full text (before shortening or abbreviation).
    virtual const std::string& GetText() const override;
    virtual const std::string& GetDisplayedText() const;
    // 0 or less: never shortened; values from 1 to 4 leave no room for the
    // "..." and are treated as 0.
    void SetMaxDisplayLength(int bytes) noexcept { mMaxDisplayLength = bytes; }
    int GetMaxDisplayLength() const noexcept { return mMaxDisplayLength; }

    // ---- Children at the right.
    void SetHoverIcon1(std::unique_ptr<juce::Component> icon, bool onHoverOnly);
    void SetHoverIcon2(std::unique_ptr<juce::Component> icon);
    // Removes and destroys the first icon.
    void RemoveHoverIcon1();
    juce::Component* GetHoverIcon1() const noexcept { return mHoverIcon1.get(); }
    juce::Component* GetHoverIcon2() const noexcept { return mHoverIcon2.get(); }
    bool IsHoverIcon1OnHoverOnly() const noexcept { return mHoverIcon1OnHoverOnly; }
    void SetRightComponent(std::unique_ptr<juce::Component> component);
    juce::Component* GetRightComponent() const noexcept { return mRightComponent.get(); }
    // Negative: three quarters of the height.
    void SetIconSize(int pixels) noexcept { mIconSize = pixels; }
    int GetIconSize() const noexcept;
    void SetRightComponentHeight(int pixels) noexcept { mRightComponentHeight = pixels; }
    void SetRefreshColourOnExit(bool on) noexcept { mRefreshColourOnExit = on; }

    void SetFont(const juce::Font& font) override;
    void UpdateChildBounds() override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    virtual void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    virtual void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    virtual void textEditorFocusLost(juce::TextEditor& editor) override;

    // The shortened form of a label: the first bytes - 4 bytes, "...", the
    // last 4 bytes, never cutting a UTF-8 character; unchanged when it fits.
    static std::string ShortenLabel(const std::string& text, int maxBytes);

protected:
    void OnMouseEnterGroup(const juce::MouseEvent& event) override;
    void OnMouseExitGroup(const juce::MouseEvent& event) override;

private:
    // The expand button's carets in the icon font, sized to be seen.
    void ApplyExpandGlyphFont();
    void CreateTextBox();
    juce::Rectangle<int> TextBoxBounds() const;

    std::unique_ptr<TextBox> mTextBox;
    std::unique_ptr<juce::Component> mRightComponent;
    std::unique_ptr<juce::Component> mHoverIcon1;
    std::unique_ptr<juce::Component> mHoverIcon2;
    std::unique_ptr<Button> mExpandButton;
    int mExpandButtonX = -1;
    float mExpandSizeFactor = 1.0f;
    bool mHoverIcon1OnHoverOnly = false;
    bool mToggleStateAfterEdit = false;
    bool mRefreshColourOnExit = false;
    int mMaxDisplayLength = 0;
    std::string mFullText;
    bool mSettingText = false;
    int mEditorMaxLength = kDefaultEditorMaxLength;
    std::string mEditorAllowedCharacters;
    bool mEditable;
    bool mRespectTextDisplay = false;
    int mIconSize = -1;
    int mRightComponentHeight = -1;
};

} // namespace Velkaro::JuceVelkaroLib
