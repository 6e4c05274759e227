/*
 * Shows a zone's sample as a short name taken from its path parameter. Create resolves the element
 * to one parameter id, builds the display and fills in its first text; after that,
 * OnParameterChanged fetches the path again and NameOfPath shortens it.
 */
#include "zam/src/controller/gui/ZamSampleName.h"

#include <filesystem>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "zam/src/controller/gui/ZamZoneBinding.h"

namespace Velkaro::Zam
{

ZamSampleName::~ZamSampleName() = default;

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
ZamSampleName::Create(const Node* node, const std::string& name,
                      JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for sample name " + name, {kSource});
    // With zone 3 this role binds KeyboardZone3_SamplePath; its empty title makes it the element's
    // own "param".
    const ZamZoneBinding binding(*node, name, shared, {{"SamplePath", ""}});
    const std::uint32_t id = binding.GetSingleParamId(name, shared, kSource);
    auto display = std::make_unique<ZamSampleName>(name, shared.mGenerator, id);
    // Called once by hand so that the text is filled in before the parameter first changes.
    display->OnParameterChanged(id);
    return display;
}

// Cuts the text at the first zero, then drops the folder and the last extension only:
// "Kits/Kick.v2.wav" becomes "Kick.v2". An empty path has an empty stem, which gives kNoSample.
std::string ZamSampleName::NameOfPath(const std::string& path)
{
    // A path parameter may carry the terminating zero of its C string.
    const std::string text = path.substr(0, path.find('\0'));
    const std::string stem = std::filesystem::path(text).stem().string();
    return stem.empty() ? kNoSample : stem;
}

// Ignores the id it is given and reads the text afresh, so Create can use it for the first fill as
// well.
void ZamSampleName::OnParameterChanged(std::uint32_t)
{
    JuceVelkaroLib::DeclarativeUI::GuardGuiCallback("OnParameterChanged", this,
                                                    [&]
                                                    {
                                                        auto* controller = GetParameterController(kNoParamId);
                                                        if (controller == nullptr)
                                                            return;
                                                        // The framework's controllers answer
                                                        // IsData false even for a path: the
                                                        // data text is empty for a value.
                                                        SetText(NameOfPath(controller->GetDataText()));
                                                        repaint();
                                                    });
}

} // namespace Velkaro::Zam
