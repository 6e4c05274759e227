/*
 * Draws a row of items from bound parameter values and writes the active partial and the list's
 * selection back to them. Create reads the node and builds the widget; once the children exist
 * their colours are saved, and once the whole GUI is loaded the first selection and looks are set.
 * After that, parameter changes, hover events, slots and timer ticks all lead to UpdateItemStatus,
 * which picks an item's look from the current parameter values. The meaning of a parameter comes
 * from its position in mIds, so the order of the ids matters. Item indices count from 0, while the
 * active parameter counts from 1 and keeps 0 for none.
 */
#include "jucevelkarolib/src/widgets/buttons/PartialSelector.h"

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <utility>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/actions/layout/ComponentFlasher.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// The duration is a countdown reduced by the timer interval on each tick: 800 at 200 ms gives four
// blinking ticks, 900 at 300 ms gives three.
constexpr int kPartialBlinkMs = 800;
constexpr int kPartialBlinkPeriodMs = 200;
constexpr int kPartialBlinkActiveMs = 900;
constexpr int kPartialBlinkActivePeriodMs = 300;
// White with zero alpha, so an item given this foreground shows none until its saved colour is put
// back.
constexpr std::uint32_t kPartialUnsetArgb = 0x00FFFFFFu;

} // namespace

// The group offsets follow from the parameter layout: position 0 is the active partial, 1 to N the
// selection, N + 1 to 2N group B and 2N + 1 to 3N group C. With 12 partials B starts at 13 and C
// at 25.
PartialSelector::PartialSelector(const std::string& name,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<std::uint32_t>& paramIds, int partials, bool usesAlphas)
    : SCList(name, false), IViewControlled(generator, paramIds, this), mIds(paramIds),
      mUsesAlphas(usesAlphas), mPartials(partials), mGroupB(static_cast<std::size_t>(partials) + 1),
      mGroupC(2 * static_cast<std::size_t>(partials) + 1)
{
    // The string argument is ignored; an index outside the row is dropped by SetActivePartial.
    RegisterSlot<void(const std::string&, int)>("PartialSelect_LastActive", DeclarativeUI::e_void_string_int,
                                                [this](const std::string&, int index)
                                                { SetActivePartial(index); });
    // The second integer is ignored because the status is worked out again from the parameters.
    RegisterSlot<void(int, int)>("PartialSelect_UpdateItemStatus", DeclarativeUI::e_void_int_int,
                                 [this](int index, int) { UpdateItemStatus(index); });
    // Lets a listener ask for the whole row: each refresh also sends the item's status signal.
    RegisterSlot<void()>("PartialSelect_SendAllStatus", DeclarativeUI::e_void_void,
                         [this]
                         {
                             for (int i = 0; i < mPartials; ++i)
                                 UpdateItemStatus(i);
                         });
    RegisterSlot<void(int)>("PartialSelect_Blink", DeclarativeUI::e_void_int,
                            [this](int index) { Blink(index); });
    RegisterSlot<void()>("PartialSelect_BlinkActive", DeclarativeUI::e_void_void, [this] { BlinkActive(); });
    RegisterSignal("PartialSelect_ItemStatus", DeclarativeUI::e_void_int_int, &mItemStatusSignal);
    RegisterSignal("PartialSelect_LastActiveSignal", DeclarativeUI::e_void_int, &mLastActiveSignal);
    setWantsKeyboardFocus(false);
    if (mUsesAlphas)
    {
        // One entry per partial, so any index below mPartials is valid. Without alphas both
        // vectors stay empty and must not be indexed.
        mSavedForeground.assign(static_cast<std::size_t>(partials), juce::Colour(kPartialUnsetArgb));
        mSavedDrawable.assign(static_cast<std::size_t>(partials), juce::Colour(kPartialUnsetArgb));
    }
}

// Defined here because the header only forward-declares ComponentFlasher, and unique_ptr needs the
// complete type to delete it.
PartialSelector::~PartialSelector()
{
    stopTimer();
    mFlasher.reset();
}

