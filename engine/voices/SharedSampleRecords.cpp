#include "engine/voices/SharedSampleRecords.h"

#include "basictools/Paths.h"

namespace Velkaro::engine
{

const std::string& FactorySamplesFolder()
{
    // The library sits in "<bundle>/Contents/<architecture>/", the factory
    // samples in "<bundle>/Contents/Resources/Samples/Factory/".
    static const std::string folder = []
    {
        const std::string contents = GetParentFolder(GetParentFolder(GetDyLibFullPath()));
        return contents.empty() ? std::string() : contents + "/Resources/Samples/Factory/";
    }();
    return folder;
}

} // namespace Velkaro::engine
