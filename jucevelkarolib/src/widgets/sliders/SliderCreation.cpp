#include "jucevelkarolib/src/widgets/sliders/SliderCreation.h"

#include <algorithm>

#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// The title of every "multiple_params" child in binding order, empty for a
// child without one, so that a title's position is its parameter's position
// in the binding list (the parameter reader lists titled children only).
std::vector<std::string> CollectSliderParamTitles(const rapidxml::xml_node<char>& node,
                                                  DeclarativeUI::SShared& shared)
{
    std::vector<std::string> titles;
    UIBuilderUtils::ElementHandler handler;
    handler = [&](const rapidxml::xml_node<char>& element)
    {
        const std::string name = xml_tools::NameOf(element);
        if (name == "multiple_params")
        {
            const auto* title = element.first_attribute("title");
            titles.push_back(title == nullptr ? std::string()
                                              : UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*title),
                                                                                 shared.mTextConstants));
        }
        else if (name == "params")
        {
            const UIBuilderUtils::ElementHandler copy = handler;
            UIBuilderUtils::PreprocessXmlNodeWith(element, shared, copy, 0);
        }
    };
    UIBuilderUtils::PreprocessXmlNodeWith(node, shared, handler, 0);
    return titles;
}
} // namespace

std::unique_ptr<ISlider> CreateComposedSlider(SliderConstructor construct, bool readViewAttributes,
                                              const rapidxml::xml_node<char>& node, const std::string& name,
                                              IMidiAssignmentManager* midiAssignmentManager,
                                              DeclarativeUI::SShared& shared)
{
    using DeclarativeUI::ParametersAttributes;
    ParametersAttributes params = ParametersAttributes::ReadParameterAttributes(node, name, shared, "param");
    std::vector<std::string> titles = CollectSliderParamTitles(node, shared);
    if (titles.size() == params.paramIds.size())
        params.paramNames = std::move(titles);
    const std::uint32_t main = static_cast<std::uint32_t>(params.currentParamId);
    if (params.paramIds.empty() || params.paramIds.front() != main)
    {
        params.paramIds.insert(params.paramIds.begin(), main);
        params.paramNames.insert(params.paramNames.begin(), std::string());
    }
    // Titles index the binding list: a list shorter than the ids (children
    // without a title) is padded so positions stay parallel.
    if (params.paramNames.size() < params.paramIds.size())
        params.paramNames.resize(params.paramIds.size());

    ISliderAttribute attributes = MakeDefaultSliderAttribute();
    GetISliderAttribute(&node, shared, attributes);

    std::unique_ptr<ISlider> slider = construct(name, attributes, shared.mGenerator, params.paramIds);
    ParametersAttributes::InitViewControlled(node, name, shared, params, *slider, false, slider->mViewExtras);
    slider->InitMidiAssignables(midiAssignmentManager, slider.get());
    if (readViewAttributes)
        slider->SetSpecificAttributes(&node, shared);
    slider->SetFeatureAttributes(&node, name, shared, params);
    // The first value of every bound parameter: the view and each feature
    // start from the state their parameters hold (a switch already on, a
    // stored region, a constraining parameter's bound), the main one first.
    std::vector<std::uint32_t> reported;
    for (std::size_t i = 0; i < slider->GetBindingCount(); ++i)
    {
        const std::uint32_t id = slider->GetBinding(i).paramId;
        if (std::find(reported.begin(), reported.end(), id) != reported.end())
            continue;
        reported.push_back(id);
        slider->OnParamValueChanged(static_cast<int>(id));
    }

    // Last, once nothing can fail any more: a refused slider is never left
    // registered with the tooltip manager.
    ParamTooltipManager::Register(shared, *slider, *slider, params);
    return slider;
}

} // namespace Velkaro::JuceVelkaroLib
