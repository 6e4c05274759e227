/*
 * Draws a preset browser row whose label can be edited in place and which can carry a caret, hover
 * icons and a component at the right. Releasing the mouse on an editable row puts a text box over
 * the label; Return takes the typed text, while Escape or losing the focus ends the edit without
 * it. The visibility of the text box is the edit state that the handlers test. The full label is
 * kept apart from the shortened one on display, so GetText and GetDisplayedText can differ. Child
 * positions are recomputed from the row's size whenever a child is added or the layout changes.
 */
#include "jucevelkarolib/src/presetbrowser/EditableButton.h"

#include <algorithm>
#include <cmath>

#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// GetText returns a reference, so the long name needs a std::string that outlives the call.
const std::string kEditableButtonLongName = EditableButton::kLongName;

// UTF-8 continuation bytes have the form 10xxxxxx: in the pair C3 A9, A9 masks to 80 and matches,
// while the lead byte C3 masks to C0 and does not.
bool EditableButtonIsUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// Black over light text, white over dark, so the selection stays readable.
juce::Colour EditableButtonSelectionColour(juce::Colour text)
{
    const float r = text.getFloatRed();
    const float g = text.getFloatGreen();
    const float b = text.getFloatBlue();
    // Weighted by how bright each primary looks: pure green gives about 0.83 and gets black, pure
    // blue gives about 0.26 and gets white.
    const float brightness = std::sqrt(0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    const juce::Colour contrast = (brightness >= 0.5f ? juce::Colours::black : juce::Colours::white)
                                      .withAlpha(static_cast<juce::uint8>(204));
    // Alpha 204 of 255 is 0.8, so a fifth of an opaque text colour still tints the selection.
    return text.overlaidWith(contrast);
}

} // namespace

EditableButton::EditableButton(const std::string& name, bool editable)
    : Button(name, false), DeclarativeUI::MouseEnterGroup(static_cast<juce::Component&>(*this)),
      mEditorAllowedCharacters(kDefaultAllowedCharacters), mEditable(editable)
{
    // The true flag also delivers events from nested children, so the group can follow the pointer
    // while it is over an icon or the text box.
    addMouseListener(&GetGroupMouseListener(), true);
}

EditableButton::~EditableButton()
{
    removeMouseListener(&GetGroupMouseListener());
    // The editor holds a plain pointer to this listener, so it is taken out before the members are
    // destroyed.
    if (mTextBox != nullptr)
        mTextBox->RemoveEditorListener(this);
}

std::unique_ptr<DeclarativeUI::SmartComponent>
EditableButton::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    // The node must not be null; attributes that are absent keep their defaults, and the icon
    // attributes are read only when is-icon is true.
    const ButtonToggleAttributes toggle = GetToggleAttribute(node, shared);
    const std::string nodeName = xml_tools::NameOf(*node);
    bool editable = false;
    if (const rapidxml::xml_attribute<char>* a = node->first_attribute("editable"))
        editable = xml_tools::GetBoolWithConstants(a, nodeName, shared.mNumericConstants);
    auto button = std::make_unique<EditableButton>(name, editable);
    button->SetToggle(toggle.mIsToggle);
    button->SetToggleAttributes(toggle);
    if (const rapidxml::xml_attribute<char>* isIcon = node->first_attribute("is-icon");
        isIcon != nullptr && xml_tools::GetBoolWithConstants(isIcon, nodeName, shared.mNumericConstants))
        button->SetIconAttributes(GetIconAttribute(node, shared));
    button->mEditorMaxLength = kDefaultEditorMaxLength;
    button->mEditorAllowedCharacters = kDefaultAllowedCharacters;
    button->SetHoverColour(juce::Colour(kButtonUnsetColour));
    if (const rapidxml::xml_attribute<char>* a = node->first_attribute("respect-text-display"))
        button->mRespectTextDisplay = xml_tools::GetBoolWithConstants(a, nodeName, shared.mNumericConstants);
    return button;
}

// ---------------------------------------------------------------- children

