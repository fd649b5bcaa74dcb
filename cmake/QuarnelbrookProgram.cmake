# quarnelbrook_add_program(<target> SOURCES <file>... [LIBS <library>...]
#                          [COMPONENT <component>] [TITLE <text>] [SUMMARY <text>]
#                          [HELP <text>] [KEPT <text>] [FORGET <text>] [FILES <file>...])
#
# Makes a program on the libraries for the platform they were built for:
# an executable on a terminal and in a Windows console, a folder of static
# files with its web page in a WebAssembly build. The same sources and the
# same call make every edition; the sources hold the program's main, which
# chooses the backend with
#
#   #include "console/platform_backend.h"
#   UseBackend(&PlatformBackend());
#
# The program gets PlatformBackend and links LIBS and the platform's
# library. COMPONENT installs it in that install component, where the
# platform installs programs. The rest say what the program is, for a
# platform that shows it among other things (a web page): its TITLE, a line
# of SUMMARY, the HELP that follows "Every key goes to the program, as on a
# PC: ", what it keeps between runs (KEPT, the subject of "are kept"), the
# label of the button that starts it again without what it stored (FORGET),
# and FILES served beside it.
#
# Installed with the CMake package (find_package(Quarnelbrook)), and used by
# the project's own build for its demonstration (qb_add_program), with:
#   QUARNELBROOK_PLATFORM          the platform's name (terminal, windows, browser)
#   QUARNELBROOK_PLATFORM_LIBRARY  its library's target
#   QUARNELBROOK_PLATFORM_HEADER   the header declaring its backend function
#   QUARNELBROOK_PLATFORM_BACKEND  that function
# A platform whose programs are not plain executables defines
# _quarnelbrook_platform_program(<target>), which is called with the
# program's arguments (PROGRAM_*) in scope.
include(GNUInstallDirs)

function(quarnelbrook_add_program target)
  cmake_parse_arguments(PROGRAM "" "COMPONENT;TITLE;SUMMARY;HELP;KEPT;FORGET"
    "SOURCES;LIBS;FILES" ${ARGN})
  if(NOT PROGRAM_SOURCES)
    message(FATAL_ERROR "quarnelbrook_add_program(${target}): no SOURCES")
  endif()
  if(PROGRAM_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR
      "quarnelbrook_add_program(${target}): unknown arguments ${PROGRAM_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${target} ${PROGRAM_SOURCES})

  # PlatformBackend, one file for every program of the build.
  set(source ${CMAKE_BINARY_DIR}/quarnelbrook/platform_backend.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT [[
// PlatformBackend for a program made with quarnelbrook_add_program.
#include "console/platform_backend.h"
#include "@QUARNELBROOK_PLATFORM_HEADER@"

namespace quarnelbrook {

ConsoleBackend& PlatformBackend() {
  return @QUARNELBROOK_PLATFORM_BACKEND@();
}

}   // namespace quarnelbrook
]] @ONLY)
  target_sources(${target} PRIVATE ${source})
  target_link_libraries(${target} PRIVATE ${PROGRAM_LIBS} ${QUARNELBROOK_PLATFORM_LIBRARY})

  if(COMMAND _quarnelbrook_platform_program)
    _quarnelbrook_platform_program(${target})
  elseif(PROGRAM_COMPONENT)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
      COMPONENT ${PROGRAM_COMPONENT})
  endif()
endfunction()
