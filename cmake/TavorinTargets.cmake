# Helpers that give every target of the project the same shape.

# Warnings are errors for our own code; third-party code (JUCE, the VST3 SDK)
# is compiled in targets of its own without them.
add_library(tavorin_warnings INTERFACE)
target_compile_options(tavorin_warnings INTERFACE
  -Wall -Wextra -Werror
  $<$<COMPILE_LANGUAGE:CXX>:-Wno-missing-field-initializers>
  # g++ 12 reports std::string copies inlined at -O3 as overlapping memcpy
  # (a known false positive of its -Wrestrict); other warnings stay errors.
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_GREATER_EQUAL:$<CXX_COMPILER_VERSION>,12>>:-Wno-restrict>)

# Linking dominates incremental builds (the sanitizer test programs are large):
# take a fast linker. scripts/install-deps.sh installs lld; Debian 12's mold
# (1.10) aborts on an undefined-symbol report in the sanitizer build's plug-in
# link instead of naming the symbol, so it is only taken when asked for.
set(TAVORIN_LINKER "auto" CACHE STRING "Linker: auto (lld, else the compiler's default), mold, lld or default")
set_property(CACHE TAVORIN_LINKER PROPERTY STRINGS auto mold lld default)
include(CheckLinkerFlag)
set(_tavorin_linker "")
if(TAVORIN_LINKER STREQUAL "auto")
  foreach(candidate lld)
    check_linker_flag(CXX "-fuse-ld=${candidate}" TAVORIN_LINKER_${candidate}_WORKS)
    if(TAVORIN_LINKER_${candidate}_WORKS)
      set(_tavorin_linker ${candidate})
      break()
    endif()
  endforeach()
elseif(NOT TAVORIN_LINKER STREQUAL "default")
  check_linker_flag(CXX "-fuse-ld=${TAVORIN_LINKER}" TAVORIN_LINKER_${TAVORIN_LINKER}_WORKS)
  if(NOT TAVORIN_LINKER_${TAVORIN_LINKER}_WORKS)
    message(FATAL_ERROR "TAVORIN_LINKER=${TAVORIN_LINKER}: the compiler cannot link with it")
  endif()
  set(_tavorin_linker ${TAVORIN_LINKER})
endif()
if(_tavorin_linker)
  add_link_options("-fuse-ld=${_tavorin_linker}")
  message(STATUS "Linking with ${_tavorin_linker}")
endif()

# The shared objects the product ships (the plug-in and the engine library)
# pack their load-time relocations as one bit map per run of pointers
# (DT_RELR, read by the C library since 2.36). The plug-in's plain table,
# about 120,000 relocations of pointers in its vtables and tables, was
# 2.9 MB of the file, read whole at every load and resident while the
# plug-in stays loaded; packed it is 16 KB. lld 14 can pack them but leaves
# out the C library's version mark that the loader requires beside them, so
# these two links take GNU ld, which writes both. Off where the linker or the
# C library cannot (the check runs a program linked so), and in the
# sanitizer and coverage builds, which keep the project's linker.
set(_tavorin_packed_relocations OFF)
if(NOT (TAVORIN_SANITIZE OR TAVORIN_SANITIZE_THREAD OR TAVORIN_COVERAGE))
  include(CheckCXXSourceRuns)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=bfd -Wl,-z,pack-relative-relocs)
  check_cxx_source_runs("int main() { return 0; }" TAVORIN_PACKED_RELOCATIONS_RUN)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  set(_tavorin_packed_relocations ${TAVORIN_PACKED_RELOCATIONS_RUN})
endif()
function(tavorin_pack_relocations name)
  if(_tavorin_packed_relocations)
    target_link_options(${name} PRIVATE -fuse-ld=bfd -Wl,-z,pack-relative-relocs)
  endif()
endfunction()

# Sanitizer builds: -O1 keeps the instrumented code fast enough to test and
# much quicker to compile than -O2; line tables (-g1) are all the reports need
# for file:line stacks, at a fraction of full debug information's size.
option(TAVORIN_SANITIZE_LIGHT "Sanitizer builds at -O1 with line tables only (-g1)" ON)
if((TAVORIN_SANITIZE OR TAVORIN_SANITIZE_THREAD) AND TAVORIN_SANITIZE_LIGHT)
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  endforeach()
endif()

