# ImsideManPages.cmake - the manual page of every shipped program, written by hand in man/
# (NAME.1), compressed and installed in share/man/man1. A shipped program without a page is
# warned about here and fails the test programs.manual_pages.
# SPDX-License-Identifier: Apache-2.0
get_property(_shipped GLOBAL PROPERTY IMSIDE_SHIPPED_TARGETS)
set(_pages)
foreach(_target IN LISTS _shipped)
  get_target_property(_type ${_target} TYPE)
  if(NOT _type STREQUAL "EXECUTABLE")
    continue()
  endif()
  set(_source ${CMAKE_SOURCE_DIR}/man/${_target}.1)
  if(NOT EXISTS ${_source})
    # The build goes on; the test programs.manual_pages fails until the page is written.
    message(WARNING "the program ${_target} is shipped without a manual page: write man/${_target}.1")
    continue()
  endif()
  set(_page ${CMAKE_BINARY_DIR}/man/${_target}.1.gz)
  add_custom_command(OUTPUT ${_page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${_source} ${_page}
    DEPENDS ${_source}
    VERBATIM)
  install(FILES ${_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  list(APPEND _pages ${_page})
endforeach()
add_custom_target(imside_manpages ALL DEPENDS ${_pages})
set_property(GLOBAL APPEND PROPERTY IMSIDE_SHIPPED_EXTRAS imside_manpages)
