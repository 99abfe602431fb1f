# Runs one host script in a fresh temporary directory holding a location (loc1, one.imsl; and
# "loc1 " with a trailing blank, blank.imsl) and
# the sample stage 1 source as "stage 1.asm"; compares the transcript, followed by the
# location's transaction catalog as imscat lists it, with the expected file.
# SPDX-License-Identifier: Apache-2.0
include(${CMAKE_CURRENT_LIST_DIR}/../HostScript.cmake)
host_script_dir(stage1 _dir)
file(MAKE_DIRECTORY ${_dir}/loc1)
file(WRITE ${_dir}/one.imsl "${_dir}/loc1\n")
# A location whose line ends in a blank: the directory "loc1 " beside "loc1".
file(MAKE_DIRECTORY "${_dir}/loc1 ")
file(WRITE ${_dir}/blank.imsl "${_dir}/loc1 \n")
configure_file(${STAGE1} "${_dir}/stage 1.asm" COPYONLY)
set(ENV{IMSLOG} ${_dir}/ims.log)
host_script_run(${_dir})
execute_process(COMMAND ${IMSCAT} list transactions --location ${_dir}/loc1
                OUTPUT_VARIABLE _catalog ERROR_VARIABLE _catalogErr RESULT_VARIABLE _catalogRc)
file(REMOVE_RECURSE ${_dir})
string(REPLACE "${_dir}" "@DIR@" _catalog "${_catalog}${_catalogErr}")
# The catalog stamps each entry with the time it was added: @TIME@ in the window's list,
# YYYY-MM-DD hh:mm:ss in imscat's.
set(_out "${OUT}")
host_script_mask_times(_out)
string(REGEX REPLACE "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]" "YYYY-MM-DD hh:mm:ss"
       _catalog "${_catalog}")
string(APPEND _out "--- imscat list transactions (exit ${_catalogRc})\n${_catalog}")
host_script_compare("${_out}" "${RC}" "${ERR}")
