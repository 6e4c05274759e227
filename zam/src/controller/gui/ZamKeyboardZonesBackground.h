#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::Zam
{

// "zam_keyboard_zones_background": the guide behind the zones' key ranges: a
// line at every C of the keys shown ("first-key", "nb-keys", as the zone
// selectors above it have them), so the ranges of different zones can be
// compared by octave. With "note-names" it writes each C's name beside its
// line instead ("C-2" ... "C8"), for a strip of names under the ranges.
// Draws only; takes no clicks.
class ZamKeyboardZonesBackground final : public JuceVelkaroLib::DeclarativeUI::SmartComponent
{
public:
    static constexpr const char* kSource = "zam/src/controller/gui/ZamKeyboardZonesBackground";

    ZamKeyboardZonesBackground(const std::string& name, int firstKey, int keyCount, bool noteNames = false);
    ~ZamKeyboardZonesBackground() override;

    // Throws CException for keys outside 0..127.
    static std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
    Create(const Node* node, const std::string& name, JuceVelkaroLib::DeclarativeUI::SShared& shared);

    // The x of the left edge of every C shown, left to right, for the
    // current width; the keys are spaced evenly by white key.
    std::vector<float> GetOctaveLines() const;
    // The note name written at each of those lines, in the same order
    // (empty without "note-names").
    std::vector<std::string> GetOctaveNames() const;

    void Paint(juce::Graphics& g) override;

private:
    int mFirstKey;
    int mKeyCount;
    bool mNoteNames;
};

} // namespace Velkaro::Zam
