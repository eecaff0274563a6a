# The include check must fail on a tree that is the real one plus one include that
# goes against the table, and on one with a system header outside the platform room.
#   cmake -DSOURCE_DIR=<project> -DWORK_DIR=<scratch> -P Planted.cmake
cmake_minimum_required(VERSION 3.25)

# The tree with `text` appended to src/<file> (a file it makes when there is none).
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
expect_failure(stray_folder risk/stray/Stray.h "#pragma once")

# The rooms kept in sub-rooms: the rules hold inside a sub-room, and a file or an
# include must name its sub-room.
include(${SOURCE_DIR}/cmake/Rooms.cmake)
foreach(room ${QXA_ROOMS_IN_PARTS})
  list(GET QXA_ROOM_PARTS_${room} 0 part)
  file(GLOB sources RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/${room}/${part}/*.cpp)
  list(SORT sources)
  list(GET sources 0 source)
  string(REGEX REPLACE "\\.cpp$" ".h" header "${source}")
  string(REGEX MATCH "[^/]+$" name "${header}")
  set(flat "${room}/${name}")
  # The first room of the table this room may not use.
  foreach(other ${QXA_ROOMS})
    if(NOT other IN_LIST QXA_ROOM_REACH_${room})
      break()
    endif()
  endforeach()
  expect_failure(${room}_upward ${source} "#include \"${other}/Anything.h\"")
  expect_failure(${room}_flat_include ${source} "#include \"${flat}\"")
  expect_failure(${room}_unknown_part ${source} "#include \"${room}/elsewhere/Thing.h\"")
  expect_failure(${room}_root_file ${room}/Stray.h "#pragma once")
  expect_failure(${room}_stray_folder ${room}/${part}/deeper/Stray.h "#pragma once")
endforeach()
message(STATUS "Include check: every planted include was caught")
