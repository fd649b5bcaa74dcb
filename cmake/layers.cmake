include(GNUInstallDirs)

# Headers keep their folder (console/console.h) under a directory of our own,
# so the generic folder names never meet another package's.
set(QB_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/quarnelbrook)

# Each layer has an include root of its own that holds only its folder, so a
# file sees the headers of its own layer and of the layers it links, and an
# include of a layer above it fails to compile.
function(qb_layer_include_root target layer)
  set(root ${PROJECT_BINARY_DIR}/include_roots/${layer})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${layer})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${layer} ${root}/${layer} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${root}>
    $<INSTALL_INTERFACE:${QB_INSTALL_INCLUDEDIR}>)
  # A consumer on its compiler's default standard still builds our headers.
  target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()