void EditableButton::AddChildIcon(Button& child, const std::string& glyph, const std::string& glyphOn,
                                  float sizeFactor)
{
    // Ownership stays with the caller: the child is added by address and must be kept in a member
    // for as long as it is shown.
    child.SetText(glyph);
    if (!glyphOn.empty())
    {
        // The child's own toggle setting is copied into the new record, since a default one would
        // not carry it over.
        ButtonToggleAttributes states;
        states.mIsToggle = child.IsToggle();
        states.mTextActive = glyphOn;
        child.SetToggleAttributes(states);
    }
    // Dividing by the child's scale makes up for it: font height 15, row scale 1, factor 0.6 and
    // child scale 0.5 give 18. A scale of zero or less counts as 1, which keeps the division
    // valid.
    const float childScale = child.GetScale() > 0.0f ? child.GetScale() : 1.0f;
    const float height = GetFont().getHeight() * GetScale() * sizeFactor / childScale;
    child.SetFont(GetFont().withHeight(std::max(0.1f, height)));
    child.SetBackgroundColour(juce::Colour(kButtonUnsetColour));
    child.SetTextColours(GetTextColourInactive(), GetTextColourActive(), GetTextColourHover());
    addAndMakeVisible(&child);
    child.repaint();
}

void EditableButton::Rename(const std::string& name)
{
    // The suffixes must stay the same as those in CreateExpandButton and CreateTextBox, so that a
    // renamed row has the child names it would have had if created under the new name.
    const auto rename = [](DeclarativeUI::SmartComponent& component, const std::string& to)
    {
        component.setName(juce::String::fromUTF8(to.data(), static_cast<int>(to.size())));
        component.SetTitle(to);
    };
    rename(*this, name);
    if (mExpandButton != nullptr)
        rename(*mExpandButton, name + " expand");
    if (mTextBox != nullptr)
        rename(*mTextBox, name + "_textEditor");
}

void EditableButton::CreateExpandButton(float sizeFactor)
{
    // A second call changes nothing, not even the size factor.
    if (mExpandButton != nullptr)
        return;
    mExpandSizeFactor = 0.6f * sizeFactor;
    mExpandButton = std::make_unique<Button>(getName().toStdString() + " expand", true);
    AddChildIcon(*mExpandButton, kExpandGlyph, kExpandedGlyph, mExpandSizeFactor);
    // The caret marks a header row and does nothing of its own: a click on
    // it is a click on the row.
    mExpandButton->setInterceptsMouseClicks(false, false);
    // Replaces the text font AddChildIcon has just set; UpdateChildBounds then sizes the glyph
    // again once the icon has its box.
    ApplyExpandGlyphFont();
    UpdateChildBounds();
}

void EditableButton::ApplyExpandGlyphFont()
{
    if (mExpandButton == nullptr)
        return;
    // The carets are icon-font code points: the row's text font has no
    // such glyph. A glyph sized from the text alone would shrink to a dot,
    // so it is at least three quarters of the icon's box.
    const float childScale = mExpandButton->GetScale() > 0.0f ? mExpandButton->GetScale() : 1.0f;
    // With text height 14, scales of 1 and factor 0.6 the text asks for 8.4; a box 24 high asks
    // for 18, so 18 is used.
    const float fromText = GetFont().getHeight() * GetScale() * mExpandSizeFactor / childScale;
    const float fromBox = 0.75f * static_cast<float>(mExpandButton->getHeight());
    mExpandButton->SetFont(
        VLookAndFeel::GetInstance()->GetWebIconFont().withHeight(std::max({0.1f, fromText, fromBox})));
}

void EditableButton::SetHoverIcon1(std::unique_ptr<juce::Component> icon, bool onHoverOnly)
{
    // The move destroys the icon held before, and a JUCE component leaves its parent when
    // destroyed. Passing null therefore removes the icon.
    mHoverIcon1 = std::move(icon);
    mHoverIcon1OnHoverOnly = onHoverOnly;
    if (mHoverIcon1 != nullptr)
    {
        addChildComponent(mHoverIcon1.get());
        // The pointer may already be over the row, in which case no enter event would come to show
        // the icon.
        mHoverIcon1->setVisible(!onHoverOnly || IsMouseOverGroup());
    }
    UpdateChildBounds();
}

