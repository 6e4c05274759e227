/*
 * Builds and shows the suggestions for a typed text and tracks which one is highlighted.
 * ShowResults discards the old suggestions, queries the filter kinds in table order, puts one
 * component per name into that kind's container, then stacks the filled rows and fits the height
 * to them. mSuggestions and mSuggestionZones run in parallel: one index gives a component and its
 * row, and mHighlight is such an index, with -1 for none. The highlight methods move by row or by
 * item and then recolour through RefreshItemColours. UpdateAfterChildrenLoading has to find the
 * containers and rows first, since ShowResults does nothing without them.
 */
#include "jucevelkarolib/src/presetbrowser/views/SearchResultDialog.h"

#include <algorithm>
#include <stdexcept>

#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/SmartFilledController.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartSearchBar.h"

namespace Velkaro::JuceVelkaroLib
{

namespace Names = PresetBrowserViewNames;
namespace UI = DeclarativeUI;

SearchResultDialog::SearchResultDialog(const std::string& name, PresetBrowserController& controller)
    : SmartComponent(name), mController(&controller)
{
    setWantsKeyboardFocus(false);
}

SearchResultDialog::~SearchResultDialog()
{
    // Done here, ahead of the base class destructor, so that each suggestion is detached from its
    // container and freed by its one owner, mSuggestions.
    DestroySuggestions();
}

std::unique_ptr<UI::SmartComponent> SearchResultDialog::Create(const Node* node, const std::string& name,
                                                               UI::SShared& shared)
{
    if (shared.mPresetManager == nullptr || !shared.mPresetManager->HasPresetBrowserController())
        throw std::runtime_error(Names::kNoController);
    auto box =
        std::make_unique<SearchResultDialog>(name, shared.mPresetManager->GetPresetBrowserController());
    box->SetSpecificAttributes(node, shared);
    return box;
}

void SearchResultDialog::SetSpecificAttributes(const Node* node, UI::SShared& shared)
{
    if (node == nullptr)
        return;
    const UIBuilderUtils::ElementReader element(node, shared);
    const std::pair<const char*, juce::Colour*> colours[] = {{"item-bg-color", &mItemBackground},
                                                             {"item-text-color", &mItemText},
                                                             {"item-text-color-active", &mItemActiveText}};
    for (const auto& [attribute, target] : colours)
        if (const auto* a = element.Find(attribute))
            *target = VColour::GetColourFromAttribute(a, shared);
    // Kept unscaled; ShowResults multiplies it by the scale, so 400 at scale 1.5 gives a box 600
    // wide. Left at 0, the width passed to ShowResults applies.
    if (const auto* a = element.Find("search-result-width"))
        mSearchResultWidth = static_cast<int>(UIBuilderUtils::EvaluateExpression(
            UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*a), shared.mTextConstants),
            shared.mNumericConstants));
}

void SearchResultDialog::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    const auto& kinds = GetPresetFilterKinds();
    for (int zone = 0; zone < kZoneCount; ++zone)
    {
        SmartComponent* container =
            FindChild(kinds[static_cast<std::size_t>(zone)].mResultContainer, true, 0);
        if (container == nullptr)
            throw std::runtime_error(
                "SearchResultDialog not all mandatory Results component have been found.");
        container->setWantsKeyboardFocus(false);
        container->SetBackgroundColour(UnsetColour());
        mContainers[static_cast<std::size_t>(zone)] = container;
    }
    for (int zone = 0; zone < kZoneCount; ++zone)
    {
        SmartComponent* row = FindChild(kinds[static_cast<std::size_t>(zone)].mZone, true, 0);
        if (row == nullptr)
            throw std::runtime_error("SearchResultDialog not all mandatory Zones component have been found.");
        mZones[static_cast<std::size_t>(zone)] = row;
    }
    setAlwaysOnTop(true);
}

void SearchResultDialog::UpdateChildBounds()
{
    HideResults();
    SmartComponent::UpdateChildBounds();
}

void SearchResultDialog::focusLost(juce::Component::FocusChangeType cause)
{
    UI::GuardGuiCallback("focusLost", this,
                         [&]
                         {
                             // Only a mouse click elsewhere closes the box. Focus lost in another
                             // way leaves it open, but the highlight is dropped in both cases.
                             if (cause == juce::Component::focusChangedByMouseClick)
                                 HideResults();
                             mHighlight = -1;
                             RefreshItemColours();
                         });
}

SmartSearchBarPresetBrowser* SearchResultDialog::GetSearchBar() const
{
    return mSearchBar.getComponent();
}

void SearchResultDialog::SetSearchBar(SmartSearchBarPresetBrowser* bar)
{
    mSearchBar = bar;
}

SearchResultComponent* SearchResultDialog::GetSuggestion(int index) const
{
    if (index < 0 || index >= GetSuggestionCount())
        return nullptr;
    return mSuggestions[static_cast<std::size_t>(index)].get();
}

int SearchResultDialog::ZoneOf(int index) const
{
    // The -1 for an index past the end is what stops the loop in MoveHighlightDown after the last
    // suggestion.
    if (index < 0 || index >= GetSuggestionCount())
        return -1;
    return mSuggestionZones[static_cast<std::size_t>(index)];
}

