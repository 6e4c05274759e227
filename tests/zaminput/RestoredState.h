#pragma once

// What a fresh plug-in object restored from another's saved state holds, as
// a host that reopens a session finds it.

#include "tests/zaminput/Watch.h"

#include "public.sdk/source/common/memorystream.h"
#include "zam/src/controller/ZamController.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace Velkaro::ZamInputTests
{
// The text a data parameter of the plug-in object holds.
inline std::string DataTextOf(Zam::ZamController& controller, std::uint32_t id)
{
    std::uint32_t size = 0;
    const void* data = nullptr;
    controller.GetParamData(id, &size, &data);
    const auto* bytes = static_cast<const char*>(data);
    return bytes == nullptr ? std::string() : std::string(bytes, strnlen(bytes, size));
}

// Saves the state of `from`, restores it into a fresh plug-in object and
// hands that one to read(Zam::ZamController&) before it ends; read is not
// called when the fresh object fails to start.
template <typename Read> void ReadRestoredCopy(Zam::ZamController& from, Read&& read)
{
    Steinberg::MemoryStream stream;
    EXPECT_EQ(from.getComponentSideState(&stream), Steinberg::kResultOk);
    stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    const CWatch watch("a plug-in object restored from the saved state");
    auto* restored = new Zam::ZamController();
    restored->SetXMLDescriptionFiles(std::string(TAVORIN_SOURCE_DIR) + "/resources/Tavorin");
    if (restored->initialize(nullptr) == Steinberg::kResultOk)
    {
        EXPECT_EQ(restored->setComponentSideState(&stream), Steinberg::kResultOk);
        read(*restored);
        restored->terminate();
    }
    restored->release();
}

// The values a fresh plug-in object restored from the saved state of `from`
// gives the parameters of these ids; none when it fails to start.
inline std::map<std::uint32_t, float> RestoredValues(Zam::ZamController& from,
                                                     const std::vector<std::uint32_t>& ids)
{
    std::map<std::uint32_t, float> values;
    ReadRestoredCopy(from,
                     [&](Zam::ZamController& restored)
                     {
                         for (const std::uint32_t id : ids)
                             values[id] = restored.GetParamValue(id);
                     });
    return values;
}

// The text a fresh plug-in object restored from the saved state of `from`
// holds in a data parameter.
inline std::string RestoredText(Zam::ZamController& from, std::uint32_t id)
{
    std::string text = "(not restored)";
    ReadRestoredCopy(from, [&](Zam::ZamController& restored) { text = DataTextOf(restored, id); });
    return text;
}
} // namespace Velkaro::ZamInputTests
