#pragma once

// The product's version, defined once: the plug-in factory's class info (what
// a host shows), the plug-in object's version (checked against the resources'
// "instrument_version_generated"), the presets it writes, the engine
// library's factory, the editor's footer and CMake's project version (read
// from this file) all take it from here.
//
// TAVORIN_VERSION is what a musician sees, in the host's plug-in list and in
// the editor; TAVORIN_VERSION_FULL adds the build number.
#define TAVORIN_VERSION_MAJOR 1
#define TAVORIN_VERSION_MINOR 1
#define TAVORIN_VERSION_PATCH 0
#define TAVORIN_VERSION_BUILD 1554

#define TAVORIN_VERSION_STRINGIFY_(x) #x
#define TAVORIN_VERSION_STRINGIFY(x) TAVORIN_VERSION_STRINGIFY_(x)

#define TAVORIN_VERSION                                                                                      \
    TAVORIN_VERSION_STRINGIFY(TAVORIN_VERSION_MAJOR)                                                         \
    "." TAVORIN_VERSION_STRINGIFY(TAVORIN_VERSION_MINOR) "." TAVORIN_VERSION_STRINGIFY(TAVORIN_VERSION_PATCH)
#define TAVORIN_VERSION_FULL TAVORIN_VERSION "." TAVORIN_VERSION_STRINGIFY(TAVORIN_VERSION_BUILD)
