#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/widgets/presetpickers/LocalPresetComboboxBrowser.h"

namespace Velkaro::JuceVelkaroLib
{

// A local preset browser whose target follows one discrete parameter: the
// target is the parameter's item index minus "target-id-offset" (at least 0).
class LocalPresetComboboxBrowserControlled : public LocalPresetComboboxBrowser,
                                             public DeclarativeUI::IViewControlled
{
public:
    LocalPresetComboboxBrowserControlled(const std::string& name,
                                         DeclarativeUI::IParameterControllerGenerator* generator,
                                         std::uint32_t paramId);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void OnParameterChanged(std::uint32_t paramId) override;

    std::int32_t GetTargetIdOffset() const noexcept { return mTargetIdOffset; }

private:
    std::int32_t mTargetIdOffset = 0;
};

} // namespace Velkaro::JuceVelkaroLib
