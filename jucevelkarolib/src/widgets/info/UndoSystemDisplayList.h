#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/widgets/lists/ResultList.h"
#include "wrapperlib/interfaces/IUndoSystem.h"

namespace Velkaro::JuceVelkaroLib
{

struct SUndoSystemDisplayListRow
{
    std::string text;
};

// The edit history as a list: "Initial State" first, then one row per
// recorded step, the current state selected and scrolled near the top.
// Choosing a row undoes or redoes as many steps as it takes to get there.
// Older rows are drawn dimmer. Without an edit history it stays inert.
class UndoSystemDisplayList : public ResultList,
                              public SRows<SUndoSystemDisplayListRow>,
                              public WrapperLib::IUndoSystem::Listener
{
public:
    UndoSystemDisplayList(const std::string& name, WrapperLib::IUndoSystem* undoSystem,
                          const SResultListInfos& infos);
    ~UndoSystemDisplayList() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    std::string GetText(int row, int column) const override;
    void OnRowsChanged() override;
    void OnUndoSystemChanged() override;
    void NotifySelectionChanged(const std::vector<int>& rows) override;
    void AdjustRowColours(juce::Colour& firstColumn, juce::Colour& otherColumns, int row) override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;

private:
    void ScrollCurrentNearTop(int current);

    WrapperLib::IUndoSystem* mUndoSystem;
};

} // namespace Velkaro::JuceVelkaroLib
