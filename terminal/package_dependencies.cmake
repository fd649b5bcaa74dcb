# Installed with the CMake package: Quarnelbrook::terminal reads its
# terminal's description through ncursesw, found by pkg-config.
find_dependency(PkgConfig)
if(NOT TARGET PkgConfig::NCURSESW)
  pkg_check_modules(NCURSESW QUIET IMPORTED_TARGET ncursesw)
endif()
if(NOT TARGET PkgConfig::NCURSESW)
  set(Quarnelbrook_NOT_FOUND_MESSAGE "Quarnelbrook::terminal needs ncursesw (pkg-config ncursesw)")
endif()
