# JUCE is compiled once per configuration into static libraries that our
# targets link. Its sources are third-party code: no -Werror, and its headers
# are seen as system headers by our code.

set(TAVORIN_JUCE_DEFINITIONS
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_USE_CURL=0
  # The toolkit's Linux web view stays off: deleting one while its child
  # process reports a page event deadlocks the message thread (each side waits
  # for the other), which a loaded machine hits in most runs. The web view
  # shows its placeholder instead.
  JUCE_WEB_BROWSER=0
  JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
  JUCE_MODAL_LOOPS_PERMITTED=0
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_USE_LAME_AUDIO_FORMAT=0
  JUCE_USE_WINDOWS_MEDIA_FORMAT=0
  JUCE_JACK=0
  JUCE_ALSA=1
  JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# tavorin_juce_library(<name> MODULES <module>... [DEFINITIONS <def>...])
function(tavorin_juce_library name)
  cmake_parse_arguments(ARG "" "" "MODULES;DEFINITIONS" ${ARGN})
  add_library(${name} STATIC)
  set(mods)
  foreach(m IN LISTS ARG_MODULES)
    list(APPEND mods juce::${m})
  endforeach()
  target_link_libraries(${name} PRIVATE ${mods})
  target_compile_definitions(${name} PUBLIC ${TAVORIN_JUCE_DEFINITIONS} ${ARG_DEFINITIONS})
  set_target_properties(${name} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${name} PRIVATE -w)
  # Re-export what the modules need without re-adding their sources to users.
  target_include_directories(${name} SYSTEM INTERFACE
    $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${name} INTERFACE
    $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
endfunction()

# The GUI toolkit used by the plug-in's libraries. No plug-in hosting here: the
# VST3 SDK is compiled once, in platform/vst3, and hosting would compile it again.
if(TAVORIN_BUILD_GUI)
  tavorin_juce_library(tavorin_juce MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_opengl juce_audio_basics juce_audio_devices juce_audio_formats)
endif()

# Debian's JUCE decodes images with the system JPEG and PNG libraries, so
# whatever links the toolkit links those too.
if(TAVORIN_BUILD_GUI)
  pkg_check_modules(TAVORIN_LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
  pkg_check_modules(TAVORIN_LIBPNG REQUIRED IMPORTED_TARGET libpng)
  target_link_libraries(tavorin_juce INTERFACE PkgConfig::TAVORIN_LIBJPEG PkgConfig::TAVORIN_LIBPNG)
endif()
