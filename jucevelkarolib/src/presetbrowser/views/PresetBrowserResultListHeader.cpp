/*
 * Turns clicks on the preset list's column titles and on two overlaid buttons into controller
 * calls, and turns result counts into text signals. Sort and label choices arrive through the
 * bridge, which is registered with the base class as a header listener. Button clicks arrive in
 * ComponentClicked and go to the filter listeners first and to the controller second. The column
 * layout is fixed at construction, the buttons are looked up once the children are loaded, and the
 * popup once the whole GUI is. The controller is held by reference, so it has to outlive the
 * header.
 */
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultListHeader.h"

#include <stdexcept>
#include <vector>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

namespace Names = PresetBrowserViewNames;
namespace UI = DeclarativeUI;

namespace
{

// The header draws no title, and the labels of the columns that are not
// the sorting one in the grey text colour.
SResultListInfos HeaderInfos(SResultListInfos infos)
{
    // The parameter is a copy, so the caller's infos keep their own title and colour settings.
    infos.displayTitle = false;
    infos.headerColour = infos.textGreyColour;
    return infos;
}

} // namespace

// The bridge and the header refer to the same controller. Both button pointers stay null until
// UpdateAfterChildrenLoading has run, which is why the other methods test them.
PresetBrowserResultListHeader::PresetBrowserResultListHeader(const std::string& name,
                                                             const SResultListInfos& infos, bool twoColumns,
                                                             PresetBrowserController& controller)
    : ResultListHeader(name, HeaderInfos(infos)), mController(controller), mBridge(controller),
      mTwoColumns(twoColumns)
{
    struct Record
    {
        // The first label becomes the starting title, so a record needs at least one; a second
        // label, as with DESIGNER and BANK, gives the column a choice.
        std::vector<std::string> labels;
        float width;
        float padding;
    };
    // The widths add up to 0.96 in both layouts: 0.61 + 0.35 with two columns, 0.36 + 0.30 + 0.30
    // with three. ResetColumns relies on there being at least two records.
    const std::vector<Record> records =
        twoColumns ? std::vector<Record>{{{"NAME"}, 0.61f, 0.07f}, {{"TYPE"}, 0.35f, 0.0f}}
                   : std::vector<Record>{{{"NAME"}, 0.36f, 0.067f},
                                         {{"TYPE"}, 0.30f, 0.021f},
                                         {{"DESIGNER", "BANK"}, 0.30f, 0.046f}};
    mColumns.resize(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        mColumns[i].items = records[i].labels;
        mColumns[i].title = records[i].labels.front();
        mColumns[i].widthFraction = records[i].width;
        mColumns[i].marginFraction = records[i].padding;
        mColumns[i].justification = juce::Justification::centredLeft;
    }
    AddHeaderListener(&mBridge);
}

PresetBrowserResultListHeader::~PresetBrowserResultListHeader()
{
    // The bridge is a member and is destroyed before the base class, so the base must let go of
    // its pointer here.
    RemoveHeaderListener(&mBridge);
    // A button is still null when loading stopped before it was found.
    for (Button* button : {mFavoritesButton, mFeaturedButton})
        if (button != nullptr)
            button->RemoveListener(this);
}

