# ImsideInstall.cmake - where each shipped file goes, in the build tree and under the install prefix.
#
# The build tree and an installation have the same layout (bin/, lib/imside/, lib/imside/plugins/,
# lib/imside/imsrt/), and every shipped binary finds the shared libraries through a run path
# relative to its own file ($ORIGIN), so the build tree runs as it stands and an installation
# runs wherever it is unpacked. A new program, library or module takes one line:
#
#   imside_install(TARGET)
#
# An executable goes to bin/; a library or module to the directory of its
# LIBRARY_OUTPUT_DIRECTORY (lib/imside/plugins, lib/imside/imsrt), lib/imside/ when it has none. `make demo` and `make
# package` build the shipped targets only (target imside_product).
# SPDX-License-Identifier: Apache-2.0

include(GNUInstallDirs)
# `make install` and `make package` install what is built already (`make product`), without
# building the tests and benchmarks first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

function(imside_install target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(destination bin)
    # Its main parses its command line with the shared parser (platform/cmdline/command_line.h),
    # which answers --help and --version.
    target_link_libraries(${target} PRIVATE imscmdline)
  elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    get_target_property(output ${target} LIBRARY_OUTPUT_DIRECTORY)
    if(NOT output)
      set(output ${IMSIDE_LIB_DIR})
      set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${output})
    endif()
    file(RELATIVE_PATH destination ${CMAKE_BINARY_DIR} ${output})
  else()
    message(FATAL_ERROR "imside_install(${target}): ${type} targets are not shipped")
  endif()
  # The shared libraries of lib/imside, from wherever the file lies.
  file(RELATIVE_PATH up ${CMAKE_BINARY_DIR}/${destination} ${IMSIDE_LIB_DIR})
  if(up STREQUAL "")
    set(runpath "$ORIGIN")
  else()
    string(REGEX REPLACE "/$" "" up "${up}")
    set(runpath "$ORIGIN/${up}")
  endif()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${runpath}" BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS ${target} RUNTIME DESTINATION ${destination} LIBRARY DESTINATION ${destination})
  set_property(GLOBAL APPEND PROPERTY IMSIDE_SHIPPED_TARGETS ${target})
endfunction()

# Called once at the end of the top-level list: the programs' manual pages, the target that
# builds what is shipped, and the Debian package.
function(imside_finish_install)
  include(${CMAKE_SOURCE_DIR}/cmake/ImsideManPages.cmake)
  get_property(shipped GLOBAL PROPERTY IMSIDE_SHIPPED_TARGETS)
  get_property(extras GLOBAL PROPERTY IMSIDE_SHIPPED_EXTRAS)
  add_custom_target(imside_product)
  add_dependencies(imside_product ${shipped} ${extras})
  include(${CMAKE_SOURCE_DIR}/cmake/ImsidePackage.cmake)
  # Last of all: an installation under a prefix (/usr/local, PREFIX=DIR) brings the prefix's
  # MIME and desktop databases up to date, so that the desktop opens .imsl files in imside
  # there too. A staged one (DESTDIR, and the package, which CPack stages so) leaves them to
  # the system, whose triggers do it when the package is installed.
  install(CODE "
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
      find_program(_imside_update_mime update-mime-database)
      if(_imside_update_mime)
        execute_process(COMMAND \${_imside_update_mime} \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/mime\")
      endif()
      find_program(_imside_update_desktop update-desktop-database)
      if(_imside_update_desktop)
        execute_process(COMMAND \${_imside_update_desktop} -q \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/applications\")
      endif()
    endif()")
endfunction()
