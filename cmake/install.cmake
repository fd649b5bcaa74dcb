# Installs the libraries as a product: headers, static libraries, a versioned
# CMake package with Quarnelbrook:: targets, and pkg-config files.
#
#   cmake --install build --prefix /some/prefix
#   find_package(Quarnelbrook 0.1 REQUIRED COMPONENTS datelib)
#   target_link_libraries(app PRIVATE Quarnelbrook::datelib)
#
# Each library is installed only when its target exists, so the package can
# be made while some layers are still missing. A platform's libraries are
# installed as its folder asks (qb_install_layer); qb_install_package, after
# every layer, makes the package of them all.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QB_PACKAGE Quarnelbrook)
set(QB_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/${QB_PACKAGE})
# The headers go to QB_INSTALL_INCLUDEDIR (cmake/layers.cmake).
# The package of each install component (packaging.cmake), and where the
# development package keeps its documents.
set(QB_DEB_PACKAGE_uidemo uidemo)
set(QB_DEB_PACKAGE_dev libquarnelbrook-dev)
set(QB_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${QB_DEB_PACKAGE_dev})

# Layer, then what its pkg-config file requires and what it says it is.
set(QB_PC_console_REQUIRES "")
set(QB_PC_console_DESCRIPTION "Console services over a model of the 80x25 PC colour text screen")
set(QB_PC_screenlib_REQUIRES "quarnelbrook-console = ${PROJECT_VERSION}")
set(QB_PC_screenlib_DESCRIPTION "Screen and keyboard library with typed field editors")
set(QB_PC_datelib_REQUIRES "quarnelbrook-screenlib = ${PROJECT_VERSION}")
set(QB_PC_datelib_DESCRIPTION "Date library: calendar arithmetic, date texts and the date field")
set(QB_PC_testing_REQUIRES "quarnelbrook-console = ${PROJECT_VERSION}")
set(QB_PC_testing_DESCRIPTION "Testing component: the virtual backend and the test hooks")

