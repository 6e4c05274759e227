/*
 * Implements an editable list of presets whose rows are dragged to reorder it or copy a preset
 * into another list, plus XML import and export and a panel of counts. The vector of presets
 * belongs to FeaturedPresetList; the model and the row components hold pointers to it, so a change
 * to it shows up once updateContent has run. Code that adds or removes an entry also has to report
 * it to InfoFeatured, because the counts are kept incrementally and not derived from the vector.
 * Outcomes are set as a status on the controller, and NotifyStateChanged follows.
 */
#include "jucevelkarolib/src/sounddesign/FeaturedPresetList.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "basictools/Log.h"
#include "basictools/Paths.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/host/FileChooserLaunch.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetTaxonomy.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignerModeController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// The string is hex in alpha, red, green, blue order, so this colour is opaque.
const juce::Colour kListColour = juce::Colour::fromString("FF27272d");
const juce::Colour kButtonColour = juce::Colour(0xff47464d);

// The trailing newline gives one text line per map entry, which is what the label heights computed
// from the map sizes rely on.
std::string CountLine(int32_t count, const std::string& name)
{
    return std::to_string(count) + " " + name + "\n";
}

} // namespace

// With [A, B, C], from 0 and to 2 rotates the whole range left by one and gives [B, C, A]. From 2
// and to -1 rotates the other way and gives [C, A, B]. This is why -1 is a valid target but not a
// valid source.
void MoveListEntry(std::vector<PresetDataId>& presets, int from, int to)
{
    const int size = static_cast<int>(presets.size());
    if (from == to || from < 0 || from >= size || to < -1 || to >= size)
        return;
    const auto begin = presets.begin();
    if (to > from)
        std::rotate(begin + from, begin + from + 1, begin + to + 1);
    else if (to + 1 < from)
        std::rotate(begin + to + 1, begin + from, begin + from + 1);
}

// --- InfoFeatured ------------------------------------------------------------------

InfoFeatured::InfoFeatured(SoundDesignerModeController& controller) : mController(controller) {}

// Clears the maps but leaves the label texts alone; callers refresh them afterwards. Types are
// seeded with 0 so that they are listed before any preset of that type is counted.
void InfoFeatured::ResetCounts()
{
    designerCounts.clear();
    typeCounts.clear();
    for (const auto& [type, subtypes] : PresetTaxonomy::GetInstrumentTypes())
        typeCounts.emplace(type, 0);
}

void InfoFeatured::UpdateTypeCounts()
{
    std::string text;
    for (const auto& [type, count] : typeCounts)
        text += CountLine(count, type);
    typeLabel.setText(text, juce::dontSendNotification);
    resized();
}

// Each line is put in front of the text so far, so designers appear in reverse map order: with A
// and B counted, B is shown above A. This is also the step that notifies the controller, so
// CountAdded and CountRemoved need no notification of their own.
void InfoFeatured::UpdateSoundDesignerCounts()
{
    std::string text;
    for (const auto& [designer, count] : designerCounts)
        text = CountLine(count, designer) + text;
    designerLabel.setText(text, juce::dontSendNotification);
    resized();
    mController.NotifyStateChanged();
}

// The map's operator[] creates a missing type or designer at 0 before the increment, so a new name
// starts at 1.
void InfoFeatured::CountAdded(const PresetDataId& preset)
{
    ++typeCounts[preset.mType];
    UpdateTypeCounts();
    ++designerCounts[preset.mSoundDesigner];
    UpdateSoundDesignerCounts();
}

// A type stays in its map at 0, while a designer is erased on reaching 0. Call this once for an
// entry that was counted before, or the counts drift from the list.
void InfoFeatured::CountRemoved(const PresetDataId& preset)
{
    --typeCounts[preset.mType];
    UpdateTypeCounts();
    if (--designerCounts[preset.mSoundDesigner] <= 0)
        designerCounts.erase(preset.mSoundDesigner);
    UpdateSoundDesignerCounts();
}

void InfoFeatured::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::white);
    g.drawRect(getLocalBounds().toFloat(), 1.0f);
}

