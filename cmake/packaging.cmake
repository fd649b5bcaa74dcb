# What the two Debian packages hold beside the libraries' install rules, and
# how CPack makes them:
#
#   uidemo               the program in bin/, uidemo(1)
#   libquarnelbrook-dev  headers, static libraries, the CMake package, the
#                        pkg-config files, the version header, section 3 pages,
#                        and quarnelbrook-screen-svg(1) when the tools are built
#
# Both carry the licence as share/doc/<package>/copyright and the release
# notes as share/doc/<package>/changelog.gz. A plain `cmake --install`
# installs the same files.
#
#   cmake -S . -B build-deb -DCMAKE_INSTALL_PREFIX=/usr -DQB_BUILD_TESTS=OFF
#   cmake --build build-deb && (cd build-deb && cpack -G DEB)
# The package of each install component.
set(QB_DEB_PACKAGE_uidemo uidemo)
set(QB_DEB_PACKAGE_dev libquarnelbrook-dev)
set(QB_MAINTAINER "Brimcott Software Services <software@brimcott.example>")

if(TARGET console)
  install(FILES ${QB_GENERATED_INCLUDEDIR}/console/version.h
    DESTINATION ${QB_INSTALL_INCLUDEDIR}/console COMPONENT dev)
endif()

# The licence in Debian's machine-readable copyright format, from LICENSE:
# its copyright line, then its text indented, blank lines written as ".".
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence_lines)
set(licence_body "")
set(licence_holder "")
foreach(line IN LISTS licence_lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(licence_holder "${CMAKE_MATCH_1}")
  elseif(licence_holder AND NOT line MATCHES "^MIT License$")
    if(line STREQUAL "")
      string(APPEND licence_body " .\n")
    else()
      string(APPEND licence_body " ${line}\n")
    endif()
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" licence_body "${licence_body}")
string(REGEX REPLACE " \\.\n$" "" licence_body "${licence_body}")
if(NOT licence_holder)
  message(FATAL_ERROR "LICENSE has no \"Copyright (c)\" line")
endif()
file(WRITE ${PROJECT_BINARY_DIR}/packaging/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: ${QB_MAINTAINER}

Files: *
Copyright: ${licence_holder}
License: Expat
${licence_body}")

# The manual pages, version and date filled in, compressed as Debian keeps
# them (gzip -9n: no name or time stamp inside, so the package is the same
# on every build).
set(QB_MAN_PAGES_1 uidemo.1)
if(TARGET screen_svg_tool)
  list(APPEND QB_MAN_PAGES_1 quarnelbrook-screen-svg.1)
endif()
file(GLOB QB_MAN_PAGES_3 RELATIVE ${PROJECT_SOURCE_DIR}/man ${PROJECT_SOURCE_DIR}/man/*.3.in)
list(TRANSFORM QB_MAN_PAGES_3 REPLACE "\\.in$" "")
set(compressed)
foreach(page IN LISTS QB_MAN_PAGES_1 QB_MAN_PAGES_3)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.in ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.gz
    COMMAND gzip -9n -c ${PROJECT_BINARY_DIR}/man/${page} > ${PROJECT_BINARY_DIR}/man/${page}.gz
    DEPENDS ${PROJECT_BINARY_DIR}/man/${page}
    VERBATIM)
  list(APPEND compressed ${PROJECT_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog
          > ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(package_files ALL DEPENDS ${compressed} ${PROJECT_BINARY_DIR}/packaging/changelog.gz)

list(TRANSFORM QB_MAN_PAGES_3 PREPEND ${PROJECT_BINARY_DIR}/man/)
list(TRANSFORM QB_MAN_PAGES_3 APPEND .gz)
if(TARGET uidemo)
  install(TARGETS uidemo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT uidemo)
  install(FILES ${PROJECT_BINARY_DIR}/man/uidemo.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT uidemo)
endif()
# The screen picture command, which the testing guide recommends, comes with
# the development files.
if(TARGET screen_svg_tool)
  install(TARGETS screen_svg_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT dev)
  install(FILES ${PROJECT_BINARY_DIR}/man/quarnelbrook-screen-svg.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT dev)
endif()
install(FILES ${QB_MAN_PAGES_3} DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT dev)

foreach(component uidemo dev)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${QB_DEB_PACKAGE_${component}}
    COMPONENT ${component})
endforeach()

# CPack: one .deb for each component, named and described for Debian.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "Brimcott Software Services")
set(CPACK_PACKAGE_CONTACT "${QB_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL uidemo dev)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/strip_comment.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SOURCE ${PROJECT_NAME})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_UIDEMO_PACKAGE_NAME ${QB_DEB_PACKAGE_uidemo})
set(CPACK_DEBIAN_UIDEMO_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_UIDEMO_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_UIDEMO_DESCRIPTION "demonstration of the Quarnelbrook text-mode libraries
uidemo shows what the Quarnelbrook screen and date libraries do on an
80x25 PC-style colour console drawn in a terminal: typed fields for texts,
integers, real numbers and yes/no answers, a date calculator, and a colour
screen whose choice is kept in IO23.CFG in the current directory.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${QB_DEB_PACKAGE_dev})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libncurses-dev")
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS ON)   # for quarnelbrook-screen-svg
set(CPACK_DEBIAN_DEV_DESCRIPTION "text-mode screen, field and date libraries (development files)
The Quarnelbrook libraries draw fixed-position data entry screens on an
80x25 PC-style colour console shown in a terminal: a console library with a
terminal backend and a virtual backend for tests, a screen library with
editors for text, integer, real and yes/no fields, and a date library with
calendar arithmetic, date texts and a masked date field.

This package holds the headers, the static libraries, a CMake package,
pkg-config files, the manual pages of section 3, and
quarnelbrook-screen-svg, which draws a screen image as an SVG picture.")
include(CPack)
