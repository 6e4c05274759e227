#pragma once

#include <memory>
#include <string>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/widgets/sliders/ISlider.h"

namespace Velkaro::JuceVelkaroLib
{

class IMidiAssignmentManager;

namespace DeclarativeUI
{
class ComponentFactoryRegistry;
}

// The slider factory: one of eight element names, a view and a "type" give
// one of the 240 composed slider classes, chosen from two constant tables.

// True exactly for the eight slider element names.
bool IsSliderElement(const std::string& elementName);

// Builds the slider of an element (never null); failures throw CException
// and leave nothing behind.
std::unique_ptr<ISlider> CreateSlider(const rapidxml::xml_node<char>& node, const std::string& name,
                                      IMidiAssignmentManager* midiAssignmentManager,
                                      DeclarativeUI::SShared& shared);

} // namespace Velkaro::JuceVelkaroLib
