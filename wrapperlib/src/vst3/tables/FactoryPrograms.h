#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{

// One factory preset as the host's program list shows it.
struct FactoryProgram
{
    std::string mName;
    std::string mPack;
    std::string mPath;

    // What the host's preset menu shows: the preset's name, then its pack.
    std::string GetTitle() const { return mName + " (" + mPack + ")"; }
};

// The factory presets under folder (<folder>/<pack>/<preset file>), packs
// and presets each in name order; hidden files and anything that is not a
// regular file are left out. An absent folder gives none.
std::vector<FactoryProgram> ListFactoryPrograms(const std::string& folder);

// The program a host's program change asks for: hosts send program p of a
// list of n as p / (n - 1); without a list the value counts MIDI's 128
// programs. Always within 0 .. max(n, 128) - 1.
std::int32_t ProgramNumberOfValue(double value, std::size_t programCount);

} // namespace Velkaro::WrapperLib