// The type label keeps the height that FeaturedPresetList's constructor gave it. The designer
// label gets one font height per designer, so it has to be laid out again whenever a designer
// comes or goes.
void InfoFeatured::resized()
{
    typeLabel.setBounds(0, 0, getWidth(), typeLabel.getHeight());
    designerLabel.setBounds(0, typeLabel.getHeight(), getWidth(),
                            static_cast<int>(designerCounts.size() * designerLabel.getFont().getHeight()));
}

// --- DraggableListBoxModel -------------------------------------------------------------

DraggableListBoxModel::DraggableListBoxModel(DraggableListBox& list, std::vector<PresetDataId>& shown)
    : listBox(list), presets(&shown)
{
}

// The timer may still be polling for a finished load when the model goes away.
DraggableListBoxModel::~DraggableListBoxModel()
{
    stopTimer();
}

int DraggableListBoxModel::getNumRows()
{
    return static_cast<int>(presets->size());
}

// Only the highlight is drawn here. The row's text comes from the DraggableListBoxItem on top,
// whose transparent background lets the highlight show through.
void DraggableListBoxModel::paintListBoxItem(int, juce::Graphics& g, int, int, bool selected)
{
    if (selected)
        g.fillAll(kButtonColour);
}

// JUCE hands over ownership of the existing component: it must be returned for reuse or deleted. A
// reused item just gets its new row number, even if that row is past the end, which is why the
// item's own methods check row against the vector size.
juce::Component* DraggableListBoxModel::refreshComponentForRow(int row, bool, juce::Component* existing)
{
    if (auto* item = dynamic_cast<DraggableListBoxItem*>(existing))
    {
        item->row = row;
        item->repaint();
        return item;
    }
    delete existing;
    if (row >= getNumRows())
        return nullptr;
    return new DraggableListBoxItem(listBox, *presets, row);
}

void DraggableListBoxModel::returnKeyPressed(int)
{
    listBox.LoadSelectedPreset(true);
}

// Started by LoadSelectedPreset after Return, this polls until both loading flags are clear, then
// acts once and stops. Focus is taken back to the list so that the keyboard can go on selecting
// and loading presets.
void DraggableListBoxModel::timerCallback()
{
    SoundDesignerModeController& controller = listBox.GetController();
    if (controller.GetPresetManager().IsLoading() || controller.GetPresetManager().IsPresetLoading())
        return;
    juce::Component::unfocusAllComponents();
    listBox.grabKeyboardFocus();
    controller.SetStatus("Preset Loaded", SoundDesignerModeController::kStatusSuccess);
    controller.NotifyStateChanged();
    stopTimer();
}

// --- DraggableListBox ---------------------------------------------------------------

DraggableListBox::DraggableListBox(SoundDesignerModeController& controller, InfoFeatured& panel)
    : juce::ListBox(juce::String(), nullptr), mController(controller), info(panel)
{
    setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
}

// Returns null while no model is attached, so callers check the result before use.
std::vector<PresetDataId>* DraggableListBox::GetPresets() const
{
    auto* model = dynamic_cast<DraggableListBoxModel*>(getModel());
    return model != nullptr ? model->presets : nullptr;
}

// The marker stays hidden until the pointer has moved more than half a row from the first position
// seen over this list, so a slight movement during a click shows nothing. With 35-pixel rows, half
// is 17: a drag that starts at 100 shows the marker below 117 or above 83.
void DraggableListBox::TrackDrag(const SourceDetails& details)
{
    showInsertionMarker = false;
    const int y = details.localPosition.getY();
    if (awaitingFirstDragPosition)
    {
        dragStartY = y;
        awaitingFirstDragPosition = false;
    }
    dragY = y;
    const int h = getRowHeight();
    if (y > dragStartY + h / 2 || y < dragStartY - h / 2)
        showInsertionMarker = true;
    repaint();
}

void DraggableListBox::itemDragEnter(const SourceDetails& details)
{
    TrackDrag(details);
}

void DraggableListBox::itemDragMove(const SourceDetails& details)
{
    TrackDrag(details);
}

