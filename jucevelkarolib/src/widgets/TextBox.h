#pragma once

#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// The library's text box: a drawn box around an embedded text editor that
// fills it. Only the part that the popups use is here.
class TextBox : public DeclarativeUI::SmartComponent
{
public:
    explicit TextBox(const std::string& name);
    ~TextBox() override;

    // Shows the text and keeps it as the box's value.
    void SetText(std::string_view text) override;
    const std::string& GetValue() const noexcept { return mValue; }
    void SetTextColour(const juce::Colour& colour) override;
    void SetFont(const juce::Font& font) override;
    void SetEditable(bool editable);
    bool IsEditable() const noexcept { return mEditable; }
    void SetBoxBackgroundColour(juce::Colour colour);

    juce::TextEditor& GetEditor() noexcept { return mEditor; }
    void resized() override;

private:
    void RefreshColours();

    juce::TextEditor mEditor;
    std::string mValue;
    bool mEditable = false;
    juce::Colour mTextColour{0xFFFFFFFFu};
    juce::Colour mBackground{0x00000000u};
};

} // namespace Velkaro::JuceVelkaroLib
