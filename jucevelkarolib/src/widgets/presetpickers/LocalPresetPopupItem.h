#pragma once

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

class LocalPresetPopupItem;

// What one opening of a local preset menu needs until its answer arrives:
// the menu, the entries lent to it, their colours and height, and whether
// the press that chose an entry asked for its deletion.
struct LocalPresetMenuRecord
{
    juce::PopupMenu menu;
    std::vector<std::unique_ptr<LocalPresetPopupItem>> items;
    juce::Font font{15.0f};
    juce::Colour highlightedBackground;
    juce::Colour textColour;
    juce::Colour highlightedTextColour;
    int entryHeight = 0;
    bool deleteRequested = false;
};

// One preset entry of a local preset menu, named after the preset it shows.
// A user preset's entry carries a cross on its right; a press on the right
// 15 % of it asks for the preset's deletion instead of its loading.
class LocalPresetPopupItem : public DeclarativeUI::SmartComponent
{
public:
    // The icon font's cross.
    static constexpr const char* kCrossGlyph = "\xEE\xA4\x85";

    explicit LocalPresetPopupItem(const std::string& name);

    // A new entry in the record's menu; the record owns it.
    static LocalPresetPopupItem& AddToMenu(LocalPresetMenuRecord& record, int id, const std::string& name,
                                           bool deletable, bool ticked);

    void mouseDown(const juce::MouseEvent& event) override;
    void Paint(juce::Graphics& g) override;

    bool IsDeletable() const noexcept { return mDeletable; }
    bool IsTicked() const noexcept { return mTicked; }
    const juce::Colour& GetHoverTextColour() const noexcept { return mHoverTextColour; }

private:
    bool IsHighlighted() const;

    juce::Font mIconFont;
    bool mDeletable = false;
    bool mTicked = false;
    juce::Colour mHoverTextColour;
    LocalPresetMenuRecord* mMenuRecord = nullptr;
};

} // namespace Velkaro::JuceVelkaroLib
