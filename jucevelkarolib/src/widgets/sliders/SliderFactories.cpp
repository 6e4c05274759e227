/*
 * Fills the builder's registry so that slider element names lead to the code that constructs them.
 * The names in the slider view list share one lambda that forwards to CreateSlider, which works
 * out view and type from the node itself. The remaining names are bound straight to the static
 * Create function of a concrete class.
 */
#include "jucevelkarolib/src/widgets/sliders/SliderFactories.h"

#include <array>
#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/widgets/sliders/DoubleSlider.h"
#include "jucevelkarolib/src/widgets/sliders/HoverableSlider.h"
#include "jucevelkarolib/src/widgets/sliders/OpenGLSlider.h"
#include "jucevelkarolib/src/widgets/sliders/Slider.h"
#include "jucevelkarolib/src/widgets/sliders/SliderViews.h"
#include "jucevelkarolib/src/widgets/sliders/Sliders.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Keeps the element name of each X(View, "name") pair and drops the class, so a view added to the
// list is registered here without further edits.
#define TAVORIN_SLIDER_VIEW_ELEMENT(View, Name) Name,
constexpr std::array kSliderViewElements = {TAVORIN_SLIDER_VIEW_LIST(TAVORIN_SLIDER_VIEW_ELEMENT)};
#undef TAVORIN_SLIDER_VIEW_ELEMENT

} // namespace

void RegisterSliderComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // One captureless lambda serves all views because the element name is read again from the
    // node, which must not be null. The spelled-out return type converts the ISlider pointer to
    // the SmartComponent pointer the registry takes.
    for (const char* view : kSliderViewElements)
        registry.Add(
            view,
            [](const rapidxml::xml_node<char>* node, const std::string& name,
               DeclarativeUI::SShared& shared) -> std::unique_ptr<DeclarativeUI::SmartComponent>
            { return CreateSlider(*node, name, shared.mMidiAssignmentManager, shared); },
            DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked);
    // Both names reach the same function, so any difference between them has to come from the
    // node.
    registry.Add("knob", &Slider::Create, DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked);
    registry.Add("fader", &Slider::Create, DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked);
    registry.Add("double_knob", &DoubleSlider::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked);
    registry.Add("double_fader", &DoubleSlider::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked);
    registry.Add("opengl_knob", &OpenGLSlider::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked);
    registry.Add("hoverable_knob", &HoverableSlider::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked);
}

} // namespace Velkaro::JuceVelkaroLib