void SearchResultDialog::DestroySuggestions()
{
    while (!mSuggestions.empty())
    {
        // Taken out of the list, then detached from its parent, and freed at the end of the pass.
        // A JUCE parent that is destroyed first clears the parent pointer of its children, which
        // is why it can be null here.
        std::unique_ptr<SearchResultComponent> last = std::move(mSuggestions.back());
        mSuggestions.pop_back();
        if (juce::Component* parent = last->getParentComponent())
            parent->removeChildComponent(last.get());
    }
    mSuggestionZones.clear();
}

void SearchResultDialog::ShowResults(const std::string& text, int x, int y, int width)
{
    // Both arrays are filled by UpdateAfterChildrenLoading; before that their entries are null and
    // there is nothing to lay out.
    if (mContainers[0] == nullptr || mZones[0] == nullptr)
        return;
    DestroySuggestions();
    mHighlight = -1;
    const float scale = GetScale();
    const int boxWidth =
        mSearchResultWidth != 0 ? static_cast<int>(static_cast<float>(mSearchResultWidth) * scale) : width;
    // Keeps the old height for now; the new one depends on how many rows get filled and is set
    // near the end.
    setBounds(x, y, boxWidth, getHeight());

    const SearchResultComponent::Colours colours{GetBackgroundColour(), GetTextColour(), GetHoverColour()};
    const auto& kinds = GetPresetFilterKinds();
    const int containerWidth = mContainers[0]->getWidth();
    const int containerHeight = mContainers[0]->getHeight();
    const int zoneHeight = mZones[0]->getHeight();
    for (int zone = 0; zone < kZoneCount; ++zone)
    {
        const PresetFilterKindInfo& kind = kinds[static_cast<std::size_t>(zone)];
        SmartComponent* container = mContainers[static_cast<std::size_t>(zone)];
        const int columns = kind.mColumns;
        for (const std::string& name : QuerySuggestions(kind.mKind, text, mController))
        {
            // The count before push_back is the index this suggestion is about to get, and its
            // mouseDown looks it up in the box by that index.
            auto suggestion = std::make_unique<SearchResultComponent>(kind.mKind, name, GetSuggestionCount(),
                                                                      colours, mController, GetSearchBar());
            // The gaps of a whole row come off each item. With a container 300 wide, 3 columns and
            // scale 1, w is 300 / 3 - 6 * 2 = 88.
            const int w = static_cast<int>(static_cast<float>(containerWidth / columns) -
                                           scale * static_cast<float>(kGap * (columns - 1)));
            const int h = static_cast<int>(static_cast<float>(containerHeight) -
                                           2.0f * static_cast<float>(kMargin) * scale);
            mSuggestionWidth = w;
            mSuggestionHeight = h;
            suggestion->setVisible(true);
            container->addAndMakeVisible(suggestion.get());
            // The new item is already a child here, so n - 1 is its column counted from 0, which
            // holds only while the container has no other children. In the example above the side
            // margin is (300 - (12 + 264)) / 2 = 12, so the items start at 12, 106 and 200. A
            // fourth would start at 294, and FitsInBox lets the left and right keys pass over
            // items that run beyond the box.
            const int n = container->getNumChildComponents();
            const int sx = (w + kGap) * (n - 1) + (containerWidth - (kGap * (columns - 1) + w * columns)) / 2;
            const int sy = static_cast<int>(static_cast<float>(zoneHeight / 2 - h / 2) -
                                            scale * static_cast<float>(kMargin));
            suggestion->setBounds(sx, sy, w, h);
            juce::Font font = container->GetFont();
            if (container->GetRelFontSize() > 0.0f)
                font = container->GetScaledFont();
            suggestion->SetFont(font);
            suggestion->SetRoundedCorners(15u);
            suggestion->SetCornerSize(10.0f);
            mSuggestions.push_back(std::move(suggestion));
            mSuggestionZones.push_back(zone);
        }
    }
    if (mSuggestions.empty())
    {
        HideResults();
        repaint();
        return;
    }
    mZoneHeight = zoneHeight;
    int visible = 0;
    for (int zone = 0; zone < kZoneCount; ++zone)
    {
        SmartComponent* row = mZones[static_cast<std::size_t>(zone)];
        const bool filled = mContainers[static_cast<std::size_t>(zone)]->getNumChildComponents() > 0;
        // The rows shown lie one under the other, as high as the box is
        // made below: a row left empty leaves no gap.
        if (filled)
            row->setTopLeftPosition(row->getX(), visible * (kMargin + mZoneHeight));
        row->setVisible(filled);
        visible += filled ? 1 : 0;
    }
    mVisibleZones = visible;
    RefreshItemColours();
    // Matches the row positions set above: with zones 80 high and three filled rows, these start
    // at 0, 100 and 200, and the height is (20 + 80) * 3 = 300.
    setSize(getWidth(), (kMargin + mZoneHeight) * mVisibleZones);
    // Comes after the sizing, because UpdateChildBounds hides the box: a layout pass started by
    // setSize would undo an earlier show.
    setVisible(true);
    mShown = true;
    repaint();
}

