#pragma once
// The MIDI configuration an instance of the bundle host finds as its own at
// start (its private preference file, under the program's root): current,
// with the assignments given. Removed again at the end, with what the
// instances wrote back over it.
#include "BundleHost.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace Velkaro::PluginChecks
{

class CInstanceMidiConfig
{
public:
    // assignments: the configuration's <assignment .../> elements.
    explicit CInstanceMidiConfig(const std::string& assignments)
    {
        BundleHandle();
        mFile = std::filesystem::path(std::getenv("TAVORIN_ROOT")) /
                ".config/Velkaro/Tavorin/tmp/plugin.prefmidi.xml";
        std::filesystem::create_directories(mFile.parent_path());
        std::ofstream out(mFile, std::ios::trunc);
        out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n  <defaultmidiconfig "
               "name=\"Knobs\"/>\n"
            << "  <midiconfig name=\"Knobs\">" << assignments << "</midiconfig>\n</rootnode>\n";
    }
    ~CInstanceMidiConfig()
    {
        std::error_code ignored;
        std::filesystem::remove(mFile, ignored);
    }
    CInstanceMidiConfig(const CInstanceMidiConfig&) = delete;
    CInstanceMidiConfig& operator=(const CInstanceMidiConfig&) = delete;

private:
    std::filesystem::path mFile;
};

} // namespace Velkaro::PluginChecks
