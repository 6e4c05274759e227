#pragma once

#include "basictools/Singleton.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>

namespace Velkaro::WrapperLib
{

// The process-wide list of instrument descriptor tables, one per instrument
// index (0 the main instrument). Tables are only ever appended and live until
// the process ends; the audio thread reaches them without a lock, so the list
// is a fixed array of published pointers rather than a growing vector.
class InstrumentParamDescArray : public CSingleton<InstrumentParamDescArray>
{
public:
    static constexpr std::size_t kMaxInstruments = 4096;

    InstrumentParamDescArray();
    ~InstrumentParamDescArray() override;

    std::size_t GetCount() const noexcept { return mCount.load(std::memory_order_acquire); }

    // Appends empty tables until there are count (never removes); a count
    // above kMaxInstruments throws std::length_error.
    void Resize(std::size_t count);

    // Table index; past the end throws std::out_of_range.
    ParameterDescriptors& GetAt(std::size_t index);
    const ParameterDescriptors& GetAt(std::size_t index) const;

    // Table index, or null for 0 (the main instrument is never "found") and
    // past the end.
    ParameterDescriptors* FindInstrument(std::size_t index) noexcept;

private:
    std::array<std::atomic<ParameterDescriptors*>, kMaxInstruments> mInstruments{};
    std::atomic<std::size_t> mCount{0};
    std::mutex mResizeMutex;
};

} // namespace Velkaro::WrapperLib
