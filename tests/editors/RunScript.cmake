# Runs one host script over a fresh two-location catalog and compares its transcript with the
# expected file. The catalog holds a database CUSTDB and a printer PRT1 in location 1 and a
# printer PRT2 in location 2; the script finds its IMS Location at @DIR@/two.imsl.
string(RANDOM LENGTH 8 _tag)
set(_dir /tmp/imside-editors-${_tag})
file(MAKE_DIRECTORY ${_dir}/loc1 ${_dir}/loc2)
file(WRITE ${_dir}/two.imsl "${_dir}/loc1\n${_dir}/loc2\n")
set(ENV{LC_ALL} C)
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
file(READ ${SCRIPT} _text)
string(REPLACE "@DIR@" "${_dir}" _text "${_text}")
file(WRITE ${_dir}/run.script "${_text}")
execute_process(COMMAND ${IMSIDE} --script ${_dir}/run.script
                OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
file(REMOVE_RECURSE ${_dir})
string(REPLACE "${_dir}" "@DIR@" _out "${_out}")
# Generation stamps change with every run.
string(REGEX REPLACE "[0-9][0-9]/[0-9][0-9]/[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]" "@TIME@" _out "${_out}")
if(DEFINED ACTUAL)
  file(WRITE ${ACTUAL} "${_out}")
endif()
file(READ ${EXPECTED} _expected)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "imside ended with ${_rc}: ${_err}\n${_out}")
endif()
if(NOT _out STREQUAL _expected)
  message(FATAL_ERROR "transcript differs from ${EXPECTED}:\n${_out}")
endif()
