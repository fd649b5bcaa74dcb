# The version has one source, project(VERSION) in the top CMakeLists.txt.
# From it come the version header, the CMake package, the pkg-config files,
# the Debian packages and the manual pages. The release notes must name it
# too, so a version raised in one place and not the other stops the build.
set(QB_RELEASE_DATE 2026-12-22)   # the date the manual pages carry

foreach(notes CHANGELOG.md packaging/changelog)
  file(STRINGS ${PROJECT_SOURCE_DIR}/${notes} first_entry
       REGEX "^(## |[a-z0-9-]+ \\()[0-9]+\\.[0-9]+\\.[0-9]+" LIMIT_COUNT 1)
  string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" notes_version "${first_entry}")
  if(NOT notes_version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${notes} starts with version '${notes_version}', "
                        "the project is ${PROJECT_VERSION}: add an entry for it")
  endif()
endforeach()

set(QB_GENERATED_INCLUDEDIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/cmake/version.h.in
  ${QB_GENERATED_INCLUDEDIR}/console/version.h @ONLY)
