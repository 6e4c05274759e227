#pragma once

#include <rapidxml/rapidxml.hpp>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

class SmartComponent;
struct SShared;

// The layout constants that position and size expressions of the GUI XML
// refer to, all in the parent's coordinate space. PW and PH are the parent's
// size (this component's while its "graphics" child is read); PXB, PXE, PXC
// and PYB, PYE, PYC the previous sibling's begin, end and centre; FILL the
// space left for the size being read.
namespace LayoutConstants
{
inline constexpr const char* kParentWidth = "PW";
inline constexpr const char* kParentHeight = "PH";
inline constexpr const char* kPreviousXBegin = "PXB";
inline constexpr const char* kPreviousXEnd = "PXE";
inline constexpr const char* kPreviousXCentre = "PXC";
inline constexpr const char* kPreviousYBegin = "PYB";
inline constexpr const char* kPreviousYEnd = "PYE";
inline constexpr const char* kPreviousYCentre = "PYC";
inline constexpr const char* kFill = "FILL";
} // namespace LayoutConstants

// Source location of the reader's exceptions.
inline constexpr const char* kSmartComponentSource = "jucevelkarolib/src/DeclarativeUI/SmartComponent";

// Reads the attributes every component element may carry, whatever widget it
// creates: position and size, behaviour flags, colours, images, tooltip,
// visibility and enablement, shadow, text fitting, popup position, the
// component's own drawable and the drawables of its "graphics" child. Sets
// the component's bounds and the layout constants in the build context.
// Called once per element, after the component joined its parent and before
// the parent records it as its newest child. Throws CException; nothing set
// before a failure is undone. GUI message thread only, during the build.
void GetSmartComponentAttribute(const rapidxml::xml_node<char>* node, SmartComponent& component,
                                SShared& context);

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
