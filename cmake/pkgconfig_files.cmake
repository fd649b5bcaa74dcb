# Run at install time (install.cmake includes it through install(CODE)):
# writes the pkg-config files for the prefix they are installed under, so
# that their paths read plainly (-I/usr/include/quarnelbrook). An archive's
# tree, which CPack stages in a _CPack_Packages folder of its own, is
# unpacked somewhere else: its files find the prefix from where they lie.
#
# Set by the caller: QB_PC_LAYERS, QB_PC_BUILD_DIR (where the templates
# are), QB_PC_LIBDIR (the library folder under the prefix) and
# QB_PC_RELATIVE_PREFIX (the prefix seen from the pkg-config folder).
set(QB_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
if(QB_PC_PREFIX MATCHES "/_CPack_Packages/")
  set(QB_PC_PREFIX "\${pcfiledir}/${QB_PC_RELATIVE_PREFIX}")
endif()
foreach(layer IN LISTS QB_PC_LAYERS)
  configure_file(${QB_PC_BUILD_DIR}/pkgconfig/quarnelbrook-${layer}.pc.in
    ${QB_PC_BUILD_DIR}/pkgconfig/installed/quarnelbrook-${layer}.pc @ONLY)
  file(INSTALL ${QB_PC_BUILD_DIR}/pkgconfig/installed/quarnelbrook-${layer}.pc
    DESTINATION "${CMAKE_INSTALL_PREFIX}/${QB_PC_LIBDIR}/pkgconfig")
endforeach()
