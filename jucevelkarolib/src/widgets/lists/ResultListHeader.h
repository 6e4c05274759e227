#pragma once

#include <set>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/lists/SResultListInfos.h"

namespace Velkaro::JuceVelkaroLib
{

// The row of column titles above a result list. Column n (from 1) may have
// three children named after the header: "<name> Sort Button n" flips the
// sort direction of the selected column, "<name> Sel Button n" opens a menu
// of what the column shows, "<name> Header Component n" is a clickable
// title. The listeners hear which column sorts in which direction. Derived
// headers fill the columns. GUI message thread only.
class ResultListHeader : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnItemChosen(int column, int item, bool flag) = 0;
        virtual void OnSortChanged(int column, int selectedItem, bool direction) = 0;
    };

    static constexpr const char* kSortUpGlyph = "\xEF\x83\x98";
    static constexpr const char* kSortDownGlyph = "\xEF\x83\x97";

    ResultListHeader(const std::string& name, const SResultListInfos& infos);
    ~ResultListHeader() override;

    void AddHeaderListener(IListener* listener);
    void RemoveHeaderListener(IListener* listener);

    void ComponentClicked(DeclarativeUI::SmartComponent* child, const juce::MouseEvent& event) override;
    void MouseEntered(DeclarativeUI::SmartComponent* child, const juce::MouseEvent& event) override;
    void MouseExited(DeclarativeUI::SmartComponent* child, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void Paint(juce::Graphics& g) override;
    void UpdateChildBounds() override;

    void SelectColumn(int column);
    void SetSortDirection(int column, bool direction);
    void SetSelectedItem(int column, int item);
    int GetSelectedItem(int column) const;
    int GetSelectedColumn() const noexcept { return mSelectedColumn; }
    // The answer of a column's selection menu (0 when it was dismissed).
    void OnSelectionMenuResult(int column, int id);

    std::vector<SResultListColumn>& GetColumns() noexcept { return mColumns; }
    void SetTitleText(const std::string& text) { mTitleText = text; }
    void SetSecondText(const std::string& text) { mSecondText = text; }

protected:
    bool RegisterSlotImpl(const std::string& name) override;

    std::vector<SResultListColumn> mColumns;

private:
    int ColumnOf(const DeclarativeUI::SmartComponent* child, int which) const;
    void SetSortGlyph(SResultListColumn& column);
    void NotifySortChanged(int column);
    void NotifyItemChosen(int column, int item);

    std::set<IListener*> mListeners;
    bool mBuilt = false;
    std::string mTitleText;
    std::string mSecondText;
    bool mDisplayTitle;
    juce::Colour mTitleColour;
    juce::Colour mHeaderColour;
    juce::Colour mBarColour;
    juce::Colour mTextActiveColour;
    juce::Colour mTextGreyColour;
    std::string mTitleFont;
    std::string mFont;
    float mTitleFontSize;
    float mFontSize;
    float mScrollbarWidth;
    float mPadding;
    int mBuiltWidth = 0;
    int mSelectedColumn = 0;
};

} // namespace Velkaro::JuceVelkaroLib