# Coverage builds (scripts/coverage.sh): our own code, every target that
# takes the warnings above, counts the lines, branches and functions that ran
# (gcov's --coverage; the counters are written when a process or the plug-in
# it loaded exits). Optimised like the light sanitizer builds (-O1, no debug
# information): the product runs at a usable speed, and the counters are
# placed before inlining, so an inlined function is still counted as itself.
option(TAVORIN_COVERAGE "Count which lines and functions of our own code run (gcov)" OFF)
if(TAVORIN_COVERAGE)
  if(TAVORIN_SANITIZE OR TAVORIN_SANITIZE_THREAD)
    message(FATAL_ERROR "TAVORIN_COVERAGE excludes the sanitizer builds")
  endif()
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-O1 -DNDEBUG")
  endforeach()
  # Atomic counters: the audio, loader and convolution threads run the same
  # code at once, and plain increments lose counts there (gcov then reports
  # negative branch counts).
  target_compile_options(tavorin_warnings INTERFACE --coverage -fprofile-update=atomic)
  add_link_options(--coverage)
endif()

# Unity builds: each target's sources are compiled in batches, so the headers
# and the template instances they share are compiled once per batch. Helpers
# at file scope therefore need names no other file of the target uses. The
# sanitizer builds are batched too: a batch is where they save the most.
option(TAVORIN_UNITY_BUILD "Compile the project's targets as unity batches" ON)
set(TAVORIN_UNITY_BATCH_SIZE 6 CACHE STRING "Source files per unity batch")
# g++ 12 loses the system-header status of standard headers read from a
# precompiled header, so at -O2 and -O3 its known std::string false positives
# (-Wstringop-overflow, -Warray-bounds) surface as errors in our code. The
# light sanitizer builds (-O1) and Debug builds (-O0) compile clean with one:
# they precompile, the optimised builds of g++ 12 do not.
set(_tavorin_pch_default ON)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug"
   AND NOT ((TAVORIN_SANITIZE OR TAVORIN_SANITIZE_THREAD) AND TAVORIN_SANITIZE_LIGHT))
  set(_tavorin_pch_default OFF)
endif()
option(TAVORIN_PCH "Precompile the GUI side's common headers (one header per target)" ${_tavorin_pch_default})
option(TAVORIN_TEST_PCH "Precompile the test programs' common headers where they compile at -O1 or below" ON)

# tavorin_speed_up(<target> [LIGHT] [PCH <header>...])
# Unity batches and one precompiled header for the target (C++ sources only).
function(tavorin_speed_up name)
  cmake_parse_arguments(ARG "LIGHT" "" "PCH" ${ARGN})
  if(TAVORIN_UNITY_BUILD)
    set_target_properties(${name} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE ${TAVORIN_UNITY_BATCH_SIZE})
    # g++ takes every source a batch includes for a header, and a header's
    # class with a base or member from an anonymous namespace (each test
    # fixture's TEST_F classes) for a linkage fault; in a batch it is none.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    endif()
  endif()
  # A precompiled header is built before any of the target's sources and
  # pays off only when several compiler runs share it.
  get_target_property(sources ${name} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources runs)
  if(TAVORIN_UNITY_BUILD)
    math(EXPR runs "(${runs} + ${TAVORIN_UNITY_BATCH_SIZE} - 1) / ${TAVORIN_UNITY_BATCH_SIZE}")
  endif()
  # LIGHT: the target compiles at -O1 or below, where g++ 12 reads a
  # precompiled header without the false positives above.
  set(pch_allowed ${TAVORIN_PCH})
  if(ARG_LIGHT AND TAVORIN_TEST_PCH)
    set(pch_allowed ON)
  endif()
  if(pch_allowed AND ARG_PCH AND runs GREATER_EQUAL 3)
    set(headers)
    foreach(h IN LISTS ARG_PCH)
      list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${h}>")
    endforeach()
    target_precompile_headers(${name} PRIVATE ${headers})
  endif()
