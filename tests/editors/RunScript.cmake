# Runs one host script over a fresh two-location catalog and compares its transcript with the
# expected file. The catalog holds a database CUSTDB and a printer PRT1 in location 1 and a
# printer PRT2 in location 2; the script finds its IMS Location at @DIR@/two.imsl.
# SPDX-License-Identifier: Apache-2.0
include(${CMAKE_CURRENT_LIST_DIR}/../HostScript.cmake)
host_script_dir(editors _dir)
file(MAKE_DIRECTORY ${_dir}/loc1 ${_dir}/loc2)
file(WRITE ${_dir}/two.imsl "${_dir}/loc1\n${_dir}/loc2\n")
foreach(_put
    "--location;${_dir}/loc1;database;CUSTDB;--type;H;--key-compression;Y;--data-compression;045"
    "--location;${_dir}/loc1;printer;PRT1;P2"
    "--location;${_dir}/loc2;printer;PRT2;M3")
  execute_process(COMMAND ${IMSCAT} put ${_put} RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    file(REMOVE_RECURSE ${_dir})
    message(FATAL_ERROR "imscat put failed: ${_err}")
  endif()
endforeach()
host_script_run(${_dir})
file(REMOVE_RECURSE ${_dir})
host_script_mask_times(OUT)
host_script_compare("${OUT}" "${RC}" "${ERR}")