void EditableButton::SetHoverIcon2(std::unique_ptr<juce::Component> icon)
{
    mHoverIcon2 = std::move(icon);
    if (mHoverIcon2 != nullptr)
    {
        addChildComponent(mHoverIcon2.get());
        // Unlike the first icon, this one has no permanent mode: it shows only under the pointer.
        mHoverIcon2->setVisible(IsMouseOverGroup());
    }
    UpdateChildBounds();
}

void EditableButton::RemoveHoverIcon1()
{
    // No other child's position depends on this icon, so a repaint is enough.
    mHoverIcon1.reset();
    repaint();
}

void EditableButton::SetRightComponent(std::unique_ptr<juce::Component> component)
{
    mRightComponent = std::move(component);
    if (mRightComponent != nullptr)
        addAndMakeVisible(mRightComponent.get());
    UpdateChildBounds();
}

int EditableButton::GetIconSize() const noexcept
{
    // A negative size means three quarters of the row's height, so a row 40 high gets 30; zero is
    // taken as given.
    return mIconSize >= 0 ? mIconSize : 3 * getHeight() / 4;
}

void EditableButton::SetFont(const juce::Font& font)
{
    Button::SetFont(font);
    // The caret's size derives from the row's font height, so it has to follow a new font.
    ApplyExpandGlyphFont();
}

void EditableButton::UpdateChildBounds()
{
    // For a row of 200 by 40 with default sizes, s is 30 and m is 5. The caret sits at x 2 and the
    // label starts at 2 - 2 + 30 + 5 = 35. The second hover icon spans 124 to 154, the first 159
    // to 189, and the right component 60 to 120.
    Button::UpdateChildBounds();
    const int w = getWidth();
    const int h = getHeight();
    const int s = GetIconSize();
    const int m = (h - s) / 2;
    if (mExpandButton != nullptr)
    {
        // The label starts after the expand button: s + m in the default place.
        const int x = mExpandButtonX >= 0 ? mExpandButtonX : m / 2;
        mExpandButton->setBounds(x, m, s, s);
        // Must follow setBounds, because the glyph's minimum size is read from the caret's height.
        ApplyExpandGlyphFont();
        SetTextX(x - m / 2 + s + m);
    }
    if (mTextBox != nullptr)
        mTextBox->setBounds(TextBoxBounds());
    if (mHoverIcon1 != nullptr)
        mHoverIcon1->setBounds(static_cast<int>(static_cast<float>(w - m) - 1.2f * static_cast<float>(s)),
                               m + 1, s, s);
    if (mHoverIcon2 != nullptr)
        mHoverIcon2->setBounds(static_cast<int>(static_cast<float>(w - 2 * m) - 2.2f * static_cast<float>(s)),
                               m, s, s);
    if (mRightComponent != nullptr)
    {
        const int rh = mRightComponentHeight >= 0 ? mRightComponentHeight : s;
        const int l = (h - rh) / 2;
        mRightComponent->setBounds(w - 4 * rh - 4 * l, l, 2 * rh, rh);
    }
}

juce::Rectangle<int> EditableButton::TextBoxBounds() const
{
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
    // not allow. A text start beyond the right edge gives a box of width zero.
    const int x = std::clamp(GetTextX(), 0, std::max(0, getWidth()));
    return {x, 0, getWidth() - x, getHeight()};
}

// ---------------------------------------------------------------- label

std::string EditableButton::ShortenLabel(const std::string& text, int maxBytes)
{
    // Limits of 4 or less mean no shortening, the same threshold that SetText and GetText use;
    // above it, maxBytes - 4 cannot reach zero.
    if (maxBytes <= 4 || text.size() <= static_cast<std::size_t>(maxBytes))
        return text;
    // Back off to the start of a character at the cut, forward past one at
    // the tail, so neither part ends in half a character.
    std::size_t head = static_cast<std::size_t>(maxBytes - 4);
    while (head > 0 && EditableButtonIsUtf8Continuation(text[head]))
        --head;
    // With maxBytes 10, "abcdefghijklmnop" is cut at head 6 and tail 12, giving "abcdef...mnop".
    std::size_t tail = text.size() - 4;
    while (tail < text.size() && EditableButtonIsUtf8Continuation(text[tail]))
        ++tail;
    return text.substr(0, head) + "..." + text.substr(tail);
}

