# Run by `cmake --install` (see Install.cmake): writes qxmlaccessor.pc for the prefix
# being installed to and installs it into <libdir>/pkgconfig.
# In: QXA_PC_TEMPLATE, QXA_PC_WORK_DIR, QXA_PC_LIBDIR, QXA_PC_INCLUDEDIR (relative to the
# prefix or absolute), QXA_PC_VERSION; CMAKE_INSTALL_PREFIX is the install's prefix.
set(QXA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${QXA_PC_${dir}}")
    set(QXA_PC_${dir}_VALUE "${QXA_PC_${dir}}")
  else()
    set(QXA_PC_${dir}_VALUE "\${prefix}/${QXA_PC_${dir}}")
  endif()
endforeach()
configure_file("${QXA_PC_TEMPLATE}" "${QXA_PC_WORK_DIR}/qxmlaccessor.pc" @ONLY)

if(IS_ABSOLUTE "${QXA_PC_LIBDIR}")
  set(QXA_PC_DESTINATION "${QXA_PC_LIBDIR}/pkgconfig")
else()
  set(QXA_PC_DESTINATION "${CMAKE_INSTALL_PREFIX}/${QXA_PC_LIBDIR}/pkgconfig")
endif()
# file(INSTALL) adds DESTDIR and records the file in the install manifest.
file(INSTALL DESTINATION "${QXA_PC_DESTINATION}" TYPE FILE FILES "${QXA_PC_WORK_DIR}/qxmlaccessor.pc")
