# Registers one CTest entry per GoogleTest suite of a test executable, so that the cases of a suite
# share one process: starting a process and the game's first start cost far more than most cases.
# The suites are listed when CTest reads the tests (a newly added suite needs no CMake run), and each
# entry runs its suite with --gtest_filter.

function(tessolin_add_gtest_suites target)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY" "" ${ARGN})
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"execute_process(COMMAND \"$<TARGET_FILE:${target}>\" --gtest_list_tests
  WORKING_DIRECTORY \"${ARG_WORKING_DIRECTORY}\"
  OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  add_test(\"${target}:LISTING_FAILED\" \"$<TARGET_FILE:${target}>\" --gtest_list_tests)
  return()
endif()
string(REPLACE \";\" \",\" listing \"\${listing}\")
string(REPLACE \"\\n\" \";\" lines \"\${listing}\")
foreach(line IN LISTS lines)
  # A suite's line starts in the first column and ends its name with a dot; cases are indented.
  if(line MATCHES \"^([^ #][^ ]*)\\\\.\")
    set(suite \"\${CMAKE_MATCH_1}\")
    add_test(\"${target}:\${suite}\" \"$<TARGET_FILE:${target}>\" \"--gtest_filter=\${suite}.*\")
    set_tests_properties(\"${target}:\${suite}\" PROPERTIES
      WORKING_DIRECTORY \"${ARG_WORKING_DIRECTORY}\")
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
