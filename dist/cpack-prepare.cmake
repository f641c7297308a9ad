# Run by cpack on the staged files before it packs them (CPACK_PRE_BUILD_SCRIPTS).
#
# Programs and static libraries are stripped as Debian's dh_strip strips them: the
# programs of their symbols and debug information, the libraries of their debug
# information (which was most of the 9.8 MB of sonvia-dev), both of the compiler's
# .comment and of .note. The debug information is left out of the packages; the
# build folder keeps the unstripped programs. Then every file and folder gets the
# time stamp SOURCE_DATE_EPOCH (cpack-options.cmake), for the archive formats that take
# time stamps from the files.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT staged)

set(programs)
set(libraries)
foreach(path IN LISTS staged)
  if(IS_SYMLINK "${path}" OR IS_DIRECTORY "${path}")
    continue()
  endif()
  if(path MATCHES "\\.a$")
    list(APPEND libraries "${path}")
  elseif(path MATCHES "\\.exe$" OR path MATCHES "/bin/[^/]+$")
    list(APPEND programs "${path}")
  endif()
endforeach()

set(common --remove-section=.comment --remove-section=.note)
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_SONVIA_STRIP} ${common} --strip-unneeded "${program}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip failed on ${program}")
  endif()
endforeach()
foreach(library IN LISTS libraries)
  execute_process(COMMAND ${CPACK_SONVIA_STRIP} ${common} --strip-debug --enable-deterministic-archives
                          "${library}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip failed on ${library}")
  endif()
endforeach()

find_program(sonvia_touch touch)
if(sonvia_touch AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  execute_process(COMMAND ${sonvia_touch} -h -d @$ENV{SOURCE_DATE_EPOCH} -- ${staged} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "touch failed on the staged files")
  endif()
endif()
