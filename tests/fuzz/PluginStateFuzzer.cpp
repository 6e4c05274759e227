// The plug-in state a host hands back (`setState`, the VST2 chunk holds the
// same bytes): the input is the stream's content, fed to the real plug-in
// object over a small instrument described in code. Oracles: a refused
// state leaves the object's own state byte for byte as it was; an accepted
// one is saved again, restored into a second object, and saved there to the
// same bytes. The objects start from the factory Init preset of the source
// tree's resources: the resources found next to the program would depend on
// where the build folder lies, and an object without that preset starts
// from another state. Allocation cap and time bound: -rss_limit_mb=2048
// -malloc_limit_mb=512 -timeout=300.

#include <cstdint>
#include <memory>
#include <string>

#include "basictools/Resources.h"

#include "tests/fuzz/FuzzSupport.h"
#include "tests/wrapperlib/vst3/ControllerFixture.h"

namespace
{

using Velkaro::Testing::ControllerHandle;
using Velkaro::Testing::FixtureIds;

// Two initialised objects for the whole run: making one per input would
// spend the time on initialise instead of on the state reader.
struct StateFuzzObjects
{
    std::unique_ptr<ControllerHandle> mTarget;
    std::unique_ptr<ControllerHandle> mSecond;
    std::string mBaseline;

    StateFuzzObjects()
    {
        (void)Velkaro::Fuzz::ScratchFolder(); // the objects' folders live there
        CSingleton<Velkaro::Resources>::GetInstance()->AddNewResourcesPath(TAVORIN_FUZZ_RESOURCES_DIR);
        mTarget = std::make_unique<ControllerHandle>(true);
        mSecond = std::make_unique<ControllerHandle>(true);
        (*mTarget)->setParamNormalized(FixtureIds::kCutoff, 0.3);
        mBaseline = Velkaro::Testing::StateOf(*mTarget->controller);
    }
};

StateFuzzObjects& FuzzObjects()
{
    static StateFuzzObjects objects;
    return objects;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StateFuzzObjects& objects = FuzzObjects();
    auto& target = *objects.mTarget->controller;
    FUZZ_EXPECT(Velkaro::Testing::SetStateFrom(target, objects.mBaseline) == Steinberg::kResultOk,
                "the object refused its own state");

    const std::string input(reinterpret_cast<const char*>(data), size);
    if (Velkaro::Testing::SetStateFrom(target, input) != Steinberg::kResultOk)
    {
        FUZZ_EXPECT(Velkaro::Testing::StateOf(target) == objects.mBaseline,
                    "a refused state changed the object");
        return 0;
    }
    const std::string saved = Velkaro::Testing::StateOf(target);
    FUZZ_EXPECT(!saved.empty(), "an accepted state could not be saved");
    auto& second = *objects.mSecond->controller;
    FUZZ_EXPECT(Velkaro::Testing::SetStateFrom(second, saved) == Steinberg::kResultOk,
                "a saved state was refused by a second object");
    FUZZ_EXPECT(Velkaro::Testing::StateOf(second) == saved, "a restored state saves to different bytes");
    return 0;
}
