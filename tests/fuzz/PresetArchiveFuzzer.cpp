// Preset text archives (preset files, bundle entries and the plug-in state
// all hold one): the input is the archive text. Oracles: a refused archive
// throws one of the reader's documented exceptions and leaves the record
// exactly as it was; an accepted one is written by our writer, read again,
// and written again to the same text; the identity-only reader accepts
// every archive the full reader accepts. Allocation cap and time bound:
// -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=300.

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

#include "jucevelkarolib/src/preset/PresetArchive.h"
#include "jucevelkarolib/src/preset/PresetArchiveError.h"
#include "tests/fuzz/FuzzSupport.h"

namespace
{

using Velkaro::JuceVelkaroLib::PresetData;
using Velkaro::JuceVelkaroLib::PresetDataId;

// The record's whole content in its stored form; the writer changes the
// record it writes, so it writes a copy.
std::string StoredForm(const PresetData& preset)
{
    PresetData copy = preset;
    return Velkaro::JuceVelkaroLib::WritePresetDataToString(copy);
}

PresetData SentinelPreset()
{
    PresetData preset;
    preset.mParameterValues["sentinel"] = 0.25f;
    preset.mStringValues["sentinelText"] = "kept";
    preset.mSlots.resize(1);
    return preset;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const std::string sentinelForm = StoredForm(SentinelPreset());

    PresetData read = SentinelPreset();
    try
    {
        Velkaro::JuceVelkaroLib::ReadPresetDataFromString(read, text);
    }
    catch (const Velkaro::JuceVelkaroLib::PresetArchiveError&)
    {
        FUZZ_EXPECT(StoredForm(read) == sentinelForm, "a refused archive changed the record");
        return 0;
    }
    catch (const std::invalid_argument&)
    {
        FUZZ_EXPECT(StoredForm(read) == sentinelForm, "a refused archive changed the record");
        return 0;
    }
    catch (const std::out_of_range&)
    {
        FUZZ_EXPECT(StoredForm(read) == sentinelForm, "a refused archive changed the record");
        return 0;
    }

    const std::string written = StoredForm(read);
    PresetData reread;
    try
    {
        Velkaro::JuceVelkaroLib::ReadPresetDataFromString(reread, written);
    }
    catch (const std::exception& error)
    {
        FUZZ_EXPECT(false, std::string("our writer's archive is refused: ") + error.what());
    }
    FUZZ_EXPECT(StoredForm(reread) == written,
                "an archive written again differs:\n" + written + "\n" + StoredForm(reread));

    PresetDataId id;
    std::istringstream in(text);
    try
    {
        Velkaro::JuceVelkaroLib::ReadPresetIdFromStream(id, in);
    }
    catch (const std::exception& error)
    {
        FUZZ_EXPECT(false, std::string("the identity of an accepted archive is refused: ") + error.what());
    }
    return 0;
}