// Coming back over the list counts as a new drag, with a new start position.
void DraggableListBox::itemDragExit(const SourceDetails&)
{
    awaitingFirstDragPosition = true;
    showInsertionMarker = false;
    repaint();
}

// Adding half a row before the division rounds to the nearest row boundary. With 35-pixel rows, no
// scrolling and the viewport at the top, dragY 50 gives (50 + 17) / 35 = 1, while 53 gives 70 / 35
// = 2. The clamp allows n, meaning after the last row, and the max keeps the divisor above zero.
int DraggableListBox::GetInsertionIndex() const
{
    const int h = std::max(1, getRowHeight());
    const juce::Viewport* viewport = getViewport();
    const int v = viewport != nullptr ? viewport->getViewPositionY() : 0;
    const int t = viewport != nullptr ? viewport->getY() : 0;
    const int n = getModel() != nullptr ? getModel()->getNumRows() : 0;
    return std::clamp((v + dragY + h / 2 - t) / h, 0, n);
}

void DraggableListBox::DropRow(DraggableListBox& source, std::vector<PresetDataId>& sourcePresets, int row)
{
    std::vector<PresetDataId>* target = GetPresets();
    if (target != nullptr && row >= 0 && row < static_cast<int>(sourcePresets.size()))
    {
        // Taken before push_back, so that it refers to the list as the user saw it during the
        // drag.
        const int index = GetInsertionIndex();
        // The same component ID means a reorder, which leaves the counts unchanged. Otherwise the
        // preset is copied and the source list keeps its entry.
        if (source.getComponentID() == getComponentID())
            MoveListEntry(*target, row, index - 1);
        else
        {
            // Held by value, so it stays valid when push_back reallocates a vector.
            const PresetDataId preset = sourcePresets[static_cast<std::size_t>(row)];
            const bool present =
                std::any_of(target->begin(), target->end(),
                            [&](const PresetDataId& entry) { return PresetDataId::IsEqual(entry, preset); });
            if (present)
            {
                mController.SetStatus(preset.mName + " is already in list",
                                      SoundDesignerModeController::kStatusFailure);
                mController.NotifyStateChanged();
            }
            else
            {
                target->push_back(preset);
                mController.SetStatus("Added " + preset.mName, SoundDesignerModeController::kStatusSuccess);
                info.CountAdded(preset);
                resized();
                // The new entry is last and is moved from there. With three entries and index 1,
                // it goes from 3 to 0 in MoveListEntry's terms and lands at 1. With index 3, to +
                // 1 equals from and it stays last.
                MoveListEntry(*target, static_cast<int>(target->size()) - 1, index - 1);
            }
        }
    }
    // The rows are refreshed later from the message loop, not inside the drop callback, because
    // updateContent may rebind or delete row components, including the one being dragged.
    triggerAsyncUpdate();
    awaitingFirstDragPosition = true;
    showInsertionMarker = false;
    repaint();
}

void DraggableListBox::itemDropped(const SourceDetails& details)
{
    // The list accepts every drag source, so foreign components are filtered out here. The cast
    // also yields null if the dragged row has been deleted in the meantime.
    auto* item = dynamic_cast<DraggableListBoxItem*>(details.sourceComponent.get());
    if (item == nullptr)
        return;
    DropRow(item->listBox, *item->presets, item->row);
}

void DraggableListBox::handleAsyncUpdate()
{
    updateContent();
}