endfunction()

# The GUI side's precompiled header: the toolkit's widget headers and the
# signals the declarative UI connects its widgets with, which cost most of
# every GUI file's compile time. The other targets have none: unity batches
# already share their much lighter headers.
set(TAVORIN_PCH_GUI
  <algorithm> <cmath> <functional> <map> <memory> <string> <vector>
  <juce_gui_basics/juce_gui_basics.h> <boost/signals2/signal.hpp>)
set(TAVORIN_PCH_TEST <algorithm> <cmath> <memory> <string> <vector>
  <gtest/gtest.h> <gmock/gmock.h>)
set(TAVORIN_PCH_GUI_TEST ${TAVORIN_PCH_GUI} <gtest/gtest.h> <gmock/gmock.h>)

add_library(tavorin_sanitize INTERFACE)
if(TAVORIN_SANITIZE)
  target_compile_options(tavorin_sanitize INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tavorin_sanitize INTERFACE -fsanitize=address,undefined)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  # The sanitizers' instrumentation makes g++ 12 report standard-library
  # internals (std::regex, std::function) as maybe-uninitialised.
  target_compile_options(tavorin_warnings INTERFACE -Wno-maybe-uninitialized)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TAVORIN_SANITIZE_THREAD)
  if(TAVORIN_SANITIZE)
    message(FATAL_ERROR "TAVORIN_SANITIZE and TAVORIN_SANITIZE_THREAD exclude each other")
  endif()
  # The loader threads, command rings and convolution workers under
  # ThreadSanitizer.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  target_compile_options(tavorin_warnings INTERFACE -Wno-maybe-uninitialized -Wno-tsan)
endif()

