# Shared build settings for every target of the project.
set(ZEMRA_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
# The exit code of a test process whose every test was skipped, where CTest asks for one.
set(ZEMRA_SKIPPED_EXIT 77)
add_library(zemra_options INTERFACE)
target_compile_options(zemra_options INTERFACE -Wall -Wextra -Wformat=2 -Wformat-security)
if(ZEMRA_WERROR)
  target_compile_options(zemra_options INTERFACE -Werror)
endif()
if(ZEMRA_SANITIZE)
  set(_zemra_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(zemra_options INTERFACE ${_zemra_san})
  target_link_options(zemra_options INTERFACE ${_zemra_san})
endif()
if(ZEMRA_TSAN)
  set(_zemra_tsan -fsanitize=thread -fno-omit-frame-pointer)
  target_compile_options(zemra_options INTERFACE ${_zemra_tsan})
  target_link_options(zemra_options INTERFACE ${_zemra_tsan})
endif()
# Debug sections compressed: a sanitizer build with its full debug information is several gigabytes
# otherwise, more than a small build machine has free; the symbolizers and debuggers read them as they are.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-gz=zlib ZEMRA_HAVE_GZ)
if(ZEMRA_HAVE_GZ)
  target_compile_options(zemra_options INTERFACE -gz=zlib)
  target_link_options(zemra_options INTERFACE -gz=zlib)
endif()
find_package(Threads REQUIRED)
target_link_libraries(zemra_options INTERFACE Threads::Threads)
target_include_directories(zemra_options INTERFACE ${CMAKE_SOURCE_DIR})

# Unity builds: a target's sources compiled in batches, each batch one translation unit that reads the shared
# headers once. On a small machine most of a test file's compile time is the test framework's headers. A file
# whose file-local names or macros clash with another's is kept out of the batches by the folder's list
# (SKIP_UNITY_BUILD_INCLUSION); a new clash shows as a redefinition naming both files.
option(ZEMRA_UNITY_TESTS "Compile each test binary's sources in unity batches" OFF)
option(ZEMRA_UNITY_LIBS "Compile each library's sources in unity batches" OFF)
set(ZEMRA_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch (0: one batch a target)")
# In a batch every file is an included one, and GCC then warns of each class with a member or base from an
# anonymous namespace, as it would in a header.
function(zemra_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                        UNITY_BUILD_BATCH_SIZE ${ZEMRA_UNITY_BATCH_SIZE})
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()
# zemra_unity_skip(target FILES...): sources of the target that a unity build compiles on their own.
function(zemra_unity_skip target)
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# Linked with lld where it is installed: the sanitizer builds' test binaries link in a fraction of the time.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ZEMRA_HAVE_LLD)
if(ZEMRA_HAVE_LLD)
  target_link_options(zemra_options INTERFACE -fuse-ld=lld)
endif()

# zemra_library(name SOURCES ... [LIBS ...]): one static library of a subsystem folder.
function(zemra_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC zemra_options ${ARG_LIBS})
  if(ZEMRA_UNITY_LIBS)
    zemra_unity(${name})
  endif()
endfunction()

# zemra_test(name SOURCES ... [LIBS ...] [TIME_SCALE n] [BY_SUITE [APART suite...]]): one GoogleTest binary
# registered with CTest.
# TIME_SCALE overrides the tests' usual 20x clock for binaries whose peers must answer within a
# scaled time-out (a 1 s reply window is 50 ms of real time at 20x, too little on a loaded machine).
# Each test runs in a process of its own, or with BY_SUITE each test suite: a sanitizer build's process takes a
# good part of a second to start and end (its globals, its leak check), more than most tests of a quick suite
# take together. A suite that changes what its process holds for good (a lock of the process, a library it
# loads and unloads, its working folder) is named in APART: each of its tests keeps a process of its own.
function(zemra_test name)
  cmake_parse_arguments(ARG "BY_SUITE" "TIME_SCALE" "SOURCES;LIBS;APART" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE zemra_options ${ARG_LIBS} zemra_testmain GTest::gtest GTest::gmock)
  # Test sources are fixtures and assertions: unoptimised they build in well under half the time on a
  # small machine (the sanitizers' instrumentation dominates), while the code under test keeps the
  # build's own level.
  target_compile_options(${name} PRIVATE -O0 -g1)
  # Not position-independent: a test binary holds the whole program, and as a position-independent executable
  # a third of it is relocations the loader applies at every start (seconds per binary under the sanitizers).
  target_link_options(${name} PRIVATE -no-pie)
  if(ZEMRA_UNITY_TESTS)
    zemra_unity(${name})
  endif()
  # The leak checker passes over what fontconfig and cairo keep for the life of a process (or leak parsing their
  # configuration), in the test binaries and the programs they start.
  set(_env "ZEMRA_TEST=1;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
  if(ARG_TIME_SCALE)
    list(APPEND _env "ZEMRA_TIME_SCALE=${ARG_TIME_SCALE}")
  endif()
  if(ARG_BY_SUITE)
    # A suite whose every test was skipped (no Xvfb, no sequencer) reports itself skipped by its exit code: a
    # pattern in the output would also take a suite with one test skipped and another failed for skipped.
    list(APPEND _env "ZEMRA_ALL_SKIPPED_EXIT=${ZEMRA_SKIPPED_EXIT}")
    set(_suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
    list(JOIN ARG_APART "," _apart)
    add_custom_command(TARGET ${name} POST_BUILD BYPRODUCTS ${_suites} VERBATIM
      COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${name}> -D TEST_DIR=${CMAKE_CURRENT_BINARY_DIR}
              -D TEST_LIST=${name}_TESTS -D CTEST_FILE=${_suites} -D SKIP_CODE=${ZEMRA_SKIPPED_EXIT}
              -D APART=${_apart} -P ${ZEMRA_CMAKE_DIR}/ZemraSuiteTests.cmake)
    set(_include ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake)
    file(CONFIGURE OUTPUT ${_include} @ONLY CONTENT [==[if(EXISTS "@_suites@")
  include("@_suites@")
else()
  add_test(@name@_NOT_BUILT @name@_NOT_BUILT)
endif()
]==])
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
  else()
    # gtest_discover_tests flattens a list given as a property, so only its first entry would survive:
    # the environment is set on the discovered tests by a file CTest reads after the discovered list.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_TESTS)
  endif()
  set(_envfile ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(CONFIGURE OUTPUT ${_envfile} @ONLY
       CONTENT "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[@_env@]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_envfile})
endfunction()

# zemra_bench(name SOURCES ... [LIBS ...]): one Google Benchmark binary.
function(zemra_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE zemra_options ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# The .cpp files directly in the current folder and in each of its rooms (sub-folders that are part of the
# folder's library, not libraries of their own).
function(zemra_glob_rooms out)
  set(_patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(room IN LISTS ARGN)
    if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${room})
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: no room ${room}")
    endif()
    list(APPEND _patterns ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*.cpp)
  endforeach()
  file(GLOB _src CONFIGURE_DEPENDS ${_patterns})
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# zemra_folder_library(name [ROOMS ...] [LIBS ...]): the static library of one folder, from every .cpp
# directly in it and in its rooms. Subfolders that hold a library of their own add themselves.
function(zemra_folder_library name)
  cmake_parse_arguments(ARG "" "" "ROOMS;LIBS" ${ARGN})
  zemra_glob_rooms(_src ${ARG_ROOMS})
  if(NOT _src)
    # A folder whose first sources have not landed yet still provides its library name.
    set(_src ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${_src} "")
  endif()
  zemra_library(${name} SOURCES ${_src} LIBS ${ARG_LIBS})
endfunction()

# zemra_folder_test(name [ROOMS ...] [LIBS ...] [TIME_SCALE n] [BY_SUITE [APART suite...]]): one test binary from
# every .cpp in the current test folder and its rooms.
function(zemra_folder_test name)
  cmake_parse_arguments(ARG "BY_SUITE" "TIME_SCALE" "ROOMS;LIBS;APART" ${ARGN})
  zemra_glob_rooms(_src ${ARG_ROOMS})
  if(_src)
    set(_by_suite "")
    if(ARG_BY_SUITE)
      set(_by_suite BY_SUITE APART ${ARG_APART})
    endif()
    zemra_test(${name} SOURCES ${_src} LIBS ${ARG_LIBS} TIME_SCALE "${ARG_TIME_SCALE}" ${_by_suite})
  endif()
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt.
function(zemra_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child IN LISTS _children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# zemra_use_lhasa(target): Debian's lhasa, the independent -lh5- decoder that archive tests and
# benchmarks compare against; defines ZEMRA_HAVE_LHASA where it is installed.
function(zemra_use_lhasa target)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(LHASA QUIET IMPORTED_TARGET liblhasa)
  endif()
  if(LHASA_FOUND AND TARGET PkgConfig::LHASA)
    target_link_libraries(${target} PRIVATE PkgConfig::LHASA)
    target_compile_definitions(${target} PRIVATE ZEMRA_HAVE_LHASA=1)
  endif()
endfunction()
