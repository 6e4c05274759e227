/*
 * Shows or hides a zone's mark according to the text held by its bound parameter. Create resolves
 * that parameter's id from the zone binding, builds the component and calls OnParameterChanged
 * once by hand, so the mark is right before the first change is reported. Later changes take the
 * same route: read the text, test it with PathHoldsSample, then set the visibility at once or post
 * it to the message thread.
 */
#include "zam/src/controller/gui/ZamZoneLed.h"

#include <filesystem>

#include <juce_events/juce_events.h>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "zam/src/controller/gui/ZamZoneBinding.h"

namespace Velkaro::Zam
{

ZamZoneLed::~ZamZoneLed() = default;

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
ZamZoneLed::Create(const Node* node, const std::string& name, JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for zone mark " + name, {kSource});
    const ZamZoneBinding binding(*node, name, shared, {{"SamplePath", ""}});
    const std::uint32_t id = binding.GetSingleParamId(name, shared, kSource);
    auto led = std::make_unique<ZamZoneLed>(name, shared.mGenerator, id);
    led->OnParameterChanged(id);
    return led;
}

// Cuts at the first zero, then looks at the stem: "kits/kick.wav" gives "kick" and true, while an
// empty text or "kits/" has no file name and gives false.
bool ZamZoneLed::PathHoldsSample(const std::string& path)
{
    // A path parameter may carry the terminating zero of its C string.
    const std::string text = path.substr(0, path.find('\0'));
    return !std::filesystem::path(text).stem().empty();
}

void ZamZoneLed::OnParameterChanged(std::uint32_t)
{
    JuceVelkaroLib::DeclarativeUI::GuardGuiCallback(
        "OnParameterChanged", this,
        [&]
        {
            auto* controller = GetParameterController(kNoParamId);
            if (controller == nullptr)
                return;
            const bool shown = PathHoldsSample(controller->GetDataText());
            // A sample loaded by a worker may report from
            // its thread: the component changes on the
            // message thread only.
            if (auto* messages = juce::MessageManager::getInstanceWithoutCreating();
                messages == nullptr || messages->currentThreadHasLockedMessageManager())
            {
                setVisible(shown);
                return;
            }
            // The result travels by value, so the posted call does not read the parameter again.
            juce::MessageManager::callAsync(
                [led = juce::Component::SafePointer<ZamZoneLed>(this), shown]
                {
                    // The component may be deleted before the posted call runs; the pointer is
                    // then null.
                    if (led != nullptr)
                        led->setVisible(shown);
                });
        });
}

} // namespace Velkaro::Zam
