# Cross-builds the Windows console edition with MinGW-w64 (64-bit, POSIX
# threads: the tones' worker thread is a std::thread).
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#
# The Windows ZIP package ships this file as share/quarnelbrook/mingw-w64.cmake,
# so that a program of one's own is built against the unpacked package:
#
#   cmake -S . -B build -DCMAKE_TOOLCHAIN_FILE=<unpacked>/share/quarnelbrook/mingw-w64.cmake \
#     -DCMAKE_PREFIX_PATH=<unpacked>
#
# The programs are linked statically, so uidemo.exe and the tests need no
# DLL of the compiler's beside them (Wine would not find one either).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QB_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QB_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QB_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QB_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${QB_MINGW_TRIPLE}-gcc-ar-posix)
set(CMAKE_RANLIB ${QB_MINGW_TRIPLE}-gcc-ranlib-posix)
set(CMAKE_STRIP ${QB_MINGW_TRIPLE}-strip)

# Packages are looked for only under these roots: the compiler's, each
# prefix given (CMAKE_PREFIX_PATH), and the package this file came with.
set(CMAKE_FIND_ROOT_PATH /usr/${QB_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
get_filename_component(QB_MINGW_PACKAGE_ROOT ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
if(EXISTS ${QB_MINGW_PACKAGE_ROOT}/lib/cmake/Quarnelbrook)
  list(APPEND CMAKE_FIND_ROOT_PATH ${QB_MINGW_PACKAGE_ROOT})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
