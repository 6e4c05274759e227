#pragma once

#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// The developer colour picker: a window around a toolkit colour selector
// that edits one of a list of named colours. Backspace and Space step to the
// previous and the next entry (wrapping); every edit writes the whole list to
// "color.txt" in the user's desktop folder, one "name : aarrggbb" line per
// entry, and then emits "ColorChanged". The builder owns the window.
// GUI message thread only.
class ColorSelector : public juce::DocumentWindow, public Signals, public juce::ChangeListener
{
public:
    static constexpr const char* kTitle = "Color Selector";
    static constexpr const char* kFileName = "color.txt";
    // Show the alpha channel, the colour at the top, editable values.
    static constexpr int kSelectorOptions = 7;
    static constexpr int kEdgeGap = 4;
    static constexpr int kGapAroundColourSpace = 7;
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 200;

    struct Entry
    {
        juce::Colour colour;
        std::string name;
    };

    // addToDesktop: the window gets its own desktop window (the builder's
    // case); without, it stays a plain component.
    explicit ColorSelector(bool addToDesktop = true);
    ~ColorSelector() override;

    // What the builder does with a new picker: one entry "MyColor" in opaque
    // red, selected, shown as a resizable 400 x 200 window whose selector is
    // as wide as the window and twice as high.
    void ShowAsBuilt();

    void AddEntry(std::string name, juce::Colour colour);
    const std::vector<Entry>& GetEntries() const noexcept { return mEntries; }
    int GetCurrentIndex() const noexcept { return mCurrentIndex; }
    // -1 selects none; other values outside the list are refused.
    void SetCurrentIndex(int index);
    // Moves the current entry by step (-1 previous, +1 next), wrapping
    // around; nothing with no entries.
    void MoveCurrentEntry(int step);
    // The window title names the current entry and the selector shows its
    // colour; nothing while no entry is current.
    void ShowCurrentEntry();

    juce::ColourSelector& GetColourSelector() noexcept { return mSelector; }

    bool keyStateChanged(bool isKeyDown) override;
    void closeButtonPressed() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

private:
    void WriteColourFile() const;
    juce::Colour Displayable(juce::Colour colour) const;

    std::vector<Entry> mEntries;
    int mCurrentIndex = -1;
    juce::ColourSelector mSelector{kSelectorOptions, kEdgeGap, kGapAroundColourSpace};
    SignalOf<e_void_void> mColorChanged;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
