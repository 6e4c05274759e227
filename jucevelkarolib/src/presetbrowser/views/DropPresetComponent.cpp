/*
 * Offers a target for dragged presets and shows by colour where one can be dropped. The
 * StartDraggingPreset slot arms a timer whose ticks paint an ever fainter highlight. When a drag
 * arrives, the enter, exit and drop handlers stop that timer and take over mCurrentColour, which
 * PaintDebugFrame lays over the base drawing. A drop becomes the SlotToLoad signal with the
 * preset's path and the slot number. Drag-only targets leave the colour alone and only report.
 */
#include "jucevelkarolib/src/presetbrowser/views/DropPresetComponent.h"

#include <cstdlib>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/DropComponentMouseGroup.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/presetbrowser/IPresetDragSource.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"

namespace Velkaro::JuceVelkaroLib
{

namespace Names = PresetBrowserViewNames;
namespace UI = DeclarativeUI;

namespace
{

// The source is held weakly, so the pointer is null once that component is deleted. The cast then
// gives null too, the same answer as for a component that is no preset source.
IPresetDragSource* DragSourceOf(const juce::DragAndDropTarget::SourceDetails& details)
{
    return dynamic_cast<IPresetDragSource*>(details.sourceComponent.get());
}

} // namespace

DropPresetComponent::DropPresetComponent(const std::string& name, unsigned int slot, bool dragOnly)
    : SmartComponent(name), mSlot(slot), mDragOnly(dragOnly)
{
}

DropPresetComponent::~DropPresetComponent()
{
    stopTimer();
}

std::unique_ptr<UI::SmartComponent> DropPresetComponent::Create(const Node* node, const std::string& name,
                                                                UI::SShared& shared)
{
    const UIBuilderUtils::ElementReader reader(node, shared);
    // Stays 0 when the element has no slot. Text that does not start with a number also gives 0,
    // as strtoul defines it.
    unsigned int slot = 0;
    // The slot is the element's own: a style shared by several targets
    // cannot give them one number.
    if (node->first_attribute("slot") != nullptr)
        slot = static_cast<unsigned int>(std::strtoul(
            UIBuilderUtils::GetAttributeString("slot", node, nullptr, shared.mTextConstants, "").c_str(),
            nullptr, 10));
    const bool dragOnly = reader.Has("drag_only");
    auto component = std::make_unique<DropPresetComponent>(name, slot, dragOnly);
    if (const auto* colour = reader.Find("fg_drag_color"))
        component->mDragColour = VColour::ResolveColour(shared, xml_tools::ValueOf(*colour));
    return component;
}

void DropPresetComponent::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // Exit and drop go back to the foreground colour present after loading. A drag-only target
    // never changes mCurrentColour, so it needs no rest colour.
    if (!mDragOnly)
        mRestColour = GetForegroundColour();
}

void DropPresetComponent::PaintDebugFrame(juce::Graphics& g)
{
    SmartComponent::PaintDebugFrame(g);
    // The unset value means there is no highlight to lay over the base drawing. For a drag-only
    // target it stays that way.
    if (mCurrentColour.getARGB() == kUnsetColourArgb)
        return;
    FillShape(g, isMouseButtonDown() && !IsDisabledInTree(), IsHovered(), mCurrentColour, false);
}

bool DropPresetComponent::isInterestedInDragSource(const SourceDetails& details)
{
    IPresetDragSource* source = DragSourceOf(details);
    if (source == nullptr)
        return false;
    // itemDropped asks the source for a single preset, so a selection of none or of several is
    // turned down unless the target only reports.
    return mDragOnly || source->GetSelectedCount() == 1;
}

void DropPresetComponent::OnStartDraggingPreset()
{
    if (mDragOnly)
        return;
    // A new drag restarts a running fade from full strength. The first tick comes after 10 ms, the
    // later ones 100 ms apart.
    mFadeCounter = kFadeSteps;
    startTimer(kFirstTickMs);
}

