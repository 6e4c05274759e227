#pragma once

#include "engine/processor/ProcessorRecords.h"

#include <cstdint>
#include <vector>

namespace Velkaro::WrapperLib
{

// A program as the engine of the main slot takes it: the values its load
// sets there, as the engine's own packets, in the order the load sets them
// (the marks around a load included), and its data values. Made off the
// audio thread and never changed after; the audio thread applies it whole
// between two engine blocks, without allocating.
struct EngineProgram
{
    struct Data
    {
        std::uint32_t mKey = 0;
        std::vector<std::uint8_t> mBytes;
    };

    // Before the data values.
    std::vector<Processor::ParamValueChange> mValues;
    std::vector<Data> mData;
    // After the data values: the load's end mark, which has the engine take
    // every value again as a whole program.
    std::vector<Processor::ParamValueChange> mClosing;

    // The number values as the host's parameters hold them (id, value):
    // once the program is applied, they are what the engine was last sent.
    struct Held
    {
        std::uint32_t mId = 0;
        float mValue = 0.0f;
    };
    std::vector<Held> mHeld;
};

} // namespace Velkaro::WrapperLib
