# Run by `cmake --install` (install(CODE) of Install.cmake): strips each installed file
# of QXA_STRIP_FILES (paths under the prefix, or absolute) with QXA_STRIP_PROGRAM. The
# dynamic symbols a client links against stay; debug information and local symbols go.
foreach(file IN LISTS QXA_STRIP_FILES)
  if(NOT IS_ABSOLUTE "${file}")
    set(file "${CMAKE_INSTALL_PREFIX}/${file}")
  endif()
  set(file "$ENV{DESTDIR}${file}")
  message(STATUS "Stripping: ${file}")
  execute_process(COMMAND "${QXA_STRIP_PROGRAM}" --strip-unneeded "${file}" RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${QXA_STRIP_PROGRAM} ${file} failed (${rc}): ${err}")
  endif()
endforeach()