# qb_install_layer(<layer> DESCRIPTION <text> [REQUIRES <text>] [REQUIRES_PRIVATE <text>]
#                  [PRIVATE_HEADERS <header>...] [PACKAGE_CODE <file>]
#                  [FOLDER <folder>]):
# installs a platform's library, or a shared layer's, with the portable ones:
# as Quarnelbrook::<layer>, quarnelbrook-<layer>.pc (its description and
# pkg-config requirements) and the headers of its folder (FOLDER, where it
# is not named for it) but the private ones. PACKAGE_CODE is CMake code the package runs before it defines the
# targets, to find what the library needs (cmake/QuarnelbrookConfig.cmake.in).
function(qb_install_layer layer)
  cmake_parse_arguments(ARG "" "DESCRIPTION;REQUIRES;REQUIRES_PRIVATE;LIBS_PRIVATE;PACKAGE_CODE;FOLDER"
    "PRIVATE_HEADERS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY qb_installed_platform_layers ${layer})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${layer})
  endif()
  foreach(field DESCRIPTION REQUIRES REQUIRES_PRIVATE LIBS_PRIVATE PRIVATE_HEADERS FOLDER)
    set_property(GLOBAL PROPERTY qb_install_${layer}_${field} "${ARG_${field}}")
  endforeach()
  if(ARG_PACKAGE_CODE)
    get_filename_component(code ${ARG_PACKAGE_CODE} ABSOLUTE)
    install(FILES ${code} DESTINATION ${QB_INSTALL_CMAKEDIR}
      RENAME ${QB_PACKAGE}Dependencies-${layer}.cmake)
  endif()
endfunction()

# The pkg-config files take the prefix they are installed under, which
# `cmake --install --prefix` may change, so they are written at install time
# (pkgconfig_files.cmake). An archive's copy finds the prefix from where it
# lies, this far up from its folder.
file(RELATIVE_PATH QB_PC_RELATIVE_PREFIX /qb/${CMAKE_INSTALL_LIBDIR}/pkgconfig /qb)
string(REGEX REPLACE "/$" "" QB_PC_RELATIVE_PREFIX "${QB_PC_RELATIVE_PREFIX}")

# The headers a program of ours may include; the rest of a layer's headers
# are its own and stay in the tree.
set(QB_PRIVATE_HEADERS_console cp437.h paste_sounds.h pc_keys.h pc_palette.h
  small_window_notice.h pointer_keys.h)

# After every layer: the libraries, their headers and pkg-config files, and
# the CMake package of them all.
function(qb_install_package)
  get_property(platform_layers GLOBAL PROPERTY qb_installed_platform_layers)
  foreach(layer IN LISTS platform_layers)
    foreach(field DESCRIPTION REQUIRES REQUIRES_PRIVATE LIBS_PRIVATE PRIVATE_HEADERS FOLDER)
      get_property(value GLOBAL PROPERTY qb_install_${layer}_${field})
      set(QB_PC_${layer}_${field} "${value}")
    endforeach()
    set(QB_PRIVATE_HEADERS_${layer} ${QB_PC_${layer}_PRIVATE_HEADERS})
  endforeach()
  # What the platform adds to the testing component (qb_testing_hook) it links.
  get_property(hook_libraries GLOBAL PROPERTY qb_testing_hook_libraries)
  foreach(library IN LISTS hook_libraries)
    list(APPEND QB_PC_testing_REQUIRES_PRIVATE "quarnelbrook-${library} = ${PROJECT_VERSION}")
  endforeach()
  string(REPLACE ";" ", " QB_PC_testing_REQUIRES_PRIVATE "${QB_PC_testing_REQUIRES_PRIVATE}")

  set(QB_INSTALLED_LAYERS)
  foreach(layer console ${platform_layers} screenlib datelib testing)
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
    set(folder ${layer})
    if(QB_PC_${layer}_FOLDER)
      set(folder ${QB_PC_${layer}_FOLDER})
    endif()
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}/
      DESTINATION ${QB_INSTALL_INCLUDEDIR}/${folder}
      FILES_MATCHING PATTERN "*.h" ${excluded})

    set(QB_PC_NAME quarnelbrook-${layer})
    set(QB_PC_LIBRARY quarnelbrook_${layer})
    set(QB_PC_REQUIRES "${QB_PC_${layer}_REQUIRES}")
    set(QB_PC_REQUIRES_PRIVATE "${QB_PC_${layer}_REQUIRES_PRIVATE}")
    set(QB_PC_LIBS_PRIVATE "${QB_PC_${layer}_LIBS_PRIVATE}")
    set(QB_PC_DESCRIPTION "${QB_PC_${layer}_DESCRIPTION}")
    set(QB_PC_PREFIX "@QB_PC_PREFIX@")   # filled in at install time
    configure_file(${PROJECT_SOURCE_DIR}/cmake/quarnelbrook.pc.in
      ${PROJECT_BINARY_DIR}/pkgconfig/quarnelbrook-${layer}.pc.in @ONLY)
  endforeach()
  install(CODE "
    set(QB_PC_LAYERS \"${QB_INSTALLED_LAYERS}\")
    set(QB_PC_BUILD_DIR \"${PROJECT_BINARY_DIR}\")
    set(QB_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
    set(QB_PC_RELATIVE_PREFIX \"${QB_PC_RELATIVE_PREFIX}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/pkgconfig_files.cmake\")")

  # The renderer and key decoder a platform is built on: no headers for a
  # program and no component, but a static library linking them needs their
  # archive, so it is installed beside it and exported with it.
  if(TARGET vt)
    foreach(layer IN LISTS QB_INSTALLED_LAYERS)
      get_target_property(links ${layer} LINK_LIBRARIES)
      if("vt" IN_LIST links)
        set_target_properties(vt PROPERTIES OUTPUT_NAME quarnelbrook_vt EXPORT_NAME vt)
        install(TARGETS vt EXPORT ${QB_PACKAGE}Targets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
        break()
      endif()
    endforeach()
  endif()

  if(QB_INSTALLED_LAYERS)
    install(EXPORT ${QB_PACKAGE}Targets
      NAMESPACE ${QB_PACKAGE}::
      DESTINATION ${QB_INSTALL_CMAKEDIR})
    configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QuarnelbrookConfig.cmake.in
      ${PROJECT_BINARY_DIR}/${QB_PACKAGE}Config.cmake
      INSTALL_DESTINATION ${QB_INSTALL_CMAKEDIR})
    # Before 1.0 a minor version may change the interfaces.
    write_basic_package_version_file(${PROJECT_BINARY_DIR}/${QB_PACKAGE}ConfigVersion.cmake
      VERSION ${PROJECT_VERSION}
      COMPATIBILITY SameMinorVersion)
    install(FILES
      ${PROJECT_BINARY_DIR}/${QB_PACKAGE}Config.cmake
      ${PROJECT_BINARY_DIR}/${QB_PACKAGE}ConfigVersion.cmake
      ${PROJECT_SOURCE_DIR}/cmake/QuarnelbrookProgram.cmake
      DESTINATION ${QB_INSTALL_CMAKEDIR})
  endif()
endfunction()
