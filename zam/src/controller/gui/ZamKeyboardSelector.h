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
// the drawing and the dragging; this one writes beside the zone's keys what
// they play: the zone's sample and, for a one-key zone (a drum kit's hit),
// the key's name ("Kick C1"), so a musician finds every hit of a kit.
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
                        std::uint32_t selectedZoneId, const std::array<std::uint32_t, 8>& lowNoteIds,
                        std::uint32_t samplePathId = kNoParamId);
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

    void OnParamValueChanged(std::uint32_t paramId) override;
    void Paint(juce::Graphics& g) override;
    // What the row writes beside the zone's keys: empty without a sample.
    std::string GetKeyLabel() const;
    // Where it writes it: right of the zone's keys when it fits there, else
    // left of them, else over their left end.
    juce::Rectangle<int> GetKeyLabelBounds() const;

private:
    int mZone;
    // Each zone's low-note id, which tells the zone of a re-pointed selector.
    std::array<std::uint32_t, 8> mLowNoteIds;
    std::unique_ptr<JuceVelkaroLib::DeclarativeUI::IParameterController> mSelectedZone;
    std::uint32_t mSamplePathId;
    std::unique_ptr<JuceVelkaroLib::DeclarativeUI::IParameterController> mSamplePath;
};

} // namespace Velkaro::Zam
