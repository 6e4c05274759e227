/*
 * Lists the slider views once and tells the composer, through a traits specialization per view,
 * which element name and attribute map belong to each. The list macro stays defined after this
 * header because the element registration and the view lookup expand it in their own files. Adding
 * a view means adding both a list row and a specialization, with the same name text in each.
 */
#pragma once

#include "jucevelkarolib/src/widgets/sliders/ImageSlider.h"
#include "jucevelkarolib/src/widgets/sliders/ImageTextSlider.h"
#include "jucevelkarolib/src/widgets/sliders/SliderComposer.h"
#include "jucevelkarolib/src/widgets/sliders/SlidingKnob.h"
#include "jucevelkarolib/src/widgets/sliders/SoftBar.h"
#include "jucevelkarolib/src/widgets/sliders/SoftImageKnob.h"
#include "jucevelkarolib/src/widgets/sliders/SoftKnob.h"
#include "jucevelkarolib/src/widgets/sliders/TextSlider.h"

namespace Velkaro::JuceVelkaroLib
{

// The eight views in the factory's table order: X(View, "view name").
#define TAVORIN_SLIDER_VIEW_LIST(X)                                                                          \
    X(ISlider, "slider")                                                                                     \
    X(SoftBar, "softbar")                                                                                    \
    X(SoftKnob, "softknob")                                                                                  \
    X(SoftImageKnob, "softimageknob")                                                                        \
    X(SlidingKnob, "slidingknob")                                                                            \
    X(ImageSlider, "imageslider")                                                                            \
    X(TextSlider, "textslider")                                                                              \
    X(ImageTextSlider, "imagetextslider")

// The specializations stand at namespace scope in the header that includes all the views, so code
// including it sees them before it composes a slider. That order matters: C++ requires a
// specialization to be declared before the first use that would instantiate the template for that
// view.
template <> struct SliderViewTraits<ISlider>
{
    static constexpr const char* kElementName = "slider";
    // Map is a function rather than a constant, so the view's attribute map is fetched when it is
    // asked for and not while this header's constants are set up. It hands on a reference, and the
    // view class keeps ownership.
    static const DeclarativeUI::AttributesMap& Map() { return ISlider::GetSliderAttributesMap(); }
};
template <> struct SliderViewTraits<SoftBar>
{
    static constexpr const char* kElementName = "softbar";
    static const DeclarativeUI::AttributesMap& Map() { return SoftBar::GetSoftBarAttributesMap(); }
};
template <> struct SliderViewTraits<SoftKnob>
{
    static constexpr const char* kElementName = "softknob";
    static const DeclarativeUI::AttributesMap& Map() { return SoftKnob::GetSoftKnobAttributesMap(); }
};
// Separate from SoftKnob although the names are close: the two views answer with different
// attribute maps.
template <> struct SliderViewTraits<SoftImageKnob>
{
    static constexpr const char* kElementName = "softimageknob";
    static const DeclarativeUI::AttributesMap& Map()
    {
        return SoftImageKnob::GetSoftImageKnobAttributesMap();
    }
};
template <> struct SliderViewTraits<SlidingKnob>
{
    static constexpr const char* kElementName = "slidingknob";
    static const DeclarativeUI::AttributesMap& Map() { return SlidingKnob::GetSlidingKnobAttributesMap(); }
};
template <> struct SliderViewTraits<ImageSlider>
{
    static constexpr const char* kElementName = "imageslider";
    static const DeclarativeUI::AttributesMap& Map() { return ImageSlider::GetImageSliderAttributesMap(); }
};
template <> struct SliderViewTraits<TextSlider>
{
    static constexpr const char* kElementName = "textslider";
    static const DeclarativeUI::AttributesMap& Map() { return TextSlider::GetTextSliderAttributesMap(); }
};
// The digit-strip view keeps the image strip's entries under its own name.
template <> struct SliderViewTraits<ImageTextSlider>
{
    static constexpr const char* kElementName = "imagetextslider";
    // Makes the same call as the ImageSlider specialization, so a change to that view's attribute
    // entries affects both elements.
    static const DeclarativeUI::AttributesMap& Map() { return ImageSlider::GetImageSliderAttributesMap(); }
};

} // namespace Velkaro::JuceVelkaroLib