std::unique_ptr<UI::SmartComponent>
PresetBrowserResultListHeader::Create(const Node* node, const std::string& name, UI::SShared& shared)
{
    const SResultListInfos infos = GetResultListInfos(node, name, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    // Without the attribute the header gets three columns.
    const bool twoColumns = element.Bool("display-only-two-columns", false);
    // The constructor takes a reference to the controller, so its absence has to be caught before
    // the header is made.
    if (shared.mPresetManager == nullptr || !shared.mPresetManager->HasPresetBrowserController())
        throw std::runtime_error(Names::kNoController);
    return std::make_unique<PresetBrowserResultListHeader>(
        name, infos, twoColumns, shared.mPresetManager->GetPresetBrowserController());
}

// The buttons are found by the header's own name plus a suffix: a header named "PRL Header" needs
// "PRL Header Favorites Button" and "PRL Header Featured Button". Renaming the header in the GUI
// therefore means renaming both buttons.
void PresetBrowserResultListHeader::UpdateAfterChildrenLoading()
{
    ResultListHeader::UpdateAfterChildrenLoading();
    const std::string self = getName().toStdString();
    const auto find = [&](const char* suffix, int line)
    {
        // A component of the right name but another type gives null here too, and is reported as
        // missing.
        auto* button = dynamic_cast<Button*>(FindChild(self + suffix, true, 0));
        if (button == nullptr)
            ThrowCException("PRL component is missing : " + self + suffix,
                            {"UpdateAfterChildrenLoading", line});
        button->AddListener(this);
        return button;
    };
    // The pointer is stored before the second lookup, so if the featured button is missing the
    // destructor can still unregister from this one.
    mFavoritesButton = find(kFavoritesButtonSuffix, 108);
    mFeaturedButton = find(kFeaturedButtonSuffix, 114);
}

void PresetBrowserResultListHeader::InitAfterAllGUILoaded(juce::Component* rootView)
{
    ResultListHeader::InitAfterAllGUILoaded(rootView);
    auto* root = dynamic_cast<UI::SmartComponent*>(rootView);
    // The popup is searched from the root because it need not be a child of the header. A null
    // root, or one that is no SmartComponent, ends in the same exception as a missing popup.
    mMessagePopup = root != nullptr
                        ? dynamic_cast<MessagePopup*>(root->FindChild(Names::kMessagePopup, true, 0))
                        : nullptr;
    if (mMessagePopup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + Names::kMessagePopup + " not found");
    UpdateChildBounds();
}

void PresetBrowserResultListHeader::UpdateChildBounds()
{
    // The base goes first, and the column's pixel values are read only after it has run.
    ResultListHeader::UpdateChildBounds();
    if (mColumns.empty())
        return;
    const SResultListColumn& first = mColumns[0];
    const int margin = first.pixelX;
    // Without a render context the 40 unit offset below is taken at scale 1. At scale 2, with
    // pixelX 10, pixelWidth 300 and a button 20 wide, the left edge is -80 + 300 = 220, which puts
    // the button's centre 80 pixels before the column's right edge at 310.
    const float renderScale = GetRenderContext() != nullptr ? GetRenderContext()->scale : 1.0f;
    // Over the markers the result list draws in its first column.
    if (mFeaturedButton != nullptr)
        mFeaturedButton->setTopLeftPosition(
            static_cast<int>(renderScale * -40.0f +
                             static_cast<float>(margin + first.pixelWidth - mFeaturedButton->getWidth() / 2)),
            mFeaturedButton->getY());
    // Centred between the column's left edge and its text: with pixelX 10, textX 50 and a button
    // 20 wide, the left edge is 10 + 20 - 10 = 20 and the centre 30.
    if (mFavoritesButton != nullptr)
        mFavoritesButton->setTopLeftPosition(margin + (first.textX - first.pixelX) / 2 -
                                                 mFavoritesButton->getWidth() / 2,
                                             mFavoritesButton->getY());
}

void PresetBrowserResultListHeader::AddFilterListener(IListener* listener)
{
    if (listener == nullptr)
        return;
    // The listener goes into two lists: this set for the two buttons, and the base's for sort and
    // label choices. Adding it again leaves the set unchanged.
    mFilterListeners.insert(listener);
    AddHeaderListener(listener);
}

void PresetBrowserResultListHeader::RemoveFilterListener(IListener* listener)
{
    // Both registrations have to be undone, and erasing a pointer that is not in the set does
    // nothing.
    mFilterListeners.erase(listener);
    RemoveHeaderListener(listener);
}

void PresetBrowserResultListHeader::ComponentClicked(UI::SmartComponent* child, const juce::MouseEvent& event)
{
    // Clicks on anything but the two buttons belong to the base. The null test comes first because
    // a button not yet found is null as well and would compare equal to a null child.
    if (child == nullptr || (child != mFavoritesButton && child != mFeaturedButton))
    {
        ResultListHeader::ComponentClicked(child, event);
        return;
    }
    UI::GuardGuiCallback("ComponentClicked", this,
                         [&]
                         {
                             const bool favorites = child == mFavoritesButton;
                             // The test above leaves only the two Button pointers, so the cast
                             // needs no check.
                             const bool state = static_cast<Button*>(child)->GetToggleState();
                             // The loop walks a copy because a listener may add or remove
                             // listeners while it is being told; the count test skips those
                             // removed in the meantime.
                             for (IListener* listener :
                                  std::vector<IListener*>(mFilterListeners.begin(), mFilterListeners.end()))
                                 if (mFilterListeners.count(listener) != 0)
                                 {
                                     if (favorites)
                                         listener->OnFavoritesButtonToggled(state, true);
                                     else
                                         listener->OnFeaturedButtonToggled(state, true);
                                 }
                             if (favorites)
                                 mController.SetFavoritesFirst(state);
                             else
                                 mController.SetFeaturedOrder(state);
                         });
}

void PresetBrowserResultListHeader::RestoreButton(bool favorites, bool state)
{
    // The first argument picks the button and the second is its new state, so RestoreButton(false,
    // true) turns the featured button on.
    Button* const button = favorites ? mFavoritesButton : mFeaturedButton;
    if (button == nullptr)
        return;
    button->SetToggleState(state);
    for (IListener* listener : std::vector<IListener*>(mFilterListeners.begin(), mFilterListeners.end()))
        if (mFilterListeners.count(listener) != 0)
        {
            if (favorites)
                listener->OnFavoritesButtonToggled(state, false);
            else
                listener->OnFeaturedButtonToggled(state, false);
        }
    // The false passed here matches the refresh value the listeners have just received; the click
    // path passes true to them and leaves this argument out.
    if (favorites)
        mController.SetFavoritesFirst(state, false);
    else
        mController.SetFeaturedOrder(state, false);
}

bool PresetBrowserResultListHeader::SwitchFeaturedOff()
{
    if (mFeaturedButton == nullptr)
        return false;
    // No check is made of the present state, so the listeners and the controller are told even
    // when the button was already off.
    RestoreButton(false, false);
    return true;
}

void PresetBrowserResultListHeader::SetResultCounts(int selectedCount, int resultCount)
{
    // With 3 selected out of 120 the text is "120 presets ( 3 selected )" and the second signal
    // carries "Show results (120)". Both 0 and 1 take the singular, and a single selected preset
    // is not mentioned.
    mCountText = std::to_string(resultCount) + " preset" + (resultCount >= 2 ? "s" : "");
    if (selectedCount >= 2)
        mCountText += " ( " + std::to_string(selectedCount) + " selected )";
    mNumSelectedText(mCountText);
    mNumSelectedShowResultsText("Show results (" + std::to_string(resultCount) + ")");
    repaint();
}

void PresetBrowserResultListHeader::ResetColumns(int thirdColumnChoice)
{
    for (std::size_t i = 0; i < 2; ++i)
    {
        SResultListColumn& column = mColumns.at(i);
        SetSelectedItem(static_cast<int>(i), 0);
        if (column.sortButton != nullptr)
            column.sortButton->SetToggleState(false);
    }
    // With -1 the third column keeps its label, and neither the controller nor the listeners hear
    // about it.
    if (thirdColumnChoice != -1)
    {
        if (mColumns.size() > 2)
            SetSelectedItem(2, thirdColumnChoice);
        // This runs in the two column layout as well, where there is no third title to change but
        // the controller still has a type for that column.
        mBridge.OnItemChosen(2, thirdColumnChoice, false);
        for (IListener* listener : std::vector<IListener*>(mFilterListeners.begin(), mFilterListeners.end()))
            listener->OnItemChosen(2, thirdColumnChoice, false);
    }
    if (!mTwoColumns && mColumns.size() > 2 && mColumns[2].sortButton != nullptr)
        mColumns[2].sortButton->SetToggleState(false);
    // The first column is selected last, after the sort buttons have been switched off.
    SelectColumn(0);
}

void PresetBrowserResultListHeader::ControllerBridge::OnItemChosen(int column, int item, bool flag)
{
    // A negative item is dropped, since the cast would turn -1 into 4294967295.
    if (item >= 0)
        mController.SetColumn2Type(column, static_cast<uint32_t>(item), flag);
}

void PresetBrowserResultListHeader::ControllerBridge::OnSortChanged(int column, int selectedItem,
                                                                    bool direction)
{
    // A negative item counts as the first label here instead of being dropped, so the sort still
    // takes place. The controller receives the opposite of the header's direction flag.
    mController.SortByColumn(column, static_cast<uint32_t>(std::max(0, selectedItem)), !direction);
}

bool PresetBrowserResultListHeader::RegisterSignalImpl(const std::string& name)
{
    if (name == Names::kNumSelectedText)
        return RegisterSignal(name, UI::e_void_string, &mNumSelectedText);
    if (name == Names::kNumSelectedShowResultsText)
        return RegisterSignal(name, UI::e_void_string, &mNumSelectedShowResultsText);
    // Names not handled here go to the base class, so its own signals stay available.
    return ResultListHeader::RegisterSignalImpl(name);
}

} // namespace Velkaro::JuceVelkaroLib
