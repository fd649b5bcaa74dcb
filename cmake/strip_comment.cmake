# Run by CPack once the files are in its staging tree, before it packs them:
# the programs lose the compilers' version notes (.comment), which the C
# runtime's start files bring along, as Debian's own packages do.
file(GLOB_RECURSE programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/usr/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND objcopy --remove-section=.comment "${program}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objcopy could not take .comment out of ${program}")
  endif()
endforeach()
