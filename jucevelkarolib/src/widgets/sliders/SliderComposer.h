#pragma once

#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderFeature.h"

namespace Velkaro::JuceVelkaroLib
{

// The element name and attribute table of each view, for the composed
// classes' own tables.
template <typename View> struct SliderViewTraits;

// One slider of the GUI: a view joined with its features. The composer only
// dispatches, in feature order: every hook of every feature, and for the
// answering hooks the first real answer (a drag sensitivity other than
// 1000, a drag value other than -1, a handled mouse event) ends the chain.
// Each composed class keeps one attribute table: the view's entries, the
// constant "type" and the features' attributes.
template <typename View, typename Tag, typename... Features>
class SliderComposer final : public View, public Features...
{
public:
    SliderComposer(const std::string& name, const ISliderAttribute& attributes,
                   DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<std::uint32_t>& paramIds)
        : View(name, attributes, generator, paramIds)
    {
    }
    ~SliderComposer() override = default;

    void Paint(juce::Graphics& g) override
    {
        if (this->mDisplayMode != 1)
            View::Paint(g);
        (Features::PaintFeature(g), ...);
    }

    const DeclarativeUI::AttributesMap& GetAttributesMap() const override
    {
        return GetComposedAttributesMap();
    }

    static const DeclarativeUI::AttributesMap& GetComposedAttributesMap()
    {
        static const DeclarativeUI::AttributesMap table = []
        {
            DeclarativeUI::AttributesMap map(SliderViewTraits<View>::kElementName,
                                             SliderViewTraits<View>::Map());
            map.DefConstant("type", DeclarativeUI::AttributeValue(std::string(Tag::kTypeName)));
            (Features::AddAttributesToMap(map), ...);
            return map;
        }();
        return table;
    }

    void OnParamValueChanged(int paramId) override
    {
        View::OnParamValueChanged(paramId);
        (Features::OnParamValueChangedFeature(paramId), ...);
    }

    void SetGhostValue(float value) override
    {
        View::SetGhostValue(value);
        (Features::OnSetParamValueFeature(value), ...);
    }

    void CollectParamSnapshot(std::vector<ParamTooltipEntry>& entries) override
    {
        View::CollectParamSnapshot(entries);
        (Features::CollectParamSnapshotFeature(entries), ...);
        if (this->mActiveParamId == IViewControlled::kNoParamId)
            return;
        for (ParamTooltipEntry& entry : entries)
            if (entry.paramId == this->mActiveParamId)
            {
                entry.spare = 1;
                break;
            }
    }

    bool HandleMouseEvent(int kind, const juce::MouseEvent& event, int& paramId) override
    {
        if (View::FeaturesHandleMouse() && (AskMouseFeature<Features>(kind, event, paramId) || ...))
            return true;
        return View::HandleMouseEvent(kind, event, paramId);
    }

    bool HandleMouseWheel(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel,
                          int& paramId) override
    {
        if ((Features::OnMouseWheelFeature(event, wheel, paramId) || ...))
            return true;
        return View::HandleMouseWheel(event, wheel, paramId);
    }

    float GetDragStepOverride(const juce::MouseEvent& event, int paramId) const override
    {
        float answer = ISlider::kNoOverride;
        if ((((answer = Features::GetDragSensitivityFeature(event, paramId)) != ISlider::kNoOverride) || ...))
            return answer;
        return View::GetDragStepOverride(event, paramId);
    }

    DragValue ComputeDragValue(int paramId, float base, float delta) const override
    {
        DragValue answer;
        if ((((answer = Features::ComputeDragValueFeature(paramId, base, delta)).value != -1.0f) || ...))
            return answer;
        return View::ComputeDragValue(paramId, base, delta);
    }

    void SetFeatureAttributes(const DeclarativeUI::SmartComponent::Node* node, const std::string& name,
                              DeclarativeUI::SShared& shared,
                              const DeclarativeUI::ParametersAttributes& params) override
    {
        (Features::SetAttributes(node, name, shared, params), ...);
    }

    ISlider& GetSlider() override { return *this; }
    const ISlider& GetSlider() const override { return *this; }

private:
    // A feature whose mouse hook takes no kind and gives no answer only
    // redirects the parameter; it never ends the dispatch.
    template <typename Feature> bool AskMouseFeature(int kind, const juce::MouseEvent& event, int& paramId)
    {
        if constexpr (requires(Feature & feature) { feature.OnMouseEventFeature(event, paramId); })
        {
            Feature::OnMouseEventFeature(event, paramId);
            return false;
        }
        else
            return Feature::OnMouseEventFeature(kind, event, paramId);
    }
};

} // namespace Velkaro::JuceVelkaroLib
