#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/preset/PresetDataId.h"
#include "jucevelkarolib/src/sounddesign/SDLookAndFeel.h"

namespace Velkaro::JuceVelkaroLib
{

class SoundDesignerModeController;

// Moves the entry at index from to index to, keeping the others in order:
// to > from leaves it at to, to < from at to + 1, so that passing the
// insertion index - 1 puts it in front of the row at the insertion index
// in both directions. Indices outside the list move nothing.
void MoveListEntry(std::vector<PresetDataId>& presets, int from, int to);

// The counts of a featured list by type and by sound designer. Every type
// of the taxonomy is always listed (0 when absent); a designer is listed
// while it has at least one preset.
class InfoFeatured : public juce::Component
{
public:
    explicit InfoFeatured(SoundDesignerModeController& controller);

    void ResetCounts();
    void UpdateTypeCounts();
    void UpdateSoundDesignerCounts();
    // One more or one less preset of that type and designer, with the labels
    // brought up to date.
    void CountAdded(const PresetDataId& preset);
    void CountRemoved(const PresetDataId& preset);

    void paint(juce::Graphics& g) override;
    void resized() override;

    std::map<std::string, int32_t> typeCounts;
    juce::Label typeLabel;
    std::map<std::string, int32_t> designerCounts;
    juce::Label designerLabel;

private:
    SoundDesignerModeController& mController;
};

class DraggableListBox;

// Shows a vector of presets in a DraggableListBox; Return loads the
// selected preset and reports when the load has finished.
class DraggableListBoxModel : public juce::ListBoxModel, public juce::Timer
{
public:
    DraggableListBoxModel(DraggableListBox& list, std::vector<PresetDataId>& presets);
    ~DraggableListBoxModel() override;
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;
    void returnKeyPressed(int lastRowSelected) override;
    void timerCallback() override;

    DraggableListBox& listBox;
    std::vector<PresetDataId>* presets;
};

// A list of presets whose rows are dragged to reorder it or to copy a
// preset into another such list (lists are told apart by component ID).
class DraggableListBox : public juce::ListBox, public juce::AsyncUpdater, public juce::DragAndDropTarget
{
public:
    static constexpr const char* kDragDescription = "DraggableListBoxItem";

    DraggableListBox(SoundDesignerModeController& controller, InfoFeatured& info);

    bool isInterestedInDragSource(const SourceDetails&) override { return true; }
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override { return true; }
    void handleAsyncUpdate() override;
    void paint(juce::Graphics& g) override;

    // The row in front of which a drop at the last drag position inserts
    // (getNumRows() means after the last row).
    int GetInsertionIndex() const;
    // The drop itself, given the dragged row of a list (this or another).
    void DropRow(DraggableListBox& source, std::vector<PresetDataId>& sourcePresets, int row);
    void RecordRemoval(const PresetDataId& preset);
    // Double click or Return: loads the first selected row's preset.
    void LoadSelectedPreset(bool fromReturnKey);

    std::vector<PresetDataId>* GetPresets() const;
    SoundDesignerModeController& GetController() { return mController; }
    InfoFeatured& GetInfo() { return info; }

    bool awaitingFirstDragPosition = true;
    bool showInsertionMarker = false;
    int dragStartY = 0;
    int dragY = 0;

private:
    void TrackDrag(const SourceDetails& details);
    SoundDesignerModeController& mController;
    InfoFeatured& info;
};

// One row: the preset's name and type, and an "x" that removes it.
class DraggableListBoxItem : public juce::Component, public juce::Button::Listener
{
public:
    DraggableListBoxItem(DraggableListBox& list, std::vector<PresetDataId>& presets, int row);
    ~DraggableListBoxItem() override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    DraggableListBox& listBox;
    std::vector<PresetDataId>* presets;
    int row;
    juce::MouseCursor savedCursor;
    juce::TextButton removeButton{"x"};

private:
    SDLookAndFeel mLookAndFeel;
};

// One editable list of featured presets with its import, export and
// counts; saved as the featured-presets file (a "rootnode" of "item"
// elements whose "path" is relative to the preset database folder).
class FeaturedPresetList : public juce::Component, public juce::Button::Listener
{
public:
    FeaturedPresetList(SoundDesignerModeController& controller, const std::string& name);
    ~FeaturedPresetList() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    // The file forms of the list, without dialogs. ImportFile replaces the
    // list only when the whole file could be resolved; otherwise the list
    // stays and the status says why. ExportFile reports its outcome too.
    bool ImportFile(const std::string& path);
    bool ExportFile(const std::string& path);
    // The "path" value of a preset in the file.
    static std::string GetFeaturedPath(const PresetDataId& preset);

    std::vector<PresetDataId>& GetPresetList() { return presets; }
    InfoFeatured& GetInfo() { return info; }
    DraggableListBox& GetListBox() { return *listBox; }
    juce::TextEditor& GetNameEditor() { return nameEditor; }
    juce::TextButton& GetInfoButton() { return infoButton; }

private:
    std::unique_ptr<juce::FileChooser> fileChooser;
    SoundDesignerModeController& mController;
    InfoFeatured info;
    juce::TextButton importButton{"Import"};
    juce::TextButton exportButton{"Export"};
    juce::TextEditor nameEditor;
    std::vector<PresetDataId> presets;
    std::unique_ptr<DraggableListBox> listBox;
    std::unique_ptr<DraggableListBoxModel> model;
    SDLookAndFeel lookAndFeel;
    juce::TextButton infoButton{"Infos"};
};

} // namespace Velkaro::JuceVelkaroLib
