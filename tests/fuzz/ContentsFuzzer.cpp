// Processor contents files (the instrument's parameter declarations)
// through the content loader, as an instrument of its own that is not the
// main one. Each input is a new file and a new instrument, since the loader
// reads each path once per process and fills process-wide tables. Oracles:
// a read never throws and ends read or failed; the tables of a read file
// find every descriptor under its name and id. Allocation cap and time
// bound: -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=300 (the tables
// of every input stay in the process: a run is bounded in length by the
// memory cap, which a ten-minute run stays well inside).

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "basictools/MultiThreadLoader.h"
#include "basictools/Resources.h"
#include "tests/fuzz/FuzzSupport.h"
#include "wrapperlib/src/contents/ContentLoader.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/velkaroprocessor/ProcessorDescriptors.h"

namespace
{

using Velkaro::WrapperLib::ContentLoader;
using Velkaro::WrapperLib::ParameterDescriptors;

// Reads as a further instrument for the framework's own test host, so that
// no input can declare the process's processors.
class FurtherInstrumentLoader : public ContentLoader
{
public:
    using ContentLoader::ContentLoader;

protected:
    bool IsMainInstrument() const override { return false; }
    bool IsFrameworkTestHost() const override { return true; }
};

void CheckNameIndex(const ParameterDescriptors& tables)
{
    auto check = [&tables](const std::vector<Velkaro::WrapperLib::ParamDescriptor>& list, std::uint32_t bit)
    {
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            const std::string& name = list[i].mName;
            if (name.empty())
                continue;
            const auto id = tables.GetIdByName(name);
            FUZZ_EXPECT(id.has_value(), "descriptor \"" + name + "\" is not in the name index");
            FUZZ_EXPECT(*id == (static_cast<std::uint32_t>(i) | bit),
                        "descriptor \"" + name + "\" is indexed under another id");
        }
    };
    check(tables.GetVstDescriptors(), 0);
    check(tables.GetInternalDescriptors(), ParameterDescriptors::kInternalBit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool prepared = []
    {
        CSingleton<Velkaro::Resources>::GetInstance()->AddNewResourcesPath(Velkaro::Fuzz::ScratchFolder());
        auto* processors = CSingleton<Velkaro::WrapperLib::ProcessorDescriptors>::GetInstance();
        if (!processors->Contains("FuzzEngine"))
            processors->Add("./libfuzzengine.so", "FuzzEngine", true);
        return true;
    }();
    (void)prepared;
    static std::uint32_t nextInstrument = 1000;
    const std::uint32_t instrument = nextInstrument++;

    const std::string path =
        Velkaro::Fuzz::WriteScratchFile("contents" + std::to_string(instrument) + ".xml", data, size);
    int status = Velkaro::MultiThreadLoader::kFailed;
    try
    {
        FurtherInstrumentLoader loader(instrument, {});
        status = loader.Load(path, "");
    }
    catch (const std::exception& error)
    {
        FUZZ_EXPECT(false, std::string("the content loader let an exception out: ") + error.what());
    }
    // The loader is done with the file; a long run would otherwise leave
    // one per input behind.
    std::error_code removal;
    std::filesystem::remove(path, removal);
    FUZZ_EXPECT(status == Velkaro::MultiThreadLoader::kRead || status == Velkaro::MultiThreadLoader::kFailed,
                "the read ended in status " + std::to_string(status));
    if (status == Velkaro::MultiThreadLoader::kRead)
        CheckNameIndex(
            CSingleton<Velkaro::WrapperLib::InstrumentParamDescArray>::GetInstance()->GetAt(instrument));
    return 0;
}