// Bad settings end in an exception rather than a half-configured widget: a null node, a partial
// count out of range, no parameter id, or image mode without a default suffix.
std::unique_ptr<SmartComponent> PartialSelector::Create(const Node* node, const std::string& name,
                                                        DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for partialselector " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    std::vector<std::uint32_t> ids = parameters.paramIds;
    // The current parameter serves as the active partial when no list of ids is given; a negative
    // id means there is none.
    if (ids.empty() && parameters.currentParamId >= 0)
        ids.push_back(static_cast<std::uint32_t>(parameters.currentParamId));
    const UIBuilderUtils::ElementReader reader(node, shared);
    const std::string element = xml_tools::NameOf(*node);
    const auto find = [&](const char* attribute) { return reader.Find(attribute); };
    // The mere presence of the image folder attribute chooses image mode; the colour attributes
    // are then not read.
    const bool images = find("partial-img-path") != nullptr;
    int partials = kMaxPartials;
    // atoi yields 0 for text that is not a number, which the range check below then rejects.
    if (const auto* a = find("nb-partial"))
        partials = std::atoi(xml_tools::ValueOf(*a).c_str());
    // The blink counters and the saved colours exist for 12 items at most.
    if (partials < 1 || partials > kMaxPartials)
        ThrowCException("Partial Editor - nb-partial must be between 1 and 12", {kSource});
    bool alphas = false;
    if (const auto* a = find("uses-alphas"))
        alphas = xml_tools::GetBool(a, element);
    // Position 0 has to exist, since it is the active partial that the other positions are counted
    // from.
    if (ids.empty())
        ThrowCException("Partial Editor - needs the active partial parameter", {kSource});
    auto selector = std::make_unique<PartialSelector>(name, shared.mGenerator, ids, partials, alphas);
    selector->mUsesImages = images;
    if (images)
    {
        selector->mImageFolder = reader.String("partial-img-path", "");
        if (find("partial-default-img") == nullptr)
            ThrowCException("Partial Editor - Missing default image suffix", {kSource});
        // Read before the other suffixes because each of them falls back to it when its attribute
        // is absent.
        selector->mDefaultSuffix = reader.String("partial-default-img", "");
        const auto suffix = [&](const char* attribute)
        { return reader.String(attribute, selector->mDefaultSuffix); };
        selector->mSelectedSuffix = suffix("partial-selected-img");
        selector->mDisabledSuffix = suffix("partial-disabled-img");
        selector->mActiveSuffix = suffix("partial-active-img");
    }
    else
    {
        // An absent colour becomes fully transparent black, so that state paints no background.
        const auto colour = [&](const char* attribute) { return reader.Colour(attribute, juce::Colour(0u)); };
        selector->mDefaultColour = colour("partial-default-color");
        selector->mHoverColour = colour("partial-hover-color");
        selector->mSelectedColour = colour("partial-selected-color");
        selector->mActiveColour = colour("partial-active-color");
    }
    // Without the attribute the list keeps its own setting; the same holds for the two options
    // after it.
    if (const auto* a = find("allow-empty-selection"))
        selector->SetAllowEmptySelection(xml_tools::GetBool(a, element));
    if (const auto* a = node->first_attribute("allow-multiple-selection"))
        selector->SetAllowMultipleSelection(xml_tools::GetBool(a, element));
    if (const auto* a = find("multi-select-order"))
        selector->SetActiveFollowsAddedItem(xml_tools::GetBool(a, element) ? 0u : 1u);
    if (const auto* a = find("flash-partial"))
        selector->mFlashOn = xml_tools::GetBool(a, element);
    return selector;
}

// Files are numbered from 1: index 0 with the suffix "-on" gives "<folder>/1-on.png".
std::string PartialSelector::ImagePath(int index, const std::string& suffix) const
{
    return mImageFolder + "/" + std::to_string(index + 1) + suffix + ".png";
}

