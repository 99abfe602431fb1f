# run_script.cmake - runs one host script in a fresh work folder and compares its transcript
# (standard output) and exit status with what is expected.
# -DIMSIDE=program -DSCRIPT=file -DEXPECTED=file -DDATA=folder -DWORK=folder
# SPDX-License-Identifier: Apache-2.0
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${DATA}/ DESTINATION ${WORK})

set(status 0)
file(STRINGS ${SCRIPT} status_line REGEX "^# exit [0-9]+$" LIMIT_COUNT 1)
if(status_line)
  string(REGEX REPLACE "^# exit " "" status "${status_line}")
endif()

# Started programs write their logs under the work folder.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${WORK} XDG_STATE_HOME=${WORK}/state ${IMSIDE} --script ${SCRIPT}
                WORKING_DIRECTORY ${WORK}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
# The build tree (where the host finds its programs) reads @BUILD@, the work folder @WORK@.
get_filename_component(bin ${IMSIDE} DIRECTORY)
get_filename_component(build ${bin} DIRECTORY)
string(REPLACE "${WORK}" "@WORK@" out "${out}")
string(REPLACE "${build}/" "@BUILD@/" out "${out}")
file(WRITE ${WORK}/actual.txt "${out}")
file(READ ${EXPECTED} expected)

set(problems "")
if(NOT out STREQUAL expected)
  # The differences go to the test's output as they are (blanks matter here).
  execute_process(COMMAND diff -u ${EXPECTED} ${WORK}/actual.txt)
  string(APPEND problems "the transcript differs from ${EXPECTED} (see above)\n")
endif()
if(NOT rc STREQUAL status)
  string(APPEND problems "exit status ${rc}, expected ${status}\n")
endif()
if(NOT status STREQUAL "0" AND NOT err MATCHES "${SCRIPT}:[0-9]+: ")
  string(APPEND problems "standard error does not name the script's line: ${err}\n")
endif()
if(problems)
  message(FATAL_ERROR "${problems}standard error:\n${err}")
endif()
file(REMOVE_RECURSE ${WORK})
