# Run by cpack after it made the .deb packages (CPACK_POST_BUILD_SCRIPTS).
#
# sonvia's two programs are linked statically, so they hold code of the C and C++
# runtimes. Its control file names the source packages of those runtimes, as the
# compiler of this build found them: Static-Built-Using all of them (what Debian reads
# to know which packages to rebuild when one changes), Built-Using glibc (whose LGPL
# asks that its source stay available for a program that holds its code). CPack writes
# neither field, so the package is unpacked and packed again with dpkg-deb, the fields
# added to its control file; dpkg-deb dates the members from SOURCE_DATE_EPOCH.

# The archives a static C++ program takes the runtimes from.
set(runtime_archives libc.a libm.a libstdc++.a libgcc.a libgcc_eh.a)

find_program(sonvia_dpkg_deb dpkg-deb)
find_program(sonvia_dpkg_query dpkg-query)
if(NOT sonvia_dpkg_deb OR NOT sonvia_dpkg_query)
  message(FATAL_ERROR "dpkg-deb and dpkg-query are needed to write the fields Built-Using and Static-Built-Using")
endif()

# source_package_of ARCHIVE OUT: "source (= version)" of the package holding ARCHIVE.
function(source_package_of archive out)
  execute_process(COMMAND ${CPACK_SONVIA_CXX_COMPILER} -print-file-name=${archive}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}")
    message(FATAL_ERROR "${CPACK_SONVIA_CXX_COMPILER} finds no ${archive}, which the static programs are linked with")
  endif()
  file(REAL_PATH "${path}" path)
  execute_process(COMMAND ${sonvia_dpkg_query} -S "${path}"
                  OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  # "libc6-dev:amd64: /usr/lib/x86_64-linux-gnu/libc.a"
  string(REGEX REPLACE ": .*$" "" owner "${owner}")
  if(failed OR owner STREQUAL "")
    message(FATAL_ERROR "${path} belongs to no Debian package: the runtimes of the static programs cannot be named")
  endif()
  execute_process(COMMAND ${sonvia_dpkg_query} -W [[-f=${source:Package} (= ${source:Version})]] ${owner}
                  OUTPUT_VARIABLE source RESULT_VARIABLE failed)
  if(failed OR NOT source MATCHES "^[a-z0-9][a-z0-9+.-]+ \\(= [^)]+\\)$")
    message(FATAL_ERROR "no source package and version for ${owner}: '${source}'")
  endif()
  set(${out} "${source}" PARENT_SCOPE)
endfunction()

set(sources)
foreach(archive IN LISTS runtime_archives)
  source_package_of(${archive} source)
  list(APPEND sources "${source}")
endforeach()
list(REMOVE_DUPLICATES sources)
list(SORT sources)
list(JOIN sources ", " static_built_using)
set(built_using)
foreach(source IN LISTS sources)
  if(source MATCHES "^glibc ")
    set(built_using "${source}")
  endif()
endforeach()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "/sonvia_[^/]*\\.deb$")
    continue()
  endif()
  set(tree "${package}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND ${sonvia_dpkg_deb} --raw-extract "${package}" "${tree}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb --raw-extract ${package} failed")
  endif()
  file(READ "${tree}/DEBIAN/control" control)
  string(STRIP "${control}" control)
  if(built_using)
    string(APPEND control "\nBuilt-Using: ${built_using}")
  endif()
  string(APPEND control "\nStatic-Built-Using: ${static_built_using}\n")
  file(WRITE "${tree}/DEBIAN/control" "${control}")
  execute_process(COMMAND ${sonvia_dpkg_deb} --root-owner-group -Zxz --build "${tree}" "${package}"
                  OUTPUT_QUIET RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb --build ${package} failed")
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
