#pragma once

#include <string>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/graphics/IDrawable.h"
#include "jucevelkarolib/src/graphics/VDrawable.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
}

// The reader of a drawable's attributes in the GUI XML. Every attribute is
// looked up on the element first and then on its predefined style; numbers
// are expressions over the build context's numeric constants. Failures are
// Velkaro::CException and leave whatever was already applied in place.
// GUI message thread only, during the build.

// Source location given to the exceptions that belong to the drawable
// itself rather than to one of the readers below.
inline constexpr const char* kVDrawableSource = "jucevelkarolib/src/graphics/VDrawable";

// Refuses a drawable whose host width or height is still 0: every relative
// length would be a division by zero. A negative size passes.
void CheckParentBounds(const IDrawable& drawable);

// Fills every field of one gradient from the attributes named prefix +
// "gradient-color", "gradient-size", "grad-invert-hover", "radial-gradient",
// "mirror-gradient" and "gradient-direction"; absent ones take the defaults,
// so the whole record is replaced. drawableName only appears in messages.
void GetGradientAttribute(VDrawable::Gradient& gradient, const rapidxml::xml_node<char>* node,
                          const rapidxml::xml_node<char>* styleNode, const DeclarativeUI::SShared& context,
                          const std::string& drawableName, const std::string& prefix);

// Reads the element's drawable vocabulary into the drawable, which must
// already know its host size. With componentDrawable the rectangle is the
// whole host and "x", "y", "w", "h" are left to the component reader.
void GetDrawableAttribute(const rapidxml::xml_node<char>* node, VDrawable& drawable,
                          DeclarativeUI::SShared& context, bool componentDrawable);

} // namespace Velkaro::JuceVelkaroLib