void PartialSelector::UpdateAfterChildrenLoading()
{
    SCList::UpdateAfterChildrenLoading();
    // The node may hold fewer items than partials, or more; only indices valid for both the list
    // and the saved colours are used.
    const int items = std::min(mPartials, static_cast<int>(GetItemCount()));
    if (mUsesAlphas)
        for (int i = 0; i < items; ++i)
        {
            SmartComponent* item = GetItem(i);
            // The foreground has to be saved before it is made transparent below, because
            // UpdateItemStatus restores it when the item becomes active.
            mSavedForeground[static_cast<std::size_t>(i)] = item->GetForegroundColour();
            mSavedDrawable[static_cast<std::size_t>(i)] = item->GetBackgroundColour();
            item->SetForegroundColour(juce::Colour(kPartialUnsetArgb));
        }
    if (mFlashOn)
    {
        ComponentFlasherAttributes settings(20, 0, 1000);
        settings.mFlashColour = juce::Colour(0xFFFFFFFFu);
        settings.mFlashAlpha = 1.0f;
        settings.mFadeInSteps = 2;
        settings.mFadeOutSteps = 4;
        settings.mRefreshRate = 20;
        settings.mStep = 0;
        settings.mFadingIn = true;
        mFlasher = std::make_unique<ComponentFlasher>("flash-box-opt-" + getName().toStdString(), settings);
        for (std::size_t i = 0; i < GetItemCount(); ++i)
            mFlasher->AddComponent(GetItem(static_cast<std::int32_t>(i)), ComponentFlasher::kBackground,
                                   juce::Colour(kPartialUnsetArgb));
    }
}

// Needs the items and the bound controllers. A parameter value of 3 selects item 2; a value of 0
// gives index -1, for which SetActivePartial does nothing.
void PartialSelector::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    const int k = ActiveIndex();
    // The item is selected before SetActivePartial runs, because that method writes the list's
    // selection to the parameters.
    SelectItem(k - 1, true);
    SetActivePartial(k - 1);
    for (int i = 0; i < static_cast<int>(GetItemCount()); ++i)
        UpdateItemStatus(i);
}

// Gives null for a position with no binding, which is how the optional groups B and C may be left
// out.
DeclarativeUI::IParameterController* PartialSelector::BoundController(std::size_t position) const
{
    return position < GetBindingCount() ? GetBinding(position).controller.get() : nullptr;
}

// A missing parameter reads as 0, so without groups B and C no item counts as dimmed or soloed.
float PartialSelector::ValueAt(std::size_t position)
{
    DeclarativeUI::IParameterController* controller = BoundController(position);
    return controller == nullptr ? 0.0f : controller->GetValue();
}

// The result counts from 1, and 0 means no active partial or no controller; callers subtract 1 to
// get an item index.
int PartialSelector::ActiveIndex()
{
    DeclarativeUI::IParameterController* controller = BoundController(0);
    return controller == nullptr ? 0 : controller->GetItemIndex();
}

void PartialSelector::OnParameterChanged(std::uint32_t paramId)
{
    OnParamValueChanged(paramId);
}

void PartialSelector::OnParamValueChanged(std::uint32_t paramId)
{
    DeclarativeUI::GuardGuiCallback("OnParamValueChanged", this,
                                    [&]
                                    {
                                        // Ids that do not belong to this widget are ignored. An id
                                        // listed twice resolves to its first position.
                                        const auto found = std::find(mIds.begin(), mIds.end(), paramId);
                                        if (found == mIds.end())
                                            return;
                                        // With 12 partials, position 3 refreshes item 2 alone,
                                        // while position 13 or above refreshes the whole row.
                                        const auto position = static_cast<std::size_t>(found - mIds.begin());
                                        if (position == 0)
                                        {
                                            // The partial active until now shows its own state
                                            // again, not a second active look.
                                            const int now = ActiveIndex() - 1;
                                            // Cleared before the refresh, since UpdateItemStatus
                                            // records the new active item in the same field. The
                                            // old value may be -1, which UpdateItemStatus ignores.
                                            const int before = std::exchange(mShownActiveItem, -1);
                                            UpdateItemStatus(now);
                                            if (before != now)
                                                UpdateItemStatus(before);
                                        }
                                        else if (position < mGroupB)
                                            UpdateItemStatus(static_cast<int>(position) - 1);
                                        else
                                        {
                                            // One solo changes the look of the other items too, so
                                            // the flag is rebuilt from all of group C before any
                                            // item is redrawn.
                                            mAnySolo = false;
                                            for (int i = 0; i < mPartials && !mAnySolo; ++i)
                                                mAnySolo =
                                                    ValueAt(mGroupC + static_cast<std::size_t>(i)) == 1.0f;
                                            for (int i = 0; i < static_cast<int>(GetItemCount()); ++i)
                                                UpdateItemStatus(i);
                                        }
                                        repaint();
                                    });
}

