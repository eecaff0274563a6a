# What `cmake --install` puts under the prefix (GNU layout): the shared library and its
# links, the two public headers, qxmlaccessor.pc and the CMake package
# (find_package(qxmlaccessor), target qxmlaccessor::qxmlaccessor). The rooms are linked
# into the library and are not installed; the package asks for nothing else. When the
# test server is built, it installs beside the library as bin/qxmlaccessor-testserver
# with its sample market (share/qxmlaccessor/market.xml and the risk templates it
# names under share/qxmlaccessor/templates/), so that a client built against
# the installed library has a server to talk to (component `testserver`).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The build keeps its debug information (RelWithDebInfo, Debug); what is installed
# leaves it behind unless asked to keep it.
option(QXA_INSTALL_STRIP "Strip the debug information and local symbols from the installed programs" ON)

set(QXA_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qxmlaccessor)

install(TARGETS qxmlaccessor EXPORT qxmlaccessorTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The outside crypto libraries of our own, beside the library that loads them by name.
if(TARGET mespro)
  install(TARGETS mespro LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
if(TARGET sslpro)
  install(TARGETS sslpro LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

install(EXPORT qxmlaccessorTargets NAMESPACE qxmlaccessor:: DESTINATION ${QXA_PACKAGE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/qxmlaccessorConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/qxmlaccessorConfig.cmake INSTALL_DESTINATION ${QXA_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/qxmlaccessorConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/qxmlaccessorConfig.cmake
              ${PROJECT_BINARY_DIR}/package/qxmlaccessorConfigVersion.cmake
        DESTINATION ${QXA_PACKAGE_DIR})

# The .pc names absolute directories, and `cmake --install --prefix` may choose the
# prefix after configuring: it is written when installing.
install(CODE "
  set(QXA_PC_TEMPLATE \"${PROJECT_SOURCE_DIR}/cmake/qxmlaccessor.pc.in\")
  set(QXA_PC_WORK_DIR \"${PROJECT_BINARY_DIR}/package\")
  set(QXA_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(QXA_PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(QXA_PC_VERSION \"${PROJECT_VERSION}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/InstallPkgConfig.cmake\")
")

if(TARGET testserver)
  install(PROGRAMS $<TARGET_FILE:testserver> DESTINATION ${CMAKE_INSTALL_BINDIR}
          RENAME qxmlaccessor-testserver COMPONENT testserver)
  # The market file's format beside it, for whoever writes a market of their own.
  install(FILES ${PROJECT_SOURCE_DIR}/testserver/market.xml ${PROJECT_SOURCE_DIR}/testserver/MARKET.md
          DESTINATION ${CMAKE_INSTALL_DATADIR}/qxmlaccessor COMPONENT testserver)
  # The risk templates the sample market names, beside it as in the sources.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/testserver/templates DESTINATION ${CMAKE_INSTALL_DATADIR}/qxmlaccessor
          COMPONENT testserver FILES_MATCHING PATTERN "*.xml")
endif()

if(QXA_INSTALL_STRIP AND NOT CMAKE_STRIP)
  message(WARNING "No strip program was found (CMAKE_STRIP): the installed programs keep their debug information")
elseif(QXA_INSTALL_STRIP)
  # Each installed file, once it is in place (these run after the installs above).
  set(QXA_STRIP_LIBRARIES "${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:qxmlaccessor>")
  foreach(crypto_library mespro sslpro)
    if(TARGET ${crypto_library})
      list(APPEND QXA_STRIP_LIBRARIES "${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${crypto_library}>")
    endif()
  endforeach()
  install(CODE "
    set(QXA_STRIP_PROGRAM \"${CMAKE_STRIP}\")
    set(QXA_STRIP_FILES \"${QXA_STRIP_LIBRARIES}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/InstallStrip.cmake\")
  ")
  if(TARGET testserver)
    install(CODE "
      set(QXA_STRIP_PROGRAM \"${CMAKE_STRIP}\")
      set(QXA_STRIP_FILES \"${CMAKE_INSTALL_BINDIR}/qxmlaccessor-testserver\")
      include(\"${PROJECT_SOURCE_DIR}/cmake/InstallStrip.cmake\")
    " COMPONENT testserver)
  endif()
endif()
