#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/samples/MultiSampleMemory.h"

namespace Velkaro::Zam
{

// "zam_sample_memory_gauge": how much of the zones' sample memory the loaded
// samples take, as a bar and a text ("<used> s / <capacity> s"). It reads
// the sample memory whose "memory-index" it names (every slot); the
// capacity is "capacity-ms", by default the memory's duration limit times
// its slot count. Without that memory it shows an empty gauge. GUI message
// thread only.
class ZamSampleMemoryGauge final : public JuceVelkaroLib::DeclarativeUI::SmartComponent,
                                   public JuceVelkaroLib::MultiSampleMemory::Listener
{
public:
    static constexpr const char* kSource = "zam/src/controller/gui/ZamSampleMemoryGauge";

    ZamSampleMemoryGauge(const std::string& name, JuceVelkaroLib::MultiSampleMemory* memory,
                         double capacitySeconds);
    ~ZamSampleMemoryGauge() override;

    static std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
    Create(const Node* node, const std::string& name, JuceVelkaroLib::DeclarativeUI::SShared& shared);

    double GetUsedSeconds() const noexcept { return mUsedSeconds; }
    double GetCapacitySeconds() const noexcept { return mCapacitySeconds; }
    // Used over capacity, limited to 0..1.
    double GetFraction() const noexcept;

    void OnSampleChanged(std::uint64_t slot) override;
    void OnMemoryDeleted() override;
    void Paint(juce::Graphics& g) override;

private:
    // The least difference of perceived brightness between the text and
    // the bar under it for the text to keep its own colour there.
    static constexpr float kMinimumInkContrast = 0.4f;

    double mCapacitySeconds;
    double mUsedSeconds = 0.0;
};

} // namespace Velkaro::Zam
