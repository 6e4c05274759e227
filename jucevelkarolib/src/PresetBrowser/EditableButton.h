#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

// A button of the playlist and filter views. This version carries the
// optional expand button at its left (created once, named after the button
// followed by " expand") and lays it out with the label beside it; the
// in-place label editing is not part of it yet.
// GUI message thread only.
class EditableButton : public Button
{
public:
    // Glyphs of the expand button, closed and open.
    static constexpr const char* kExpandGlyph = "\xEF\x83\x9A";
    static constexpr const char* kExpandedGlyph = "\xEF\x83\x97";

    EditableButton(const std::string& name, bool editable);
    ~EditableButton() override;

    // Creates the expand button once; sizeFactor scales its glyph.
    void CreateExpandButton(float sizeFactor);
    Button* GetExpandButton() const noexcept { return mExpandButton.get(); }
    // Negative: the default place.
    void SetExpandButtonX(int x) noexcept { mExpandButtonX = x; }
    int GetExpandButtonX() const noexcept { return mExpandButtonX; }
    bool IsEditable() const noexcept { return mEditable; }

    void SetFont(const juce::Font& font) override;
    void UpdateChildBounds() override;

private:
    std::unique_ptr<Button> mExpandButton;
    int mExpandButtonX = -1;
    float mExpandSizeFactor = 1.0f;
    bool mEditable;
};

} // namespace Velkaro::JuceVelkaroLib
