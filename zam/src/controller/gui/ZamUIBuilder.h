#pragma once

#include "wrapperlib/src/gui/JucedUIBuilder.h"

namespace Velkaro::Zam
{

// The product's GUI builder: the framework's builder for this instrument.
// The product's widgets, its sample memory (at the top level and among the
// shared components) and its older instrument's name are entries of the
// element registry the plug-in object hands it (RegisterZamComponentFactories);
// the hooks below answer only what that registry does not know.
class ZamUIBuilder final : public WrapperLib::JucedUIBuilder
{
public:
    ZamUIBuilder(WrapperLib::IEditorHost& controller, WrapperLib::InstrumentParamDescProxy& descriptors,
                 WrapperLib::ParamMappingMgr& mapping,
                 JuceVelkaroLib::DeclarativeUI::GuiElementRegistry& elements,
                 JuceVelkaroLib::DeclarativeUI::SmartComponent* rootView, std::int32_t slot);
    ~ZamUIBuilder() override;

    // The actions (the routing editors' managers) read and write the
    // matrix's cells through controllers that answer for the performance
    // controls the engine makes the cells from (ZamRoutedCell); every other
    // binding is the framework's.
    std::unique_ptr<JuceVelkaroLib::DeclarativeUI::IParameterController>
    CreateParameterController(std::uint32_t parameterId, JuceVelkaroLib::DeclarativeUI::SmartComponent* owner,
                              JuceVelkaroLib::DeclarativeUI::IViewControlled* viewControlled) override;
    void UpdateParameterController(JuceVelkaroLib::DeclarativeUI::IParameterController* controller,
                                   std::uint32_t parameterId) override;

protected:
    // A shared component the registry does not know: false, which ends the
    // build with the name.
    bool BuildCustomNode(const Node& element) override;
    // A component element the registry does not know: the framework's
    // answer (null: the build ends with the name).
    std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
    CreateCustomComponent(const Node& node, const std::string& name) override;
    // The framework's answer: the product's own actions are its parameter
    // actions, made by the controller (ZamController::CreateParamAction);
    // null for every other name, which ends the build with the name.
    std::unique_ptr<JuceVelkaroLib::DeclarativeUI::ISmartComponentListener>
    CreateCustomListener(const Node& node, const std::string& title) override;
};

} // namespace Velkaro::Zam
