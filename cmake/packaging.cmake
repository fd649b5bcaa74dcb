# What the two Debian packages hold beside the libraries' install rules, and
# how CPack makes them:
#
#   uidemo               the program in bin/, uidemo(1)
#   libquarnelbrook-dev  headers, static libraries, the CMake package, the
#                        pkg-config files, the version header, section 3 pages,
#                        the examples, the guide and the keys (docs/guide.md,
#                        docs/keys.md), and quarnelbrook-screen-svg(1) when the
#                        tools are built
#
# Both carry the licence as share/doc/<package>/copyright and the release
# notes as share/doc/<package>/changelog.gz. A plain `cmake --install`
# installs the same files.
#
#   cmake -S . -B build-deb -DCMAKE_INSTALL_PREFIX=/usr -DQB_BUILD_TESTS=OFF
#   cmake --build build-deb && (cd build-deb && cpack -G DEB)   # into build-deb/packages/
# The package of each install component: QB_DEB_PACKAGE_<component>
# (install.cmake). What a platform adds to them its folder installs: the
# program through qb_add_program, its documents, its package's dependencies.
set(QB_MAINTAINER "Brimcott Software Services <software@brimcott.example>")

if(TARGET console)
  install(FILES ${QB_GENERATED_INCLUDEDIR}/console/version.h
    DESTINATION ${QB_INSTALL_INCLUDEDIR}/console COMPONENT dev)
endif()

# The guide and the keys, with the development files of every platform.
install(FILES ${PROJECT_SOURCE_DIR}/docs/guide.md ${PROJECT_SOURCE_DIR}/docs/keys.md
  DESTINATION ${QB_INSTALL_DOCDIR} COMPONENT dev)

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
# on every build). Each goes with the package of what it documents.
# The library's pages are of section 3qb, kept in man3 beside every other
# library's: the suffix keeps names such as Delay from clashing with
# another package's page of that name, and `man 3 Delay` still finds them.
# A platform whose hosts have no manual pages to read turns QB_MANUAL_PAGES
# off, and its build makes none.
set(QB_MAN_PAGES)
if(QB_MANUAL_PAGES)
  set(QB_MAN_PAGES uidemo.1)
  set(QB_MAN_COMPONENT_uidemo.1 uidemo)
  if(TARGET screen_svg_tool)
    list(APPEND QB_MAN_PAGES quarnelbrook-screen-svg.1)
  endif()
  file(GLOB pages_3 RELATIVE ${PROJECT_SOURCE_DIR}/man ${PROJECT_SOURCE_DIR}/man/*.3qb.in)
  list(TRANSFORM pages_3 REPLACE "\\.in$" "")
  list(APPEND QB_MAN_PAGES ${pages_3})
endif()

# A page lists in its NAME section, after its own name, the operations,
# types and constants it documents. Each of them gets a page of one .so line
# that leads to it, so that `man 3 EditInteger` finds the integer field's
# page; apropos finds them through the same NAME section.
function(qb_names_of_page page out_names)
  file(READ ${PROJECT_SOURCE_DIR}/man/${page}.in text)
  if(NOT text MATCHES "\n\\.SH NAME\n([^\n]*(\n[^.][^\n]*)*)")
    message(FATAL_ERROR "man/${page}.in has no NAME section")
  endif()
  set(paragraph "${CMAKE_MATCH_1}")
  string(FIND "${paragraph}" " \\- " dash)
  if(dash LESS 0)
    message(FATAL_ERROR "man/${page}.in: its NAME section has no \"\\- \"")
  endif()
  string(SUBSTRING "${paragraph}" 0 ${dash} names)
  string(REGEX REPLACE "[\n ,]+" ";" names "${names}")
  list(POP_FRONT names own_name)
  string(REGEX REPLACE "\\.[0-9][a-z]*$" "" title ${page})
  if(NOT own_name STREQUAL title)
    message(FATAL_ERROR "man/${page}.in: its NAME section begins with ${own_name}, not ${title}")
  endif()
  set(${out_names} ${names} PARENT_SCOPE)
endfunction()

# pages_of_<page>: the compressed page and its name pages.
set(compressed)
list(TRANSFORM QB_MAN_PAGES REPLACE "\\.[0-9][a-z]*$" "" OUTPUT_VARIABLE names_seen)
foreach(page IN LISTS QB_MAN_PAGES)
  string(REGEX REPLACE "^.*\\." "" section ${page})
  string(SUBSTRING ${section} 0 1 man_folder_of_${page})   # 3qb's pages are in man3
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.in ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
  set(sources ${PROJECT_BINARY_DIR}/man/${page})
  qb_names_of_page(${page} names)
  foreach(name IN LISTS names)
    if(name IN_LIST names_seen)
      message(FATAL_ERROR "man/${page}.in: ${name} is named by another page too")
    endif()
    list(APPEND names_seen ${name})
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/man/names/${name}.${section}
      CONTENT ".so man${man_folder_of_${page}}/${page}\n")
    list(APPEND sources ${PROJECT_BINARY_DIR}/man/names/${name}.${section})
  endforeach()
  set(pages_of_${page})
  foreach(source IN LISTS sources)
    get_filename_component(file_name ${source} NAME)
    set(output ${PROJECT_BINARY_DIR}/man/${file_name}.gz)
    add_custom_command(OUTPUT ${output}
      COMMAND gzip -9n -c ${source} > ${output}
      DEPENDS ${source}
      VERBATIM)
    list(APPEND pages_of_${page} ${output})
  endforeach()
  list(APPEND compressed ${pages_of_${page}})
endforeach()
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog
          > ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(package_files ALL DEPENDS ${compressed} ${PROJECT_BINARY_DIR}/packaging/changelog.gz)

# The screen picture command, which the testing guide recommends, comes with
# the development files.
if(TARGET screen_svg_tool)
  install(TARGETS screen_svg_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT dev)
endif()
foreach(page IN LISTS QB_MAN_PAGES)
  if(page STREQUAL uidemo.1 AND NOT TARGET uidemo)
    continue()
  endif()
  if(NOT DEFINED QB_MAN_COMPONENT_${page})
    set(QB_MAN_COMPONENT_${page} dev)
  endif()
  install(FILES ${pages_of_${page}} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${man_folder_of_${page}}
    COMPONENT ${QB_MAN_COMPONENT_${page}})
endforeach()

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
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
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
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS ON)   # for quarnelbrook-screen-svg
set(CPACK_DEBIAN_DEV_DESCRIPTION "text-mode screen, field and date libraries (development files)
The Quarnelbrook libraries draw fixed-position data entry screens on an
80x25 PC-style colour console shown in a terminal: a console library with a
terminal backend, a screen library with editors for text, integer, real and
yes/no fields, a date library with calendar arithmetic, date texts and a
masked date field, and a testing library with a virtual backend for tests.

This package holds the headers, the static libraries, a CMake package,
pkg-config files, the manual pages of section 3qb, examples, and
quarnelbrook-screen-svg, which draws a screen image as an SVG picture.")
include(CPack)
