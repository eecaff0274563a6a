# libqxmlaccessor.so: the nine exports over the rooms, which it links privately, so
# that a client sees only the public header and the shared library.
add_library(qxmlaccessor SHARED ${QXA_EXPORTS_SOURCE})
# The same name as the installed package's target, for projects that add this directory.
add_library(qxmlaccessor::qxmlaccessor ALIAS qxmlaccessor)
target_link_libraries(qxmlaccessor PRIVATE qxa_core)
# The public header includes the generated version header beside it.
target_include_directories(qxmlaccessor PUBLIC
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<BUILD_INTERFACE:${QXA_GENERATED_DIR}>)

# libqxmlaccessor.so.2.21.8 with the SONAME libqxmlaccessor.so.2: a client built today
# keeps running on every later 2.x.
set_target_properties(qxmlaccessor PROPERTIES
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR}
  PUBLIC_HEADER "${PROJECT_SOURCE_DIR}/include/qxmlaccessor.h;${QXA_GENERATED_DIR}/qxmlaccessor_version.h")

# Only the nine exports leave the library.
set(QXA_VERSION_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/qxmlaccessor.map)
target_link_options(qxmlaccessor PRIVATE -Wl,--version-script=${QXA_VERSION_SCRIPT} ${QXA_NO_UNDEFINED})
set_target_properties(qxmlaccessor PROPERTIES LINK_DEPENDS ${QXA_VERSION_SCRIPT})

# The outside crypto libraries are loaded by name from beside the library, in
# the build tree and where it is installed.
set_target_properties(qxmlaccessor PROPERTIES BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
# They are built with it: a build of the library alone holds what it loads, and what
# `cmake --install` puts beside it.
foreach(crypto_library mespro sslpro)
  if(TARGET ${crypto_library})
    add_dependencies(qxmlaccessor ${crypto_library})
  endif()
endforeach()
