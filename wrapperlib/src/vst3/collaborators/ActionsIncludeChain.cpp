// The actions files being read, by canonical path.
#include "wrapperlib/src/vst3/collaborators/ActionsIncludeChain.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Velkaro::WrapperLib
{

std::string ActionsIncludeChain::CanonicalOf(const std::string& path)
{
    std::error_code ignored;
    // The error_code overload does not throw: on failure it returns an empty path, and so an empty
    // string. Parts that do not exist are kept, normalised but unresolved.
    return std::filesystem::weakly_canonical(path, ignored).string();
}

bool ActionsIncludeChain::Holds(const std::string& canonical) const
{
    return std::find(mFiles.begin(), mFiles.end(), canonical) != mFiles.end();
}

} // namespace Velkaro::WrapperLib
