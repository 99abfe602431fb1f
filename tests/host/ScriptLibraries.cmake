# ScriptLibraries.cmake - a script that opens a location and lists a category maps no Qt, GL
# or X11 library (neither linked into imside nor loaded while it runs); a screenshot step
# loads the desktop window's module and writes its picture.
#   cmake -DIMSIDE=... -DWORK=... -P ScriptLibraries.cmake
# SPDX-License-Identifier: Apache-2.0
set(windowLibraries "libQt6|libGL|libEGL|libOpenGL|libX11|libxcb|libqscintilla")

execute_process(COMMAND ldd ${IMSIDE} OUTPUT_VARIABLE linked RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ldd ${IMSIDE} failed")
endif()
if(linked MATCHES "(${windowLibraries})[^ ]*")
  message(FATAL_ERROR "imside is linked with ${CMAKE_MATCH_0}:\n${linked}")
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/loc1)
file(WRITE ${WORK}/one.imsl "${WORK}/loc1\n")
file(WRITE ${WORK}/list.script "open ${WORK}/one.imsl\ntree select Transactions\nshow list\nclose\n")
file(WRITE ${WORK}/shot.script "open ${WORK}/one.imsl\nscreenshot ${WORK}/shot.png\nclose\n")

# LD_DEBUG=libs names every library the dynamic loader initialises, dlopen'ed ones included.
function(run_traced script)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                          LD_DEBUG=libs ${IMSIDE} --script ${script}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "imside --script ${script} ended with ${rc}:\n${out}\n${err}")
  endif()
  set(OUT "${out}" PARENT_SCOPE)
  set(LOADED "${err}" PARENT_SCOPE)
endfunction()

run_traced(${WORK}/list.script)
if(NOT OUT MATCHES "Tran Name")
  message(FATAL_ERROR "the script listed no transactions:\n${OUT}")
endif()
if(NOT LOADED MATCHES "calling init: [^\n]*zqrims.so")
  message(FATAL_ERROR "LD_DEBUG=libs shows no library being loaded (the trace is not there):\n${LOADED}")
endif()
if(LOADED MATCHES "calling init: [^\n]*(${windowLibraries})[^\n]*")
  message(FATAL_ERROR "a script without a window loaded ${CMAKE_MATCH_0}")
endif()

run_traced(${WORK}/shot.script)
if(NOT LOADED MATCHES "calling init: [^\n]*imside-desktop.so" OR NOT LOADED MATCHES "calling init: [^\n]*libQt6Widgets")
  message(FATAL_ERROR "the screenshot did not load the desktop window's module and Qt:\n${LOADED}")
endif()
file(SIZE ${WORK}/shot.png size)
if(size LESS 1000)
  message(FATAL_ERROR "the screenshot ${WORK}/shot.png holds ${size} bytes")
endif()
