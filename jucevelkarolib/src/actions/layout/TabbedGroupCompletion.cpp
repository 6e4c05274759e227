// The completion of the tabbed-group elements: the "controller" and
// "default" children, after the group itself was made. They name components
// of the build, so they are read through the builder, which runs this as the
// elements' completion (ActionFactoryRegistry::AddCompletion).

#include <cstdlib>
#include <string>
#include <vector>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/actions/layout/TabbedGroup.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

using Velkaro::CException;
using Velkaro::ThrowCException;

namespace Velkaro::JuceVelkaroLib
{

namespace
{

using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

// The builder's strict-build bit (UIBuilder::SetBuildFlags).
constexpr std::uint64_t kTabbedGroupStrictCheckFlag = 2u;

} // namespace

void BuildTabbedGroupActions(DeclarativeUI::ISmartComponentListener& action, const Node& node,
                             const std::string& title, UIBuilder& builder)
{
    auto* group = dynamic_cast<TabbedGroup*>(&action);
    if (group == nullptr)
        return;
    const Node* initial = node.first_node("default");

    UIBuilderUtils::PreprocessXmlNode(
        node, builder.GetShared(), "controller",
        [&builder, group, &title](const Node& controller)
        {
            SmartComponent* control =
                builder.FindComponentForNode(controller.first_attribute("control"), "control", title, false);
            auto* button = dynamic_cast<Button*>(control);
            if (control != nullptr && button == nullptr)
                ThrowCException("Controller (" + control->getName().toStdString() + ") on group " + title +
                                    " should be a toggle button",
                                {UIBuilder::kSource});
            std::vector<SmartComponent*> pages;
            for (const Attribute* attribute = controller.first_attribute("component"); attribute != nullptr;
                 attribute = attribute->next_attribute("component"))
                pages.push_back(
                    builder.FindComponentForNode(attribute, xml_tools::NameOf(*attribute), title, false));
            SmartComponent* off = builder.FindComponentForNode(controller.first_attribute("component_off"),
                                                               "component_off", title, false);
            group->AddConnection(button, std::move(pages), off);
        },
        0);

    if (initial != nullptr)
    {
        if (const Attribute* component = initial->first_attribute("component"))
        {
            group->SelectPageOfComponent(builder.FindComponentForNode(component, "component", title, true));
        }
        else if (group->IsSetActiveOnShow())
        {
            int index = -1;
            if (const Attribute* idx = initial->first_attribute("idx"))
                index = static_cast<int>(std::strtol(xml_tools::ValueOf(*idx).c_str(), nullptr, 10));
            // An index the group lacks (-1 when "idx" is absent, any index on
            // an empty group) fails the build with the group's own message; a
            // single toggle reads any index as off or on.
            group->SelectTab(index, false);
        }
    }

    if ((builder.GetBuildFlags() & kTabbedGroupStrictCheckFlag) != 0)
        group->CheckConsistency();
}

} // namespace Velkaro::JuceVelkaroLib
