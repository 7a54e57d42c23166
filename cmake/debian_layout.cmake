# Run by cpack on the staged files before it packs them: Debian wants the manual pages and
# the changelog compressed, the changelog in its own form, and the licence as the
# package's copyright file.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/share/doc/${CPACK_PACKAGE_NAME})

# CHANGELOG's entries, "VERSION (YYYY-MM-DD)" and then "  - " items, in Debian's form: each
# signed by the package's Maintainer on its day.
file(STRINGS ${doc}/changelog lines)
set(debian "")
set(trailer "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([0-9][^ ]*) \\(([0-9-]+)\\)$")
    execute_process(COMMAND date -u -R -d ${CMAKE_MATCH_2} OUTPUT_VARIABLE day
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(APPEND debian "${trailer}${CPACK_PACKAGE_NAME} (${CMAKE_MATCH_1}) unstable; "
           "urgency=medium\n\n")
    set(trailer "\n -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${day}\n\n")
  elseif(trailer AND line MATCHES "^  - (.*)")
    string(APPEND debian "  * ${CMAKE_MATCH_1}\n")
  elseif(trailer AND line MATCHES "^    ")
    string(APPEND debian "${line}\n")
  endif()
endforeach()
string(STRIP "${debian}${trailer}" debian)
file(WRITE ${doc}/changelog "${debian}\n")

file(GLOB pages ${root}/share/man/man*/*.[0-9])
foreach(file ${pages} ${doc}/changelog)
  execute_process(COMMAND gzip -9n ${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(COPY_FILE ${doc}/LICENSE ${doc}/copyright)

if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER MATCHES "<[^>]+@[^>]+>$")
  message(WARNING "The package's Maintainer has no address: configure with "
                  "-DNORVANE_MAINTAINER=\"NAME <ADDRESS>\" to give yours.")
endif()
