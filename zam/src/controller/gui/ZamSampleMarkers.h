#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/widgets/samples/SampleMarker.h"

namespace Velkaro::Zam
{

// "zam_sample_markers": the markers of a zone's sample. With a "zone" the
// four markers are that zone's trim and loop points, the loop shows while
// the zone loops and the playback line follows the zone's play head; the
// library's markers keep them ordered and do the dragging.
class ZamSampleMarkers final : public JuceVelkaroLib::SampleMarker
{
public:
    using SampleMarker::SampleMarker;
    ~ZamSampleMarkers() override;

    static std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
    Create(const Node* node, const std::string& name, JuceVelkaroLib::DeclarativeUI::SShared& shared);
};

} // namespace Velkaro::Zam
