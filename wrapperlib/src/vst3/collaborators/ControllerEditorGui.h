#pragma once

#include "wrapperlib/src/params/ParameterIds.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace Velkaro::JuceVelkaroLib
{
class IMidiAssignmentManager;
}

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
struct GuiElementRegistry;
class UIBuilder;
} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI

namespace Velkaro::WrapperLib
{

class JucedBaseView;
class JucedViewComp;
class NKSColorUpdaterTimer;

// The editor's GUI objects: the element registry every builder dispatches
// on, each slot's builder (slot 0's builds the main GUI), the main GUI's
// view component, the view the host has open (the host owns it) and, under
// an NKS host, the timer that re-sends the parameter state after an editor
// opened. Built on the first createView, kept across views, released by
// terminate. The view component goes before the builders, and the builders
// (the last slot first) before the registry they dispatch on. Message
// thread.
class ControllerEditorGui
{
public:
    using Builder = JuceVelkaroLib::DeclarativeUI::UIBuilder;
    using Registry = JuceVelkaroLib::DeclarativeUI::GuiElementRegistry;

    // registerElements fills the registry when it is first asked for;
    // every builder reaches MIDI learn through assignments.
    ControllerEditorGui(std::function<void(Registry&)> registerElements,
                        JuceVelkaroLib::IMidiAssignmentManager& assignments);
    ~ControllerEditorGui();

    ControllerEditorGui(const ControllerEditorGui&) = delete;
    ControllerEditorGui& operator=(const ControllerEditorGui&) = delete;

    // Made and filled on the first call, kept until the object goes.
    Registry& GetRegistry();

    // Null for a slot without a builder or out of range.
    Builder* GetUIBuilder(std::uint32_t slot) const
    {
        return slot < mUIBuilders.size() ? mUIBuilders[slot].get() : nullptr;
    }
    // The slot's builder is destroyed before the new one takes its place;
    // nothing for a slot out of range.
    void SetUIBuilder(std::uint32_t slot, std::unique_ptr<Builder> builder);
    std::span<std::unique_ptr<Builder>> Builders() { return mUIBuilders; }
    std::span<const std::unique_ptr<Builder>> Builders() const { return mUIBuilders; }

    // The view component's owner, as the part GUIs follow it.
    const std::unique_ptr<JucedViewComp>& ViewCompOwner() const { return mViewComp; }
    JucedViewComp* GetViewComp() const { return mViewComp.get(); }
    // The previous view component is destroyed before view takes its place.
    void SetViewComp(std::unique_ptr<JucedViewComp> view);
    // Takes the view component out of the open view's content (nothing
    // without either).
    void DetachViewComp();

    JucedBaseView* GetPlugView() const { return mPlugView; }
    void SetPlugView(JucedBaseView* view) { mPlugView = view; }
    // A view the host destroys is forgotten when it is the open one.
    void ForgetPlugView(const JucedBaseView* view)
    {
        if (mPlugView == view)
            mPlugView = nullptr;
    }

    // The state re-send after an editor opened: the timer starts at once.
    void StartStateResend(std::unique_ptr<NKSColorUpdaterTimer> timer, int delayMs);
    void StopStateResend();
    bool HasStateResend() const { return mNKSColorUpdaterTimer != nullptr; }

    // The view component, then every builder, the last slot first; the
    // registry and the open view stay.
    void ReleaseViewAndBuilders();

private:
    std::function<void(Registry&)> mRegisterElements;
    JuceVelkaroLib::IMidiAssignmentManager& mAssignments;
    std::unique_ptr<Registry> mGuiElements;
    std::array<std::unique_ptr<Builder>, ParameterIds::kSlotCount> mUIBuilders;
    std::unique_ptr<JucedViewComp> mViewComp;
    JucedBaseView* mPlugView{nullptr};
    std::unique_ptr<NKSColorUpdaterTimer> mNKSColorUpdaterTimer;
};

} // namespace Velkaro::WrapperLib
