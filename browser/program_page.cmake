# A program in a web page, for quarnelbrook_add_program: <name>.js and
# <name>.wasm in a folder with the page, index.html, made from the page's
# template (page/index.html.in beside this file) with the program's texts,
# and the page's scripts and style copied beside it. The build's first
# program has the folder web/, each further one web/<target>/. Included by
# the browser's CMakeLists.txt, and installed with the CMake package of a
# WebAssembly build as QuarnelbrookProgram-browser.cmake.

# The page's scripts in the order they load, before the program's, and its
# other files beside its template.
set(QB_PAGE_SCRIPTS page_hooks.js page_sound.js page_canvas.js text_layer.js page_keys.js
  touch_keys.js record_storage.js page_end.js page_pointer.js page_main.js)
set(QB_PAGE_FILES page.css ${QB_PAGE_SCRIPTS})

# A text of the page: the program's, `given`, between `before` and `after`,
# or `otherwise` where the program gives none.
function(qb_page_text variable given otherwise before after)
  if(given STREQUAL "")
    set(${variable} "${otherwise}" PARENT_SCOPE)
  else()
    set(${variable} "${before}${given}${after}" PARENT_SCOPE)
  endif()
endfunction()

function(_quarnelbrook_platform_program target)
  get_property(earlier GLOBAL PROPERTY qb_web_programs)
  set_property(GLOBAL APPEND PROPERTY qb_web_programs ${target})
  set(folder ${CMAKE_BINARY_DIR}/web)
  if(earlier)
    set(folder ${CMAKE_BINARY_DIR}/web/${target})
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${folder})
  # Debian's Emscripten runs its JavaScript tools with Debian's acorn, which
  # a Node from elsewhere does not look for.
  if(EXISTS /usr/share/nodejs/acorn)
    set_target_properties(${target} PROPERTIES
      CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
  endif()

  set(QB_PAGE_PROGRAM ${target})
  qb_page_text(QB_PAGE_TITLE "${PROGRAM_TITLE}" ${target} "" "")
  qb_page_text(QB_PAGE_SUMMARY "${PROGRAM_SUMMARY}" "" "  <p>" "</p>\n")
  qb_page_text(QB_PAGE_HELP "${PROGRAM_HELP}" "." ": " "")
  qb_page_text(QB_PAGE_KEPT "${PROGRAM_KEPT}" "" " " " are kept in this browser.")
  qb_page_text(QB_PAGE_FORGET "${PROGRAM_FORGET}" "Forget the stored files and start again" "" "")
  set(QB_PAGE_SCRIPT_TAGS "")
  foreach(script IN LISTS QB_PAGE_SCRIPTS ITEMS ${target}.js)
    string(APPEND QB_PAGE_SCRIPT_TAGS "<script src=\"${script}\"></script>\n")
  endforeach()
  set(page_dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/page)
  configure_file(${page_dir}/index.html.in ${folder}/index.html @ONLY)

  set(copies)
  foreach(file IN LISTS QB_PAGE_FILES PROGRAM_FILES)
    if(file IN_LIST QB_PAGE_FILES)
      set(source ${page_dir}/${file})
    else()
      get_filename_component(source ${file} ABSOLUTE)
    endif()
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${folder}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${folder}/${name}
      DEPENDS ${source})
    list(APPEND copies ${folder}/${name})
  endforeach()
  add_custom_target(${target}_page DEPENDS ${copies})
  add_dependencies(${target} ${target}_page)
endfunction()
