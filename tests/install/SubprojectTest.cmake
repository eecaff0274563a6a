# A parent project adds the library's source directory with add_subdirectory(): it
# configures, and gets the library without the tests, benches, fuzz targets, test
# server or demo (parent/CMakeLists.txt checks).
#   cmake -DSOURCE_DIR=<project> -DWORK_DIR=<scratch> -DC_COMPILER=<cc> -DCXX_COMPILER=<c++>
#         -P SubprojectTest.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var SOURCE_DIR WORK_DIR C_COMPILER CXX_COMPILER)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install/parent -B ${WORK_DIR}
                        -DQXA_SOURCE_DIR=${SOURCE_DIR} -DCMAKE_C_COMPILER=${C_COMPILER}
                        -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the parent project does not configure (${rc}):\n${out}\n${err}")
endif()
message(STATUS "A parent project configures with the library alone")
