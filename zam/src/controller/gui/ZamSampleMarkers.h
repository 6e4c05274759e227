#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "jucevelkarolib/src/widgets/samples/MultiSampleMemory.h"
#include "jucevelkarolib/src/widgets/samples/SampleMarker.h"

namespace Velkaro::Zam
{

// "zam_sample_markers": the markers of a zone's sample over that sample's
// waveform. With a "zone" the four markers are that zone's trim and loop
// points, the loop shows while the zone loops and the playback line follows
// the zone's play head; the library's markers keep them ordered and do the
// dragging. The waveform is the slot of the product's sample memory
// ("memory-index", else the first "zam_multi_sample_memory") that holds the
// sample path of the zone the markers edit, followed when the markers are
// moved to another zone. It is painted as well as drawn in the OpenGL pass,
// so software pictures (snapshots, a display without OpenGL) show it too.
class ZamSampleMarkers final : public JuceVelkaroLib::SampleMarker,
                               public JuceVelkaroLib::MultiSampleMemory::Listener
{
public:
    ZamSampleMarkers(const std::string& name,
                     JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<std::uint32_t>& paramIds, const std::vector<std::string>& names,
                     JuceVelkaroLib::MultiSampleMemory* memory,
                     std::vector<std::pair<std::uint32_t, std::uint32_t>> zoneIds = {});
    ~ZamSampleMarkers() override;

    static std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
    Create(const Node* node, const std::string& name, JuceVelkaroLib::DeclarativeUI::SShared& shared);

    void Paint(juce::Graphics& g) override;
    void OnParamIdChanged(std::size_t index, std::uint32_t newId) override;
    void OnSampleChanged(std::uint64_t slot) override;
    void OnMemoryDeleted() override;
    void UpdateChildBounds() override;
    // The read-out names the marker under the pointer or being dragged.
    void CollectParamSnapshot(std::vector<JuceVelkaroLib::ParamTooltipEntry>& entries) override;

    // The memory slot shown, -1 when none; the outline of the waveform in
    // component pixels (y down), empty without a sample.
    std::int64_t GetWaveformSlot() const noexcept { return mWaveformSlot; }
    const std::vector<juce::Point<float>>& GetWaveformOutline() const noexcept { return mOutline; }

protected:
    void RenderUnderMarkers(int width, int height) override;
    void OnZoomChanged() override;

private:
    // Finds the slot of the zone the "Sample Start" marker is bound to and
    // rebuilds the outline.
    void FindSlot();
    void ComputeOutline();

    // Per zone: the id of its "Sample Start" parameter and of its sample
    // path, which tell the zone the markers are bound to and its slot.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> mZoneIds;
    // The binding of each marker (start, end, loop start, loop end), by the
    // names the element binds them under; -1 for one not bound.
    std::array<int, 4> mMarkerBindings{-1, -1, -1, -1};
    std::int64_t mWaveformSlot = -1;
    std::vector<juce::Point<float>> mOutline;
    static constexpr std::uint32_t kWaveformColour = 0x80ffffffu;
};

} // namespace Velkaro::Zam
