# Installs the libraries as a product: headers, static libraries, a versioned
# CMake package with Quarnelbrook:: targets, and pkg-config files.
#
#   cmake --install build --prefix /some/prefix
#   find_package(Quarnelbrook 0.1 REQUIRED COMPONENTS datelib)
#   target_link_libraries(app PRIVATE Quarnelbrook::datelib)
#
# Each library is installed only when its target exists, so the package can
# be made while some layers are still missing.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QB_PACKAGE Quarnelbrook)
set(QB_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/${QB_PACKAGE})
# The headers go to QB_INSTALL_INCLUDEDIR (cmake/layers.cmake).

# Layer, then what its pkg-config file requires and what it says it is.
set(QB_PC_console_REQUIRES "")
set(QB_PC_console_DESCRIPTION "Console services over a model of the 80x25 PC colour text screen")
set(QB_PC_terminal_REQUIRES "quarnelbrook-console = ${PROJECT_VERSION}")
set(QB_PC_terminal_REQUIRES_PRIVATE "ncursesw")
set(QB_PC_terminal_DESCRIPTION "The console on a POSIX terminal")
set(QB_PC_windows_REQUIRES "quarnelbrook-console = ${PROJECT_VERSION}")
set(QB_PC_windows_DESCRIPTION "The console in a Windows console window")
set(QB_PC_screenlib_REQUIRES "quarnelbrook-console = ${PROJECT_VERSION}")
set(QB_PC_screenlib_DESCRIPTION "Screen and keyboard library with typed field editors")
set(QB_PC_datelib_REQUIRES "quarnelbrook-screenlib = ${PROJECT_VERSION}")
set(QB_PC_datelib_DESCRIPTION "Date library: calendar arithmetic, date texts and the date field")
set(QB_PC_testing_REQUIRES "quarnelbrook-console = ${PROJECT_VERSION}")
set(QB_PC_testing_DESCRIPTION "Testing component: the virtual backend and the test hooks")
if(TARGET terminal)   # the terminal's hook is in it
  set(QB_PC_testing_REQUIRES_PRIVATE "quarnelbrook-terminal = ${PROJECT_VERSION}")
endif()

# The pkg-config files take the prefix they are installed under, which
# `cmake --install --prefix` may change, so they are written at install time
# (pkgconfig_files.cmake). An archive's copy finds the prefix from where it
# lies, this far up from its folder.
file(RELATIVE_PATH QB_PC_RELATIVE_PREFIX /qb/${CMAKE_INSTALL_LIBDIR}/pkgconfig /qb)
string(REGEX REPLACE "/$" "" QB_PC_RELATIVE_PREFIX "${QB_PC_RELATIVE_PREFIX}")

# The headers a program of ours may include; the rest of a layer's headers
# are its own and stay in the tree.
set(QB_PRIVATE_HEADERS_console cp437.h paste_sounds.h pc_keys.h pc_palette.h
  small_window_notice.h)
set(QB_PRIVATE_HEADERS_terminal escape_wait.h key_decoder.h record_files.h
  speaker.h terminal_description.h terminal_renderer.h tty_session.h)
set(QB_PRIVATE_HEADERS_windows console_records.h console_session.h key_translation.h record_files.h
  screen_writer.h tone_player.h window_layout.h)

set(QB_INSTALLED_LAYERS)
foreach(layer console terminal windows screenlib datelib testing)
  if(NOT TARGET ${layer})
    continue()
  endif()
  list(APPEND QB_INSTALLED_LAYERS ${layer})

  set_target_properties(${layer} PROPERTIES
    OUTPUT_NAME quarnelbrook_${layer}
    EXPORT_NAME ${layer})
  add_library(${QB_PACKAGE}::${layer} ALIAS ${layer})

  install(TARGETS ${layer} EXPORT ${QB_PACKAGE}Targets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  set(excluded PATTERN internal EXCLUDE)
  foreach(header IN LISTS QB_PRIVATE_HEADERS_${layer})
    list(APPEND excluded PATTERN ${header} EXCLUDE)
  endforeach()
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${layer}/
    DESTINATION ${QB_INSTALL_INCLUDEDIR}/${layer}
    FILES_MATCHING PATTERN "*.h" ${excluded})

  set(QB_PC_NAME quarnelbrook-${layer})
  set(QB_PC_LIBRARY quarnelbrook_${layer})
  set(QB_PC_REQUIRES "${QB_PC_${layer}_REQUIRES}")
  set(QB_PC_REQUIRES_PRIVATE "${QB_PC_${layer}_REQUIRES_PRIVATE}")
  set(QB_PC_DESCRIPTION "${QB_PC_${layer}_DESCRIPTION}")
  set(QB_PC_PREFIX "@QB_PC_PREFIX@")   # filled in at install time
  configure_file(${CMAKE_CURRENT_LIST_DIR}/quarnelbrook.pc.in
    ${PROJECT_BINARY_DIR}/pkgconfig/quarnelbrook-${layer}.pc.in @ONLY)
endforeach()
install(CODE "
  set(QB_PC_LAYERS \"${QB_INSTALLED_LAYERS}\")
  set(QB_PC_BUILD_DIR \"${PROJECT_BINARY_DIR}\")
  set(QB_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(QB_PC_RELATIVE_PREFIX \"${QB_PC_RELATIVE_PREFIX}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/pkgconfig_files.cmake\")")

if(QB_INSTALLED_LAYERS)
  install(EXPORT ${QB_PACKAGE}Targets
    NAMESPACE ${QB_PACKAGE}::
    DESTINATION ${QB_INSTALL_CMAKEDIR})
  configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/QuarnelbrookConfig.cmake.in
    ${PROJECT_BINARY_DIR}/${QB_PACKAGE}Config.cmake
    INSTALL_DESTINATION ${QB_INSTALL_CMAKEDIR})
  # Before 1.0 a minor version may change the interfaces.
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/${QB_PACKAGE}ConfigVersion.cmake
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMinorVersion)
  install(FILES
    ${PROJECT_BINARY_DIR}/${QB_PACKAGE}Config.cmake
    ${PROJECT_BINARY_DIR}/${QB_PACKAGE}ConfigVersion.cmake
    DESTINATION ${QB_INSTALL_CMAKEDIR})
endif()