// Takes an item index from 0. An index out of range neither signals nor writes, so this method
// cannot set the parameter back to none.
void PartialSelector::SetActivePartial(int index)
{
    if (index < 0 || index >= mPartials)
        return;
    // Sent before any parameter is written, and also when no controller is bound to the active
    // partial.
    mLastActiveSignal(index);
    DeclarativeUI::IParameterController* active = BoundController(0);
    if (active == nullptr)
        return;
    // The count includes the value for none. With 13 values, index 2 is written as 3 / 12 = 0.25;
    // a count of 1 or less would divide by zero or go negative, so 0 is written instead.
    const int values = active->GetItemCount();
    // One gesture for the whole selection: every written parameter's edit
    // opens before the first write and closes after the last.
    std::vector<DeclarativeUI::IParameterController*> edited{active};
    // Fewer ids than partials may be bound: 5 ids leave 4 selection values, and a lone active id
    // leaves none.
    const int selections = std::min(mPartials, static_cast<int>(mIds.size()) - 1);
    for (int i = 0; i < selections; ++i)
        if (auto* controller = BoundController(static_cast<std::size_t>(i) + 1))
            edited.push_back(controller);
    for (auto* controller : edited)
        controller->BeginEdit();
    active->SetValue(true,
                     values <= 1 ? 0.0f : static_cast<float>(index + 1) / static_cast<float>(values - 1));
    // The on values come from the list's selection and not from the index passed in, so being
    // active and being on are separate states.
    const auto& selected = GetSelectedIndices();
    for (int i = 0; i < selections; ++i)
        if (auto* controller = BoundController(static_cast<std::size_t>(i) + 1))
            controller->SetValue(
                true, std::find(selected.begin(), selected.end(), i) != selected.end() ? 1.0f : 0.0f);
    for (auto* controller : edited)
        controller->EndEdit();
}

// The first match decides the look: active, then on, then plain or hovered, and last dimmed.
// Callers may pass -1 or an index past the row, which the first check drops.
void PartialSelector::UpdateItemStatus(int index)
{
    if (index < 0 || index >= static_cast<int>(GetItemCount()) || index >= mPartials)
        return;
    SmartComponent* item = GetItem(index);
    if (item == nullptr)
        return;
    const auto i = static_cast<std::size_t>(index);
    const int a = ActiveIndex();
    const float on = ValueAt(1 + i);
    const float dim = ValueAt(mGroupB + i);
    const float solo = ValueAt(mGroupC + i);
    // With alphas the foreground marks the active item, so it is hidden on the others, including
    // one that has just stopped being active.
    if (mUsesAlphas && a != index + 1)
        item->SetForegroundColour(juce::Colour(kPartialUnsetArgb));
    juce::Colour colour = mDefaultColour;
    std::string suffix = mDefaultSuffix;
    int status = kStatusDefault;
    if (a == index + 1)
    {
        status = kStatusActive;
        // Remembered so that the next change of active partial knows which item to redraw.
        mShownActiveItem = index;
        if (mUsesAlphas)
        {
            const juce::Colour d = mSavedForeground[i];
            item->SetForegroundColour(d);
            // The border takes three quarters of the foreground's alpha: 255 becomes 191.
            const int alpha = std::min(255, static_cast<int>(std::lround(d.getAlpha() * 0.75)));
            item->SetBorderColour(d.withAlpha(static_cast<juce::uint8>(alpha)));
            item->SetBorderThickness(1.0f);
        }
        else
        {
            colour = mActiveColour;
            suffix = mActiveSuffix;
        }
    }
    else if (on != 0.0f)
    {
        status = kStatusOn;
        colour = mUsesAlphas ? mSavedDrawable[i] : mSelectedColour;
        suffix = mSelectedSuffix;
    }
    else if (solo != 0.0f || (dim == 0.0f && !mAnySolo))
    {
        // Reached by a soloed item, or by an undimmed one while no solo is on. In image mode
        // hovering changes the status sent but not the picture, as the suffix stays the default.
        if (item->IsHovered())
        {
            status = kStatusHovered;
            colour = mHoverColour;
        }
    }
    else
        suffix = mDisabledSuffix;
    // Sent on every refresh, even if nothing changed. A dimmed item reports kStatusDefault, so
    // listeners cannot tell it from a plain one.
    mItemStatusSignal(index, status);
    if (mUsesImages)
        item->AddImage("bg-image", ImagePath(index, suffix), true);
    else
        item->SetBackgroundColour(colour);
    item->repaint();
}

