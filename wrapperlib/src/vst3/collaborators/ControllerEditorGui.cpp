// The editor's GUI objects: the element registry, the builders, the view
// component and the open view.
#include "wrapperlib/src/vst3/collaborators/ControllerEditorGui.h"

#include "wrapperlib/src/gui/JucedBaseView.h"
#include "wrapperlib/src/gui/JucedEditorContent.h"
#include "wrapperlib/src/gui/JucedViewComp.h"
#include "wrapperlib/src/vst3/collaborators/NKSColorUpdaterTimer.h"

#include "jucevelkarolib/src/declarativeui/GuiElementRegistry.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"

namespace Velkaro::WrapperLib
{

// Keeps the editor's GUI objects and controls when each is made and destroyed. The registry is
// filled by the stored callback when first asked for, and each builder set for a slot receives the
// assignment manager, which is held by reference and has to outlive this object. The view
// component is owned here but shown inside the host's view, so it can be taken out without being
// destroyed.
ControllerEditorGui::ControllerEditorGui(std::function<void(Registry&)> registerElements,
                                         JuceVelkaroLib::IMidiAssignmentManager& assignments)
    : mRegisterElements(std::move(registerElements)), mAssignments(assignments)
{
}

// Defaulted here, where the types the header only declares are complete, as the unique_ptr members
// need.
ControllerEditorGui::~ControllerEditorGui() = default;

ControllerEditorGui::Registry& ControllerEditorGui::GetRegistry()
{
    if (mGuiElements == nullptr)
    {
        // Filled before it is stored: if the callback throws, the member stays null and the next
        // call starts afresh.
        auto registry = std::make_unique<Registry>();
        mRegisterElements(*registry);
        mGuiElements = std::move(registry);
    }
    return *mGuiElements;
}

void ControllerEditorGui::SetUIBuilder(std::uint32_t slot, std::unique_ptr<Builder> builder)
{
    if (slot >= mUIBuilders.size())
        return;
    mUIBuilders[slot].reset();
    if (builder != nullptr)
        builder->SetMidiAssignmentManager(&mAssignments);
    mUIBuilders[slot] = std::move(builder);
}

void ControllerEditorGui::SetViewComp(std::unique_ptr<JucedViewComp> view)
{
    // Move assignment alone would store the new pointer before deleting the old object.
    mViewComp.reset();
    mViewComp = std::move(view);
}

void ControllerEditorGui::DetachViewComp()
{
    if (mViewComp != nullptr && mPlugView != nullptr)
        if (auto* content = mPlugView->GetContent())
            content->removeChildComponent(mViewComp.get());
}

void ControllerEditorGui::StartStateResend(std::unique_ptr<NKSColorUpdaterTimer> timer, int delayMs)
{
    mNKSColorUpdaterTimer = std::move(timer);
    if (mNKSColorUpdaterTimer != nullptr)
        mNKSColorUpdaterTimer->startTimer(delayMs);
}

void ControllerEditorGui::StopStateResend()
{
    mNKSColorUpdaterTimer.reset();
}

void ControllerEditorGui::ReleaseViewAndBuilders()
{
    mViewComp.reset();
    for (std::size_t s = mUIBuilders.size(); s-- > 0;)
        mUIBuilders[s].reset();
}

} // namespace Velkaro::WrapperLib