# tavorin_library(<name> DIRS <folder>... [LIBS <dep>...] [EXCLUDE_REGEX <regex>])
# A static, position-independent library made of every .cpp/.c file under the
# given folders (recursively). Folders may still be empty: the target then
# carries one generated placeholder so later work only adds sources.
# [PCH <header>...]: the library's precompiled header.
# [FLAT_DIRS <folder>...]: folders whose own files are taken, not those of
# their subfolders. [FILES <file>...]: single files, taken after the
# exclusion.
function(tavorin_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE_REGEX" "DIRS;FLAT_DIRS;FILES;LIBS;PRIVATE_LIBS;PCH" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c")
    list(APPEND sources ${found})
  endforeach()
  foreach(dir IN LISTS ARG_FLAT_DIRS)
    file(GLOB found CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c")
    list(APPEND sources ${found})
  endforeach()
  if(ARG_EXCLUDE_REGEX AND sources)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE_REGEX}")
  endif()
  foreach(file IN LISTS ARG_FILES)
    list(APPEND sources "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
  endforeach()
  if(NOT sources)
    set(placeholder "${CMAKE_CURRENT_BINARY_DIR}/${name}_placeholder.cpp")
    file(WRITE "${placeholder}" "// ${name} has no sources yet.\nnamespace { [[maybe_unused]] int placeholder = 0; }\n")
    set(sources "${placeholder}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE tavorin_warnings ${ARG_PRIVATE_LIBS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  tavorin_speed_up(${name} PCH ${ARG_PCH})
endfunction()

# Each case of a test program is its own CTest test (ctest -R picks cases by
# name), unless TAVORIN_TEST_SHARDS is above 0: then each program runs as that
# many shards, which spares the sanitizer builds' costly start-ups.
set(TAVORIN_TEST_SHARDS 0 CACHE STRING "CTest tests per test program, each a shard of its cases (0: one CTest test per case)")

# tavorin_test_suite(<name> DIR <tests folder> LIBS <dep>... [GUI] [COST <n>]
#                    [PROCESSORS <n>] [OWN <case>...])
# One GoogleTest executable per tested folder group; every case is registered
# with CTest. Suites that need an X server carry the label "gui". COST, for a
# program whose shards run long, has CTest start them before the tests
# without one when it has no timing records of its own (a fresh clone), so
# that they do not leave the run waiting at its end. OWN names cases (full
# names) that run as CTest tests of their own beside the shards, out of
# them: cases that take most of a shard's time bound in a sanitizer build.
# PROCESSORS, for a program whose every case keeps several processes busy
# (an X server and a host of its own beside it) and whose sanitizer build
# is large in memory: each of its tests counts as that many of CTest's
# parallel slots, so a run on many cores does not start all its shards at
# once and leave the machine without memory.
function(tavorin_test_suite name)
  cmake_parse_arguments(ARG "GUI" "DIR;COST;PROCESSORS" "LIBS;OWN" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(compiled ${sources})
  if(TAVORIN_SANITIZE_THREAD)
    tavorin_race_checked_sources(compiled ${sources})
  endif()
  add_executable(${name} ${compiled})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tavorin_test_support GTest::gtest GTest::gmock tavorin_test_main
    tavorin_warnings)
  # GoogleTest's EXPECT macros expand to an if/else, so an EXPECT under a
  # brace-less if trips -Wdangling-else although the code means what it says.
  target_compile_options(${name} PRIVATE -Wno-dangling-else)
  # CTest starts a test program once per case. Linked position-dependent, it
  # needs none of the load-time relocations of its data (millions in a
  # sanitizer build, whose instrumentation data is full of pointers), which
  # halves its start-up there.
  target_link_options(${name} PRIVATE -no-pie)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}"
    "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}")
  target_compile_definitions(${name} PRIVATE
    TAVORIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TAVORIN_BINARY_DIR="${PROJECT_BINARY_DIR}"
    TAVORIN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}")
  # In the light ASan+UBSan build the tests' own code is not optimised: it
  # compiles about three times faster than at -O1, the sanitizers check it
  # all the same, and the code under test (the libraries) stays at -O1.
  # ThreadSanitizer instruments every memory access, which unoptimised code
  # has many more of: there the tests that compute their references in
  # loops run several times slower, so its tests stay at -O1.
  set(light)
  if(TAVORIN_SANITIZE AND TAVORIN_SANITIZE_LIGHT)
    target_compile_options(${name} PRIVATE -O0)
    set(light LIGHT)
  endif()
  # In the optimised builds the libraries under test are compiled as they
  # ship (-O3 in Release) and the tests' own code (cases, fixtures, their
  # expectations) at -O1: it compiles in less than half the time, with a
  # precompiled header, and runs fast enough. The flag comes after the build
  # type's own, so it wins.
  if(NOT TAVORIN_SANITIZE AND NOT TAVORIN_SANITIZE_THREAD
     AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    target_compile_options(${name} PRIVATE -O1)
    set(light LIGHT)
  endif()
  set(props)
  set(pch ${TAVORIN_PCH_TEST})
  if(ARG_GUI)
    set(props LABELS gui)
    set(pch ${TAVORIN_PCH_GUI_TEST})
  endif()
  if(ARG_COST)
    list(APPEND props COST ${ARG_COST})
  endif()
  if(ARG_PROCESSORS)
    list(APPEND props PROCESSORS ${ARG_PROCESSORS})
  endif()
  tavorin_speed_up(${name} ${light} PCH ${pch})
  if(TAVORIN_TEST_SHARDS GREATER 0)
    # The program runs as TAVORIN_TEST_SHARDS CTest tests, each one shard of
    # its cases (the test framework's own sharding: every case runs in exactly
    # one shard, in its usual order), so a sanitizer build starts it a few
    # times instead of once per case. A failing shard's output names the case.
    math(EXPR last "${TAVORIN_TEST_SHARDS} - 1")
    set(shard_filter)
    if(ARG_OWN)
      list(JOIN ARG_OWN ":" own_cases)
      set(shard_filter ";GTEST_FILTER=-${own_cases}")
      foreach(own IN LISTS ARG_OWN)
        add_test(NAME ${name}.${own} COMMAND ${name} --gtest_filter=${own})
        # The whole CTest bound is the case's own (the default case bound
        # is below it, for the shards' cases).
        set_tests_properties(${name}.${own} PROPERTIES ${props} ENVIRONMENT "TAVORIN_TEST=1;TAVORIN_CASE_BOUND_S=590")
      endforeach()
    endif()
    foreach(index RANGE ${last})
      math(EXPR shown "${index} + 1")
      set(test_name "${name}.shard${shown}of${TAVORIN_TEST_SHARDS}")
      add_test(NAME ${test_name} COMMAND ${name})
      set_tests_properties(${test_name} PROPERTIES ${props}
        ENVIRONMENT "TAVORIN_TEST=1;GTEST_TOTAL_SHARDS=${TAVORIN_TEST_SHARDS};GTEST_SHARD_INDEX=${index}${shard_filter}")
    endforeach()
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      NO_PRETTY_VALUES
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${props} ENVIRONMENT "TAVORIN_TEST=1")
  endif()
  tavorin_labelled_test_files(${name} ${sources})