// Compares addresses, so a component that is not itself one of the list's items gives -1.
int PartialSelector::ItemIndexOf(const SmartComponent* component) const
{
    for (std::size_t i = 0; i < GetItemCount(); ++i)
        if (GetItem(static_cast<std::int32_t>(i)) == component)
            return static_cast<int>(i);
    return -1;
}

void PartialSelector::MouseEntered(SmartComponent* component, const juce::MouseEvent& event)
{
    SCList::MouseEntered(component, event);
    const int index = ItemIndexOf(component);
    // GetActiveIndex is the list's own index, unlike ActiveIndex, which reads the parameter and
    // counts from 1.
    if (index >= 0 && index != GetActiveIndex())
        UpdateItemStatus(index);
}

void PartialSelector::MouseExited(SmartComponent* component, const juce::MouseEvent& event)
{
    SCList::MouseExited(component, event);
    const int index = ItemIndexOf(component);
    if (index >= 0 && index != GetActiveIndex())
        UpdateItemStatus(index);
}

void PartialSelector::Blink(int index)
{
    // Only existing items have a counter.
    if (index < 0 || index >= kMaxPartials || index >= static_cast<int>(GetItemCount()))
        return;
    // Blinking an item again restarts its countdown. A timer that is already running keeps its
    // interval, so two blinks can share it.
    mBlink[static_cast<std::size_t>(index)] = kPartialBlinkMs;
    if (!isTimerRunning())
        startTimer(kPartialBlinkPeriodMs);
}

void PartialSelector::BlinkActive()
{
    // With no active partial this is -1 and nothing blinks.
    const int index = ActiveIndex() - 1;
    if (index < 0 || index >= kMaxPartials || index >= static_cast<int>(GetItemCount()))
        return;
    mBlink[static_cast<std::size_t>(index)] = kPartialBlinkActiveMs;
    if (!isTimerRunning())
        startTimer(kPartialBlinkActivePeriodMs);
}

// Each tick serves all the counters. An item whose countdown is over gets its normal look back
// through UpdateItemStatus, which also skips indices past the row.
void PartialSelector::timerCallback()
{
    const int period = getTimerInterval();
    bool idle = true;
    for (int i = 0; i < kMaxPartials; ++i)
    {
        int& counter = mBlink[static_cast<std::size_t>(i)];
        // Not a test for exactly 0, because a countdown started for one interval may run at the
        // other: 800 at 300 ms goes to 500, 200 and then -100.
        if (counter < 1)
        {
            UpdateItemStatus(i);
            continue;
        }
        idle = false;
        SmartComponent* item = GetItem(i);
        if (item != nullptr)
        {
            if (mFlashOn && mFlasher != nullptr)
                mFlasher->FlashComponent(item);
            // The picture alternates from tick to tick. From 800 at 200 ms the remainders by 400
            // are 0, 200, 0, 200, so disabled and active images take turns, ending on active.
            if (mUsesImages)
                item->AddImage("bg-image",
                               ImagePath(i, counter % (2 * period) != 0 ? mActiveSuffix : mDisabledSuffix),
                               true);
            item->repaint();
        }
        // Counted down even if the item is null, otherwise the timer would never become idle.
        counter -= period;
    }
    // Stops one tick after the last countdown ends, so that tick has already restored the normal
    // looks.
    if (idle)
        stopTimer();
}

} // namespace Velkaro::JuceVelkaroLib
