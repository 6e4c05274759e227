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
function(tavorin_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE_REGEX" "DIRS;LIBS;PRIVATE_LIBS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c")
    list(APPEND sources ${found})
  endforeach()
  if(ARG_EXCLUDE_REGEX AND sources)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE_REGEX}")
  endif()
  if(NOT sources)
    set(placeholder "${CMAKE_CURRENT_BINARY_DIR}/${name}_placeholder.cpp")
    file(WRITE "${placeholder}" "// ${name} has no sources yet.\nnamespace { [[maybe_unused]] int placeholder = 0; }\n")
    set(sources "${placeholder}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE tavorin_warnings ${ARG_PRIVATE_LIBS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# tavorin_test_suite(<name> DIR <tests folder> LIBS <dep>... [GUI])
# One GoogleTest executable per tested folder group; every case is registered
# with CTest. Suites that need an X server carry the label "gui".
function(tavorin_test_suite name)
  cmake_parse_arguments(ARG "GUI" "DIR" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tavorin_test_support GTest::gtest GTest::gmock GTest::gtest_main tavorin_warnings)
  # GoogleTest's EXPECT macros expand to an if/else, so an EXPECT under a
  # brace-less if trips -Wdangling-else although the code means what it says.
  target_compile_options(${name} PRIVATE -Wno-dangling-else)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}"
    "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}")
  target_compile_definitions(${name} PRIVATE
    TAVORIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TAVORIN_BINARY_DIR="${PROJECT_BINARY_DIR}"
    TAVORIN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}")
  set(props)
  if(ARG_GUI)
    set(props LABELS gui)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props} ENVIRONMENT "TAVORIN_TEST=1")
endfunction()

# tavorin_benchmark(<name> SOURCES <file>... LIBS <dep>...)
function(tavorin_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main tavorin_warnings)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
endfunction()
