include(GNUInstallDirs)

# Headers keep their folder (console/console.h) under a directory of our own,
# so the generic folder names never meet another package's.
set(QB_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/quarnelbrook)

# Each layer has an include root of its own that holds only its folder, so a
# file sees the headers of its own layer and of the layers it links, and an
# include of a layer above it fails to compile. The root holds, for each of
# the layer's headers, one line that includes it from the source tree: no
# links, which a Windows host cannot rely on, and no copies to go stale. A
# header added or removed is seen at the next build (CONFIGURE_DEPENDS).
function(qb_layer_include_root target layer)
  set(root ${PROJECT_BINARY_DIR}/include_roots/${layer})
  get_property(made GLOBAL PROPERTY qb_include_root_${layer})
  if(NOT made)
    set_property(GLOBAL PROPERTY qb_include_root_${layer} TRUE)
    set(source ${PROJECT_SOURCE_DIR}/${layer})
    # A build tree of before held a link here: written through, it would
    # change the sources.
    if(IS_SYMLINK ${root}/${layer})
      file(REMOVE ${root}/${layer})
    endif()
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*.h)
    file(GLOB_RECURSE forwarding RELATIVE ${root}/${layer} ${root}/${layer}/*)
    foreach(header IN LISTS headers)
      file(CONFIGURE OUTPUT ${root}/${layer}/${header}
        CONTENT "#include \"${source}/${header}\"\n" @ONLY)
    endforeach()
    list(REMOVE_ITEM forwarding ${headers})
    foreach(gone IN LISTS forwarding)
      file(REMOVE ${root}/${layer}/${gone})
    endforeach()
  endif()
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${root}>
    $<INSTALL_INTERFACE:${QB_INSTALL_INCLUDEDIR}>)
  # A consumer on its compiler's default standard still builds our headers.
  target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()
