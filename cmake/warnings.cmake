# The warnings our code is built with, one list for each compiler, each in
# that compiler's own terms. A compiler not named here gets none of ours
# rather than flags it may not know.
#
#   QB_WARNINGS_GCC     GCC on a POSIX host
#   QB_WARNINGS_MINGW   MinGW-w64's GCC, building for Windows
#   QB_WARNINGS_CLANG   Clang and Apple's Clang, em++ (Emscripten) too
#   QB_WARNINGS_MSVC    Microsoft's compiler
#
# With QB_WERROR on, each of them also makes its warnings errors.
set(QB_WARNINGS_GCC -Wall -Wextra)
set(QB_WARNINGS_MINGW -Wall -Wextra)
set(QB_WARNINGS_CLANG -Wall -Wextra)
set(QB_WARNINGS_MSVC /W4)
if(QB_WERROR)
  list(APPEND QB_WARNINGS_GCC -Werror)
  list(APPEND QB_WARNINGS_MINGW -Werror)
  list(APPEND QB_WARNINGS_CLANG -Werror)
  list(APPEND QB_WARNINGS_MSVC /WX)
endif()

set(qb_gcc "$<CXX_COMPILER_ID:GNU>")
set(qb_windows "$<PLATFORM_ID:Windows>")
add_compile_options(
  "$<$<AND:${qb_gcc},$<NOT:${qb_windows}>>:${QB_WARNINGS_GCC}>"
  "$<$<AND:${qb_gcc},${qb_windows}>:${QB_WARNINGS_MINGW}>"
  "$<$<CXX_COMPILER_ID:Clang,AppleClang>:${QB_WARNINGS_CLANG}>"
  "$<$<CXX_COMPILER_ID:MSVC>:${QB_WARNINGS_MSVC}>")
unset(qb_gcc)
unset(qb_windows)
