#pragma once

#include "jucevelkarolib/src/declarativeui/UIBuilder.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
struct GuiElementRegistry;
} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI

namespace Velkaro::WrapperLib
{

class IEditorHost;
class InstrumentParamDescProxy;
class ParamMappingMgr;
class PluginInstanceContext;

// The plug-in framework's GUI builder: the GUI XML builder with the parts
// that need the plug-in object. Parameter names in the GUI XML resolve to
// the ids of the builder's part slot, and every bound widget gets a
// controller on the plug-in object's parameters. One builder per part
// slot, owned by the plug-in object, which hands it the element registry it
// dispatches on (not owned, must outlive the builder); the product's builder
// derives from it.
class JucedUIBuilder : public JuceVelkaroLib::DeclarativeUI::UIBuilder
{
public:
    static constexpr const char* kSource = "wrapperlib/src/GUI/JucedUIBuilder";
    // The text constant every build knows: the plug-in's shown version
    // (IEditorHost::kPluginShownVersion), as the host shows it.
    static constexpr const char* kVersionConstant = "__VERSION__";

    JucedUIBuilder(IEditorHost& controller, InstrumentParamDescProxy& descriptors, ParamMappingMgr& mapping,
                   JuceVelkaroLib::DeclarativeUI::GuiElementRegistry& elements,
                   JuceVelkaroLib::DeclarativeUI::SmartComponent* rootView, std::int32_t slot);
    ~JucedUIBuilder() override;

    std::int32_t GetParamIdFromName(const std::string& componentName, const std::string& parameterText,
                                    bool& internal) override;
    std::unique_ptr<JuceVelkaroLib::DeclarativeUI::IParameterController>
    CreateParameterController(std::uint32_t parameterId, JuceVelkaroLib::DeclarativeUI::SmartComponent* owner,
                              JuceVelkaroLib::DeclarativeUI::IViewControlled* viewControlled) override;
    void UpdateParameterController(JuceVelkaroLib::DeclarativeUI::IParameterController* controller,
                                   std::uint32_t parameterId) override;

    // Writes the slot's parameters to a text file, one line each (with
    // their item lists); includeAll keeps the MIDI controller helpers.
    void DumpParameterInfos(bool includeAll, const std::string& path);
    // The user's desktop file DumpParameterInfos writes by default.
    static std::string DefaultDumpPath();

    std::int32_t GetSlot() const { return mSlot; }

protected:
    std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
    CreateCustomComponent(const Node& node, const std::string& name) override;
    IEditorHost& GetController() const { return mController; }
    // The plug-in object's preset manager, through which widgets reach the
    // edit history.
    JuceVelkaroLib::IPresetManager* GetPresetManager() override;
    // What the preset manager reports: the GUI files read it as the
    // SOUND_DESIGN_MODE constant.
    bool IsSoundDesignMode() const override;

private:
    IEditorHost& mController;
    InstrumentParamDescProxy& mDescProxy;
    ParamMappingMgr& mMappingManager;
    std::int32_t mSlot;
    // Handed to the component table's instance factories.
    std::unique_ptr<PluginInstanceContext> mInstanceContext;
};

} // namespace Velkaro::WrapperLib
