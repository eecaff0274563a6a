# What `cmake --install` puts under the prefix (GNU layout): the shared library and its
# links, the two public headers, qxmlaccessor.pc and the CMake package
# (find_package(qxmlaccessor), target qxmlaccessor::qxmlaccessor). The rooms are linked
# into the library and are not installed; the package asks for nothing else.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QXA_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qxmlaccessor)

install(TARGETS qxmlaccessor EXPORT qxmlaccessorTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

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
