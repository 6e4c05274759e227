# Every third-party dependency comes from Debian's packages (scripts/install-deps.sh).

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS serialization filesystem system)
find_package(ZLIB REQUIRED)
find_package(Poco REQUIRED COMPONENTS Foundation Zip)
find_package(utf8cpp REQUIRED)

pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
pkg_check_modules(RUBBERBAND REQUIRED IMPORTED_TARGET rubberband)
pkg_check_modules(LIBRESAMPLE REQUIRED IMPORTED_TARGET libresample)
# Debian's libresample.pc lists no library of its own (only -lm): add it.
find_library(LIBRESAMPLE_LIBRARY resample REQUIRED)
set_property(TARGET PkgConfig::LIBRESAMPLE APPEND PROPERTY INTERFACE_LINK_LIBRARIES "${LIBRESAMPLE_LIBRARY}")
# Its .pc file also carries the package's own optimisation flags; they must not
# leak into every target that links the DSP library.
set_property(TARGET PkgConfig::LIBRESAMPLE PROPERTY INTERFACE_COMPILE_OPTIONS "")
pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)
# The MIDI layer hands ALSA its error handler.
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)

# rapidxml is header-only.
find_path(RAPIDXML_INCLUDE_DIR rapidxml/rapidxml.hpp REQUIRED)
add_library(tavorin_rapidxml INTERFACE)
target_include_directories(tavorin_rapidxml SYSTEM INTERFACE "${RAPIDXML_INCLUDE_DIR}")

# libsndfile and SQLite are loaded at run time by path; only their headers are
# used at build time (types and constants), never their link libraries.
find_path(SNDFILE_INCLUDE_DIR sndfile.h REQUIRED)
find_path(SQLITE3_INCLUDE_DIR sqlite3.h REQUIRED)
add_library(tavorin_sndfile_headers INTERFACE)
target_include_directories(tavorin_sndfile_headers SYSTEM INTERFACE "${SNDFILE_INCLUDE_DIR}")
add_library(tavorin_sqlite_headers INTERFACE)
target_include_directories(tavorin_sqlite_headers SYSTEM INTERFACE "${SQLITE3_INCLUDE_DIR}")

# VST2 ABI (FST headers).
find_path(FST_INCLUDE_DIR fst/aeffectx.h PATH_SUFFIXES pluginterfaces REQUIRED)
add_library(tavorin_fst INTERFACE)
target_include_directories(tavorin_fst SYSTEM INTERFACE "${FST_INCLUDE_DIR}")

if(TAVORIN_BUILD_TESTS OR TAVORIN_BUILD_BENCH)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(TAVORIN_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

find_package(JUCE 7.0.5 CONFIG REQUIRED)
set(TAVORIN_VST3_SDK_DIR "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")

include(TavorinJuce)
