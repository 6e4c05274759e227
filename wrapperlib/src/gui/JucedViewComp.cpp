/*
 * Keeps the plug-in's view fitted to the screen it is on and offers the GUI XML its signals and
 * commands. Setting a JucedEditorContent as base view starts a timer whose ticks call UpdateSize.
 * That check weighs the height available on the display against the design height recorded by
 * SetSize, follows changes of display scale and signals whether the view has room to grow. Bounds
 * changes are passed on to the editor content, which also gets room for its toolbar. Commands that
 * need the editor look it up on each call and do nothing when the base view is of another kind.
 */
#include "wrapperlib/src/gui/JucedViewComp.h"

#include "wrapperlib/src/gui/JucedEditorContent.h"

#include "jucevelkarolib/src/declarativeui/BaseView.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"

#include "basictools/Log.h"

#include <algorithm>
#include <exception>
#include <functional>

namespace Velkaro::WrapperLib
{
namespace
{

using JuceVelkaroLib::DeclarativeUI::BaseView;
using JuceVelkaroLib::DeclarativeUI::e_void_int;
using JuceVelkaroLib::DeclarativeUI::e_void_string;
using JuceVelkaroLib::DeclarativeUI::e_void_void;

// The display that holds a screen point, else the one whose centre is nearest.
const juce::Displays::Display* ViewCompDisplayAt(juce::Point<int> point)
{
    // Null comes back only when the desktop lists no display at all. The result points into the
    // desktop's own list, so use it at once and don't store it.
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* nearest = nullptr;
    double best = 0.0;
    for (const auto& display : displays.displays)
    {
        if (display.totalArea.contains(point))
            return &display;
        const double distance = display.totalArea.getCentre().getDistanceFrom(point);
        // The null test lets the first display in whatever its distance, since best starts at 0.
        // On a tie the earlier display stays.
        if (nearest == nullptr || distance < best)
        {
            nearest = &display;
            best = distance;
        }
    }
    return nearest;
}

using JuceVelkaroLib::DeclarativeUI::GuardGuiCallback;

} // namespace

void JucedViewComp::SizeUpdaterTimer::timerCallback()
{
    GuardGuiCallback("size check", nullptr, [this] { mOwner.UpdateSize(); });
}

JucedViewComp::JucedViewComp() : ViewComp(kName)
{
    RegisterOwnSignalsAndSlots();
}

JucedViewComp::~JucedViewComp()
{
    // Stops the timer before the remaining members go, so no tick can reach UpdateSize on a
    // half-destroyed view.
    mSizeUpdater.reset();
}

void JucedViewComp::RegisterOwnSignalsAndSlots()
{
    // Signals are registered by the address of their members, so these must stay in place as long
    // as the registration is used.
    RegisterSignal("CurrentGuiVariation", e_void_string, &mCurrentGuiVariation);
    RegisterSignal("CurrentGuiBuildInvalid", e_void_void, &mCurrentGuiBuildInvalid);
    RegisterSignal("CurrentSlotEdited", e_void_int, &mCurrentSlotEdited);
    RegisterSignal("SlotLoaded", e_void_void, &mSlotLoaded);
    RegisterSignal("KeyPressedEchap", e_void_void, &mKeyPressedEchap);
    RegisterSignal("SetAudioSettingsEnabled", e_void_int, &mSetAudioSettingsEnabled);
    RegisterSignal("GuiLoaded", e_void_void, &mGuiLoaded);
    RegisterSignal("CanOptimizeSize", e_void_int, &mCanOptimizeSizeSignal);
    RegisterSignal("BaseViewLoaded", e_void_void, &mBaseViewLoaded);

    // A command of the GUI XML: a slot without arguments whose body runs
    // guarded under the slot's own name.
    const auto commandSlot = [this](const char* name, std::function<void()> body)
    {
        // The lambda keeps name as a bare pointer, so pass string literals or other text that
        // outlives the slot.
        RegisterSlot<void()>(name, e_void_void,
                             [name, body = std::move(body)] { GuardGuiCallback(name, nullptr, body); });
    };
    commandSlot("OpenAudioSettings",
                [this]
                {
                    if (auto* content = GetEditorContent())
                        content->NotifyStandaloneHost(0, nullptr);
                });
    commandSlot("OpenAbout",
                [this]
                {
                    if (auto* content = GetEditorContent())
                        content->OpenAbout();
                });
    commandSlot("OptimizeSize",
                [this]
                {
                    // The request is a flag that UpdateSize uses up; calling it here avoids
                    // waiting for the next timer tick.
                    mFitHeightPending = true;
                    UpdateSize();
                });
    commandSlot("Automap",
                [this]
                {
                    if (mHooks.mAutomap)
                        mHooks.mAutomap();
                });
    commandSlot("FocusSearchBar",
                [this]
                {
                    // Hands the editor a made-up Ctrl+F, so the command takes the same path as the
                    // key press.
                    if (auto* content = GetEditorContent())
                        content->keyPressed(juce::KeyPress('f', juce::ModifierKeys::ctrlModifier, 'f'));
                });
    commandSlot("ZoomIn",
                [this]
                {
                    if (auto* content = GetEditorContent())
                        if (auto* builder = content->GetBuilder())
                            builder->SetNextResolution();
                });
    commandSlot("ZoomOut",
                [this]
                {
                    if (auto* content = GetEditorContent())
                        if (auto* builder = content->GetBuilder())
                            builder->SetPreviousResolution();
                });
}

JucedEditorContent* JucedViewComp::GetEditorContent() const
{
    return dynamic_cast<JucedEditorContent*>(GetBaseView());
}

void JucedViewComp::SetBaseView(BaseView* view)
{
    ViewComp::SetBaseView(view);
    if (dynamic_cast<JucedEditorContent*>(view) != nullptr)
    {
        // Each editor content set here gets a fresh timer, replacing a running one. Any other
        // view, or null, ends the checks.
        mSizeUpdater = std::make_unique<SizeUpdaterTimer>(*this);
        mSizeUpdater->startTimer(kSizeCheckMs);
    }
    else
        mSizeUpdater.reset();
    // Detaching the view with null raises no signal. The timer is already settled when the
    // receivers run.
    if (view != nullptr)
        mBaseViewLoaded();
}

// "Piano" gives "bitmap/bmp/100%/instrument_splash/Piano.jpg". The percent sign is literal text
// here; an empty name gives an empty path, which SetInstrumentSplash still sends.
std::string JucedViewComp::SplashPathOf(const std::string& instrumentName)
{
    if (instrumentName.empty())
        return {};
    return "bitmap/bmp/100%/instrument_splash/" + instrumentName + ".jpg";
}

void JucedViewComp::SetInstrumentSplash(const std::string& instrumentName)
{
    mCurrentGuiVariation(SplashPathOf(instrumentName));
}

bool JucedViewComp::IsNksHost() const
{
    const auto* content = GetEditorContent();
    return content != nullptr && content->GetBuilder() != nullptr &&
           content->GetBuilder()->HasHostNksCallbacks();
}

// Measures from the content's top edge down to the bottom of the display's usable area while the
// content is showing, and otherwise relies on the base class. Either way the result is not below
// the scaled minimum, except in an NKS host, where the floor is 0.
int JucedViewComp::GetAvailableHeight() const
{
    const float scale = GetRenderContext() != nullptr ? GetRenderContext()->scale : 1.0f;
    float minimum = static_cast<float>(kMinimumFitHeight) * scale;
    const auto* content = GetEditorContent();
    if (content != nullptr && content->isVisible() && content->isShowing())
    {
        const auto top = content->getScreenPosition();
        const auto* display = ViewCompDisplayAt(top);
        // With no display known there is no limit: callers take the smaller of this and the design
        // height, so the design height wins.
        if (display == nullptr)
            return INT_MAX;
        // With the usable area ending at 1040 and the content starting at 200, 840 pixels remain.
        // Moving the window down therefore shrinks the result.
        int available = display->userArea.getBottom() - top.y;
        if (IsNksHost())
        {
            available -= kNksHeightMargin;
            minimum = 0.0f;
        }
        return std::max(static_cast<int>(minimum), available);
    }
    return std::max(static_cast<int>(minimum), ViewComp::GetAvailableHeight());
}

void JucedViewComp::SetSize(int width, int height)
{
    // Serves as the ceiling: UpdateSize never sets a height above it.
    mDesignHeight = height;
    ViewComp::SetSize(width, height);
}

void JucedViewComp::UpdateSize()
{
    auto* content = GetEditorContent();
    if (content != nullptr && IsNksHost())
    {
        if (mHooks.mTakeNksViewModeChange && mHooks.mTakeNksViewModeChange())
            repaint();
        // GetAvailableHeight can return 0 in an NKS host, so a lower bound of its own is applied
        // here.
        const int limit = std::max(GetAvailableHeight(), kNksMinimumLimit);
        const int fitted = std::min(limit, mDesignHeight);
        if (fitted != mLastAvailableHeight)
            setBounds(getX(), getY(), getWidth(), fitted);
        if (limit != mLastAvailableHeight)
        {
            mLastAvailableHeight = limit;
            repaint();
        }
    }

    if (const auto* display = ViewCompDisplayAt(getScreenPosition());
        display != nullptr && content != nullptr)
    {
        const auto scale = static_cast<float>(display->scale);
        if (scale != mLastDisplayScale)
        {
            // Stored before the calls, so a size check they might trigger finds the scale already
            // handled.
            mLastDisplayScale = scale;
            content->ApplyBuilderScale();
            // The roots take the new display's scale as their render scale.
            content->UpdateDisplayScale();
        }
    }

    // With 700 available, a design height of 900 and a current height of 600, the target is 700
    // and the view can grow; once at 700 it can't. The signal goes out only when that answer
    // changes, not on every tick.
    const int target = std::min(GetAvailableHeight(), mDesignHeight);
    const bool can = getHeight() < target;
    if (can != mCanOptimizeSize)
    {
        mCanOptimizeSize = can;
        mCanOptimizeSizeSignal(can ? 1 : 0);
    }
    if (mFitHeightPending)
    {
        // Cleared whether or not the bounds change, so one request causes at most one fit and
        // later manual resizing isn't undone.
        mFitHeightPending = false;
        if (getHeight() != target && target > 0)
            setBounds(getX(), getY(), getWidth(), target);
    }
    if (mRepaintEachCheck)
        repaint();
}

void JucedViewComp::InheritRenderContext()
{
    // No real display has scale 0, so the next size check sees a difference and applies the scale
    // again under the new context.
    mLastDisplayScale = 0.0f;
    ViewComp::InheritRenderContext();
}

void JucedViewComp::UpdateChildBounds()
{
    ViewComp::UpdateChildBounds();
    ResizeBaseView();
}

// Setting the content's bounds may lead back here, so mResizingBaseView ends such a nested call at
// once. Both flags have to be lowered again after setBounds, or later resizes would be ignored.
void JucedViewComp::ResizeBaseView()
{
    auto* content = GetEditorContent();
    if (content == nullptr || mResizingBaseView)
        return;
    mResizingBaseView = true;
    content->SetResizingFromContent(true);
    // The toolbar's height comes on top of the view's own: a 600 pixel view with a 40 pixel
    // toolbar makes the content 640 high, and 600 with the toolbar hidden.
    const int toolbar = content->IsToolbarShown() ? content->GetToolbarHeight() : 0;
    content->setBounds(0, 0, getWidth(), getHeight() + toolbar);
    content->SetResizingFromContent(false);
    mResizingBaseView = false;
}

} // namespace Velkaro::WrapperLib