void DraggableListBox::paint(juce::Graphics& g)
{
    g.fillAll(kListColour);
    if (!showInsertionMarker)
        return;
    const int h = getRowHeight();
    const std::vector<PresetDataId>* shown = GetPresets();
    const int n = shown != nullptr ? static_cast<int>(shown->size()) : 0;
    // Below the last row, the marker sticks to the end of the list.
    const int y = std::min(dragY, n * h);
    const juce::Viewport* viewport = getViewport();
    // The ratio stays 0 when the content fits the viewport, which also keeps the divisor positive.
    // Otherwise it runs from 0 at the top to 1 at the bottom.
    double ratio = 0.0;
    if (viewport != nullptr && viewport->getViewedComponent() != nullptr &&
        viewport->getViewedComponent()->getHeight() > viewport->getHeight())
        ratio = static_cast<double>(viewport->getViewPositionY()) /
                (viewport->getViewedComponent()->getHeight() - viewport->getHeight());
    const int s = static_cast<int>((n * h - getHeight()) * ratio);
    const int r = h != 0 ? s % h : 0;
    // Rounds y up to a row boundary, then steps back one row if that was more than half a row
    // away. With 35-pixel rows, y = 50 first gives 70; 70 - 50 = 20 exceeds 17, so q becomes 35.
    int q = y;
    if (h != 0 && y % h != 0)
        q = (y / h + 1) * h;
    if (q - y > h / 2)
        q -= h;
    // Subtracting 2.5 centres the 5-pixel bar on the boundary.
    const int top = static_cast<int>(q - r - 2.5);
    g.setColour(juce::Colours::white);
    g.fillRect(0, top, getWidth(), 5);
}

// Updates the status and counts but not the vector, which the caller changes. The status is set
// first because CountRemoved ends by notifying the controller.
void DraggableListBox::RecordRemoval(const PresetDataId& preset)
{
    mController.SetStatus("Removed " + preset.mName, SoundDesignerModeController::kStatusSuccess);
    info.CountRemoved(preset);
}

void DraggableListBox::LoadSelectedPreset(bool fromReturnKey)
{
    const std::vector<PresetDataId>* shown = GetPresets();
    // This is -1 when nothing is selected; the range check further down catches it.
    const int row = getSelectedRow(0);
    IPresetManager& manager = mController.GetPresetManager();
    // Checked before the selection, so a missing browser is reported even when no row is selected.
    if (!manager.HasPresetBrowserController())
    {
        mController.SetStatus(SoundDesignerModeController::kNoBrowserMessage,
                              SoundDesignerModeController::kStatusFailure);
        mController.NotifyStateChanged();
        return;
    }
    if (shown == nullptr || row < 0 || row >= static_cast<int>(shown->size()))
        return;
    PresetBrowserController& browser = manager.GetPresetBrowserController();
    const std::string path = browser.GetPresetFilePath((*shown)[static_cast<std::size_t>(row)], true);
    if (fromReturnKey)
    {
        mController.SetStatus("Loading Preset", SoundDesignerModeController::kStatusNotice);
        mController.NotifyStateChanged();
    }
    if (!path.empty())
        browser.LoadPresetFile(0, path, 0);
    // Only the Return path polls for the end of the load; a double click loads without any status.
    // 33 is in milliseconds, about 30 checks a second.
    if (fromReturnKey)
        if (auto* model = dynamic_cast<DraggableListBoxModel*>(getModel()))
            model->startTimer(33);
}

// --- DraggableListBoxItem -------------------------------------------------------------

DraggableListBoxItem::DraggableListBoxItem(DraggableListBox& list, std::vector<PresetDataId>& shown,
                                           int index)
    : listBox(list), presets(&shown), row(index)
{
    removeButton.setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    removeButton.setColour(juce::TextButton::buttonOnColourId, juce::Colours::white);
    removeButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    removeButton.setColour(juce::TextButton::textColourOnId, kButtonColour);
    removeButton.addListener(this);
    removeButton.setLookAndFeel(&mLookAndFeel);
    removeButton.setWantsKeyboardFocus(false);
    addAndMakeVisible(removeButton);
}

// mLookAndFeel is declared after removeButton and so is destroyed before it; the button must let
// go of it first.
DraggableListBoxItem::~DraggableListBoxItem()
{
    removeButton.setLookAndFeel(nullptr);
}

