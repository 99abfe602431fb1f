# Runs one host script in a fresh temporary directory and compares its transcript with the
# expected file. The script finds its location directories under $IMSIDE_TEST_DIR.
# SPDX-License-Identifier: Apache-2.0
include(${CMAKE_CURRENT_LIST_DIR}/../HostScript.cmake)
host_script_dir(browser _dir)
file(MAKE_DIRECTORY ${_dir}/loc1 ${_dir}/loc2)
file(WRITE ${_dir}/two.imsl "${_dir}/loc1\n${_dir}/loc2\n")
set(ENV{IMSIDE_TEST_DIR} ${_dir})
host_script_run(${_dir})
file(REMOVE_RECURSE ${_dir})
host_script_compare("${OUT}" "${RC}" "${ERR}")
