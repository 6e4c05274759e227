/*
 * Mirrors the edit history in rows whose index is the transaction number, so no mapping is needed
 * in either direction. A change notice enters OnUndoSystemChanged, which rebuilds the rows,
 * selects the current one and scrolls to it. A choice by the user enters NotifySelectionChanged,
 * which hands the row index back to the history as the new current transaction. The history
 * pointer is not owned and may be null, so each use of it comes after a test.
 */
#include "jucevelkarolib/src/widgets/info/UndoSystemDisplayList.h"

#include <algorithm>

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"

namespace Velkaro::JuceVelkaroLib
{

UndoSystemDisplayList::UndoSystemDisplayList(const std::string& name, WrapperLib::IUndoSystem* undoSystem,
                                             const SResultListInfos& infos)
    : ResultList(name, infos, *this), mUndoSystem(undoSystem)
{
    // One blank row stands in the list when there is no history; with one, the first refresh
    // replaces it.
    mRows.push_back({});
    if (mUndoSystem != nullptr)
        mUndoSystem->AddListener(this);
    SResultListColumn column;
    column.marginFraction = 0.005f;
    GetColumns() = {column};
    SetExtraRows(0);
    // Every click jumps at once: the history does not wait for a double click.
    SetDeferSingleClick(false);
    // A long description ends at a word's end, never inside a name; a
    // single word wider than the list is cut at its edge.
    SetRowTextAtWords(true);
    SetRowTextEllipsis(false);
    // Registering brings no news of the steps already recorded, so the rows are filled once by
    // hand, after the column and text settings are in place.
    OnUndoSystemChanged();
}

UndoSystemDisplayList::~UndoSystemDisplayList()
{
    if (mUndoSystem != nullptr)
        mUndoSystem->RemoveListener(this);
}

std::unique_ptr<DeclarativeUI::SmartComponent>
UndoSystemDisplayList::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const SResultListInfos infos = GetResultListInfos(node, name, shared);
    IPresetManager* presets = shared.mGenerator != nullptr ? shared.mGenerator->GetPresetManager() : nullptr;
    return std::make_unique<UndoSystemDisplayList>(
        name, presets != nullptr ? presets->GetUndoSystem() : nullptr, infos);
}

std::string UndoSystemDisplayList::GetText(int row, int column) const
{
    // Rows outside the list and columns other than 0 give an empty text instead of an access past
    // the end of mRows.
    if (row < 0 || row >= GetRowCount() || column != 0)
        return {};
    return mRows[static_cast<std::size_t>(row)].text;
}

void UndoSystemDisplayList::OnRowsChanged()
{
    Refresh();
}

void UndoSystemDisplayList::OnUndoSystemChanged()
{
    if (mUndoSystem == nullptr)
        return;
    // The host may change the history from its own thread: the widget
    // follows on the message thread.
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync(
            [self = juce::Component::SafePointer<UndoSystemDisplayList>(this)]
            {
                // The list may be gone by the time the message runs, in which case the SafePointer
                // is null and nothing happens.
                if (self != nullptr)
                    self->OnUndoSystemChanged();
            });
        return;
    }
    DeclarativeUI::GuardGuiCallback("OnUndoSystemChanged", this,
                                    [this]
                                    {
                                        const int current = mUndoSystem->GetCurrentTransactionNumber();
                                        // The loop includes count itself because transaction 0 is
                                        // the state before the first step: four recorded steps
                                        // make five rows, 0 to 4.
                                        const std::uint32_t count = mUndoSystem->GetTransactionCount();
                                        mRows.clear();
                                        for (std::uint32_t n = 0; n <= count; ++n)
                                            mRows.push_back({mUndoSystem->GetTransactionDescription(n)});
                                        SetSelection({current}, false);
                                        Refresh();
                                        ScrollCurrentNearTop(current);
                                    });
}

void UndoSystemDisplayList::InitAfterAllGUILoaded(juce::Component* rootView)
{
    ResultList::InitAfterAllGUILoaded(rootView);
    // Scrolling does nothing while there is no zoomable component, so the position is set again
    // once the GUI has been loaded.
    if (mUndoSystem != nullptr)
        ScrollCurrentNearTop(mUndoSystem->GetCurrentTransactionNumber());
}

void UndoSystemDisplayList::ScrollCurrentNearTop(int current)
{
    ZoomableComponent* zoomable = GetZoomable();
    if (zoomable == nullptr)
        return;
    // The row two above the current one comes to the top of the view.
    const int top = std::max(0, current - 2);
    // With the current row at 7, row 5 comes to the top and y is five row heights. Rows 0 to 2
    // give y = 0, as does a row beyond the end of the list.
    const int y = top < GetRowCount() ? top * GetRowHeight() : 0;
    zoomable->SetViewPosition(0, y);
}

void UndoSystemDisplayList::NotifySelectionChanged(const std::vector<int>& rows)
{
    ResultList::NotifySelectionChanged(rows);
    // Just the first selected row counts. An empty selection leaves the history where it is.
    if (!rows.empty() && mUndoSystem != nullptr && rows.front() >= 0)
        mUndoSystem->SetCurrentTransactionNumber(static_cast<std::uint32_t>(rows.front()));
}

void UndoSystemDisplayList::AdjustRowColours(juce::Colour& colour, juce::Colour&, int row)
{
    const int rows = GetRowCount();
    // A single row would make the divisor below zero, so it gets full brightness directly.
    if (rows <= 1)
    {
        colour = colour.withBrightness(1.0f);
        return;
    }
    // The factor rises evenly from 0.6 at the oldest row to 1.0 at the newest; with five rows, row
    // 2 gets 2 / 4 * 0.4 + 0.6 = 0.8.
    const float factor = static_cast<float>(row) / static_cast<float>(rows - 1) * 0.4f + 0.6f;
    colour = colour.withMultipliedBrightness(factor);
}

} // namespace Velkaro::JuceVelkaroLib