void EditableButton::SetText(std::string_view text)
{
    // While this is set, GetText answers with the displayed text, so code reached from
    // Button::SetText sees the string being shown and not the full label.
    mSettingText = true;
    try
    {
        // The view may point into mFullText or the displayed string, as in SetText(GetText()), so
        // it is copied before either is overwritten.
        const std::string copy(text);
        if (mMaxDisplayLength <= 4)
        {
            mFullText = copy;
            // Without a length limit only this one name is abbreviated, and GetText turns the
            // abbreviation back into the name.
            Button::SetText(copy == kLongName ? std::string(kLongNameAbbreviation) : copy);
        }
        else
        {
            mFullText = copy;
            Button::SetText(ShortenLabel(copy, mMaxDisplayLength));
        }
    }
    catch (...)
    {
        // Without this reset a throw would leave GetText returning the displayed text from then
        // on.
        mSettingText = false;
        throw;
    }
    mSettingText = false;
}

const std::string& EditableButton::GetText() const
{
    const std::string& displayed = Button::GetText();
    if (mSettingText)
        return displayed;
    if (mMaxDisplayLength > 4)
        return mFullText;
    if (displayed == kLongNameAbbreviation)
        return kEditableButtonLongName;
    return displayed;
}

const std::string& EditableButton::GetDisplayedText() const
{
    return Button::GetText();
}

// ---------------------------------------------------------------- editing

void EditableButton::SetEditable(bool editable)
{
    mEditable = editable;
    if (mTextBox == nullptr)
        return;
    // An open edit is closed first, and its typed text is not taken into the label.
    if (!editable && mTextBox->isVisible())
        UpdateEditorState();
    mTextBox->SetEditable(editable);
}

bool EditableButton::IsEditing() const
{
    return mTextBox != nullptr && mTextBox->isVisible();
}

void EditableButton::CreateTextBox()
{
    // Runs on the first edit only; the box is then kept, hidden and disabled between edits.
    TextBox::STextBoxAttribute record;
    record.editable = mEditable;
    record.maxLength = mEditorMaxLength;
    // Escape must find the text the edit started from.
    record.immediateTextUpdate = false;
    mTextBox = std::make_unique<TextBox>(getName().toStdString() + "_textEditor", record);
    mTextBox->setEnabled(false);
    mTextBox->setVisible(false);
    mTextBox->SetFont(GetFont());
    const juce::Colour text = GetTextColour();
    juce::TextEditor& editor = mTextBox->GetEditor();
    editor.setColour(juce::TextEditor::highlightColourId, EditableButtonSelectionColour(text));
    editor.setColour(juce::TextEditor::highlightedTextColourId, text);
    mTextBox->SetTextColour(text);
    mTextBox->SetJustification(GetJustification());
    mTextBox->SetInputRestrictions(mEditorMaxLength, mEditorAllowedCharacters);
    mTextBox->SetEditable(mEditable);
    addChildComponent(mTextBox.get());
    // Paired with RemoveEditorListener in the destructor.
    mTextBox->AddEditorListener(this);
    UpdateChildBounds();
}

void EditableButton::StartEditing()
{
    // Hides the label so it does not show beneath the box; UpdateEditorState turns it on again.
    if (!mRespectTextDisplay)
        SetTextDisplay(false);
    if (mTextBox == nullptr)
        CreateTextBox();
    // The edit starts from the full label, so Escape gives it back intact.
    mTextBox->SetText(GetText());
    mTextBox->setEnabled(true);
    // From here IsEditing() is true, and the key and focus handlers start to act.
    mTextBox->setVisible(true);
    // The text start or the row's size may differ from the last edit's.
    mTextBox->setBounds(TextBoxBounds());
    mTextBox->SetEditMode(true);
    // With everything selected, the first key typed replaces the whole label.
    mTextBox->SelectAll();
    repaint();
}

void EditableButton::UpdateEditorState()
{
    // Ends an edit without choosing the label: a caller that wants the box's text must read it
    // first, because the box is emptied below. The empty string goes straight to Button::SetText,
    // so mFullText is untouched and, with a limit above 4, GetText still returns the label.
    if (!mRespectTextDisplay)
        SetTextDisplay(true);
    else if (!GetTextDisplay())
        Button::SetText("");
    if (mTextBox != nullptr)
    {
        mTextBox->setEnabled(false);
        // Once the box is hidden IsEditing() is false, so a focus loss reported after this point
        // is ignored and cannot end the edit twice.
        mTextBox->setVisible(false);
        mTextBox->SetText("");
        mTextBox->SetEditMode(false);
    }
    UpdateChildBounds();
    repaint();
}