void DraggableListBoxItem::mouseEnter(const juce::MouseEvent&)
{
    savedCursor = getMouseCursor();
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

void DraggableListBoxItem::mouseExit(const juce::MouseEvent&)
{
    setMouseCursor(savedCursor);
}

void DraggableListBoxItem::mouseDown(const juce::MouseEvent& event)
{
    if (row >= static_cast<int>(presets->size()))
        return;
    // Selects this row alone and scrolls it into view. It has to come before the load, which reads
    // the list's selection and not this row.
    listBox.selectRow(row, false, true);
    if (event.getNumberOfClicks() == 2)
        listBox.LoadSelectedPreset(false);
}

void DraggableListBoxItem::mouseDrag(const juce::MouseEvent&)
{
    if (row >= static_cast<int>(presets->size()))
        return;
    // Passing this as the source is what lets itemDropped recover the row and its vector. The
    // empty image makes JUCE use a snapshot of the row, and false keeps the drag inside the
    // application's own windows. Without a DragAndDropContainer among the parents, nothing is
    // dragged.
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this))
        container->startDragging(DraggableListBox::kDragDescription, this, juce::ScaledImage(), false);
}

void DraggableListBoxItem::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::transparentBlack);
    if (row >= static_cast<int>(presets->size()))
        return;
    const PresetDataId& preset = (*presets)[static_cast<std::size_t>(row)];
    const int w = getWidth();
    const int h = getHeight();
    g.setColour(juce::Colour(0xff555555));
    // The max calls keep the sizes from going negative when the row is smaller than its margins.
    g.drawRect(juce::Rectangle<float>(3.0f, 3.0f, std::max(w - 6, 0) * 1.0f, std::max(h - 6, 0) * 1.0f),
               1.0f);
    const juce::Rectangle<int> area(6, 3, std::max(w - 12, 0), std::max(h - 6, 0));
    g.setColour(juce::Colours::white);
    g.drawText(preset.mName, area, juce::Justification::topLeft, true);
    g.drawText(preset.mType, area, juce::Justification::bottomRight, true);
}

void DraggableListBoxItem::resized()
{
    // Takes only the upper half of the right edge, leaving the lower right corner to the type
    // text.
    removeButton.setBounds(getWidth() - 20, 0, 20, getHeight() / 2);
}

void DraggableListBoxItem::buttonClicked(juce::Button* button)
{
    if (button != &removeButton || row >= static_cast<int>(presets->size()))
        return;
    // Must precede the erase, since it receives a reference into the vector.
    listBox.RecordRemoval((*presets)[static_cast<std::size_t>(row)]);
    presets->erase(presets->begin() + row);
    // Comes last because it may reassign or delete row components, this one included.
    listBox.updateContent();
}

// --- FeaturedPresetList ---------------------------------------------------------------

FeaturedPresetList::FeaturedPresetList(SoundDesignerModeController& controller, const std::string& name)
    : mController(controller), info(controller)
{
    // The counts come first because the type label's height below is derived from the number of
    // types.
    info.ResetCounts();
    info.typeLabel.setJustificationType(juce::Justification(juce::Justification::top));
    info.UpdateTypeCounts();
    info.typeLabel.setSize(info.getWidth(),
                           static_cast<int>(info.typeCounts.size() * info.typeLabel.getFont().getHeight()));
    info.addAndMakeVisible(info.typeLabel);
    info.addAndMakeVisible(info.designerLabel);
    // The list must exist before the model, which keeps a reference to it; the two are joined by
    // setModel further down.
    listBox = std::make_unique<DraggableListBox>(controller, info);
    model = std::make_unique<DraggableListBoxModel>(*listBox, presets);
    addAndMakeVisible(infoButton);
    addAndMakeVisible(importButton);
    addAndMakeVisible(exportButton);
    addAndMakeVisible(nameEditor);
    nameEditor.setText(name, true);
    for (juce::TextButton* button : {&infoButton, &importButton, &exportButton})
    {
        button->setColour(juce::TextButton::buttonColourId, kButtonColour);
        button->setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        button->setLookAndFeel(&lookAndFeel);
        button->addListener(this);
    }
    // DropRow compares this ID to tell a reorder from a copy, so lists that exchange presets need
    // different names. A later import changes the text in nameEditor but not the ID.
    listBox->setComponentID(name);
    listBox->setModel(model.get());
    listBox->setRowHeight(35);
    listBox->getViewport()->setScrollBarThickness(10);
    addAndMakeVisible(*listBox);
    addAndMakeVisible(info);
    info.setVisible(false);
}

