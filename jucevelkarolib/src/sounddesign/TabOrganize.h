#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/sounddesign/FeaturedPresetList.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignerModeController.h"

namespace Velkaro::JuceVelkaroLib
{

// The "Featured" page: the pack's presets ("Source"), "Candidate" and
// "Featured" side by side; rows drag between all three. The source list is
// the controller's preset list of the pack and counts into the "Featured"
// panel.
class TabOrganize : public juce::Component, public ObserverSoundDesigner, public juce::DragAndDropContainer
{
public:
    explicit TabOrganize(SoundDesignerModeController& controller);
    ~TabOrganize() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void OnPackChanged() override {}
    void OnStateChanged(int32_t& currentTab) override;

    DraggableListBox& GetSourceList() { return *sourceList; }
    FeaturedPresetList& GetFeaturedList() { return featuredList; }
    FeaturedPresetList& GetCandidateList() { return candidateList; }

private:
    SoundDesignerModeController& mController;
    juce::DropShadow shadow{juce::Colour(0xff808080), 3, {0, 0}};
    FeaturedPresetList featuredList;
    FeaturedPresetList candidateList;
    std::unique_ptr<DraggableListBox> sourceList;
    std::unique_ptr<DraggableListBoxModel> sourceModel;
};

} // namespace Velkaro::JuceVelkaroLib
