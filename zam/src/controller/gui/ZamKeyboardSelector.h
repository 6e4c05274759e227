#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/widgets/keyboard/KeyboardSelector.h"

namespace Velkaro::Zam
{

// "zam_keyboard_selector": one zone's key range on a keyboard. With a "zone"
// it edits that zone's low and high notes, root note and fades, and a press
// on it also makes its zone the selected one ("SelectedZone"), so the zone
// being dragged is the zone the editor shows. The library's selector does
// the drawing and the dragging.
class ZamKeyboardSelector final : public JuceVelkaroLib::KeyboardSelector
{
public:
    static constexpr const char* kSelectedZoneParam = "SelectedZone";
    // "SelectedZone" runs over 0..8: zone k is k / 8.
    static constexpr float kSelectedZoneSteps = 8.0f;

    ZamKeyboardSelector(const std::string& name,
                        JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<std::uint32_t>& paramIds,
                        const std::vector<std::string>& boundNames,
                        const JuceVelkaroLib::KeyboardSelectorAttributes& attributes, int zone,
                        std::uint32_t selectedZoneId, const std::array<std::uint32_t, 8>& lowNoteIds);
    ~ZamKeyboardSelector() override;

    static std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
    Create(const Node* node, const std::string& name, JuceVelkaroLib::DeclarativeUI::SShared& shared);

    void mouseDown(const juce::MouseEvent& event) override;
    // The read-out names the end (or root, or fade) the pointer takes, both
    // ends while it moves the whole range.
    void CollectParamSnapshot(std::vector<JuceVelkaroLib::ParamTooltipEntry>& entries) override;
    // A selector re-pointed to another zone's notes (the editor shows one set
    // of zone widgets for the selected zone) selects that zone from then on.
    void OnParamIdChanged(std::size_t index, std::uint32_t newId) override;

    int GetZone() const noexcept { return mZone; }

private:
    int mZone;
    // Each zone's low-note id, which tells the zone of a re-pointed selector.
    std::array<std::uint32_t, 8> mLowNoteIds;
    std::unique_ptr<JuceVelkaroLib::DeclarativeUI::IParameterController> mSelectedZone;
};

} // namespace Velkaro::Zam
