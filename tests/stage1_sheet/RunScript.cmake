# Runs one host script in a fresh temporary directory holding a location (loc1, one.imsl) and
# the sample stage 1 source as "stage 1.asm"; compares the transcript, followed by the
# location's transaction catalog as imscat lists it, with the expected file.
string(RANDOM LENGTH 8 _tag)
set(_dir /tmp/imside-stage1-${_tag})
file(MAKE_DIRECTORY ${_dir}/loc1)
file(WRITE ${_dir}/one.imsl "${_dir}/loc1\n")
configure_file(${STAGE1} "${_dir}/stage 1.asm" COPYONLY)
set(ENV{IMSLOG} ${_dir}/ims.log)
set(ENV{LC_ALL} C)
file(READ ${SCRIPT} _text)
string(REPLACE "@DIR@" "${_dir}" _text "${_text}")
file(WRITE ${_dir}/run.script "${_text}")
execute_process(COMMAND ${IMSIDE} --script ${_dir}/run.script
                OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
execute_process(COMMAND ${IMSCAT} list transactions --location ${_dir}/loc1
                OUTPUT_VARIABLE _catalog ERROR_VARIABLE _catalogErr RESULT_VARIABLE _catalogRc)
file(REMOVE_RECURSE ${_dir})
set(_out "${_out}--- imscat list transactions (exit ${_catalogRc})\n${_catalog}${_catalogErr}")
string(REPLACE "${_dir}" "@DIR@" _out "${_out}")
# The catalog stamps each entry with the time it was added.
string(REGEX REPLACE "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]" "YYYY-MM-DD hh:mm:ss"
       _out "${_out}")
file(READ ${EXPECTED} _expected)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "imside ended with ${_rc}: ${_err}\n${_out}")
endif()
if(DEFINED WRITE_EXPECTED)
  file(WRITE ${EXPECTED} "${_out}")
endif()
if(NOT _out STREQUAL _expected)
  message(FATAL_ERROR "transcript differs from ${EXPECTED}:\n${_out}")
endif()
