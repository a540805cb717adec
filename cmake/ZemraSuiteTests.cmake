# Script run after a test binary is linked (cmake -P): lists its test suites and writes a CTest file with one
# test a suite, "<Suite>.*", which runs the suite's tests in one process.
#   TEST_EXECUTABLE  the test binary
#   TEST_DIR         the folder the tests run in
#   TEST_LIST        the variable the CTest file sets to the tests' names
#   CTEST_FILE       the file to write
#   SKIP_CODE        the exit code of a suite whose every test was skipped
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${TEST_DIR}" TIMEOUT 60
                OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} could not list its tests (${_rc}):\n${_out}${_err}")
endif()
# A suite's line starts at the margin and ends its name with a dot; its tests' lines are indented.
string(REGEX MATCHALL "(^|\n)[^ \n#]+\\." _lines "${_out}")
set(_content "")
set(_names "")
foreach(_line IN LISTS _lines)
  string(STRIP "${_line}" _suite)
  string(REGEX REPLACE "\\.$" "" _suite "${_suite}")
  set(_name "${_suite}.*")
  string(APPEND _content
         "add_test([==[${_name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${_suite}.*]==])\n"
         "set_tests_properties([==[${_name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_DIR}]==]"
         " SKIP_RETURN_CODE ${SKIP_CODE})\n")
  string(APPEND _names " [==[${_name}]==]")
endforeach()
if(_names STREQUAL "")
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suite:\n${_out}")
endif()
string(APPEND _content "set(${TEST_LIST}${_names})\n")
file(WRITE "${CTEST_FILE}" "${_content}")
