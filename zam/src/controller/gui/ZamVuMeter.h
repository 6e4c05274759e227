#pragma once

#include <memory>
#include <string>

#include <rapidxml/rapidxml.hpp>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class SmartComponent;
struct SShared;
} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI

namespace Velkaro::Zam
{

// "zam_vumeter": a zone's output meter. With a "zone" the library's meter
// reads that zone's output level; every look attribute is the library
// meter's ("vumeter").
class ZamVuMeter final
{
public:
    static constexpr const char* kSource = "zam/src/controller/gui/ZamVuMeter";
    static constexpr const char* kLevelParam = "Vu_Output";

    static std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
    Create(const rapidxml::xml_node<char>* node, const std::string& name,
           JuceVelkaroLib::DeclarativeUI::SShared& shared);
};

} // namespace Velkaro::Zam
