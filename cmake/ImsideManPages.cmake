# ImsideManPages.cmake - a manual page for every shipped program, made by help2man from the
# program's own --help and --version, installed in share/man/man1.
find_program(HELP2MAN help2man)
if(NOT HELP2MAN)
  message(STATUS "help2man not found: the programs are installed without manual pages")
  return()
endif()

# What each page's NAME line says the program does.
set(_summary_imside "IDE for IBM IMS application development")
set(_summary_imscat "the IMS generation catalog of a location from the command line")
set(_summary_DBDMAP "print the hierarchy chart of a generated DBD")
set(_summary_PSBVERIFY "check a generated PSB against the DBDs of its location")
set(_summary_TRACELST "print an IMS trace file as a paged listing")
set(_summary_zqimsw "start an IMS program (IMSUTIL, RTPROBE or TRACELST)")
set(_summary_zqims "start an IMS program (IMSUTIL, RTPROBE or TRACELST)")
set(_summary_IMSUTILCMD "the IMS database utility from the command line")
set(_summary_ZEROLOAD "create the empty database of a generated DBD")
set(_summary_IMSUTIL "the IMS database utility window")
set(_summary_RTPROBE "report on the IMS environment a program runs in")
set(_summary_imsrun "run an IMS program against the local databases")

# The pages are dated by the release in the change log, not by the day of the build.
file(STRINGS ${CMAKE_SOURCE_DIR}/desktop/changelog _signature REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- .*>  " "" _released "${_signature}")
execute_process(COMMAND date -d "${_released}" +%s OUTPUT_VARIABLE IMSIDE_RELEASE_EPOCH
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _dated)
if(NOT _dated EQUAL 0)
  set(IMSIDE_RELEASE_EPOCH 0)
endif()

get_property(_shipped GLOBAL PROPERTY IMSIDE_SHIPPED_TARGETS)
set(_pages)
foreach(_target IN LISTS _shipped)
  get_target_property(_type ${_target} TYPE)
  if(NOT _type STREQUAL "EXECUTABLE")
    continue()
  endif()
  set(_summary "${_summary_${_target}}")
  if(NOT _summary)
    set(_summary "a program of imside, the IDE for IBM IMS application development")
  endif()
  set(_page ${CMAKE_BINARY_DIR}/man/${_target}.1.gz)
  # The build tree's paths in a help text (the plug-in directory) read as installed.
  add_custom_command(OUTPUT ${_page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${IMSIDE_RELEASE_EPOCH}
            ${HELP2MAN} --no-info --name=${_summary} --section=1
            --output=${CMAKE_BINARY_DIR}/man/${_target}.1 $<TARGET_FILE:${_target}>
    COMMAND sed -i -e "s|${CMAKE_BINARY_DIR}/|/usr/|g" ${CMAKE_BINARY_DIR}/man/${_target}.1
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/man/${_target}.1
    DEPENDS ${_target}
    VERBATIM)
  install(FILES ${_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  list(APPEND _pages ${_page})
endforeach()
add_custom_target(imside_manpages ALL DEPENDS ${_pages})
set_property(GLOBAL APPEND PROPERTY IMSIDE_SHIPPED_EXTRAS imside_manpages)
