#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/widgets/sliders/SliderTypes.h"
#include "jucevelkarolib/src/widgets/sliders/SliderViews.h"

namespace Velkaro::JuceVelkaroLib
{

class IMidiAssignmentManager;

// Constructs one composed class; the creation sequence is the same for all.
using SliderConstructor = std::unique_ptr<ISlider> (*)(
    const std::string& name, const ISliderAttribute& attributes,
    DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<std::uint32_t>& paramIds);
using SliderConstructorTable = std::array<SliderConstructor, kSliderTypeCount>;

template <typename Composed>
std::unique_ptr<ISlider> ConstructComposedSlider(const std::string& name, const ISliderAttribute& attributes,
                                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                                 const std::vector<std::uint32_t>& paramIds)
{
    return std::make_unique<Composed>(name, attributes, generator, paramIds);
}

// The creation sequence: parameter attributes (main parameter first),
// behaviour record, construction, binding, MIDI learn, the view's and the
// features' attributes, the first value, and last the tooltip registration,
// so that a creation that fails leaves nothing registered anywhere.
std::unique_ptr<ISlider> CreateComposedSlider(SliderConstructor construct, bool readViewAttributes,
                                              const rapidxml::xml_node<char>& node, const std::string& name,
                                              IMidiAssignmentManager* midiAssignmentManager,
                                              DeclarativeUI::SShared& shared);

// One table per view (defined in the view's own unit, which instantiates
// its thirty classes), in slider-type order.
#define TAVORIN_SLIDER_TABLE_DECLARATION(View, Name) const SliderConstructorTable& Get##View##Constructors();
TAVORIN_SLIDER_VIEW_LIST(TAVORIN_SLIDER_TABLE_DECLARATION)
#undef TAVORIN_SLIDER_TABLE_DECLARATION

// Every composed class is instantiated once, in its view's unit; no other
// unit instantiates one.
#define TAVORIN_SLIDER_EXTERN_FOR_VIEW(Tag, TypeName, ...)                                                   \
    extern template class SliderComposer<TAVORIN_SLIDER_CURRENT_VIEW, SliderTags::Tag, __VA_ARGS__>;
#define TAVORIN_SLIDER_CURRENT_VIEW ISlider
TAVORIN_SLIDER_TYPE_LIST(TAVORIN_SLIDER_EXTERN_FOR_VIEW)
#undef TAVORIN_SLIDER_CURRENT_VIEW
#define TAVORIN_SLIDER_CURRENT_VIEW SoftBar
TAVORIN_SLIDER_TYPE_LIST(TAVORIN_SLIDER_EXTERN_FOR_VIEW)
#undef TAVORIN_SLIDER_CURRENT_VIEW
#define TAVORIN_SLIDER_CURRENT_VIEW SoftKnob
TAVORIN_SLIDER_TYPE_LIST(TAVORIN_SLIDER_EXTERN_FOR_VIEW)
#undef TAVORIN_SLIDER_CURRENT_VIEW
#define TAVORIN_SLIDER_CURRENT_VIEW SoftImageKnob
TAVORIN_SLIDER_TYPE_LIST(TAVORIN_SLIDER_EXTERN_FOR_VIEW)
#undef TAVORIN_SLIDER_CURRENT_VIEW
#define TAVORIN_SLIDER_CURRENT_VIEW SlidingKnob
TAVORIN_SLIDER_TYPE_LIST(TAVORIN_SLIDER_EXTERN_FOR_VIEW)
#undef TAVORIN_SLIDER_CURRENT_VIEW
#define TAVORIN_SLIDER_CURRENT_VIEW ImageSlider
TAVORIN_SLIDER_TYPE_LIST(TAVORIN_SLIDER_EXTERN_FOR_VIEW)
#undef TAVORIN_SLIDER_CURRENT_VIEW
#define TAVORIN_SLIDER_CURRENT_VIEW TextSlider
TAVORIN_SLIDER_TYPE_LIST(TAVORIN_SLIDER_EXTERN_FOR_VIEW)
#undef TAVORIN_SLIDER_CURRENT_VIEW
#define TAVORIN_SLIDER_CURRENT_VIEW ImageTextSlider
TAVORIN_SLIDER_TYPE_LIST(TAVORIN_SLIDER_EXTERN_FOR_VIEW)
#undef TAVORIN_SLIDER_CURRENT_VIEW
#undef TAVORIN_SLIDER_EXTERN_FOR_VIEW

// The body of a view's unit: its thirty classes and its constructor table.
#define TAVORIN_SLIDER_INSTANTIATE_FOR_VIEW(Tag, TypeName, ...)                                              \
    template class SliderComposer<TAVORIN_SLIDER_UNIT_VIEW, SliderTags::Tag, __VA_ARGS__>;
#define TAVORIN_SLIDER_CONSTRUCTOR_FOR_VIEW(Tag, TypeName, ...)                                              \
    &ConstructComposedSlider<SliderTags::Tag::Class<TAVORIN_SLIDER_UNIT_VIEW>>,

} // namespace Velkaro::JuceVelkaroLib
