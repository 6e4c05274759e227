/*
 * Defines which feature combinations a slider can have and derives everything else from that
 * single macro list. One expansion turns each row into a tag struct whose Class template names the
 * composed slider for a given view, and another collects the type texts into an array. Both follow
 * row order, so a position in the name array identifies the same row as the tag. CreateSlider uses
 * that position as the subscript into a view's constructor table, which makes the order of rows
 * part of the contract.
 */
#pragma once

#include <array>
#include <string_view>

#include "jucevelkarolib/src/widgets/sliders/SliderComposer.h"
#include "jucevelkarolib/src/widgets/sliders/WithCustomResetValue.h"
#include "jucevelkarolib/src/widgets/sliders/WithDiscretization.h"
#include "jucevelkarolib/src/widgets/sliders/WithFader.h"
#include "jucevelkarolib/src/widgets/sliders/WithFeedback.h"
#include "jucevelkarolib/src/widgets/sliders/WithGhost.h"
#include "jucevelkarolib/src/widgets/sliders/WithHideOnDefaultValue.h"
#include "jucevelkarolib/src/widgets/sliders/WithHighlightedRegion.h"
#include "jucevelkarolib/src/widgets/sliders/WithMagnetism.h"
#include "jucevelkarolib/src/widgets/sliders/WithMappedSensitivity.h"
#include "jucevelkarolib/src/widgets/sliders/WithModulationDisplay.h"
#include "jucevelkarolib/src/widgets/sliders/WithNotifyOnMouseUp.h"
#include "jucevelkarolib/src/widgets/sliders/WithParamConstrainer.h"
#include "jucevelkarolib/src/widgets/sliders/WithSecondaryParam.h"
#include "jucevelkarolib/src/widgets/sliders/WithSwitch.h"
#include "jucevelkarolib/src/widgets/sliders/WithVaryingColor.h"

namespace Velkaro::JuceVelkaroLib
{

// The slider types: a tag per feature combination, its "type" text and its
// features in their order. SLIDER_TYPE_LIST(X) expands X(Tag, "type",
// features...) once per type, in the factory's table order.
#define TAVORIN_SLIDER_TYPE_LIST(X)                                                                          \
    X(NoFeature, "", WithNoFeature)                                                                          \
    X(Fader, "fader", WithFader)                                                                             \
    X(Double, "double", WithSecondaryParam)                                                                  \
    X(Modulation, "modulation", WithModulationDisplay)                                                       \
    X(Feedback, "feedback", WithFeedback)                                                                    \
    X(Ghost, "ghost", WithGhost)                                                                             \
    X(GhostFader, "ghostfader", WithGhost, WithFader, WithDiscretization)                                    \
    X(Magnetic, "magnetic", WithMagnetism)                                                                   \
    X(DoubleMagnetic, "doublemagnetic", WithSecondaryParam, WithMagnetism)                                   \
    X(MagneticFader, "magneticfader", WithMagnetism, WithFader)                                              \
    X(MagneticModulation, "magneticmodulation", WithMagnetism, WithModulationDisplay)                        \
    X(HiddenAndVarying, "hiddenandvarying", WithHideOnDefaultValue, WithVaryingColor)                        \
    X(MappedSensitivity, "mapped_sensitivity", WithMappedSensitivity)                                        \
    X(DoubleAndModulation, "doubleandmod", WithModulationDisplay, WithSecondaryParam)                        \
    X(ModulationFader, "modfader", WithModulationDisplay, WithFader)                                         \
    X(DoubleModulationFader, "doublemodfader", WithModulationDisplay, WithFader, WithSecondaryParam)         \
    X(Constrained, "constrained", WithParamConstrainer)                                                      \
    X(CustomReset, "customreset", WithCustomResetValue)                                                      \
    X(Switch, "switch", WithSwitch)                                                                          \
    X(Discretized, "discretized", WithDiscretization)                                                        \
    X(DiscretizedMappedSensitivity, "discretizedmappedsensitivity", WithDiscretization,                      \
      WithMappedSensitivity)                                                                                 \
    X(Highlight, "highlight", WithHighlightedRegion)                                                         \
    X(ModulationHighlight, "modulationhighlight", WithModulationDisplay, WithHighlightedRegion)              \
    X(ModulationHighlightDiscretized, "modulationhighlightdiscretized", WithModulationDisplay,               \
      WithHighlightedRegion, WithDiscretization)                                                             \
    X(MagneticModulationHighlightDiscretized, "magneticmodulationhighlightdiscretized", WithMagnetism,       \
      WithModulationDisplay, WithHighlightedRegion, WithDiscretization)                                      \
    X(MagneticModulationHighlight, "magneticmodulationhighlight", WithMagnetism, WithModulationDisplay,      \
      WithHighlightedRegion)                                                                                 \
    X(MouseUpNotifier, "mouseupnotifier", WithNotifyOnMouseUp)                                               \
    X(MagneticSwitch, "magneticswitch", WithMagnetism, WithSwitch)                                           \
    X(MagneticFaderSwitch, "magneticfaderswitch", WithMagnetism, WithFader, WithSwitch)                      \
    X(ModulationDiscretized, "modulationdiscretized", WithModulationDisplay, WithDiscretization)

// Builds one tag struct from a row. The feature list contains commas, so it arrives as variadic
// arguments and is passed on whole: the GhostFader row gives Class<View> = SliderComposer<View,
// GhostFader, WithGhost, WithFader, WithDiscretization>. The order is kept, and since template
// arguments are positional, swapping two features in a row produces a different type. Class is
// only an alias, so defining a tag composes no slider until some code uses Class with a view. The
// tag also passes itself to the composer, which keeps two rows distinct even if their features
// were equal.
#define TAVORIN_SLIDER_TAG(Tag, TypeName, ...)                                                               \
    struct Tag                                                                                               \
    {                                                                                                        \
        static constexpr const char* kTypeName = TypeName;                                                   \
        template <typename View> using Class = SliderComposer<View, Tag, __VA_ARGS__>;                       \
    };
namespace SliderTags
{
// Expands to 30 structs without data members, used purely at compile time. The enclosing namespace
// keeps short tag names such as Double, Switch and Fader away from other names in the library.
TAVORIN_SLIDER_TYPE_LIST(TAVORIN_SLIDER_TAG)
}
#undef TAVORIN_SLIDER_TAG

// Keeps only the text of a row. The string_view wrapper makes later comparisons with a std::string
// compare characters rather than pointers, and gives all elements one type, from which std::array
// deduces both its element type and its size. The comma left after the last row is allowed in a
// braced list.
#define TAVORIN_SLIDER_TYPE_NAME(Tag, TypeName, ...) std::string_view(TypeName),
// The type names in table order; index 0 (no features) is the empty text.
inline constexpr std::array kSliderTypeNames = {TAVORIN_SLIDER_TYPE_LIST(TAVORIN_SLIDER_TYPE_NAME)};
#undef TAVORIN_SLIDER_TYPE_NAME

// Follows the list by itself, currently 30 with the featureless row included, so valid type
// indices run from 0 to 29. Use it to size or check anything indexed by slider type, instead of
// writing the number out.
inline constexpr std::size_t kSliderTypeCount = kSliderTypeNames.size();

} // namespace Velkaro::JuceVelkaroLib