endfunction()

# tavorin_test_suite_names(<out> <source>): the test suite names the
# source's TEST, TEST_F, TEST_P and typed-test heads open ("TEST (Suite, ...)"
# too, in the SDK-style folders).
function(tavorin_test_suite_names out source)
  file(STRINGS "${source}" heads REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ ]*\\([ ]*[A-Za-z0-9_]+")
  set(names)
  foreach(head IN LISTS heads)
    string(REGEX REPLACE "^[A-Z_]+[ ]*\\([ ]*([A-Za-z0-9_]+).*" "\\1" name "${head}")
    list(APPEND names "${name}")
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# tavorin_race_checked_sources(<out> <source>...)
# What a test program compiles in the ThreadSanitizer build, which runs only
# the tests of its files labelled "tsan": those files, every file that opens
# no test (fixtures, helpers, parameter instantiations), and every other file
# that adds cases to a test suite a labelled file opens (its cases run under
# the labelled file's filter). A program without a labelled file keeps all
# its sources; the pass does not build it.
function(tavorin_race_checked_sources out)
  set(labelled_names)
  set(any_labelled FALSE)
  foreach(source IN LISTS ARGN)
    file(STRINGS "${source}" declared REGEX "^// ctest-labels:.*[ :]tsan([ ]|$)")
    if(declared)
      set(any_labelled TRUE)
      tavorin_test_suite_names(names "${source}")
      list(APPEND labelled_names ${names})
    endif()
  endforeach()
  if(NOT any_labelled)
    set(${out} "${ARGN}" PARENT_SCOPE)
    return()
  endif()
  set(kept)
  foreach(source IN LISTS ARGN)
    tavorin_test_suite_names(names "${source}")
    set(keep FALSE)
    if(NOT names)
      set(keep TRUE)
    endif()
    foreach(n IN LISTS names)
      if(n IN_LIST labelled_names)
        set(keep TRUE)
        break()
      endif()
    endforeach()
    if(keep)
      list(APPEND kept "${source}")
    endif()
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# tavorin_labelled_test_files(<suite> <source>...)
# A test file that runs threads declares it in a line of its own,
#     // ctest-labels: tsan
# and the ThreadSanitizer pass finds it by that line rather than by a list of
# names kept elsewhere: the suites holding such a file are collected in the
# global property TAVORIN_TSAN_SUITES (the target tavorin_tsan_tests builds
# them all), and in the ThreadSanitizer build each file gets one CTest entry
# of its labels over the test suites it defines (ctest -L tsan runs them).
function(tavorin_labelled_test_files suite)
  foreach(source IN LISTS ARGN)
    file(STRINGS "${source}" declared REGEX "^// ctest-labels:")
    if(NOT declared)
      continue()
    endif()
    list(GET declared 0 declared)
    string(REGEX REPLACE "^// ctest-labels:[ ]*" "" labels "${declared}")
    string(REGEX REPLACE "[ ]+" ";" labels "${labels}")
    if("tsan" IN_LIST labels)
      set_property(GLOBAL APPEND PROPERTY TAVORIN_TSAN_SUITES ${suite})
    endif()
    if(NOT TAVORIN_SANITIZE_THREAD)
      continue()
    endif()
    tavorin_test_suite_names(names "${source}")
    set(patterns)
    foreach(name IN LISTS names)
      # Plain and fixture tests, parameterised ones (Prefix/Suite.Case/N) and
      # typed ones (Suite/N.Case).
      list(APPEND patterns "${name}.*" "*/${name}.*" "${name}/*")
    endforeach()
    if(NOT patterns)
      message(FATAL_ERROR "${source} declares ctest-labels but defines no test")
    endif()
    list(REMOVE_DUPLICATES patterns)
    string(REPLACE ";" ":" filter "${patterns}")
    file(RELATIVE_PATH id "${PROJECT_SOURCE_DIR}/tests" "${source}")
    # A file whose cases run long under the race checker says in a line of
    # its own how many entries share them out ("// tsan-shards: 4"), so that
    # no entry nears the pass's bound on a loaded machine.
    file(STRINGS "${source}" shards_line REGEX "^// tsan-shards:[ ]*[0-9]+")
    set(shards 1)
    if(shards_line)
      list(GET shards_line 0 shards_line)
      string(REGEX REPLACE "^// tsan-shards:[ ]*([0-9]+).*" "\\1" shards "${shards_line}")
    endif()
    if(shards GREATER 1)
      math(EXPR last "${shards} - 1")
      foreach(index RANGE 0 ${last})
        math(EXPR number "${index} + 1")
        add_test(NAME "${id}/shard${number}of${shards}" COMMAND ${suite} "--gtest_filter=${filter}")
        set_tests_properties("${id}/shard${number}of${shards}" PROPERTIES LABELS "${labels}"
          ENVIRONMENT "TAVORIN_TEST=1;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
      endforeach()
      continue()
    endif()
    add_test(NAME "${id}" COMMAND ${suite} "--gtest_filter=${filter}")
    set_tests_properties("${id}" PROPERTIES LABELS "${labels}" ENVIRONMENT "TAVORIN_TEST=1")
  endforeach()
endfunction()

set(TAVORIN_BENCH_SMOKE_SHARDS 4 CACHE STRING "Tests each benchmark program's smoke run is shared out over")

# tavorin_benchmark(<name> SOURCES <file>... LIBS <dep>...)
function(tavorin_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark tavorin_bench_main tavorin_warnings)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  tavorin_speed_up(${name})
  # The Release build runs every benchmark once as a test: a smoke run that
  # catches a benchmark that crashes, never a timing. A minimum time of 0
  # runs each benchmark's loop exactly once (any longer minimum makes the
  # library call a benchmark again with ten times the iterations until it
  # is reached, and a benchmark with a heavy set-up, such as sixteen plug-in
  # instances, pays that set-up on every call). A benchmark that fixes its
  # own iterations or measuring time (the plug-in's overhead) keeps them, and
  # on a machine loaded by the sanitizer builds it takes minutes, hence the
  # bound. The longest smoke runs carry a COST (bench/CMakeLists.txt), so
  # that a run without CTest's timing records starts them first. A benchmark
  # that stops with an error (SkipWithError: what it measures could not be
  # set up) fails its smoke run, although the program still exits with 0.
  # Each program's benchmarks are shared out over TAVORIN_BENCH_SMOKE_SHARDS
  # tests (scripts/bench-smoke.sh), which run side by side: one process
  # running all of a large program's benchmarks in turn outlasted the bound
  # on a machine whose disk the other passes kept busy.
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    math(EXPR _last "${TAVORIN_BENCH_SMOKE_SHARDS} - 1")
    foreach(_share RANGE ${_last})
      set(_test "bench-smoke/${name}/${_share}")
      add_test(NAME "${_test}" COMMAND bash "${PROJECT_SOURCE_DIR}/scripts/bench-smoke.sh" $<TARGET_FILE:${name}>
                                       ${_share} ${TAVORIN_BENCH_SMOKE_SHARDS})
      set_tests_properties("${_test}" PROPERTIES LABELS "bench-smoke" TIMEOUT 360 ENVIRONMENT "TAVORIN_TEST=1"
                           FAIL_REGULAR_EXPRESSION "ERROR OCCURRED")
    endforeach()
  endif()
endfunction()
