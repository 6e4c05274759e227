#pragma once

#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{

// The actions files being read, outermost first, by canonical path, so an
// include cycle is refused instead of recursing for ever. Message thread.
class ActionsIncludeChain
{
public:
    // The path as the chain keeps it (as far as it exists, resolved).
    static std::string CanonicalOf(const std::string& path);

    // path is the outermost file; the files read before are forgotten.
    void Start(const std::string& path) { mFiles.assign(1, CanonicalOf(path)); }
    void Clear() { mFiles.clear(); }
    // canonical is being read already: including it again would recurse.
    bool Holds(const std::string& canonical) const;
    void Enter(const std::string& canonical) { mFiles.push_back(canonical); }
    void Leave() { mFiles.pop_back(); }

private:
    std::vector<std::string> mFiles;
};

} // namespace Velkaro::WrapperLib
