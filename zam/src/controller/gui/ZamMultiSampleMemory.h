#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/widgets/samples/MultiSampleMemory.h"

namespace Velkaro::Zam
{

// The product's sample memory: the editor's memory of the samples the zones
// play, which also reads the machine's own raw sample files (".joxwav") as
// the zones do (the same header checks, decoded by the machine's codec to
// one channel at the codec's output rate; a cut-off file keeps its missing
// part silent and logs a warning on "samples"). Every other file is read as the
// library's memory reads it. Made by the top-level element
// "zam_multi_sample_memory", with the attributes of "multi_sample_memory".
// GUI message thread only.
class ZamMultiSampleMemory final : public JuceVelkaroLib::MultiSampleMemory
{
public:
    static constexpr const char* kRawExtension = ".joxwav";

    using MultiSampleMemory::MultiSampleMemory;
    ~ZamMultiSampleMemory() override;

    static std::unique_ptr<JuceVelkaroLib::DeclarativeUI::BuilderObject>
    Create(const rapidxml::xml_node<char>& node, JuceVelkaroLib::DeclarativeUI::SShared& shared);

    bool LoadSample(const std::string& path, JuceVelkaroLib::MemorySampleData& sample,
                    std::string& error) override;
};

} // namespace Velkaro::Zam
