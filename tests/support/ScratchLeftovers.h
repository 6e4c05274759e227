#pragma once

// A case cleans up the scratch folders it makes, also when it fails half-way.
// The program's own scratch folder (UseProgramScratchFolder) would hide one
// that it does not: it goes with everything in it when the program exits.
// So the folder is watched: a listener notes in which case (or in which
// suite's set-up or tear-down) each of its entries appeared, and once the
// program's exit handlers have run (the program's TempRoot and the folders a
// program keeps for all its cases are gone by then) every entry still there
// is named with its maker, one line each, and the program exits with status
// 1 after removing the folder.

#include <string>

namespace Velkaro::Testing
{

// Makes the program's scratch folder with UseProgramScratchFolder and
// registers the exit check of what is left in it, to run after every exit
// handler registered later. Call once, before any other exit handler is
// registered.
void UseWatchedProgramScratchFolder(const std::string& prefix);

// Installs the listener that notes the maker of each entry of the folder.
// Call once, after the test framework was initialised.
void WatchScratchLeftovers();

} // namespace Velkaro::Testing