// The look and feel is detached because lookAndFeel is destroyed before the import and export
// buttons, which are declared ahead of it. The model is detached from the list before it is
// deleted, so the list never holds a dangling model.
FeaturedPresetList::~FeaturedPresetList()
{
    fileChooser.reset();
    for (juce::TextButton* button : {&infoButton, &importButton, &exportButton})
        button->setLookAndFeel(nullptr);
    listBox->setModel(nullptr);
    model.reset();
    listBox.reset();
}

void FeaturedPresetList::paint(juce::Graphics& g)
{
    g.fillAll(kListColour);
}

// Margins and bars are 1/32 of the size. At 640 by 640, the margin is 20, the inner area 600 by
// 600 and each bar 20 high, with Import 150 wide and the name taking the other 450. The list gets
// what remains after the optional info panel, whose height is capped at the space left.
void FeaturedPresetList::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int m = W / 32;
    juce::Rectangle<int> area(m, m, std::max(W - 2 * m, 0), std::max(H - 2 * m, 0));
    const int w = area.getWidth();
    juce::Rectangle<int> top = area.removeFromTop(std::min(H / 32, area.getHeight()));
    importButton.setBounds(top.removeFromLeft(std::min(w / 4, w)));
    nameEditor.setBounds(top);
    juce::Rectangle<int> bottom = area.removeFromBottom(std::min(H / 32, area.getHeight()));
    infoButton.setBounds(bottom.removeFromLeft(w / 2));
    exportButton.setBounds(bottom);
    if (info.isVisible())
        info.setBounds(area.removeFromBottom(
            std::min(info.typeLabel.getHeight() + info.designerLabel.getHeight(), area.getHeight())));
    else
        info.setBounds({});
    listBox->setBounds(area);
}

// The leading slash is needed because ImportFile appends this value directly to the base folder
// without adding a separator.
std::string FeaturedPresetList::GetFeaturedPath(const PresetDataId& preset)
{
    return "/" + PresetDataId::GetFilePath(preset, GetInstrumentName(preset.mInstrumentId));
}

bool FeaturedPresetList::ImportFile(const std::string& path)
{
    using Controller = SoundDesignerModeController;
    // Returns false so that a failure can be reported and returned in one statement.
    const auto fail = [this](const std::string& message)
    {
        mController.SetStatus(message, Controller::kStatusFailure);
        mController.NotifyStateChanged();
        return false;
    };
    IPresetManager& manager = mController.GetPresetManager();
    if (!manager.HasPresetBrowserController())
        return fail(Controller::kNoBrowserMessage);
    std::unique_ptr<xml_tools::Document> document = std::make_unique<xml_tools::Document>();
    std::string text;
    const xml_tools::Node* first = nullptr;
    try
    {
        // An unreadable file may show up as a false result or as an exception; both end in a
        // failure status with the list untouched.
        if (!xml_tools::LoadFile(path, document, text, true))
            return fail("Can't read " + path);
        first = document->first_node();
        // Skips nodes that are not elements, such as comments, ahead of the root. The root's name
        // is not checked.
        while (first != nullptr && !xml_tools::IsElement(*first))
            first = first->next_sibling();
    }
    catch (const std::exception& error)
    {
        return fail("Can't read " + path + ": " + error.what());
    }
    if (first == nullptr)
        return fail("No featured preset in " + path);

    PresetBrowserController& browser = manager.GetPresetBrowserController();
    std::error_code error;
    // The paths are relative to the preset database's folder; a browser
    // without a database file indexes the presets root itself.
    std::filesystem::path base = GetParentFolder(browser.GetDatabasePath());
    if (base.empty())
        base = manager.mPresetsRootFolder;
    // With the error_code overload, a file system error is reported instead of thrown, and base
    // then keeps its uncanonicalised form.
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(base, error);
    if (!error)
        base = canonical;
    // Resolved in full before the list changes, so that a file that cannot
    // be read leaves the list as it was.
    std::vector<PresetDataId> imported;
    // Elements without a path do not stop the import: the others still replace the list, and the
    // call then returns false with this number in the status.
    int withoutPath = 0;
    for (const xml_tools::Node* item = first->first_node(); item != nullptr; item = item->next_sibling())
    {
        if (!xml_tools::IsElement(*item))
            continue;
        const xml_tools::Attribute* attribute = item->first_attribute("path");
        if (attribute == nullptr)
        {
            ++withoutPath;
            continue;
        }
        PresetDataId preset = browser.GetPresetIdByPath(base.string() + attribute->value());
        // An unresolved path keeps its place in the list under a visible label instead of being
        // dropped.
        if (preset.mName.empty())
            preset.mName = "Preset Not Found";
        const bool present =
            std::any_of(imported.begin(), imported.end(),
                        [&](const PresetDataId& entry) { return PresetDataId::IsEqual(entry, preset); });
        if (!present)
            imported.push_back(preset);
    }

    // Nothing has been changed up to this point. The vector and the counts are now rebuilt
    // together so that they agree.
    presets.clear();
    info.ResetCounts();
    for (const PresetDataId& preset : imported)
    {
        presets.push_back(preset);
        info.CountAdded(preset);
    }
    // Needed when the import is empty: CountAdded then never runs, and the type label would go on
    // showing the old counts.
    info.UpdateTypeCounts();
    resized();
    listBox->updateContent();
    nameEditor.clear();
    nameEditor.setText(juce::File(path).getFileNameWithoutExtension(), true);
    if (withoutPath > 0)
        return fail(std::to_string(withoutPath) + " item(s) without a path skipped in " + path);
    mController.SetStatus("Imported " + path, Controller::kStatusSuccess);
    mController.NotifyStateChanged();
    return true;
}

