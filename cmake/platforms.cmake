# The platforms. A platform is a folder of the source tree holding a
# platform.cmake, which says when the platform applies and what it builds on:
#
#   qb_platform(<folder> WHEN <condition>...)   where the condition holds (WHEN WIN32)
#   qb_platform(<folder> OTHERWISE)              where no other platform applies
#   qb_platform(<folder>)                        only when QB_PLATFORM names it
#
# with USES <layer>... for the shared layers between console and its backend
# that it builds on, and TESTS <folder>... for its test folders (tests/<folder>
# when it names none). The folder's CMakeLists.txt then builds its backend and
# says what is made of it: qb_install_layer (cmake/install.cmake) for each
# library it installs, and qb_add_program(<target> SOURCES ... LIBS ...), the
# way a program is made for it (below).
#
# The build finds the platforms and picks one; nothing outside a platform's
# folder chooses among them.

set(QB_PLATFORM "" CACHE STRING
  "The platform to build for, a folder with a platform.cmake (empty: the one that applies)")

# Every platform found, its layers and test folders: QB_PLATFORMS, and for
# each QB_PLATFORM_<name>_USES, _TESTS, _APPLIES, _OTHERWISE.
function(qb_platform name)
  cmake_parse_arguments(ARG "OTHERWISE" "" "WHEN;USES;TESTS" ${ARGN})
  if(NOT name STREQUAL qb_declaring)
    message(FATAL_ERROR "${qb_declaring}/platform.cmake declares the platform ${name}: "
                        "a platform is named for its folder")
  endif()
  set(applies FALSE)
  if(ARG_WHEN)
    if(${ARG_WHEN})
      set(applies TRUE)
    endif()
  endif()
  if(NOT ARG_TESTS AND IS_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/${name})
    set(ARG_TESTS ${name})
  endif()
  set(QB_PLATFORM_${name}_APPLIES ${applies} PARENT_SCOPE)
  set(QB_PLATFORM_${name}_OTHERWISE ${ARG_OTHERWISE} PARENT_SCOPE)
  set(QB_PLATFORM_${name}_USES ${ARG_USES} PARENT_SCOPE)
  set(QB_PLATFORM_${name}_TESTS ${ARG_TESTS} PARENT_SCOPE)
endfunction()

file(GLOB qb_declarations RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/*/platform.cmake)
set(QB_PLATFORMS)
foreach(declaration IN LISTS qb_declarations)
  get_filename_component(qb_declaring ${declaration} DIRECTORY)
  list(APPEND QB_PLATFORMS ${qb_declaring})
  include(${PROJECT_SOURCE_DIR}/${declaration})
endforeach()
unset(qb_declaring)

if(QB_PLATFORM)
  if(NOT QB_PLATFORM IN_LIST QB_PLATFORMS)
    string(REPLACE ";" ", " found "${QB_PLATFORMS}")
    message(FATAL_ERROR "QB_PLATFORM=${QB_PLATFORM}: no such platform (the platforms: ${found})")
  endif()
  set(qb_chosen ${QB_PLATFORM})
else()
  set(qb_chosen)
  set(qb_fallback)
  foreach(name IN LISTS QB_PLATFORMS)
    if(QB_PLATFORM_${name}_APPLIES)
      list(APPEND qb_chosen ${name})
    elseif(QB_PLATFORM_${name}_OTHERWISE)
      list(APPEND qb_fallback ${name})
    endif()
  endforeach()
  if(NOT qb_chosen)
    set(qb_chosen ${qb_fallback})
  endif()
  list(LENGTH qb_chosen count)
  if(NOT count EQUAL 1)
    string(REPLACE ";" ", " found "${qb_chosen}")
    message(FATAL_ERROR "the platforms that apply here: ${found}; choose one with -DQB_PLATFORM=")
  endif()
endif()
# The platform of this build, and the layers under the portable ones: its
# shared layers, then its own.
set(QB_PLATFORM_NAME ${qb_chosen})
set(QB_PLATFORM_LAYERS ${QB_PLATFORM_${qb_chosen}_USES} ${qb_chosen})
set(QB_PLATFORM_TESTS ${QB_PLATFORM_${qb_chosen}_TESTS})
unset(qb_chosen)
unset(qb_fallback)
message(STATUS "Platform: ${QB_PLATFORM_NAME}")

# Whether the folder `dir` of a family of tests, benchmarks or fuzz targets
# belongs in this build: a folder named for a platform belongs to that
# platform's build alone.
function(qb_folder_applies dir out)
  get_filename_component(name ${dir} NAME)
  if(name IN_LIST QB_PLATFORMS AND NOT name STREQUAL QB_PLATFORM_NAME)
    set(${out} FALSE PARENT_SCOPE)
  else()
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# What a platform's folder may turn off for its build: the manual pages, for
# hosts that have none to read.
set(QB_MANUAL_PAGES ON)

# qb_add_program(<target> SOURCES <file>... [LIBS <library>...] [COMPONENT <component>]
#                [TITLE <text>] [SUMMARY <text>] [HELP <text>] [KEPT <text>]
#                [FORGET <text>] [FILES <file>...])
# makes a program for the platform of the build; the platform's folder
# defines it. The sources hold the program's main, which chooses the
# backend with UseBackend(&PlatformBackend()) (console/platform_backend.h);
# the platform supplies PlatformBackend and links its backend. COMPONENT
# installs the program in that package component, where the platform
# installs programs. The rest say what the program is, for a platform that
# shows it among other things (a web page): its TITLE, a line of SUMMARY,
# the HELP that follows "Every key goes to the program, as on a PC: ", what
# it keeps between runs (KEPT, the subject of "are kept"), the label of the
# button that starts it again without what it stored (FORGET), and FILES
# served beside it. Every platform takes the same arguments through this
# macro and uses those it has a place for.
macro(qb_parse_program_arguments)
  cmake_parse_arguments(PROGRAM "" "COMPONENT;TITLE;SUMMARY;HELP;KEPT;FORGET"
    "SOURCES;LIBS;FILES" ${ARGN})
  if(NOT PROGRAM_SOURCES)
    message(FATAL_ERROR "qb_add_program: no SOURCES")
  endif()
endmacro()

# qb_testing_hook(SOURCES <file>... LIBS <library>...): the platform's hooks
# for tests (testing/testing.h declares them), compiled into the testing
# component with the libraries they reach.
function(qb_testing_hook)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_property(GLOBAL APPEND PROPERTY qb_testing_hook_sources ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY qb_testing_hook_libraries ${ARG_LIBS})
endfunction()

# qb_add_executable_program(<target> <backend> <backend source> <program arguments>...):
# qb_add_program for a platform whose programs are executables, installed
# in bin/: the program's sources with the platform's source of
# PlatformBackend, linking its backend.
function(qb_add_executable_program target backend backend_source)
  qb_parse_program_arguments(${ARGN})
  add_executable(${target} ${PROGRAM_SOURCES} ${backend_source})
  target_link_libraries(${target} PRIVATE ${PROGRAM_LIBS} ${backend})
  if(PROGRAM_COMPONENT)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
      COMPONENT ${PROGRAM_COMPONENT})
  endif()
endfunction()
