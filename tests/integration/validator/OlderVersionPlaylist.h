#pragma once

// The playlist file an older version of the instrument leaves in the user's
// data folder, as host cases prepare it before an instance's first start.

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Velkaro::PluginChecks
{

// One playlist, "Opening", of two presets of the user's preset folder
// ("Warm Pad", "Square Bass", copied from the factory library): the first
// start makes it the playlist of the project then open.
inline void LeaveAnOlderVersionsPlaylist()
{
    namespace fs = std::filesystem;
    const fs::path data = fs::path(std::getenv("TAVORIN_ROOT")) / ".local/share/Velkaro/Tavorin";
    const fs::path factory =
        fs::path(TAVORIN_PRODUCT_BUNDLE_PATH) / "Contents/Resources/Presets/Tavorin/Factory";
    const fs::path mine = data / "preset/Mine";
    fs::create_directories(mine);
    for (const char* preset : {"Pads/Warm Pad", "Basses/Square Bass"})
        fs::copy_file(factory / preset, mine / fs::path(preset).filename(),
                      fs::copy_options::overwrite_existing);
    fs::create_directories(data / "User");
    std::ofstream(data / "User/plugin.playlist.xml", std::ios::trunc)
        << R"xml(<?xml version="1.0" encoding="utf-8"?>
<rootnode>
  <playlist idx="0" name="Opening">
    <item idx="0" path="/Mine/Warm Pad"/>
    <item idx="1" path="/Mine/Square Bass"/>
  </playlist>
</rootnode>
)xml";
}

} // namespace Velkaro::PluginChecks