void EditableButton::textEditorReturnKeyPressed(juce::TextEditor&)
{
    // The editor may tell this listener before the text box, so the typed
    // text is taken into the box's value here (committing twice is harmless).
    DeclarativeUI::GuardGuiCallback("textEditorReturnKeyPressed", this,
                                    [&]
                                    {
                                        if (!IsEditing())
                                            return;
                                        mTextBox->CommitText();
                                        const std::string typed = mTextBox->GetValue();
                                        SetText(typed);
                                        UpdateEditorState();
                                        // Return alone applies the configured toggle state; Escape
                                        // and a lost focus switch the toggle off.
                                        SetToggleState(mToggleStateAfterEdit);
                                    });
}

void EditableButton::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    DeclarativeUI::GuardGuiCallback("textEditorEscapeKeyPressed", this,
                                    [&]
                                    {
                                        if (!IsEditing())
                                            return;
                                        // The box's value is still the text the edit began with:
                                        // typing does not reach it before Return.
                                        const std::string previous = mTextBox->GetValue();
                                        SetText(previous);
                                        UpdateEditorState();
                                        SetToggleState(false);
                                    });
}

void EditableButton::textEditorFocusLost(juce::TextEditor&)
{
    DeclarativeUI::GuardGuiCallback(
        "textEditorFocusLost", this,
        [&]
        {
            if (!IsEditing())
                return;
            // The text box takes the focus itself when Return or Escape
            // ends its edit; that is no leaving of the edit.
            const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
            // The editor is a child of the text box, so focus on either counts as staying; no
            // focused component at all counts as leaving.
            if (focused != nullptr && (focused == mTextBox.get() || mTextBox->isParentOf(focused)))
                return;
            // SetText is not called, so what was typed is dropped and the earlier label stays.
            UpdateEditorState();
            SetToggleState(false);
        });
}

// ---------------------------------------------------------------- pointer

void EditableButton::mouseUp(const juce::MouseEvent& event)
{
    // The base class handles the release first; the editable and disabled states are read
    // afterwards and so include whatever that call changed.
    Button::mouseUp(event);
    if (!mEditable || IsDisabledInTree())
        return;
    DeclarativeUI::GuardGuiCallback("mouseUp", this, [&] { StartEditing(); });
}

void EditableButton::mouseExit(const juce::MouseEvent& event)
{
    if (mRefreshColourOnExit)
        DeclarativeUI::GuardGuiCallback("mouseExit", this, [&] { RefreshTextColour(GetToggleState()); });
    Button::mouseExit(event);
}

void EditableButton::OnMouseEnterGroup(const juce::MouseEvent& event)
{
    DeclarativeUI::GuardGuiCallback("OnMouseEnterGroup", this,
                                    [&]
                                    {
                                        // An icon set to show permanently is left alone here and
                                        // in OnMouseExitGroup.
                                        if (mHoverIcon1 != nullptr && mHoverIcon1OnHoverOnly)
                                            mHoverIcon1->setVisible(true);
                                        if (mHoverIcon2 != nullptr)
                                            mHoverIcon2->setVisible(true);
                                        repaint();
                                    });
    Button::mouseEnter(event);
}

void EditableButton::OnMouseExitGroup(const juce::MouseEvent& event)
{
    DeclarativeUI::GuardGuiCallback("OnMouseExitGroup", this,
                                    [&]
                                    {
                                        if (mHoverIcon1 != nullptr && mHoverIcon1OnHoverOnly)
                                            mHoverIcon1->setVisible(false);
                                        if (mHoverIcon2 != nullptr)
                                            mHoverIcon2->setVisible(false);
                                        RefreshTextColour(GetToggleState());
                                    });
    // Calls the base directly and not this class's mouseExit, so mRefreshColourOnExit plays no
    // part; the text colour has already been refreshed above.
    Button::mouseExit(event);
}

} // namespace Velkaro::JuceVelkaroLib
