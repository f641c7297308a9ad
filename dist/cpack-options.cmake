# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE).
#
# Every time stamp in the packages (the .deb members and their files, the .zip's
# entries) is SOURCE_DATE_EPOCH: as the environment gives it, else the date of the
# last commit of the tree, else (a tree without git) the date of the newest entry of
# dist/changelog. So a package made twice of one commit is the same bytes.
#
# A .zip entry's time is local time (MS-DOS dates have no zone): the local time of UTC,
# so that the zone of the machine leaves no trace either.
set(ENV{TZ} UTC0)
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  return()
endif()
find_program(sonvia_git git)
if(sonvia_git)
  execute_process(COMMAND ${sonvia_git} -C ${CPACK_SONVIA_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE sonvia_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE sonvia_failed ERROR_QUIET)
  if(NOT sonvia_failed AND sonvia_epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${sonvia_epoch})
    return()
  endif()
endif()
# The changelog's date is RFC 5322 ("Thu, 24 Dec 2026 00:00:00 +0000"), which date(1)
# reads.
execute_process(COMMAND date -d "${CPACK_SONVIA_CHANGELOG_DATE}" +%s
                OUTPUT_VARIABLE sonvia_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE sonvia_failed ERROR_QUIET)
if(NOT sonvia_failed AND sonvia_epoch MATCHES "^[0-9]+$")
  set(ENV{SOURCE_DATE_EPOCH} ${sonvia_epoch})
else()
  message(WARNING "No SOURCE_DATE_EPOCH, no git history and no readable date in dist/changelog: "
                  "the packages carry the time they are made")
endif()
