#pragma once

#include <string>

// Start and stop of the utility library for its users (one call pair per
// plug-in instance). The first user configures the logger from "log.conf"
// found in the resource folders; the last one destroys the logger.
namespace basictools
{

// Under the start-up mutex: the first user loads "log.conf" (a miss is logged
// at warning and leaves the logger's default configuration), then the user
// count grows by one.
void Initialize();

// Under the start-up mutex: the user count drops by one. Returns true when
// the call came from the last user, whose call also destroyed the logger; a
// later log line makes a fresh, unconfigured logger. Every user's call then
// hands the allocator's freed pages back to the system (malloc_trim), so that
// closing one instance of many gives its memory back too. caller only labels
// the call. A call with no user left changes nothing and returns false.
bool Terminate(const std::string& caller = std::string());

// The number of users between Initialize and Terminate.
int GetInstanceCount();

} // namespace basictools
