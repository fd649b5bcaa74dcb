# The platforms. A platform is a folder of the source tree holding a
# platform.cmake, which declares it:
#
#   qb_platform(<folder> BACKEND <function> [WHEN <condition>... | OTHERWISE]
#               [LIBRARY <target>] [HEADER <header>] [USES <layer>...] [TESTS <folder>...]
#               [PORTABLE_PARTS])
#
# WHEN: it applies where the condition holds (WHEN WIN32); OTHERWISE: where
# no other platform applies; neither: only when QB_PLATFORM names it.
# BACKEND is the function that gives its backend, declared in HEADER
# (<folder>/<folder>_backend.h unless given) of its library LIBRARY (the
# folder's name unless given). USES names the shared layers between console
# and the backend that it builds on, TESTS its folders under tests/
# (tests/<folder>, where there is one, unless given). PORTABLE_PARTS: its
# folder also has pure parts, which a native build for another platform
# builds and tests as well (the folder's CMakeLists.txt makes only them
# there, when QB_PLATFORM_NAME is not its own).
#
# The folder's CMakeLists.txt builds the library and says what else is made
# of it: qb_install_layer (cmake/install.cmake) for each library it installs,
# qb_testing_hook for its hooks in the testing component, its own install
# rules, and how its programs are made where they are not executables
# (qb_add_program, below).
#
# The build finds the platforms and picks one; nothing outside a platform's
# folder chooses among them.

set(QB_PLATFORM "" CACHE STRING
  "The platform to build for, a folder with a platform.cmake (empty: the one that applies)")

# For each platform found (QB_PLATFORMS): QB_PLATFORM_<name>_APPLIES,
# _OTHERWISE, _BACKEND, _LIBRARY, _HEADER, _USES and _TESTS.
function(qb_platform name)
  cmake_parse_arguments(ARG "OTHERWISE;PORTABLE_PARTS" "BACKEND;LIBRARY;HEADER" "WHEN;USES;TESTS"
    ${ARGN})
  if(NOT name STREQUAL qb_declaring)
    message(FATAL_ERROR "${qb_declaring}/platform.cmake declares the platform ${name}: "
                        "a platform is named for its folder")
  endif()
  if(NOT ARG_BACKEND)
    message(FATAL_ERROR "${qb_declaring}/platform.cmake: qb_platform names no BACKEND")
  endif()
  set(applies FALSE)
  if(ARG_WHEN)
    if(${ARG_WHEN})
      set(applies TRUE)
    endif()
  endif()
  if(NOT ARG_LIBRARY)
    set(ARG_LIBRARY ${name})
  endif()
  if(NOT ARG_HEADER)
    set(ARG_HEADER ${name}/${name}_backend.h)
  endif()
  if(NOT ARG_TESTS AND IS_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/${name})
    set(ARG_TESTS ${name})
  endif()
  set(QB_PLATFORM_${name}_APPLIES ${applies} PARENT_SCOPE)
  foreach(field OTHERWISE PORTABLE_PARTS BACKEND LIBRARY HEADER USES TESTS)
    set(QB_PLATFORM_${name}_${field} ${ARG_${field}} PARENT_SCOPE)
  endforeach()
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
    message(FATAL_ERROR "the platforms that apply here: '${found}'; choose one with -DQB_PLATFORM=")
  endif()
endif()
# The platform of this build: its name, library, backend and header, its
# test folders, and the layers under the portable ones (its shared layers,
# then its own folder).
set(QB_PLATFORM_NAME ${qb_chosen})
foreach(field BACKEND LIBRARY HEADER TESTS)
  set(QB_PLATFORM_${field} ${QB_PLATFORM_${qb_chosen}_${field}})
endforeach()
set(QB_PLATFORM_LAYERS ${QB_PLATFORM_${qb_chosen}_USES} ${qb_chosen})
# The other platforms whose pure parts this build makes and tests: a native
# build with its tests.
set(QB_PORTABLE_PARTS_OF)
if(QB_BUILD_TESTS AND NOT CMAKE_CROSSCOMPILING)
  foreach(name IN LISTS QB_PLATFORMS)
    if(QB_PLATFORM_${name}_PORTABLE_PARTS AND NOT name STREQUAL qb_chosen)
      list(APPEND QB_PORTABLE_PARTS_OF ${name})
    endif()
  endforeach()
endif()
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
# makes a program for the platform of the build: the installed helper,
# quarnelbrook_add_program (cmake/QuarnelbrookProgram.cmake), over this
# build's own targets, so the demonstration is made as an adopter's program
# is. A platform whose programs are not plain executables defines
# _quarnelbrook_platform_program in a file of its folder, included by its
# CMakeLists.txt and installed as QuarnelbrookProgram-<platform>.cmake.
set(QUARNELBROOK_PLATFORM ${QB_PLATFORM_NAME})
set(QUARNELBROOK_PLATFORM_LIBRARY ${QB_PLATFORM_LIBRARY})
set(QUARNELBROOK_PLATFORM_HEADER ${QB_PLATFORM_HEADER})
set(QUARNELBROOK_PLATFORM_BACKEND ${QB_PLATFORM_BACKEND})
include(${CMAKE_CURRENT_LIST_DIR}/QuarnelbrookProgram.cmake)

function(qb_add_program target)
  quarnelbrook_add_program(${target} ${ARGN})
endfunction()

# qb_testing_hook(SOURCES <file>... LIBS <library>...): the platform's hooks
# for tests (testing/testing.h declares them), compiled into the testing
# component with the libraries they reach.
function(qb_testing_hook)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_property(GLOBAL APPEND PROPERTY qb_testing_hook_sources ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY qb_testing_hook_libraries ${ARG_LIBS})
endfunction()