void DropPresetComponent::timerCallback()
{
    stopTimer();
    // The counter runs from 10 down to 0 and then to -1, which as an unsigned number is huge and
    // ends the fade. That last tick paints nothing.
    if (mDragOnly || static_cast<unsigned int>(mFadeCounter) > static_cast<unsigned int>(kFadeSteps))
        return;
    // The factor is a tenth of 1/255, so x is the drag colour's alpha on a scale of 0 to 1, times
    // the counter's tenths. With alpha 255 and the counter at 5, x is about 0.5 and the result
    // 127; at 0 the colour is fully clear.
    const float x =
        static_cast<float>(mFadeCounter) * 0.00039215689f * static_cast<float>(mDragColour.getAlpha());
    const int alpha = x <= 0.0f ? 0 : (x >= 1.0f ? 255 : static_cast<int>(x * 255.996f));
    mCurrentColour = mDragColour.withAlpha(static_cast<juce::uint8>(alpha));
    repaint();
    --mFadeCounter;
    startTimer(kTickMs);
}

void DropPresetComponent::itemDragEnter(const SourceDetails& details)
{
    UI::GuardGuiCallback("itemDragEnter", this,
                         [&]
                         {
                             // A fade still running would dim the full highlight at its next tick.
                             stopTimer();
                             mDragEnter();
                             mDragIsOver(1);
                             if (mDragOnly)
                                 mDragEnteredOnDragOnly(1);
                             else
                             {
                                 mCurrentColour = mDragColour;
                                 repaint();
                             }
                             // JUCE tells only one target about a drag, so the enclosing groups
                             // are informed from here. The loop goes on past the first group, so
                             // nested ones hear of it too.
                             for (juce::Component* parent = getParentComponent(); parent != nullptr;
                                  parent = parent->getParentComponent())
                                 if (auto* group = dynamic_cast<UI::DropComponentMouseGroup*>(parent))
                                     group->itemDragEnter(details);
                         });
}

void DropPresetComponent::itemDragExit(const SourceDetails& details)
{
    UI::GuardGuiCallback("itemDragExit", this,
                         [&]
                         {
                             stopTimer();
                             mDragExit();
                             mDragIsOver(0);
                             if (!mDragOnly)
                             {
                                 mCurrentColour = mRestColour;
                                 repaint();
                             }
                             for (juce::Component* parent = getParentComponent(); parent != nullptr;
                                  parent = parent->getParentComponent())
                                 if (auto* group = dynamic_cast<UI::DropComponentMouseGroup*>(parent))
                                     group->itemDragExit(details);
                         });
}

void DropPresetComponent::itemDropped(const SourceDetails& details)
{
    if (mDragOnly)
        return;
    UI::GuardGuiCallback("itemDropped", this,
                         [&]
                         {
                             stopTimer();
                             // JUCE may not call itemDragExit after a drop, so the highlight is
                             // taken down here as well, before the load is requested.
                             mCurrentColour = mRestColour;
                             repaint();
                             IPresetDragSource* source = DragSourceOf(details);
                             if (source == nullptr)
                                 return;
                             const std::string path = source->GetSingleSelectedPreset();
                             GetLogger().Log("gui", CLog::Notice,
                                             "drop on slot " + std::to_string(mSlot) + " preset " + path);
                             if (!path.empty())
                                 mSlotToLoad(path, static_cast<int>(mSlot));
                         });
}

// A signal is registered when its name is asked for. Names not listed here go on to the base
// class, whose answer is returned.
bool DropPresetComponent::RegisterSignalImpl(const std::string& name)
{
    if (name == Names::kSlotToLoad)
        return RegisterSignal(name, UI::e_void_string_int, &mSlotToLoad);
    if (name == Names::kDragEnteredOnDragOnly)
        return RegisterSignal(name, UI::e_void_int, &mDragEnteredOnDragOnly);
    if (name == Names::kDragEnter)
        return RegisterSignal(name, UI::e_void_void, &mDragEnter);
    if (name == Names::kDragExit)
        return RegisterSignal(name, UI::e_void_void, &mDragExit);
    if (name == Names::kDragIsOver)
        return RegisterSignal(name, UI::e_void_int, &mDragIsOver);
    return SmartComponent::RegisterSignalImpl(name);
}

bool DropPresetComponent::RegisterSlotImpl(const std::string& name)
{
    if (name == Names::kStartDraggingPreset)
        return RegisterSlot<void()>(
            name, UI::e_void_void,
            [this] { UI::GuardGuiCallback("StartDraggingPreset", this, [&] { OnStartDraggingPreset(); }); });
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Velkaro::JuceVelkaroLib
