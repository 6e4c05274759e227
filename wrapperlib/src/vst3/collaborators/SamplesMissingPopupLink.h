#pragma once

#include "wrapperlib/src/params/ParameterIds.h"

#include <array>
#include <cstdint>

namespace Velkaro::JuceVelkaroLib
{
class SampleMissingPopup;
}

namespace Velkaro::WrapperLib
{

class ControllerEditorGui;
struct SlotActions;

// The editor's missing-sample popup and the slots' samples managers: the
// popup lists each manager's missing samples by pointer, so it learns every
// manager once the GUI is built and forgets one before it goes. Message
// thread.
class SamplesMissingPopupLink
{
public:
    // actions holds the slots' samples managers; gui the built editor.
    SamplesMissingPopupLink(std::array<SlotActions, ParameterIds::kSlotCount>& actions,
                            const ControllerEditorGui& gui)
        : mActions(actions), mGui(gui)
    {
    }

    SamplesMissingPopupLink(const SamplesMissingPopupLink&) = delete;
    SamplesMissingPopupLink& operator=(const SamplesMissingPopupLink&) = delete;

    // The popup of the built editor, null without one.
    JuceVelkaroLib::SampleMissingPopup* FindPopup() const;
    // Takes a slot's samples manager out of the popup and destroys it.
    void ReleaseSamplesManager(std::uint32_t slot);
    // The popup learns every slot's samples manager and is told each one's
    // sample states; nothing without the popup.
    void RegisterSamplesManagers();

private:
    std::array<SlotActions, ParameterIds::kSlotCount>& mActions;
    const ControllerEditorGui& mGui;
};

} // namespace Velkaro::WrapperLib
