# The install tests, registered by the top-level CMakeLists.txt with the other tests.
if(TARGET qxmlaccessor)
  # Installs the built library into a scratch prefix under the build tree and builds
  # clients against it: it needs the build complete, as ctest runs after the build.
  # A sanitizer build's client links the same runtime as the library.
  set(QXA_CLIENT_FLAGS "")
  if(QXA_SANITIZE)
    set(QXA_CLIENT_FLAGS "-fsanitize=${QXA_SANITIZE} -fno-omit-frame-pointer")
    # With clang, and the C++ part of UndefinedBehaviorSanitizer (CMakeLists.txt).
    if(CMAKE_C_COMPILER_ID STREQUAL "Clang" AND QXA_SANITIZE MATCHES "undefined")
      string(APPEND QXA_CLIENT_FLAGS " -fsanitize-link-c++-runtime -lstdc++")
    endif()
  endif()
  # It also runs the examples against the installed test server. It follows the
  # examples' recipe, and reads from the CMake file API which targets that recipe builds.
  file(WRITE ${PROJECT_BINARY_DIR}/.cmake/api/v1/query/codemodel-v2 "")
  add_test(NAME install COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
           -DWORK_DIR=${PROJECT_BINARY_DIR}/install_test -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/tests/install
           -DEXAMPLES_DIR=${PROJECT_SOURCE_DIR}/examples -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
           -DINCLUDEDIR=${CMAKE_INSTALL_INCLUDEDIR} -DBINDIR=${CMAKE_INSTALL_BINDIR}
           -DDATADIR=${CMAKE_INSTALL_DATADIR} -DBUILD_TYPE=${CMAKE_BUILD_TYPE} -DSTRIPPED=${QXA_INSTALL_STRIP}
           -DC_COMPILER=${CMAKE_C_COMPILER} "-DC_FLAGS=${QXA_CLIENT_FLAGS}" -DLIBRARY_VERSION=${PROJECT_VERSION}
           -DFULL_VERSION=${QXA_SYSTEM_VERSION}.${PROJECT_VERSION}
           -P ${PROJECT_SOURCE_DIR}/tests/install/InstallTest.cmake)
  set_tests_properties(install PROPERTIES TIMEOUT 240)
endif()
add_test(NAME install_as_subproject COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
         -DWORK_DIR=${PROJECT_BINARY_DIR}/subproject_test -DC_COMPILER=${CMAKE_C_COMPILER}
         -DCXX_COMPILER=${CMAKE_CXX_COMPILER} -P ${PROJECT_SOURCE_DIR}/tests/install/SubprojectTest.cmake)
set_tests_properties(install_as_subproject PROPERTIES TIMEOUT 120)
