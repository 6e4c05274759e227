#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{
struct PresetData;
}

namespace Velkaro::WrapperLib
{

class ControllerProcessingObjects;
class InstrumentParamDescProxy;
class ParamDescriptor;
class ParamValue;
class PresetManager;
class PresetParamWrapper;
class SamplesManager;
struct EngineProgram;

// Makes the program a factory preset is for slot 0's engine: every value a
// load of the preset gives slot 0, as the preset manager's load finds them,
// between the notes the program ends and the engine's preset-loading mark
// going up and down, with each zone's sample as its samples manager finds
// it. Message thread (or the worker that stands in for its loop); reads the
// preset file and allocates.
class EngineProgramMaker
{
public:
    // The calls only the plug-in object can make.
    struct Calls
    {
        // false for a value the parameter refuses; a host-visible number is
        // kept inside 0..1.
        std::function<bool(const ParamDescriptor& descriptor, std::uint32_t id, ParamValue& value)> validate;
    };

    // The objects it works on are the plug-in object's.
    struct Parts
    {
        const std::unique_ptr<PresetManager>& presetManager;
        const ControllerProcessingObjects& processing;
        const InstrumentParamDescProxy& descriptors;
        const std::unique_ptr<SamplesManager>& samples;
    };

    EngineProgramMaker(Parts parts, Calls calls) : mParts(parts), mCalls(std::move(calls)) {}

    EngineProgramMaker(const EngineProgramMaker&) = delete;
    EngineProgramMaker& operator=(const EngineProgramMaker&) = delete;

    // Null when it cannot be made: before the processing objects or the
    // preset manager exist, for a multi preset, a file that does not read.
    std::shared_ptr<const EngineProgram> Make(const std::string& path) const;

private:
    using Add = std::function<void(std::uint32_t id, const ParamValue& value, bool closing)>;
    // The preset read, with the wrapper its values go through; null when no
    // program can be made of it.
    PresetParamWrapper* Read(const std::string& path, JuceVelkaroLib::PresetData& preset) const;
    // The values of ids the preset gives, each zone's sample as the path
    // its samples manager finds, the rest as validated.
    void AddValues(const PresetParamWrapper& wrapper, const JuceVelkaroLib::PresetData& preset,
                   const std::vector<std::uint32_t>& ids, const Add& add) const;
    // The processor ids of the zones' samples and the paths the samples
    // manager finds for the preset's sample records.
    std::map<std::uint32_t, std::string> SamplePathsOf(const PresetParamWrapper& wrapper,
                                                       const JuceVelkaroLib::PresetData& preset,
                                                       const std::vector<std::uint32_t>& ids) const;

    Parts mParts;
    Calls mCalls;
};

} // namespace Velkaro::WrapperLib
