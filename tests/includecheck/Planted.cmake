# The include check must fail on a tree that is the real one plus one include that
# goes against the table, and on one with a system header outside the platform room.
#   cmake -DSOURCE_DIR=<project> -DWORK_DIR=<scratch> -P Planted.cmake
cmake_minimum_required(VERSION 3.25)

function(expect_failure name file text)
  set(tree ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${tree})
  file(COPY ${SOURCE_DIR}/src DESTINATION ${tree})
  file(APPEND ${tree}/src/${file} "\n${text}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${SOURCE_DIR}/cmake/CheckIncludes.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  file(REMOVE_RECURSE ${tree})
  if(result EQUAL 0)
    message(FATAL_ERROR "${name}: the check passed a tree with ${text} in src/${file}")
  endif()
  if(NOT out MATCHES "src/${file}")
    message(FATAL_ERROR "${name}: the check failed without naming src/${file}:\n${out}")
  endif()
endfunction()

expect_failure(upward common/XmlText.h "#include \"dispatcher/SrvDsp.h\"")
expect_failure(sibling risk/OptionMath.cpp "#include \"output/Anything.h\"")
expect_failure(unknown model/ConnectionData.h "#include \"elsewhere/Thing.h\"")
expect_failure(os crypto/Sha1.cpp "#include <unistd.h>")
expect_failure(os_strings common/Helpers.cpp "#include <strings.h>")
message(STATUS "Include check: every planted include was caught")
