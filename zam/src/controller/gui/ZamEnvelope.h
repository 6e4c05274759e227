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

// "zam_envelope": one of a zone's two envelopes in the library's envelope
// editor ("adsrenvelope"). With a "zone", "envelope" says which: "amp" (the
// amplifier's, the default) or "filter"; the editor then drives that
// envelope's attack, decay, sustain and release and their curves.
class ZamEnvelope final
{
public:
    static constexpr const char* kSource = "zam/src/controller/gui/ZamEnvelope";
    static constexpr const char* kEnvelopeAttribute = "envelope";

    // Throws CException for an "envelope" other than "amp" or "filter".
    static std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
    Create(const rapidxml::xml_node<char>* node, const std::string& name,
           JuceVelkaroLib::DeclarativeUI::SShared& shared);
};

} // namespace Velkaro::Zam