void SearchResultDialog::HideResults()
{
    setVisible(false);
    mShown = false;
}

bool SearchResultDialog::IsActiveFilter(PresetFilterType kind, const std::string& name) const
{
    if (mController == nullptr)
        return false;
    const SmartFilledController* column = GetFilterControllerOfKind(*mController, kind);
    // Column and label both have to match, so a name that is in force under another kind does not
    // count.
    for (const auto& entry : mController->GetActiveFilters())
        if (entry.mColumn == column && entry.mLabel == name)
            return true;
    return false;
}

void SearchResultDialog::RefreshItemColours()
{
    for (int i = 0; i < GetSuggestionCount(); ++i)
    {
        SearchResultComponent& suggestion = *mSuggestions[static_cast<std::size_t>(i)];
        // The highlighted item keeps the text colour it had; only its background changes. A
        // highlight outside the list, such as -1, matches no item.
        if (i == mHighlight)
            suggestion.SetBackgroundColour(suggestion.GetHoverColour());
        else
        {
            suggestion.SetBackgroundColour(mItemBackground);
            const bool active = IsActiveFilter(suggestion.GetEntry().mKind, suggestion.GetText());
            suggestion.SetTextColour(active ? mItemActiveText : mItemText);
        }
        suggestion.repaint();
    }
}

// Goes to the first suggestion of the next filled row. With suggestions in zones 1, 1, 3, 4, 4 the
// highlight goes from 0 to 2 and then to 3. From 3 it runs on to 5, one past the end, where ZoneOf
// gives -1 and further calls change nothing. MoveHighlightUp and MoveHighlightLeft both accept
// that position.
void SearchResultDialog::MoveHighlightDown()
{
    if (mHighlight == -1 && !mSuggestions.empty())
    {
        mHighlight = 0;
        RefreshItemColours();
        return;
    }
    const int zone = ZoneOf(mHighlight);
    if (zone == -1 || zone == kZoneCount - 1)
        return;
    while (ZoneOf(mHighlight) == zone)
        ++mHighlight;
    RefreshItemColours();
}

bool SearchResultDialog::MoveHighlightUp()
{
    // Nothing highlighted: there is nowhere to go from.
    if (mHighlight < 0)
        return false;
    if (mSuggestions.empty())
    {
        mHighlight = -1;
        RefreshItemColours();
        return true;
    }
    // The position past the end that MoveHighlightDown can leave: go back to the first item of the
    // last row, so 5 becomes 3 in zones 1, 1, 3, 4, 4.
    if (mHighlight >= GetSuggestionCount())
    {
        const int lastZone = ZoneOf(GetSuggestionCount() - 1);
        int first = GetSuggestionCount() - 1;
        while (first > 0 && ZoneOf(first - 1) == lastZone)
            --first;
        mHighlight = first;
        RefreshItemColours();
        return false;
    }
    const int zone = ZoneOf(mHighlight);
    int first = mHighlight;
    while (first > 0 && ZoneOf(first - 1) == zone)
        --first;
    // The topmost filled row need not be zone 0, so a row that starts at index 0 counts as the top
    // too. In zones 1, 1, 3, going up from 1 leaves the list.
    if (zone == 0 || first == 0)
    {
        mHighlight = -1;
        RefreshItemColours();
        return true;
    }
    const int previousZone = ZoneOf(first - 1);
    // The item before this row is the last one of the row above; step back from there to that
    // row's first item. In zones 1, 1, 3, 4, 4 this takes 4 to 2, and 2 to 0.
    int target = first - 1;
    while (target > 0 && ZoneOf(target - 1) == previousZone)
        --target;
    mHighlight = target;
    RefreshItemColours();
    return false;
}

bool SearchResultDialog::FitsInBox(int index) const
{
    const SearchResultComponent* suggestion = GetSuggestion(index);
    return suggestion != nullptr && suggestion->getRight() <= getWidth();
}

void SearchResultDialog::MoveHighlightLeft()
{
    if (mHighlight > 0)
    {
        int target = 0;
        // Takes the nearest lower index whose item fits, moving into the row above where needed;
        // if none fits, 0 is used. The min brings a highlight past the end back to the last item.
        for (int i = std::min(mHighlight, GetSuggestionCount()) - 1; i >= 0; --i)
            if (FitsInBox(i))
            {
                target = i;
                break;
            }
        mHighlight = target;
    }
    RefreshItemColours();
}

void SearchResultDialog::MoveHighlightRight()
{
    const int last = GetSuggestionCount() - 1;
    if (mHighlight >= 0 && mHighlight < last)
    {
        // When no later item fits, the last one is taken although it does not fit either. From -1
        // or from the last item nothing moves and only the colours are refreshed.
        int target = last;
        for (int i = mHighlight + 1; i <= last; ++i)
            if (FitsInBox(i))
            {
                target = i;
                break;
            }
        mHighlight = target;
    }
    RefreshItemColours();
}

} // namespace Velkaro::JuceVelkaroLib
