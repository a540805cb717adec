# Script run after a test binary is linked (cmake -P): lists its test suites and writes a CTest file with one
# test a suite, "<Suite>.*", which runs the suite's tests in one process; a suite named in APART keeps a test
# and a process for each of its tests, "<Suite>.<Test>".
#   TEST_EXECUTABLE  the test binary
#   TEST_DIR         the folder the tests run in
#   TEST_LIST        the variable the CTest file sets to the tests' names
#   CTEST_FILE       the file to write
#   SKIP_CODE        the exit code of a suite whose every test was skipped
#   APART            the suites whose tests run apart (a list with "," between names)
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${TEST_DIR}" TIMEOUT 60
                OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} could not list its tests (${_rc}):\n${_out}${_err}")
endif()
string(REPLACE "," ";" _apart "${APART}")
# A suite's line starts at the margin and ends its name with a dot; its tests' lines are indented. Parameters
# and types follow a name as comments ("  # GetParam() = ..."), which may hold any character.
string(REGEX REPLACE "  #[^\n]*" "" _out "${_out}")
string(REPLACE ";" "" _out "${_out}")
string(REPLACE "\n" ";" _lines "${_out}")
set(_content "")
set(_names "")
set(_suite "")
set(_seen "")
function(_zemra_add name filter)
  string(APPEND _content
         "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
         "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_DIR}]==]"
         " SKIP_RETURN_CODE ${SKIP_CODE})\n")
  string(APPEND _names " [==[${name}]==]")
  set(_content "${_content}" PARENT_SCOPE)
  set(_names "${_names}" PARENT_SCOPE)
endfunction()
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ ]+)\\.$")
    set(_suite "${CMAKE_MATCH_1}")
    list(APPEND _seen "${_suite}")
    if(NOT _suite IN_LIST _apart)
      _zemra_add("${_suite}.*" "${_suite}.*")
    endif()
  elseif(_line MATCHES "^  ([^ ]+)$" AND _suite IN_LIST _apart)
    _zemra_add("${_suite}.${CMAKE_MATCH_1}" "${_suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()
if(_names STREQUAL "")
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suite:\n${_out}")
endif()
# A suite kept apart by a name the binary no longer has would silently join the others.
foreach(_name IN LISTS _apart)
  if(NOT _name IN_LIST _seen)
    message(FATAL_ERROR "${TEST_EXECUTABLE} has no test suite ${_name} to run apart")
  endif()
endforeach()
string(APPEND _content "set(${TEST_LIST}${_names})\n")
file(WRITE "${CTEST_FILE}" "${_content}")