// An empty list still writes a file, holding just the root element.
bool FeaturedPresetList::ExportFile(const std::string& path)
{
    auto document = std::make_unique<xml_tools::Document>();
    xml_tools::Node* root = xml_tools::AppendNode(document.get(), "rootnode", document.get());
    for (const PresetDataId& preset : presets)
    {
        xml_tools::Node* item = xml_tools::AppendNode(document.get(), "item", root);
        xml_tools::AppendAttribute(document.get(), item, "path", GetFeaturedPath(preset));
    }
    const bool saved = xml_tools::SaveFile(path, document);
    mController.SetStatus(saved ? "Exported " + path : "Error when trying to open file",
                          saved ? SoundDesignerModeController::kStatusSuccess
                                : SoundDesignerModeController::kStatusFailure);
    mController.NotifyStateChanged();
    return saved;
}

void FeaturedPresetList::buttonClicked(juce::Button* button)
{
    // The chooser's callback may run after this component has been deleted; the SafePointer is
    // null by then, and the callback does nothing.
    juce::Component::SafePointer<FeaturedPresetList> self(this);
    if (button == &importButton)
    {
        // Kept in a member because the chooser must outlive this call while its dialog is open.
        fileChooser = std::make_unique<juce::FileChooser>(
            "Choix du fichier", juce::File::getCurrentWorkingDirectory(), "*.xml", true);
        LaunchFileChooser(*fileChooser,
                          juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [self](const juce::FileChooser& chooser)
                          {
                              const juce::String chosen = chooser.getResult().getFullPathName();
                              // The path is empty when the user cancels.
                              if (self != nullptr && chosen.isNotEmpty())
                                  self->ImportFile(chosen.toStdString());
                          });
    }
    else if (button == &exportButton)
    {
        const juce::File proposed =
            juce::File::getCurrentWorkingDirectory().getChildFile(nameEditor.getText());
        fileChooser = std::make_unique<juce::FileChooser>("Select a location", proposed, "*.xml", true);
        LaunchFileChooser(*fileChooser,
                          juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                              juce::FileBrowserComponent::warnAboutOverwriting,
                          [self](const juce::FileChooser& chooser)
                          {
                              const juce::String chosen = chooser.getResult().getFullPathName();
                              if (self != nullptr && chosen.isNotEmpty())
                                  self->ExportFile(chosen.toStdString());
                          });
    }
    else if (button == &infoButton)
    {
        info.setVisible(!info.isVisible());
        // The panel has empty bounds while hidden, so the layout must be redone for it to gain or
        // give back its space.
        resized();
    }
}

} // namespace Velkaro::JuceVelkaroLib
